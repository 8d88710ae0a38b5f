/*
 * Builds scene objects and UI components for the treasure screens from plain values. Element and
 * FullElement make an object and set its rectangle; the picture, text and click helpers then add
 * components to an object that already exists. The raw pointers handed back let the caller adjust
 * the result, and nothing is kept here between calls.
 */
#include "module/treasure/TreasureUi.h"

#include "module/host/ColorUtil.h"

namespace orvex::treasureui {

Object* Element(engine::Engine& engine, const std::string& name, Object* parent, const Place& place) {
    Object* obj = MakeElement(engine, name, parent);
    // Passing one point as both anchor corners keeps the element at place.size when the parent is
    // resized.
    ObjLayout(*obj, place.anchor, place.anchor, place.pivot, {place.position.x, place.position.y, 0.0f}, place.size);
    return obj;
}

Object* FullElement(engine::Engine& engine, const std::string& name, Object* parent) {
    Object* obj = MakeElement(engine, name, parent);
    // With the corners apart, a size of 0,0 means no margin, not an empty element.
    ObjLayout(*obj, {0, 0}, {1, 1}, CENTRE, {0, 0, 0}, {0, 0});
    return obj;
}

engine::ui::Image* Picture(Object& obj, const std::string& picture) {
    auto* image = obj.AddComponent<engine::ui::Image>();
    image->SetPicture(picture);
    return image;
}

engine::ui::Color Hex(engine::Engine& engine, const char* hex) { return ColorUtil::HexToColor(hex, engine.GetLog()); }

engine::ui::Text* Write(Object& obj, const std::string& text, const engine::ui::FontPtr& font, const Label& label) {
    return AddText(obj, text,
                   {.font = font,
                    .size = label.size,
                    .style = label.bold ? engine::ui::FontStyle::Bold : engine::ui::FontStyle::Normal,
                    .alignment = label.alignment,
                    .color = label.color});
}

engine::ui::Button* OnClick(Object& obj, std::function<void()> action) {
    auto* button = obj.GetComponent<engine::ui::Button>();
    // A button already on obj is reused, so a second call adds an action beside the first.
    if (!button) button = obj.AddComponent<engine::ui::Button>();
    button->onClick.AddListener(std::move(action));
    return button;
}

namespace {

class ClickSink : public engine::Component, public engine::ui::PointerClickHandler {
public:
    void OnPointerClick(const engine::ui::PointerEventData&) override {}
};

}  // namespace

void AbsorbClicks(Object& obj) { obj.AddComponent<ClickSink>(); }

Object* DimLayer(engine::Engine& engine, const std::string& name, Object* root) {
    Object* layer = FullElement(engine, name, root);
    layer->AddComponent<engine::ui::Image>()->color = {0.0f, 0.0f, 0.0f, 0.5f};
    return layer;
}

}  // namespace orvex::treasureui
