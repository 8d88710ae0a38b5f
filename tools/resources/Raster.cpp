/*
 * Builds pictures out of closures, paints them into a float buffer and encodes the result as PNG
 * bytes. The shape functions return a distance closure plus a box, and the combining ones wrap the
 * closures they are given, so a complex shape is a tree evaluated once per sampled point. FillWith
 * walks the pixels of the shape's box, turns distance into coverage, asks the paint for a colour
 * and hands both to Blend, which changes the canvas. Rgba8 then converts the buffer to
 * straight-alpha bytes in the layout that EncodePng takes. Distances stay in design units until
 * FillWith multiplies them by the scale.
 */
#include "tools/resources/Raster.h"

#include <png.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

#include "tools/common/Math.h"

namespace resgen {

namespace {

constexpr float PI = 3.14159265358979f;

float Clamp01(float v) { return std::min(1.0f, std::max(0.0f, v)); }

Box Expand(Box b, float amount) { return {b.x0 - amount, b.y0 - amount, b.x1 + amount, b.y1 + amount}; }

Box BoxUnion(Box a, Box b) { return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)}; }

// Boxes that don't meet give x0 > x1 or y0 > y1. FillWith's pixel loop is then empty once the gap
// exceeds the margin it adds.
Box BoxIntersect(Box a, Box b) { return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)}; }

// Needs at least one point, as the first one seeds the box. Polygon asserts three and RotateShape
// passes four.
Box PointsBox(const std::vector<Vec>& points) {
    Box b{points[0].x, points[0].y, points[0].x, points[0].y};
    for (const Vec& p : points) b = BoxUnion(b, Box{p.x, p.y, p.x, p.y});
    return b;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    // With asserts compiled out, a bad digit counts as 0.
    assert(false && "Hex: not a hexadecimal digit");
    return 0;
}

}  // namespace

float Length(Vec v) { return std::sqrt(v.x * v.x + v.y * v.y); }
float Dot(Vec a, Vec b) { return a.x * b.x + a.y * b.y; }

Vec Polar(Vec center, float radius, float degrees) {
    const float a = degrees * PI / 180.0f;
    return {center.x + radius * tools::Cos(a), center.y + radius * tools::Sin(a)};
}

// With y pointing down, positive degrees turn clockwise on screen: (1, 0) about the origin by 90
// becomes (0, 1).
Vec Rotate(Vec p, Vec center, float degrees) {
    const float a = degrees * PI / 180.0f;
    const float c = tools::Cos(a);
    const float s = tools::Sin(a);
    const Vec d = p - center;
    return {center.x + d.x * c - d.y * s, center.y + d.x * s + d.y * c};
}

Rgba Hex(std::string_view hex) {
    assert(!hex.empty() && hex[0] == '#' && (hex.size() == 7 || hex.size() == 9) && "Hex: colours are written #RRGGBB or #RRGGBBAA");
    // Reads the two digits at i and i + 1, so the channels start at 1, 3, 5 and 7, after the '#'.
    // "#FF8000" gives 1, 128/255 and 0, with alpha 1 because there is no fourth pair.
    auto byte = [&](std::size_t i) { return float(HexDigit(hex[i]) * 16 + HexDigit(hex[i + 1])) / 255.0f; };
    return {byte(1), byte(3), byte(5), hex.size() == 9 ? byte(7) : 1.0f};
}

Rgba WithAlpha(Rgba c, float alpha) { return {c.r, c.g, c.b, alpha}; }

