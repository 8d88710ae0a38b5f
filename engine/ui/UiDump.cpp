// The UI dump of the headless player, and element look-ups by name or path.

#include <nlohmann/json.hpp>

#include "engine/ui/UiInternal.h"

namespace engine::ui {

namespace {

using detail::Round3;
using nlohmann::ordered_json;

// The x and y given are the lower-left corner, as in Rect, and ordered_json keeps the keys in the
// order written here.
ordered_json RectJson(const Rect& r) {
    return ordered_json{{"x", Round3(r.x)}, {"y", Round3(r.y)}, {"w", Round3(r.width)}, {"h", Round3(r.height)}};
}

// Without a picture, `released` names the one an image let go of while hidden (see Image).
ordered_json PictureJson(const PicturePtr& picture, const Graphic& graphic, const std::string& released = {}) {
    ordered_json j;
    // A held picture wins over `released`, and with neither the key is still written, as null.
    // Each branch is wrapped in ordered_json because the conditional needs one common type.
    j["picture"] = picture ? ordered_json(picture->name) : released.empty() ? ordered_json(nullptr) : ordered_json(released);
    j["color"] = ColorToHex(graphic.color);
    // Only graphics drawn in a style of their own carry the key, so plain dumps stay as they were.
    if (!graphic.material.empty()) j["material"] = graphic.material;
    return j;
}

// The masks above the element that clip it, outermost first: each mask's path, whether it clips to
// its rectangle or its picture's shape, and that picture's name.
ordered_json ClippedBy(const Object& o, const Canvas* canvas) {
    // Starts as an array so that an element without masks gives [] rather than null.
    ordered_json masks = ordered_json::array();
    const Object* stop = canvas ? &canvas->Owner() : nullptr;
    // The walk starts at the parent, so a mask on the element itself is not listed. The canvas's
    // own object is still examined before the walk ends; without a canvas it runs up to the root.
    for (const Object* p = o.Parent(); p; p = p == stop ? nullptr : p->Parent()) {
        const MaskKind kind = MaskKindOf(*p);
        if (kind == MaskKind::None) continue;
        const PicturePtr picture = MaskPicture(*p);
        // Looked up only for a picture mask that holds no picture at the moment; in the other
        // cases the pointer stays null.
        const std::string* released = picture || kind != MaskKind::Picture ? nullptr : detail::ReleasedPictureName(*p);
        // The walk goes from inner to outer, so inserting at the front puts the outermost first:
        // for masks A > B above the element, B is added first, then A, giving [A, B].
        masks.insert(masks.begin(), ordered_json{{"path", p->Path()},
                                                 {"kind", MaskKindName(kind)},
                                                 {"picture", picture    ? ordered_json(picture->name)
                                                             : released ? ordered_json(*released)
                                                                        : ordered_json(nullptr)}});
    }
    return masks;
}

}  // namespace

// Builds the "canvas" object from the first canvas and the platform's screen size, then one entry
// for each element the UI system lists. Hidden elements are not filtered out; "visible" tells them
// apart.
nlohmann::ordered_json DumpUi(Engine& engine) {
    UiSystem& ui = engine.System<UiSystem>();
    const Platform& platform = engine.GetPlatform();
    const std::vector<Canvas*> canvases = ui.Canvases();

    ordered_json canvasJson;
    // Without a canvas, the size is written as 0 by 0 and the scale as 1.
    const Canvas* main = canvases.empty() ? nullptr : canvases.front();
    const Vec2 size = main ? main->Size() : Vec2(0.0f);
    canvasJson["width"] = Round3(size.x);
    canvasJson["height"] = Round3(size.y);
    canvasJson["scale"] = Round3(main ? main->Scale() : 1.0);
    canvasJson["screenWidth"] = platform.ScreenWidth();
    canvasJson["screenHeight"] = platform.ScreenHeight();

    ordered_json elements = ordered_json::array();
    for (const ElementInfo& info : ui.Elements()) {
        const Object& o = *info.object;
        ordered_json e;
        e["path"] = o.Path();
        e["name"] = o.Name();
        e["parent"] = o.Parent() ? ordered_json(o.Parent()->Name()) : ordered_json(nullptr);
        e["activeSelf"] = o.ActiveSelf();
        e["visible"] = info.visible;
        e["rect"] = RectJson(info.canvasRect);
        e["screenRect"] = RectJson(info.screenRect);
        e["clippedBy"] = ClippedBy(o, info.canvas);
        if (const auto* image = o.GetComponent<Image>()) e["image"] = PictureJson(image->picture, *image, image->PictureName());
        if (const auto* raw = o.GetComponent<RawImage>()) {
            e["rawImage"] = PictureJson(raw->texture, *raw);
            const render::RenderTexturePtr& target = raw->renderTexture;
            // Added to the object PictureJson just stored, so it must come after that assignment.
            // The key is present even without a target, as null.
            e["rawImage"]["renderTexture"] =
                target ? ordered_json{{"name", target->name}, {"width", target->width}, {"height", target->height}} : ordered_json(nullptr);
        }
        if (const auto* text = o.GetComponent<Text>()) {
            const TextLayout& layout = text->Layout();
            ordered_json t;
            t["value"] = text->text;
            t["size"] = layout.fontSize;
            // "size" is the size the layout settled on. A text with fontSize 14 laid out at 11
            // gives size 11 and fontSize 14; laid out at 14 it gives size alone.
            if (layout.fontSize != text->fontSize) t["fontSize"] = text->fontSize;
            t["bold"] = text->fontStyle == FontStyle::Bold;
            t["align"] = AlignmentName(text->alignment);
            t["color"] = ColorToHex(text->color);
            t["cut"] = layout.cut;
            e["text"] = std::move(t);
        }
        // Written for every element as true or false, whereas "slider" and "scroll" appear only
        // when the component exists.
        e["button"] = o.GetComponent<Button>() != nullptr;
        if (const auto* slider = o.GetComponent<Slider>()) e["slider"] = Round3(slider->Value());
        if (const auto* scroll = o.GetComponent<ScrollRect>()) {
            const Vec2 p = scroll->NormalizedPosition();
            e["scroll"] = ordered_json{{"x", Round3(p.x)}, {"y", Round3(p.y)}};
        }
        e["layer"] = o.layer;
        elements.push_back(std::move(e));
    }

    ordered_json out;
    out["canvas"] = std::move(canvasJson);
    out["elements"] = std::move(elements);
    return out;
}

// Takes two passes, so a path match anywhere in the list beats a name match earlier in it. Among
// duplicates the first listed wins. Elements inactive in the hierarchy are skipped, and null means
// nothing matched.
Object* FindElement(Engine& engine, const std::string& nameOrPath) {
    const std::vector<ElementInfo> elements = engine.System<UiSystem>().Elements();
    for (const ElementInfo& info : elements)
        if (info.activeInHierarchy && info.object->Path() == nameOrPath) return info.object;
    for (const ElementInfo& info : elements)
        if (info.activeInHierarchy && info.object->Name() == nameOrPath) return info.object;
    return nullptr;
}

// Uses the lookup rules of FindElement and gives the centre in screen pixels: a rectangle at x 100
// with width 40 gives x 120.
std::optional<Vec2> ElementScreenCenter(Engine& engine, const std::string& nameOrPath) {
    Object* o = FindElement(engine, nameOrPath);
    if (!o) return std::nullopt;
    return EnsureRect(*o).ScreenRect().Center();
}

}  // namespace engine::ui
