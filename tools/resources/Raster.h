#pragma once
// A small anti-aliased rasteriser for the app's pictures.
//
// Shapes are signed distance functions in design units (the UI's reference units, origin at
// the picture's top-left corner, y down); a canvas has a size in design units and a pixel
// scale, so the same drawing code gives a crisp picture at 2x or 3x the size it is shown at.
// Colours are straight-alpha RGBA in 0..1; the canvas keeps premultiplied values and
// composites every fill "over" what is already there. Everything is plain float arithmetic on
// one thread, so a drawing gives the same bytes on every run.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Result.h"

namespace resgen {

struct Vec {
    float x = 0;
    float y = 0;
};

inline Vec operator+(Vec a, Vec b) { return {a.x + b.x, a.y + b.y}; }
inline Vec operator-(Vec a, Vec b) { return {a.x - b.x, a.y - b.y}; }
inline Vec operator*(Vec a, float s) { return {a.x * s, a.y * s}; }
float Length(Vec v);
float Dot(Vec a, Vec b);
// The point at `radius` from `center` in direction `degrees` (0 = right, 90 = down).
Vec Polar(Vec center, float radius, float degrees);
Vec Rotate(Vec p, Vec center, float degrees);

struct Rgba {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
};

// "#RRGGBB" or "#RRGGBBAA"; anything else is a programmer error.
Rgba Hex(std::string_view hex);
Rgba WithAlpha(Rgba c, float alpha);
Rgba Mix(Rgba a, Rgba b, float t);
// Lighter (amount > 0) or darker (amount < 0), keeping alpha.
Rgba Shade(Rgba c, float amount);

struct Box {
    float x0 = 0;
    float y0 = 0;
    float x1 = 0;
    float y1 = 0;
};

// A region: its signed distance (negative inside, in design units) and a box outside which
// the distance is surely positive.
struct Shape {
    std::function<float(Vec)> distance;
    Box bounds;
};

Shape RoundRect(float x0, float y0, float x1, float y1, float radius);
Shape Rect(float x0, float y0, float x1, float y1);
Shape Circle(Vec center, float radius);
Shape Ellipse(Vec center, float rx, float ry);
// A ring of the given centre-line radius and width.
Shape Ring(Vec center, float radius, float width);
// A ring between `fromDegrees` and `toDegrees` (clockwise on screen), with round ends.
Shape Arc(Vec center, float radius, float width, float fromDegrees, float toDegrees);
// A stroke from a to b of the given width with round caps.
Shape Segment(Vec a, Vec b, float width);
// A polyline of round-capped segments.
Shape Polyline(const std::vector<Vec>& points, float width);
// A closed polygon (any winding; self-intersections fill by the even-odd rule).
Shape Polygon(std::vector<Vec> points);
// A star of `points` tips between the two radii, first tip pointing at `degrees`.
Shape Star(Vec center, int points, float outer, float inner, float degrees = -90);
// A regular polygon of `sides` corners, the first at `degrees`.
Shape RegularPolygon(Vec center, int sides, float radius, float degrees = -90);

Shape Union(Shape a, Shape b);
Shape Intersect(Shape a, Shape b);
Shape Subtract(Shape a, Shape cut);
// The outline band of `shape`, `width` wide and centred on its edge.
Shape Outline(Shape shape, float width);
// The shape grown (amount > 0) or shrunk.
Shape Grow(Shape shape, float amount);
Shape Translate(Shape shape, Vec offset);
Shape RotateShape(Shape shape, Vec center, float degrees);

using Paint = std::function<Rgba(Vec)>;
Paint Solid(Rgba c);
Paint Linear(Vec from, Rgba c0, Vec to, Rgba c1);
Paint Radial(Vec center, float radius, Rgba inner, Rgba outer);

class Canvas {
public:
    // A picture of `width` × `height` design units drawn at `scale` pixels per unit; the
    // pixel size is the rounded product.
    Canvas(float width, float height, float scale);

    float Width() const { return width; }
    float Height() const { return height; }
    float Scale() const { return scale; }
    int PixelWidth() const { return pixelWidth; }
    int PixelHeight() const { return pixelHeight; }

    void Fill(const Shape& shape, const Paint& paint);
    void Fill(const Shape& shape, Rgba colour) { Fill(shape, Solid(colour)); }
    // A fill whose edge fades over `blur` design units on each side (shadows, glows).
    void FillSoft(const Shape& shape, const Paint& paint, float blur);
    void FillSoft(const Shape& shape, Rgba colour, float blur) { FillSoft(shape, Solid(colour), blur); }
    // Composites one pixel with the given coverage (0..1); used by the text renderer.
    void Blend(int px, int py, Rgba colour, float coverage);
    // Multiplies every pixel's alpha by `factor` (fading a whole frame).
    void Fade(float factor);

    // Straight-alpha RGBA bytes, top row first.
    std::vector<std::uint8_t> Rgba8() const;

private:
    void FillWith(const Shape& shape, const Paint& paint, float blurUnits);

    float width;
    float height;
    float scale;
    int pixelWidth;
    int pixelHeight;
    std::vector<float> premultiplied;  // 4 floats per pixel
};

// Encodes straight-alpha RGBA bytes as a PNG: RGB when every pixel is opaque, RGBA otherwise,
// maximum compression, no time stamp or other varying chunk.
engine::Result<std::vector<std::uint8_t>> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba);

}  // namespace resgen