Rgba Mix(Rgba a, Rgba b, float t) {
    // The clamp is what makes Linear and Radial hold their end colours beyond their range.
    t = Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgba Shade(Rgba c, float amount) {
    // The target takes the alpha of c, so mixing leaves alpha unchanged. An amount of 0.25 moves a
    // channel of 0.4 towards 1, to 0.55; amounts beyond 1 or -1 stop at white or black.
    const Rgba target = amount >= 0 ? Rgba{1, 1, 1, c.a} : Rgba{0, 0, 0, c.a};
    return Mix(c, target, std::fabs(amount));
}

// ---- Shapes ------------------------------------------------------------------------------------

Shape RoundRect(float x0, float y0, float x1, float y1, float radius) {
    const Vec c{(x0 + x1) / 2, (y0 + y1) / 2};
    const Vec h{(x1 - x0) / 2, (y1 - y0) / 2};
    // A radius above half the shorter side would make the corner circles overlap, so it is capped
    // there; Rect passes 0 for sharp corners.
    const float r = std::max(0.0f, std::min(radius, std::min(h.x, h.y)));
    return {[c, h, r](Vec p) {
                // Folds the point into one quadrant and measures from the centre of the corner
                // circle. For a 10 by 6 box with radius 2, the edge point (10, 3) gives qx = 2 and
                // qy = -1, so the result is 2 + 0 - 2 = 0.
                const float qx = std::fabs(p.x - c.x) - h.x + r;
                const float qy = std::fabs(p.y - c.y) - h.y + r;
                const float outside = Length({std::max(qx, 0.0f), std::max(qy, 0.0f)});
                return outside + std::min(std::max(qx, qy), 0.0f) - r;
            },
            {x0, y0, x1, y1}};
}

Shape Rect(float x0, float y0, float x1, float y1) { return RoundRect(x0, y0, x1, y1, 0); }

Shape Circle(Vec center, float radius) {
    return {[center, radius](Vec p) { return Length(p - center) - radius; },
            {center.x - radius, center.y - radius, center.x + radius, center.y + radius}};
}

Shape Ellipse(Vec center, float rx, float ry) {
    // Scaling by the smaller radius turns the unit-circle distance back into design units. It is
    // zero on the edge and exact for a circle, but an approximation otherwise: with radii 10 and
    // 5, a point 2 units beyond the long end gives 0.2 * 5 = 1. Both radii must be non-zero.
    const float k = std::min(rx, ry);
    return {[center, rx, ry, k](Vec p) {
                const Vec q{(p.x - center.x) / rx, (p.y - center.y) / ry};
                return (Length(q) - 1.0f) * k;
            },
            {center.x - rx, center.y - ry, center.x + rx, center.y + ry}};
}

Shape Ring(Vec center, float radius, float width) { return Outline(Circle(center, radius), width); }

Shape Arc(Vec center, float radius, float width, float fromDegrees, float toDegrees) {
    // An end before the start gives a span of 0, which leaves a round dot at the start; more than
    // a full turn is cut to 360.
    const float span = std::min(360.0f, std::max(0.0f, toDegrees - fromDegrees));
    const Vec endA = Polar(center, radius, fromDegrees);
    const Vec endB = Polar(center, radius, fromDegrees + span);
    const float half = width / 2;
    const float reach = radius + half;
    return {[=](Vec p) {
                const Vec d = p - center;
                // The angle is measured from the start of the arc and wrapped into 0..360, so arcs
                // may cross any direction. fmod keeps the sign, hence the correction: with a start
                // of 30, a point at 0 gives -30, then 330.
                float angle = tools::Atan2(d.y, d.x) * 180.0f / PI - fromDegrees;
                angle = std::fmod(angle, 360.0f);
                if (angle < 0) angle += 360.0f;
                if (angle <= span) return std::fabs(Length(d) - radius) - half;
                // Outside the span the nearest part is one of the two end points, and the distance
                // to them forms the round caps.
                return std::min(Length(p - endA), Length(p - endB)) - half;
            },
            {center.x - reach, center.y - reach, center.x + reach, center.y + reach}};
}

Shape Segment(Vec a, Vec b, float width) {
    const float half = width / 2;
    return {[a, b, half](Vec p) {
                const Vec pa = p - a;
                const Vec ba = b - a;
                const float len2 = Dot(ba, ba);
                // Position of the nearest point along the segment. Clamping it to 0..1 gives the
                // round caps: from (0, 0) to (10, 0), the point (13, 4) gives 1.3, becomes 1 and
                // is 5 from the end. Equal end points would divide by zero, so they give a plain
                // dot.
                const float t = len2 > 0 ? Clamp01(Dot(pa, ba) / len2) : 0.0f;
                return Length(pa - ba * t) - half;
            },
            Expand(Box{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)}, half)};
}

