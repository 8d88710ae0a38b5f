#pragma once
// Internals shared by the UI's source files; not part of the public face (engine/ui/Ui.h).

#include <string>
#include <vector>

#include "engine/ui/Ui.h"

namespace engine::ui::detail {

// Where an element lies on its canvas. The element's own units are scaled by `scale` into canvas
// units; `origin` is where its own point (0, 0) (the rectangle's lower-left corner before any
// negative scale) lies, in canvas units.
struct Geometry {
    Vec2 origin{0.0f};
    Vec2 size{0.0f};
    Vec2 scale{1.0f};
    Vec2 pivot{0.5f};
    Canvas* canvas = nullptr;
};

// The topmost canvas at or above the object, or null.
Canvas* RootCanvasOf(const Object& object);
// The geometry of the root canvas object itself.
Geometry CanvasGeometry(Canvas& canvas);
// A child's geometry from its parent's.
Geometry ChildGeometry(const Geometry& parent, const Object& child);
// The geometry of any object (walks up to its canvas).
Geometry GeometryOf(const Object& object);
// The canvases the UI system draws and lays out, in drawing order (see UiSystem::Canvases), into
// a list the caller keeps.
void ShownCanvases(Engine& engine, std::vector<Canvas*>& out);
// The rectangle of a geometry in canvas units, normalised (positive width and height).
Rect CanvasRectOf(const Geometry& g);
Rect ScaleRect(const Rect& r, float factor);
// The overlap of two rectangles (may be empty: width or height 0).
Rect Intersect(const Rect& a, const Rect& b);
// The rectangles share some area (a rectangle of no width or height counts by its line or point
// strictly inside the other).
bool Overlaps(const Rect& a, const Rect& b);

// The first component of the object that implements I and is active and enabled.
template <class I>
I* ActiveHandler(const Object& object) {
    for (const auto& c : object.Components()) {
        if (c->IsPendingDestroy() || !c->IsA<I>() || !c->IsActiveAndEnabled()) continue;
        if (auto* h = dynamic_cast<I*>(c.get())) return h;
    }
    return nullptr;
}

// The nearest object from `start` up through its parents with an active handler of kind I.
template <class I>
Object* HandlerObject(Object* start) {
    for (Object* o = start; o; o = o->Parent())
        if (ActiveHandler<I>(*o)) return o;
    return nullptr;
}

// The name of the picture the element's image let go of while hidden (see Image), when that
// image is its first enabled graphic; else null. A mask clips by that picture's shape as
// before once it is shown, so it still counts as a picture mask while hidden.
const std::string* ReleasedPictureName(const Object& o);

// Rounds to 3 decimals, with -0 read as 0.
double Round3(double v);

// UTF-8 to code points; invalid bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
void AppendUtf8(std::string& out, char32_t cp);

// One character of a parsed text with its style.
struct StyledChar {
    char32_t cp;
    Color color;
    bool bold;
};
// Parses rich-text tags (or none when richText is off).
std::vector<StyledChar> ParseText(const std::string& text, bool richText, const Color& base, bool bold);

}  // namespace engine::ui::detail
