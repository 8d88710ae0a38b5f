#pragma once
// The helpers every code-built screen shares: the layout rectangle routine, element making, the
// toast, and the delayed destroy.

#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Ui.h"

namespace orvex {

// Sets the layout rectangle of a UI element, in this order: anchor-min, anchor-max, pivot, anchored
// position (all three components), size. An object without a layout rectangle gets one.
void ObjLayout(engine::Object& obj, engine::Vec2 newAnchorMin, engine::Vec2 newAnchorMax, engine::Vec2 newPivot,
               engine::Vec3 newAnchoredPosition, engine::Vec2 newSizeDelta);

// A new named element under parent, keeping its local values.
engine::Object* MakeElement(engine::Engine& engine, const std::string& name, engine::Object* parent);

// Text settings of a screen's text element.
struct TextStyle {
    engine::ui::FontPtr font;
    int size = 14;
    engine::ui::FontStyle style = engine::ui::FontStyle::Normal;
    engine::ui::Alignment alignment = engine::ui::Alignment::MiddleCenter;
    engine::ui::Color color = engine::ui::COLOR_WHITE;
};
engine::ui::Text* AddText(engine::Object& obj, const std::string& text, const TextStyle& style);

// Which layout table a screen uses for an orientation: portrait (and upside down) or landscape
// (left and right); none for unknown and face up/down, when the layout stays as it is.
enum class LayoutTable { Portrait, Landscape };
std::optional<LayoutTable> LayoutTableFor(engine::ScreenOrientation orientation);

// Destroys obj two seconds (game time) from now, unless it is gone by then. Run it as a routine of
// the screen component that made obj.
engine::Routine DestroyAfter(engine::Handle<engine::Object> obj, double seconds = 2.0);

// Shows a short message over the screen: a 144 x 44 box with the picture "bc_square_v" at the centre
// of uiRoot, the text in white at size 14 in the middle, gone after 2 s. Toasts are not queued: they
// lie on top of each other, the newest on top, each going after its own 2 s. Returns the box.
engine::Object* ShowToast(engine::Component& screen, engine::Object& uiRoot, const engine::ui::FontPtr& font, const std::string& toastText);

}  // namespace orvex