Shape Polyline(const std::vector<Vec>& points, float width) {
    assert(points.size() >= 2 && "Polyline: needs two points");
    Shape s = Segment(points[0], points[1], width);
    // Neighbouring segments share a point and a cap radius, which rounds the joints. Each step
    // wraps the previous closure, so the cost per sample and the call depth grow with the number
    // of points.
    for (std::size_t i = 2; i < points.size(); ++i) s = Union(s, Segment(points[i - 1], points[i], width));
    return s;
}

Shape Polygon(std::vector<Vec> v) {
    assert(v.size() >= 3 && "Polygon: needs three corners");
    // Must be taken before the capture below moves the corners out of v.
    const Box bounds = PointsBox(v);
    return {[v = std::move(v)](Vec p) {
                // Holds the squared distance to the nearest edge, so one square root at the end is
                // enough.
                float d = Dot(p - v[0], p - v[0]);
                float s = 1.0f;
                for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
                    const Vec e = v[j] - v[i];
                    const Vec w = p - v[i];
                    const float len2 = Dot(e, e);
                    const float t = len2 > 0 ? Clamp01(Dot(w, e) / len2) : 0.0f;
                    const Vec b = w - e * t;
                    d = std::min(d, Dot(b, b));
                    // Even-odd crossing test: an edge counts if its ends lie on different sides of
                    // p.y and it crosses on one fixed side of p, and each count flips the sign.
                    // Using >= for one end and < for the other counts a corner shared by two edges
                    // once and skips horizontal edges.
                    const bool c1 = p.y >= v[i].y;
                    const bool c2 = p.y < v[j].y;
                    const bool c3 = e.x * w.y > e.y * w.x;
                    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
                }
                return s * std::sqrt(d);
            },
            bounds};
}

Shape Star(Vec center, int points, float outer, float inner, float degrees) {
    std::vector<Vec> corners;
    for (int i = 0; i < points * 2; ++i) {
        const float r = (i % 2 == 0) ? outer : inner;
        // Tips and notches alternate at half the tip spacing: 5 points give 10 corners 36 degrees
        // apart, at -90 (outer), -54 (inner) and so on.
        corners.push_back(Polar(center, r, degrees + 180.0f * float(i) / float(points)));
    }
    return Polygon(std::move(corners));
}

Shape RegularPolygon(Vec center, int sides, float radius, float degrees) {
    std::vector<Vec> corners;
    // Fewer than three sides fail the assertion in Polygon. Four sides from -90 give corners at
    // -90, 0, 90 and 180, a diamond.
    for (int i = 0; i < sides; ++i) corners.push_back(Polar(center, radius, degrees + 360.0f * float(i) / float(sides)));
    return Polygon(std::move(corners));
}

Shape Union(Shape a, Shape b) {
    const Box bounds = BoxUnion(a.bounds, b.bounds);
    return {[a = std::move(a.distance), b = std::move(b.distance)](Vec p) { return std::min(a(p), b(p)); }, bounds};
}

Shape Intersect(Shape a, Shape b) {
    const Box bounds = BoxIntersect(a.bounds, b.bounds);
    // The larger distance is negative only where both are. Outside a corner it can be less than
    // the true distance, which affects soft edges there.
    return {[a = std::move(a.distance), b = std::move(b.distance)](Vec p) { return std::max(a(p), b(p)); }, bounds};
}

Shape Subtract(Shape a, Shape cut) {
    // Cutting can't add area, so the box of a still holds; negating the cut's distance swaps its
    // inside and outside.
    const Box bounds = a.bounds;
    return {[a = std::move(a.distance), b = std::move(cut.distance)](Vec p) { return std::max(a(p), -b(p)); }, bounds};
}

Shape Outline(Shape shape, float width) {
    const float half = width / 2;
    return {[d = std::move(shape.distance), half](Vec p) { return std::fabs(d(p)) - half; }, Expand(shape.bounds, half)};
}

Shape Grow(Shape shape, float amount) {
    // Shrinking keeps the old box, which is larger than needed but still encloses the shape.
    return {[d = std::move(shape.distance), amount](Vec p) { return d(p) - amount; }, Expand(shape.bounds, std::max(0.0f, amount))};
}

Shape Translate(Shape shape, Vec offset) {
    const Box b = shape.bounds;
    // Moves the sample point back by the offset instead of moving the shape; RotateShape likewise
    // turns the point by the opposite angle.
    return {[d = std::move(shape.distance), offset](Vec p) { return d(p - offset); },
            {b.x0 + offset.x, b.y0 + offset.y, b.x1 + offset.x, b.y1 + offset.y}};
}

