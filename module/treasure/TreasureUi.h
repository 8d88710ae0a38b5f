#pragma once
// Small building blocks of the treasure hunt's code-built screens (HUD, pop-ups, settlement and
// ranking): anchors by name, an element with its layout rectangle, a picture, a text, a colour
// written as hex, and a button action that reaches its component through a handle.

#include <functional>
#include <string>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "module/host/UiHelpers.h"

namespace orvex::treasureui {

using engine::Object;
using engine::Vec2;

inline constexpr Vec2 CENTRE{0.5f, 0.5f};
inline constexpr Vec2 TOP_CENTRE{0.5f, 1.0f};
inline constexpr Vec2 BOTTOM_CENTRE{0.5f, 0.0f};
inline constexpr Vec2 TOP_LEFT{0.0f, 1.0f};
inline constexpr Vec2 TOP_RIGHT{1.0f, 1.0f};
inline constexpr Vec2 BOTTOM_LEFT{0.0f, 0.0f};
inline constexpr Vec2 BOTTOM_RIGHT{1.0f, 0.0f};
inline constexpr Vec2 LEFT_MIDDLE{0.0f, 0.5f};
inline constexpr Vec2 RIGHT_MIDDLE{1.0f, 0.5f};

// A layout rectangle: point anchor, pivot, position and size in reference pixels.
struct Place {
    Vec2 anchor = CENTRE;
    Vec2 pivot = CENTRE;
    Vec2 position{0.0f};
    Vec2 size{100.0f, 100.0f};
};

// The same anchor and pivot (the common case: "top centre at (x, y)").
inline Place At(Vec2 anchorAndPivot, Vec2 position, Vec2 size) { return {anchorAndPivot, anchorAndPivot, position, size}; }

Object* Element(engine::Engine& engine, const std::string& name, Object* parent, const Place& place);
// An element spanning its parent (anchors 0,0 - 1,1).
Object* FullElement(engine::Engine& engine, const std::string& name, Object* parent);
engine::ui::Image* Picture(Object& obj, const std::string& picture);
engine::ui::Color Hex(engine::Engine& engine, const char* hex);

struct Label {
    int size = 14;
    bool bold = false;
    engine::ui::Alignment alignment = engine::ui::Alignment::MiddleCenter;
    engine::ui::Color color = engine::ui::COLOR_WHITE;
};
engine::ui::Text* Write(Object& obj, const std::string& text, const engine::ui::FontPtr& font, const Label& label);

// Makes obj a button that runs `action` on click.
engine::ui::Button* OnClick(Object& obj, std::function<void()> action);

// Taps on obj stop there: a pop-up's panel takes the taps on it, so that only a tap outside the
// panel reaches the dim layer around it.
void AbsorbClicks(Object& obj);

// A full-screen black layer at 50 % opacity under `root`.
Object* DimLayer(engine::Engine& engine, const std::string& name, Object* root);

}  // namespace orvex::treasureui
