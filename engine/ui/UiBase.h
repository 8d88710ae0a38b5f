#pragma once
// Colours and the geometry of the UI: rectangles, alignments, axes (part of engine/ui/Ui.h).

#include <string>

#include "engine/Engine.h"

namespace engine::ui {

namespace detail {
// The layout step's access to the state it keeps on rectangles and watched components.
struct LayoutAccess;
}  // namespace detail

// RGBA, each 0 to 1, straight alpha.
using Color = Vec4;
inline constexpr Color COLOR_WHITE{1.0f, 1.0f, 1.0f, 1.0f};
inline constexpr Color COLOR_BLACK{0.0f, 0.0f, 0.0f, 1.0f};
// The colour a new text starts with: dark grey.
inline constexpr Color TEXT_DEFAULT_COLOR{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};

// The layer for UI objects that take part in layer-based filtering (buttons, bars).
inline constexpr int UI_LAYER = 5;

// "#RRGGBBAA", upper case, each channel rounded to the nearest byte.
std::string ColorToHex(const Color& color);

// ---- Geometry ------------------------------------------------------------------------------

// An axis-aligned rectangle: (x, y) is the lower-left corner.
struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;

    Vec2 Min() const { return {x, y}; }
    Vec2 Max() const { return {x + width, y + height}; }
    Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    Vec2 Size() const { return {width, height}; }
    // Edges count as inside.
    bool Contains(Vec2 point) const { return point.x >= x && point.x <= x + width && point.y >= y && point.y <= y + height; }
};

// The nine positions of a text in its rectangle, or of a list layout's children in the list.
enum class Alignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};
// "UpperLeft" ... "LowerRight".
const char* AlignmentName(Alignment alignment);
// How far along each axis the aligned block sits: x 0 left, 0.5 centre, 1 right; y 0 upper,
// 0.5 middle, 1 lower (measured from the top, as list layouts and texts fill from the top).
Vec2 AlignmentFractions(Alignment alignment);

enum class Axis { Horizontal = 0, Vertical = 1 };

}  // namespace engine::ui