Shape RotateShape(Shape shape, Vec center, float degrees) {
    const Box b = shape.bounds;
    // The new box must hold all four turned corners, so it can grow: a 10 by 10 box turned by 45
    // degrees becomes about 14.1 wide.
    std::vector<Vec> corners{Rotate({b.x0, b.y0}, center, degrees), Rotate({b.x1, b.y0}, center, degrees),
                             Rotate({b.x0, b.y1}, center, degrees), Rotate({b.x1, b.y1}, center, degrees)};
    return {[d = std::move(shape.distance), center, degrees](Vec p) { return d(Rotate(p, center, -degrees)); }, PointsBox(corners)};
}

// ---- Paints ------------------------------------------------------------------------------------

Paint Solid(Rgba c) {
    return [c](Vec) { return c; };
}

Paint Linear(Vec from, Rgba c0, Vec to, Rgba c1) {
    const Vec axis = to - from;
    // The floor avoids dividing by zero when both ends coincide; the projection is then 0 and the
    // paint is c0 everywhere.
    const float len2 = std::max(1e-6f, Dot(axis, axis));
    return [=](Vec p) { return Mix(c0, c1, Dot(p - from, axis) / len2); };
}

Paint Radial(Vec center, float radius, Rgba inner, Rgba outer) {
    // Reaches the outer colour at the radius, which must not be zero.
    return [=](Vec p) { return Mix(inner, outer, Length(p - center) / radius); };
}

// ---- Canvas ------------------------------------------------------------------------------------

Canvas::Canvas(float width, float height, float scale)
    : width(width),
      height(height),
      scale(scale),
      pixelWidth(int(std::lround(width * scale))),
      pixelHeight(int(std::lround(height * scale))),
      premultiplied(std::size_t(pixelWidth) * std::size_t(pixelHeight) * 4, 0.0f) {
    assert(pixelWidth > 0 && pixelHeight > 0 && "Canvas: empty picture");
}

void Canvas::Fill(const Shape& shape, const Paint& paint) { FillWith(shape, paint, 0); }

void Canvas::FillSoft(const Shape& shape, const Paint& paint, float blur) { FillWith(shape, paint, blur); }

void Canvas::FillWith(const Shape& shape, const Paint& paint, float blurUnits) {
    // The margin covers the part of the edge ramp outside the shape: the blur, plus a pixel for
    // the half-pixel ramp of a sharp edge. A box that is too small would clip the drawing here.
    const Box b = Expand(shape.bounds, blurUnits + 1.0f / scale);
    const int px0 = std::max(0, int(std::floor(b.x0 * scale)));
    const int py0 = std::max(0, int(std::floor(b.y0 * scale)));
    const int px1 = std::min(pixelWidth, int(std::ceil(b.x1 * scale)) + 1);
    const int py1 = std::min(pixelHeight, int(std::ceil(b.y1 * scale)) + 1);
    for (int py = py0; py < py1; ++py) {
        for (int px = px0; px < px1; ++px) {
            // Samples at the pixel's centre: at scale 2, pixel 0 is sampled at 0.25 units.
            const Vec p{(float(px) + 0.5f) / scale, (float(py) + 0.5f) / scale};
            const float d = shape.distance(p);
            float coverage;
            if (blurUnits > 0) {
                // Runs from 1 at `blurUnits` inside the edge to 0 at the same distance outside,
                // then is smoothed so that the fade has no visible kink at either end. On the edge
                // itself coverage is 0.5.
                const float t = Clamp01((blurUnits - d) / (2 * blurUnits));
                coverage = t * t * (3 - 2 * t);
            } else {
                // A one-pixel ramp centred on the edge, whatever the scale: at scale 2, a distance
                // of 0.1 units is 0.2 pixels and gives 0.3.
                coverage = Clamp01(0.5f - d * scale);
            }
            if (coverage <= 0) continue;
            Blend(px, py, paint(p), coverage);
        }
    }
}

