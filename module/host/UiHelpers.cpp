/*
 * Holds the shared building blocks of code-built screens: elements are made, given a rectangle and
 * filled with text through the small helpers, and ShowToast combines them with a delayed destroy.
 */
#include "module/host/UiHelpers.h"

#include "engine/Engine.h"

namespace orvex {

using namespace engine;

void ObjLayout(Object& obj, Vec2 newAnchorMin, Vec2 newAnchorMax, Vec2 newPivot, Vec3 newAnchoredPosition, Vec2 newSizeDelta) {
    ui::EnsureRect(obj).Set(newAnchorMin, newAnchorMax, newPivot, newAnchoredPosition, newSizeDelta);
}

Object* MakeElement(Engine& engine, const std::string& name, Object* parent) { return ui::CreateElement(engine, name, parent); }

ui::Text* AddText(Object& obj, const std::string& text, const TextStyle& style) {
    auto* t = obj.AddComponent<ui::Text>();
    t->font = style.font;
    t->text = text;
    t->fontSize = style.size;
    t->fontStyle = style.style;
    t->alignment = style.alignment;
    t->color = style.color;
    return t;
}

std::optional<LayoutTable> LayoutTableFor(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait:
        case ScreenOrientation::PortraitUpsideDown: return LayoutTable::Portrait;
        case ScreenOrientation::LandscapeLeft:
        case ScreenOrientation::LandscapeRight: return LayoutTable::Landscape;
        // No table is a result of its own, so a device laid flat doesn't push the screen into
        // either layout.
        default: return std::nullopt;
    }
}

Routine DestroyAfter(Handle<Object> obj, double seconds) {
    co_await Seconds(seconds);
    // The handle is resolved only after the wait, since a raw pointer kept across it could dangle
    // if the object were destroyed meanwhile.
    if (Object* o = obj.Get()) o->GetEngine().Destroy(o);
}

Object* ShowToast(Component& screen, Object& uiRoot, const ui::FontPtr& font, const std::string& toastText) {
    Engine& engine = screen.GetEngine();
    Object* box = MakeElement(engine, "", &uiRoot);
    box->AddComponent<ui::Image>()->SetPicture("bc_square_v");
    // Both anchors meet at the centre, so the size is absolute: the box reaches 72 to each side
    // and 22 up and down.
    ObjLayout(*box, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {144, 44});
    // The text keeps the toolkit's default rectangle, centred on the box.
    Object* label = MakeElement(engine, "", box);
    AddText(*label, toastText, {.font = font, .size = 14, .alignment = ui::Alignment::MiddleCenter});
    screen.StartRoutine(DestroyAfter(box->GetHandle()));
    return box;
}

}  // namespace orvex