void Canvas::Blend(int px, int py, Rgba c, float coverage) {
    // Lets callers pass pixels that hang over the canvas border; they are dropped.
    if (px < 0 || py < 0 || px >= pixelWidth || py >= pixelHeight) return;
    const float a = Clamp01(c.a) * Clamp01(coverage);
    if (a <= 0) return;
    float* dst = &premultiplied[(std::size_t(py) * std::size_t(pixelWidth) + std::size_t(px)) * 4];
    // The stored colour is already multiplied by its alpha, so all four values use the same
    // weight. Half-covering white over opaque black gives 0.5 in the colours and keeps alpha at 1.
    // Order matters: later fills lie on top.
    const float keep = 1.0f - a;
    dst[0] = Clamp01(c.r) * a + dst[0] * keep;
    dst[1] = Clamp01(c.g) * a + dst[1] * keep;
    dst[2] = Clamp01(c.b) * a + dst[2] * keep;
    dst[3] = a + dst[3] * keep;
}

void Canvas::Fade(float factor) {
    // Colour must shrink along with alpha to stay premultiplied. The clamp means a factor above 1
    // changes nothing.
    for (float& v : premultiplied) v *= Clamp01(factor);
}

std::vector<std::uint8_t> Canvas::Rgba8() const {
    std::vector<std::uint8_t> out(premultiplied.size());
    auto toByte = [](float v) { return std::uint8_t(std::floor(Clamp01(v) * 255.0f + 0.5f)); };
    for (std::size_t i = 0; i < premultiplied.size(); i += 4) {
        const float a = premultiplied[i + 3];
        if (a <= 0) continue;  // fully transparent pixels stay 0, 0, 0, 0
        // Dividing by alpha undoes the premultiplication; the check above keeps the divisor
        // positive.
        out[i + 0] = toByte(premultiplied[i + 0] / a);
        out[i + 1] = toByte(premultiplied[i + 1] / a);
        out[i + 2] = toByte(premultiplied[i + 2] / a);
        out[i + 3] = toByte(a);
        // An alpha below half a step rounds to 0, so its colour is cleared too and such pixels
        // match untouched ones.
        if (out[i + 3] == 0) out[i] = out[i + 1] = out[i + 2] = 0;
    }
    return out;
}

// ---- PNG ---------------------------------------------------------------------------------------

namespace {

void AppendBytes(png_structp png, png_bytep data, png_size_t length) {
    // The pointer is the output vector that EncodePng registers with png_set_write_fn.
    auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The vector has nothing to flush, but a null callback would make libpng fall back to its stdio
// flush, which expects a FILE pointer.
void NoFlush(png_structp) {}

}  // namespace

engine::Result<std::vector<std::uint8_t>> EncodePng(int width, int height, const std::vector<std::uint8_t>& rgba) {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        return engine::MakeError("PNG: pixel buffer does not match the picture size");
    }
    bool opaque = true;
    for (std::size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 255) {
            opaque = false;
            break;
        }
    }
    const int channels = opaque ? 3 : 4;
    std::vector<std::uint8_t> packed;
    if (opaque) {
        packed.reserve(std::size_t(width) * std::size_t(height) * 3);
        // Drops the fourth byte of each pixel, as an RGB image has no alpha channel.
        for (std::size_t i = 0; i < rgba.size(); i += 4) packed.insert(packed.end(), &rgba[i], &rgba[i] + 3);
    }
    const std::vector<std::uint8_t>& pixels = opaque ? packed : rgba;

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png) return engine::MakeError("PNG: cannot create the encoder");
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return engine::MakeError("PNG: cannot create the encoder");
    }
    // These vectors are built before setjmp, so a jump back from libpng doesn't skip their
    // construction and both are released on the error return.
    std::vector<std::uint8_t> out;
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    for (int y = 0; y < height; ++y) {
        // libpng wants non-const row pointers, but writing only reads through them. They point
        // into `pixels`, which must outlive png_write_image.
        rows[std::size_t(y)] = const_cast<png_bytep>(&pixels[std::size_t(y) * std::size_t(width) * std::size_t(channels)]);
    }
    // libpng reports errors by jumping back here, so the writing calls have to come after this
    // point. The bytes gathered so far are then discarded.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return engine::MakeError("PNG: encoding failed");
    }
    png_set_write_fn(png, &out, AppendBytes, NoFlush);
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGB_ALPHA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

}  // namespace resgen
