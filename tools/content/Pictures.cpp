/*
 * Paints small pictures in code from flat shapes and packs RGB pixels into JPEG bytes. Each
 * drawing makes a canvas, lays shapes on it from back to front, and then averages the canvas down
 * to 8-bit pixels. All shapes end in one blending step on a grid of float samples, finer than the
 * picture when supersampling is on, so a later shape covers an earlier one and the order of the
 * calls is part of each design. Coordinates are in picture pixels with y growing downwards.
 * Nothing here is random, so the same arguments give the same picture.
 */
#include "tools/content/Pictures.h"

#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include "tools/common/Math.h"

namespace contentgen {

using engine::Vec2;
using engine::io::Image;

// Splits 0xRRGGBB into three fractions and ignores the top byte, so alpha comes only from the
// second argument. For 0xF0B429 the bytes 240, 180 and 41 become about 0.94, 0.71 and 0.16. The
// colour is not multiplied by alpha here; Blend does that.
Rgba Hex(std::uint32_t rgb, float alpha) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
            static_cast<float>(rgb & 0xFF) / 255.0f, alpha};
}

// Interpolates alpha together with the colour and does not clamp t, so a value outside 0..1 would
// extrapolate. Gradient clamps before it calls this.
Rgba Mix(const Rgba& a, const Rgba& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// ---- Canvas ------------------------------------------------------------------------------------

Canvas::Canvas(int width, int height, int supersample)
    : width(width),
      height(height),
      ss(std::max(supersample, 1)),
      samples(static_cast<size_t>(width * ss) * static_cast<size_t>(height * ss) * 4, 0.0f) {}

// Puts one colour over one sample. The stored samples are premultiplied while the incoming colour
// is not, which is why c is multiplied by its own alpha here. Half-opaque white on an empty sample
// leaves 0.5 in all four floats, and a second coat leaves 0.75.
void Canvas::Blend(int sx, int sy, const Rgba& c) {
    // Rect and Ellipse do not clip their loops, so this test is what keeps shapes that hang over
    // the edge from writing outside the sample array.
    if (sx < 0 || sy < 0 || sx >= width * ss || sy >= height * ss) return;
    float* p = &samples[(static_cast<size_t>(sy) * static_cast<size_t>(width * ss) + static_cast<size_t>(sx)) * 4];
    const float keep = 1.0f - c.a;
    p[0] = c.r * c.a + p[0] * keep;
    p[1] = c.g * c.a + p[1] * keep;
    p[2] = c.b * c.a + p[2] * keep;
    p[3] = c.a + p[3] * keep;
}

// Goes through the normal blending, so a translucent colour tints what is already drawn instead of
// replacing it.
void Canvas::Fill(const Rgba& colour) { Rect(0, 0, static_cast<float>(width), static_cast<float>(height), colour); }

// Paints the full canvas, not just the band from y0 to y1: rows above y0 get the plain top colour
// and rows below y1 the plain bottom colour. To leave the rows above the band as they are, the top
// colour must have alpha 0, as LandmarkPicture does for its ground. If y1 is not greater than y0,
// the top colour is used throughout.
void Canvas::Gradient(const Rgba& top, const Rgba& bottom, float y0, float y1) {
    for (int sy = 0; sy < height * ss; ++sy) {
        const float y = (static_cast<float>(sy) + 0.5f) / static_cast<float>(ss);
        const float t = y1 > y0 ? std::clamp((y - y0) / (y1 - y0), 0.0f, 1.0f) : 0.0f;
        const Rgba c = Mix(top, bottom, t);
        for (int sx = 0; sx < width * ss; ++sx) Blend(sx, sy, c);
    }
}

void Canvas::Rect(float x0, float y0, float x1, float y1, const Rgba& colour) {
    // Gives the first sample whose centre lies at or beyond v. Using it for both ends makes the
    // range half-open, so two rectangles that share an edge neither overlap nor leave a gap, which
    // would show with translucent colours. At one sample per pixel, edges 10 and 20 cover samples
    // 10 to 19. Corners given in reverse order draw nothing.
    const auto lo = [&](float v) { return static_cast<int>(std::ceil(v * static_cast<float>(ss) - 0.5f)); };
    for (int sy = lo(y0); sy < lo(y1); ++sy)
        for (int sx = lo(x0); sx < lo(x1); ++sx) Blend(sx, sy, colour);
}

void Canvas::Ellipse(float cx, float cy, float rx, float ry, const Rgba& colour) {
    // The radii are divisors below, so an empty ellipse has to leave before the loop.
    if (rx <= 0 || ry <= 0) return;
    const float s = static_cast<float>(ss);
    // The bounds are rounded outwards and may take in a sample too many on each side; the distance
    // test in the loop decides what is painted.
    const int y0 = static_cast<int>(std::floor((cy - ry) * s)), y1 = static_cast<int>(std::ceil((cy + ry) * s));
    const int x0 = static_cast<int>(std::floor((cx - rx) * s)), x1 = static_cast<int>(std::ceil((cx + rx) * s));
    for (int sy = y0; sy <= y1; ++sy)
        for (int sx = x0; sx <= x1; ++sx) {
            // Dividing by the radii turns the ellipse into a unit circle, so a single comparison
            // with 1 serves for any proportions. The half sample added first tests the centre of
            // the sample, not its corner.
            const float dx = ((static_cast<float>(sx) + 0.5f) / s - cx) / rx;
            const float dy = ((static_cast<float>(sy) + 0.5f) / s - cy) / ry;
            if (dx * dx + dy * dy <= 1.0f) Blend(sx, sy, colour);
        }
}

void Canvas::Circle(float cx, float cy, float radius, const Rgba& colour) { Ellipse(cx, cy, radius, radius, colour); }

// Fills by scanline with the even-odd rule: for each sample row it finds where the outline
// crosses, sorts the crossings and paints between pairs. The last point is joined to the first, so
// callers need not repeat it. Winding direction does not matter, and an area enclosed twice stays
// empty, which Ring uses for its hole.
void Canvas::Polygon(const std::vector<Vec2>& points, const Rgba& colour) {
    if (points.size() < 3) return;
    const float s = static_cast<float>(ss);
    float minY = points[0].y, maxY = points[0].y;
    for (const Vec2& p : points) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    std::vector<float> xs;
    // Rows are limited to the canvas here and columns further down, so a large or partly hidden
    // polygon costs no work outside the picture.
    for (int sy = std::max(0, static_cast<int>(std::floor(minY * s)));
         sy <= std::min(height * ss - 1, static_cast<int>(std::ceil(maxY * s))); ++sy) {
        const float y = (static_cast<float>(sy) + 0.5f) / s;
        xs.clear();
        for (size_t i = 0; i < points.size(); ++i) {
            const Vec2& a = points[i];
            const Vec2& b = points[(i + 1) % points.size()];
            // An edge counts only if its ends fall on different sides of the row, with a point
            // exactly on the row taken as above it. A corner at y = 5 between edges 0 to 5 and 5
            // to 10 is then counted once, not twice, which keeps the crossings even. Horizontal
            // edges are skipped as well, so the division below never has a zero divisor.
            if ((a.y <= y) == (b.y <= y)) continue;
            xs.push_back(a.x + (y - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(xs.begin(), xs.end());
        for (size_t i = 0; i + 1 < xs.size(); i += 2) {
            // The same rounding as in Rect, with the right end excluded, so polygons and
            // rectangles that meet at a vertical edge fit together without a double-painted
            // column.
            const int from = static_cast<int>(std::ceil(xs[i] * s - 0.5f));
            const int to = static_cast<int>(std::ceil(xs[i + 1] * s - 0.5f));
            for (int sx = std::max(from, 0); sx < std::min(to, width * ss); ++sx) Blend(sx, sy, colour);
        }
    }
}

// Draws a segment as a rectangle of width w with square ends that stop exactly at a and b. From
// (0, 0) to (10, 0) with width 4 the normal n is (0, 2), giving corners at y = 2 and y = -2. A
// segment without length has no direction and draws nothing.
void Canvas::Line(Vec2 a, Vec2 b, float w, const Rgba& colour) {
    const Vec2 d = b - a;
    const float len = glm::length(d);
    if (len <= 0) return;
    const Vec2 n = Vec2(-d.y, d.x) / len * (w * 0.5f);
    Polygon({a + n, b + n, b - n, a - n}, colour);
}

// Walks round the centre in steps of 180 / points degrees, switching between the outer and the
// inner radius; five points give ten corners 36 degrees apart. The first tip lies at the given
// angle, measured from the right and turning clockwise on screen because y points down.
void Canvas::Star(float cx, float cy, int points, float outer, float inner, const Rgba& colour, float degrees) {
    std::vector<Vec2> outline;
    for (int i = 0; i < points * 2; ++i) {
        const float a = (degrees + 180.0f * static_cast<float>(i) / static_cast<float>(points)) * engine::DEG2RAD;
        const float r = i % 2 ? inner : outer;
        outline.push_back({cx + tools::Cos(a) * r, cy + tools::Sin(a) * r});
    }
    Polygon(outline, colour);
}

// Averages each block of ss by ss samples into one pixel, which is what smooths the edges. The
// canvas is not changed, so drawing could go on afterwards. At least three channels are needed,
// because three colour bytes are written for each pixel.
Image Canvas::Take(int channels) const {
    Image image{width, height, channels, {}};
    image.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * static_cast<size_t>(channels));
    const float n = static_cast<float>(ss * ss);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // Sums premultiplied values, so empty samples add no colour of their own. If one of
            // four samples is opaque red, red and alpha both average 0.25; an RGBA pixel becomes
            // red 255 with alpha 64, without a dark fringe, while an RGB pixel becomes red 64 over
            // black.
            float sum[4] = {0, 0, 0, 0};
            for (int j = 0; j < ss; ++j)
                for (int i = 0; i < ss; ++i) {
                    const float* p =
                        &samples[(static_cast<size_t>(y * ss + j) * static_cast<size_t>(width * ss) + static_cast<size_t>(x * ss + i)) * 4];
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                }
            const float alpha = sum[3] / n;
            std::uint8_t* out = &image.pixels[(static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) *
                                              static_cast<size_t>(channels)];
            for (int c = 0; c < 3; ++c) {
                // RGB pictures show the drawing over black; RGBA ones keep straight alpha.
                const float premultiplied = sum[c] / n;
                // Dividing by alpha turns the average back into straight colour. A pixel nobody
                // painted has alpha 0 and is set to black instead of being divided by zero.
                const float v = channels == 4 ? (alpha > 0 ? premultiplied / alpha : 0.0f) : premultiplied;
                out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
            }
            if (channels == 4) out[3] = static_cast<std::uint8_t>(std::lround(std::clamp(alpha, 0.0f, 1.0f) * 255.0f));
        }
    return image;
}

// ---- JPEG --------------------------------------------------------------------------------------

namespace {

// Carries libjpeg's error manager together with what is needed to leave a failed call. The manager
// must stay the first member, because OnJpegError gets only a pointer to it and casts that back to
// the whole struct.
struct JpegError {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's standard handler, which would end the process. An error_exit handler must not
// return to the library, hence the jump. The text is formatted first, while the library's error
// details are still at hand.
void OnJpegError(j_common_ptr info) {
    auto* error = reinterpret_cast<JpegError*>(info->err);
    info->err->format_message(info, error->message);
    std::longjmp(error->jump, 1);
}

}  // namespace

// Compresses an RGB image in memory and returns the bytes, or an error if the image has the wrong
// shape or libjpeg fails. Pictures taken with four channels are refused, not flattened.
engine::Result<std::vector<std::uint8_t>> EncodeJpeg(const Image& image, int quality) {
    // The pixel count has to match the dimensions exactly, since the loop below hands libjpeg raw
    // row pointers computed from them.
    if (image.channels != 3 || image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != image.RowBytes() * static_cast<size_t>(image.height))
        return engine::MakeError("a JPEG picture needs RGB pixels of its size");
    jpeg_compress_struct info{};
    JpegError error{};
    // jpeg_std_error fills in the complete manager, so the custom handler has to be set after it.
    // Both must be in place before jpeg_create_compress, which can already report an error.
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = OnJpegError;
    // A null buffer and a size of zero make jpeg_mem_dest allocate the output itself, with malloc,
    // so it has to be released with free.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg reports failures by jumping back here; nothing with a destructor lives between.
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        std::free(buffer);
        return engine::MakeError(std::string("JPEG encoding failed: ") + error.message);
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(image.width);
    info.image_height = static_cast<JDIMENSION>(image.height);
    info.input_components = 3;
    // The input colour space must be known before jpeg_set_defaults, which picks its settings by
    // it. The quality comes after the defaults because they would overwrite it.
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // next_scanline is advanced by jpeg_write_scanlines, so the loop needs no counter of its own
    // and each pass sends one row.
    while (info.next_scanline < info.image_height) {
        // The library's row type is not const although it only reads the row when compressing, so
        // the cast does not lead to a write into the image.
        JSAMPROW row = const_cast<JSAMPROW>(&image.pixels[static_cast<size_t>(info.next_scanline) * image.RowBytes()]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // buffer and size hold their final values only once jpeg_finish_compress has flushed the
    // output, so the copy has to follow it.
    std::vector<std::uint8_t> bytes(buffer, buffer + size);
    std::free(buffer);
    return bytes;
}

// ---- Drawing helpers ---------------------------------------------------------------------------

namespace {

// Returns n points starting at the right-hand side, without repeating the first at the end.
// Polygon closes the outline itself, while Ring has to add the repeat by hand.
std::vector<Vec2> CirclePoints(float cx, float cy, float r, int n = 48) {
    std::vector<Vec2> p;
    for (int i = 0; i < n; ++i) {
        const float a = 2.0f * engine::PI * static_cast<float>(i) / static_cast<float>(n);
        p.push_back({cx + tools::Cos(a) * r, cy + tools::Sin(a) * r});
    }
    return p;
}

// A ring as one even-odd polygon: the outer circle, then the inner one.
void Ring(Canvas& c, float cx, float cy, float outer, float inner, const Rgba& colour) {
    std::vector<Vec2> p = CirclePoints(cx, cy, outer, 64);
    std::vector<Vec2> hole = CirclePoints(cx, cy, inner, 64);
    // Each circle is closed explicitly before the outline moves on. The step from the outer to the
    // inner circle and the closing step back then run along the same line and cancel out, leaving
    // no seam. With radii 26 and 20, a row through the centre crosses at -26, -20, 20 and 26, so
    // only the two bands of the ring are painted.
    p.push_back(p.front());
    p.insert(p.end(), hole.begin(), hole.end());
    p.push_back(hole.front());
    c.Polygon(p, colour);
}

// A simple deterministic hash for choosing colours from names.
std::uint32_t HashOf(const std::string& text) {
    // The multiplication wraps at 32 bits by design. Reading the text as unsigned bytes gives the
    // same result whether plain char is signed or not. Changing either constant would give users
    // other avatar colours.
    std::uint32_t h = 2166136261u;
    for (unsigned char ch : text) h = (h ^ ch) * 16777619u;
    return h;
}

// Seven-segment digits, '+' and '-', `h` high, starting at (x, y) (top-left).
float SegmentText(Canvas& c, const std::string& text, float x, float y, float h, const Rgba& colour) {
    // All proportions follow from the height: a digit is 0.55 h wide with strokes 0.15 h thick.
    // SegmentTextWidth repeats these factors and must be changed together with them.
    const float w = h * 0.55f, t = h * 0.15f;
    // Segment bits a b c d e f g.
    static const int DIGITS[10] = {0x7E, 0x30, 0x6D, 0x79, 0x33, 0x5B, 0x5F, 0x70, 0x7F, 0x7B};
    for (char ch : text) {
        if (ch == '+' || ch == '-') {
            // Both bars of the plus are w long and cross in the middle of the cell, so its arms
            // are equal although the cell is taller than it is wide.
            const float cx = x + w * 0.5f, cy = y + h * 0.5f;
            c.Rect(x, cy - t * 0.5f, x + w, cy + t * 0.5f, colour);
            if (ch == '+') c.Rect(cx - t * 0.5f, cy - w * 0.5f, cx + t * 0.5f, cy + w * 0.5f, colour);
        } else if (ch >= '0' && ch <= '9') {
            // Each set bit paints one bar. The bars run into each other at the corners and around
            // the middle, so a digit has no gaps, but a translucent colour comes out denser there.
            const int bits = DIGITS[ch - '0'];
            const float mid = y + h * 0.5f;
            if (bits & 0x40) c.Rect(x, y, x + w, y + t, colour);                        // a
            if (bits & 0x20) c.Rect(x + w - t, y, x + w, mid + t * 0.5f, colour);       // b
            if (bits & 0x10) c.Rect(x + w - t, mid - t * 0.5f, x + w, y + h, colour);   // c
            if (bits & 0x08) c.Rect(x, y + h - t, x + w, y + h, colour);                // d
            if (bits & 0x04) c.Rect(x, mid - t * 0.5f, x + t, y + h, colour);           // e
            if (bits & 0x02) c.Rect(x, y, x + t, mid + t * 0.5f, colour);               // f
            if (bits & 0x01) c.Rect(x, mid - t * 0.5f, x + w, mid + t * 0.5f, colour);  // g
        }
        // One cell is 0.76 h, the gap included. A character that is neither a digit nor a sign
        // still moves on by a cell and so leaves a blank. The value returned is where another
        // character would start, one gap past the last.
        x += w + t * 1.4f;
    }
    return x;
}

// Measures the text without drawing it, so that callers can centre it; the gap after the last
// character is taken off again. For "321" at height 56 the cells make 127.68 and the gap is 11.76,
// so the width is 115.92.
float SegmentTextWidth(const std::string& text, float h) {
    const float w = h * 0.55f, t = h * 0.15f;
    return static_cast<float>(text.size()) * (w + t * 1.4f) - t * 1.4f;
}

// Draws a firework as evenly spaced rays that start a quarter of the way out, each with a dot at
// its tip. The dots reach a little past r, to 1.07 r. The rays use a fixed alpha of 0.85 in place
// of the colour's own, and the pale core goes on last.
void Burst(Canvas& c, float cx, float cy, float r, const Rgba& colour, int rays) {
    for (int i = 0; i < rays; ++i) {
        const float a = 2.0f * engine::PI * static_cast<float>(i) / static_cast<float>(rays);
        const Vec2 from(cx + tools::Cos(a) * r * 0.25f, cy + tools::Sin(a) * r * 0.25f);
        const Vec2 to(cx + tools::Cos(a) * r, cy + tools::Sin(a) * r);
        c.Line(from, to, r * 0.06f, Rgba{colour.r, colour.g, colour.b, 0.85f});
        c.Circle(to.x, to.y, r * 0.07f, colour);
    }
    c.Circle(cx, cy, r * 0.12f, Hex(0xFFFFFF, 0.9f));
}

// Landmark silhouettes, drawn around (x, ground) at `s` times the size they have on a
// 1280 × 720 picture with the ground at 560.
struct Pen {
    // Held by reference, so the canvas must outlive the pen; the callers build a pen just for one
    // DrawLandmark call.
    Canvas& c;
    float x;
    float ground;
    float s;
    // Moves a point of the 1280 × 720 design so that (640, 560) lands on (x, ground), scaled by s
    // about that spot. With x = 85, ground = 262 and s = 0.4, the tower tip at (640, 40) goes to
    // (85, 54).
    Vec2 P(float px, float py) const { return {x + (px - 640.0f) * s, ground + (py - 560.0f) * s}; }
    void Poly(std::initializer_list<Vec2> pts, const Rgba& colour) const {
        std::vector<Vec2> out;
        for (const Vec2& p : pts) out.push_back(P(p.x, p.y));
        c.Polygon(out, colour);
    }
    void Rect(float x0, float y0, float x1, float y1, const Rgba& colour) const {
        const Vec2 a = P(x0, y0), b = P(x1, y1);
        c.Rect(a.x, a.y, b.x, b.y, colour);
    }
    void Circle(float cx, float cy, float r, const Rgba& colour) const {
        const Vec2 p = P(cx, cy);
        c.Circle(p.x, p.y, r * s, colour);
    }
    void Ellipse(float cx, float cy, float rx, float ry, const Rgba& colour) const {
        const Vec2 p = P(cx, cy);
        c.Ellipse(p.x, p.y, rx * s, ry * s, colour);
    }
};

// Draws one landmark in design coordinates, leaving sky and ground to the caller. The big masses
// come first and the details on top of them. There is no default case, so a new look needs its own
// case here or its scene stays empty.
void DrawLandmark(const Pen& p, LandmarkLook look) {
    switch (look) {
        case LandmarkLook::Eiffel: {
            // One outline makes the whole tower: the points between x = 540 and 740 rise to y =
            // 452 and leave the arch open between the legs. The three bars added after it are the
            // platforms.
            const Rgba iron = Hex(0x5B4636);
            p.Poly({{440, 560},
                    {540, 560},
                    {580, 478},
                    {640, 452},
                    {700, 478},
                    {740, 560},
                    {840, 560},
                    {690, 250},
                    {662, 130},
                    {644, 40},
                    {636, 40},
                    {618, 130},
                    {590, 250}},
                   iron);
            p.Rect(505, 405, 775, 425, iron);
            p.Rect(575, 245, 705, 262, iron);
            p.Rect(618, 125, 662, 136, iron);
            break;
        }
        case LandmarkLook::Pisa: {
            const float tilt = 5.0f * engine::DEG2RAD;
            // Turns a point about the middle of the base, so the foot stays in place while the top
            // leans right: a point 390 above the ground shifts by about 34. Corners have to go
            // through this one by one, as Rect can only draw upright boxes.
            auto rot = [&](float px, float py) {
                const float dx = px - 640, dy = py - 560;
                return Vec2(640 + dx * tools::Cos(tilt) - dy * tools::Sin(tilt), 560 + dx * tools::Sin(tilt) + dy * tools::Cos(tilt));
            };
            const Rgba marble = Hex(0xEDE6D6), band = Hex(0xB9AE98);
            p.Poly({rot(570, 560), rot(710, 560), rot(710, 170), rot(570, 170)}, marble);
            p.Poly({rot(585, 170), rot(695, 170), rot(695, 120), rot(585, 120)}, marble);
            for (int i = 0; i < 7; ++i) {
                // Seven bands go up from 520 in steps of 55, the last at 190, which keeps them all
                // below the shaft's top edge at 170.
                const float y = 520.0f - static_cast<float>(i) * 55.0f;
                p.Poly({rot(570, y), rot(710, y), rot(710, y - 8), rot(570, y - 8)}, band);
            }
            break;
        }
        case LandmarkLook::Colosseum: {
            const Rgba stone = Hex(0xC9A27A), shade = Hex(0x7A5A3C);
            p.Poly({{300, 560}, {300, 360}, {420, 330}, {640, 318}, {860, 330}, {980, 300}, {980, 560}}, stone);
            for (int row = 0; row < 3; ++row)
                for (int i = 0; i < 9; ++i) {
                    // Each opening is a rectangle with an ellipse centred on its top edge and just
                    // as wide, which reads as an arch. The columns run from 345 to 937, and the
                    // lowest row ends at 544, above the ground line.
                    const float cx = 345.0f + static_cast<float>(i) * 74.0f;
                    const float top = 372.0f + static_cast<float>(row) * 62.0f;
                    p.Rect(cx - 18, top + 12, cx + 18, top + 48, shade);
                    p.Ellipse(cx, top + 12, 18, 14, shade);
                }
            break;
        }
        case LandmarkLook::BigBen: {
            const Rgba stone = Hex(0xB89A68), dark = Hex(0x5E4A30);
            p.Rect(420, 440, 860, 560, stone);
            p.Rect(590, 150, 690, 560, stone);
            p.Poly({{585, 150}, {640, 40}, {695, 150}}, dark);
            p.Circle(640, 215, 38, Hex(0xF4EFD8));
            p.Rect(637, 185, 643, 215, dark);
            p.Rect(640, 212, 664, 218, dark);
            break;
        }
        case LandmarkLook::TajMahal: {
            const Rgba marble = Hex(0xF3F0EA), shade = Hex(0xC9C2B6);
            p.Rect(300, 520, 980, 560, shade);
            p.Rect(480, 340, 800, 520, marble);
            // The dome is a full circle whose lower part disappears into the block of the same
            // colour, so no half circle is needed.
            p.Circle(640, 300, 110, marble);
            p.Rect(636, 150, 644, 200, shade);
            p.Rect(600, 400, 680, 520, shade);
            p.Ellipse(640, 400, 40, 30, shade);
            for (float mx : {340.0f, 940.0f}) {
                p.Rect(mx - 12, 250, mx + 12, 520, marble);
                p.Circle(mx, 250, 20, marble);
            }
            break;
        }
        case LandmarkLook::Pyramid: {
            p.Poly({{340, 560}, {640, 200}, {940, 560}}, Hex(0xD8B26A));
            // The shaded side lies over the right part of the full triangle and shares its apex
            // and right corner, so the outer outline does not change.
            p.Poly({{640, 200}, {940, 560}, {700, 560}}, Hex(0xB48C48));
            break;
        }
        case LandmarkLook::Angkor: {
            const Rgba stone = Hex(0x8C8470), dark = Hex(0x5F5848);
            p.Rect(330, 500, 950, 560, stone);
            p.Rect(400, 450, 880, 500, dark);
            for (float tx : {440.0f, 540.0f, 740.0f, 840.0f})
                p.Poly({{tx - 40, 450}, {tx - 22, 330}, {tx, 300}, {tx + 22, 330}, {tx + 40, 450}}, stone);
            p.Poly({{580, 450}, {606, 260}, {640, 200}, {674, 260}, {700, 450}}, stone);
            break;
        }
    }
}

struct LandmarkScene {
    std::uint32_t skyTop, skyBottom, groundTop, groundBottom;
};

// Gives the four colours of the backdrop. Looks without a case of their own share the default blue
// sky and green ground, so a new landmark works without an entry here.
LandmarkScene SceneColours(LandmarkLook look) {
    switch (look) {
        case LandmarkLook::Pyramid: return {0x3A7BD5, 0xF2D59B, 0xE3C07A, 0xC89B52};
        case LandmarkLook::TajMahal: return {0x5C9BE0, 0xF7D9C4, 0x7FAE6A, 0x4E7F45};
        case LandmarkLook::Angkor: return {0x4F8FC8, 0xE9E2B8, 0x6E9B4E, 0x3E6B34};
        case LandmarkLook::BigBen: return {0x6B8FB8, 0xD8DEE6, 0x6E9A5A, 0x3F6A3A};
        default: return {0x3F88D8, 0xCFE6F7, 0x79AE5E, 0x467C3B};
    }
}

}  // namespace

// ---- The drawings ------------------------------------------------------------------------------

Image ShowCover(ShowLook look) {
    Canvas c(256, 256);
    c.Gradient(Hex(0x0B0F2E), Hex(0x2A1446), 0, 256);
    for (int i = 0; i < 40; ++i) {
        // Multiplying and taking the remainder scatters the stars while keeping them the same on
        // each run. The 40 x values are all different because 97 is odd, and y stays below 180.
        const float x = static_cast<float>((i * 97) % 256), y = static_cast<float>((i * 53) % 180);
        c.Circle(x, y, 0.8f + static_cast<float>(i % 3) * 0.4f, Hex(0xFFFFFF, 0.6f));
    }
    switch (look) {
        case ShowLook::GoldenDragon:
            Burst(c, 80, 80, 50, Hex(0xFFD24A), 16);
            Burst(c, 180, 70, 40, Hex(0xFF8A3D), 14);
            Burst(c, 130, 140, 34, Hex(0xFFE8A0), 12);
            break;
        case ShowLook::Countdown: {
            Burst(c, 70, 70, 36, Hex(0x6CE0FF), 14);
            Burst(c, 190, 80, 42, Hex(0xFF6FD8), 16);
            const float h = 56, w = SegmentTextWidth("321", h);
            SegmentText(c, "321", 128 - w * 0.5f, 120, h, Hex(0xFFFFFF));
            break;
        }
        case ShowLook::Blossom:
            Burst(c, 70, 90, 40, Hex(0xFF8FC0), 18);
            Burst(c, 170, 60, 36, Hex(0xC58BFF), 18);
            Burst(c, 190, 140, 30, Hex(0xFFB3D9), 14);
            Burst(c, 100, 160, 26, Hex(0x9AE5FF), 12);
            break;
    }
    // The base and its three launch tubes come after the bursts so that they stand in front of
    // them.
    c.Rect(88, 222, 168, 240, Hex(0x7A2E1E));
    c.Rect(96, 206, 108, 222, Hex(0xC0392B));
    c.Rect(122, 200, 134, 222, Hex(0xC0392B));
    c.Rect(148, 206, 160, 222, Hex(0xC0392B));
    return c.Take(3);
}

Image CarriageCover() {
    Canvas c(256, 256);
    c.Gradient(Hex(0xFCE9C8), Hex(0xE8B67A), 0, 256);
    c.Rect(0, 200, 256, 256, Hex(0xB07A48));
    c.Rect(60, 100, 196, 176, Hex(0xB22222));
    c.Polygon({{48, 100}, {128, 56}, {208, 100}}, Hex(0xE8B93A));
    c.Rect(84, 116, 116, 150, Hex(0xF6E3B4));
    c.Rect(140, 116, 172, 150, Hex(0xF6E3B4));
    c.Line({196, 170}, {244, 186}, 6, Hex(0x6B3A1E));
    for (float wx : {88.0f, 168.0f}) {
        Ring(c, wx, 190, 26, 20, Hex(0x3B2412));
        c.Circle(wx, 190, 6, Hex(0xE8B93A));
        // The spokes come after the hub and run across it. Their length of 21 goes just past the
        // rim's inner radius of 20, so no gap shows between spoke and rim.
        for (int i = 0; i < 6; ++i) {
            const float a = static_cast<float>(i) * engine::PI / 3.0f;
            c.Line({wx, 190}, {wx + tools::Cos(a) * 21, 190 + tools::Sin(a) * 21}, 3, Hex(0x3B2412));
        }
    }
    c.Circle(52, 122, 10, Hex(0xE53935));
    c.Circle(204, 122, 10, Hex(0xE53935));
    return c.Take(3);
}

Image OptionCover(OptionLook look) {
    Canvas c(160, 160);
    c.Gradient(Hex(0x2B3A55), Hex(0x141B2B), 0, 160);
    const Rgba red = Hex(0xB22222), gold = Hex(0xE8B93A), wheel = Hex(0x3B2412);
    switch (look) {
        case OptionLook::CameraFront:
            c.Rect(50, 60, 110, 112, red);
            c.Polygon({{42, 60}, {80, 36}, {118, 60}}, gold);
            c.Rect(38, 80, 48, 130, wheel);
            c.Rect(112, 80, 122, 130, wheel);
            c.Rect(66, 72, 94, 100, Hex(0xF6E3B4));
            break;
        case OptionLook::CameraSide:
            c.Rect(36, 62, 124, 108, red);
            c.Polygon({{28, 62}, {80, 36}, {132, 62}}, gold);
            Ring(c, 56, 118, 17, 12, wheel);
            Ring(c, 106, 118, 17, 12, wheel);
            break;
        case OptionLook::TrayRed:
            // A tray is a short cylinder: the lower ellipse, a rectangle exactly as wide, then the
            // lighter upper ellipse that hides the rectangle's top edge. That order has to stay.
            c.Ellipse(80, 104, 58, 18, Hex(0x7E1414));
            c.Rect(22, 86, 138, 104, Hex(0x9E1B1B));
            c.Ellipse(80, 86, 58, 18, Hex(0xD13B3B));
            break;
        case OptionLook::TrayMarble:
            c.Ellipse(80, 104, 58, 18, Hex(0xB9B9B4));
            c.Rect(22, 86, 138, 104, Hex(0xD6D6D0));
            c.Ellipse(80, 86, 58, 18, Hex(0xF7F7F2));
            c.Line({44, 84}, {90, 90}, 2, Hex(0xB0B0AA));
            c.Line({80, 78}, {118, 86}, 2, Hex(0xB0B0AA));
            break;
        case OptionLook::ActionRun:
            Ring(c, 92, 88, 34, 26, gold);
            for (int i = 0; i < 8; ++i) {
                const float a = static_cast<float>(i) * engine::PI / 4.0f;
                c.Line({92, 88}, {92 + tools::Cos(a) * 28, 88 + tools::Sin(a) * 28}, 4, gold);
            }
            for (int i = 0; i < 3; ++i) {
                const float y = 62.0f + static_cast<float>(i) * 26.0f;
                c.Line({18, y}, {50, y}, 5, Hex(0xFFFFFF, 0.8f));
            }
            break;
        case OptionLook::ActionTurn: {
            // Goes along the outer radius from 30 to 330 degrees and back along the inner one,
            // which makes a single band 12 wide with a gap of 60 degrees at the right.
            std::vector<Vec2> arc;
            for (int i = 0; i <= 40; ++i) {
                const float a = (30.0f + 300.0f * static_cast<float>(i) / 40.0f) * engine::DEG2RAD;
                arc.push_back({80 + tools::Cos(a) * 44, 80 + tools::Sin(a) * 44});
            }
            for (int i = 40; i >= 0; --i) {
                const float a = (30.0f + 300.0f * static_cast<float>(i) / 40.0f) * engine::DEG2RAD;
                arc.push_back({80 + tools::Cos(a) * 32, 80 + tools::Sin(a) * 32});
            }
            c.Polygon(arc, gold);
            const float a = 330.0f * engine::DEG2RAD;
            // Despite its name this is the centre of the arrowhead's base area, at the end of the
            // band about (113, 61). The head points down into the gap, its point 18 lower.
            const Vec2 tip(80 + tools::Cos(a) * 38, 80 + tools::Sin(a) * 38);
            c.Polygon({{tip.x - 14, tip.y - 4}, {tip.x + 14, tip.y - 4}, {tip.x, tip.y + 18}}, gold);
            break;
        }
    }
    return c.Take(3);
}

Image BannerPicture(WishLook look) {
    Canvas c(256, 64);
    // Just two styles exist here: any look other than NewSpring gets the gold ground with red trim
    // and clusters of three circles in place of diamonds.
    const bool spring = look == WishLook::NewSpring;
    const Rgba ground = spring ? Hex(0xC4161C) : Hex(0xE0A526);
    const Rgba trim = spring ? Hex(0xF7C948) : Hex(0x9B1B1B);
    c.Fill(ground);
    c.Rect(0, 0, 256, 6, trim);
    c.Rect(0, 58, 256, 64, trim);
    for (int i = 0; i < 5; ++i) {
        const float x = 28.0f + static_cast<float>(i) * 50.0f;
        if (spring)
            c.Polygon({{x, 14}, {x + 18, 32}, {x, 50}, {x - 18, 32}}, trim);
        else {
            c.Circle(x - 7, 34, 9, trim);
            c.Circle(x + 7, 34, 9, trim);
            c.Circle(x, 26, 9, trim);
        }
    }
    return c.Take(3);
}

Image WishCover(WishLook look) {
    Canvas c(160, 160);
    const bool spring = look == WishLook::NewSpring;
    c.Gradient(spring ? Hex(0x5A0A0E) : Hex(0x4A3A0A), spring ? Hex(0x2A0406) : Hex(0x221A04), 0, 160);
    // A small copy of the banner, using the ground and trim colours of BannerPicture; change them
    // in both places to keep the cover matching the banner.
    c.Rect(24, 52, 136, 108, spring ? Hex(0xC4161C) : Hex(0xE0A526));
    c.Rect(24, 52, 136, 58, spring ? Hex(0xF7C948) : Hex(0x9B1B1B));
    c.Rect(24, 102, 136, 108, spring ? Hex(0xF7C948) : Hex(0x9B1B1B));
    c.Star(52, 80, 5, 14, 6, spring ? Hex(0xF7C948) : Hex(0x9B1B1B));
    c.Star(108, 80, 5, 14, 6, spring ? Hex(0xF7C948) : Hex(0x9B1B1B));
    c.Star(80, 30, 5, 10, 4, Hex(0xFFE9A8));
    c.Star(130, 132, 5, 8, 3, Hex(0xFFE9A8));
    return c.Take(3);
}

Image Avatar(const std::string& userId) {
    // Picks the colours from the user id alone, so a user keeps the same face without anything
    // being stored. Background, shirt and hair use separate bits of the hash, which gives 8 × 8 ×
    // 2 = 128 combinations.
    const std::uint32_t h = HashOf(userId);
    static const std::uint32_t BACKGROUNDS[] = {0x5B8DEF, 0xEF8B5B, 0x57B894, 0xB06FD8, 0xE7B33C, 0x4DB6C6, 0xE26D8C, 0x7C8CA6};
    static const std::uint32_t SHIRTS[] = {0x2F4A7A, 0x8A3B2A, 0x2E6B4F, 0x5A2D7A, 0x7A5A10, 0x22606B, 0x7A2440, 0x3E4656};
    Canvas c(128, 128);
    c.Fill(Hex(BACKGROUNDS[h % 8]));
    c.Ellipse(64, 124, 44, 34, Hex(SHIRTS[(h >> 3) % 8]));
    c.Circle(64, 58, 26, Hex(0xF2C9A0));
    // The hair goes over the top of the face and ends at y = 52, clear of the eyes, which begin at
    // 56.
    c.Ellipse(64, 38, 27, 14, Hex((h >> 6) % 2 ? 0x2B1B10 : 0x4A3020));
    c.Circle(55, 60, 4, Hex(0x2B1B10));
    c.Circle(73, 60, 4, Hex(0x2B1B10));
    c.Ellipse(64, 71, 7, 3, Hex(0xC0605A));
    return c.Take(3);
}

Image ShareIcon() {
    Canvas c(128, 128);
    c.Gradient(Hex(0xD8302A), Hex(0x8E1410), 0, 128);
    c.Circle(64, 64, 42, Hex(0xF7C948));
    c.Circle(64, 64, 34, Hex(0xE0A526));
    c.Rect(54, 54, 74, 74, Hex(0x8E1410));
    c.Star(64, 22, 5, 8, 3, Hex(0xFFF1C2));
    return c.Take(3);
}

Image HallPicture(int index, int variant) {
    Canvas c(640, 360);
    if (variant == 0)
        c.Gradient(Hex(0x4C8FD6), Hex(0xCFE3F2), 0, 250);
    else
        c.Gradient(Hex(0x3B2A5A), Hex(0xF29E5C), 0, 250);
    c.Rect(0, 290, 640, 360, variant == 0 ? Hex(0xB9B1A4) : Hex(0x8C8276));
    // Width and roof height differ from hall to hall; the gates get dark openings.
    const float half = 170.0f + static_cast<float>((index * 37) % 70);
    const float roof = 70.0f + static_cast<float>((index * 23) % 30);
    const bool gate = index == 0 || index == 2 || index == 5;
    const float x0 = 320 - half, x1 = 320 + half;
    c.Rect(x0 - 30, 262, x1 + 30, 292, Hex(0xEDE8DF));  // white marble terrace
    c.Rect(x0, 170, x1, 262, Hex(0xA8231C));            // red walls
    const int columns = 6 + index % 3;
    // The loop includes both ends, so there is one more post than columns says: seven to nine, the
    // outer two set 10 in from the wall's edges.
    for (int i = 0; i <= columns; ++i) {
        const float x = x0 + 10 + (x1 - x0 - 20) * static_cast<float>(i) / static_cast<float>(columns);
        c.Rect(x - 5, 170, x + 5, 262, Hex(0x7E1812));
    }
    if (gate)
        for (float gx : {320.0f - half * 0.45f, 320.0f, 320.0f + half * 0.45f}) {
            // Painted after the posts, so an opening hides any post behind it.
            c.Rect(gx - 22, 205, gx + 22, 262, Hex(0x2A120E));
            c.Ellipse(gx, 205, 22, 16, Hex(0x2A120E));
        }
    const Rgba tile = variant == 0 ? Hex(0xF0B429) : Hex(0xC98A1C);
    c.Polygon({{x0 - 40, 178}, {x1 + 40, 178}, {x1 - 30, 178 - roof}, {x0 + 30, 178 - roof}}, tile);
    c.Rect(x0 - 44, 172, x1 + 44, 182, Hex(0xB9851A));
    c.Rect(x0 + 30, 178 - roof - 8, x1 - 30, 178 - roof, Hex(0xB9851A));
    if (variant == 1) c.Circle(540, 90, 26, Hex(0xFFE0A0, 0.9f));
    return c.Take(3);
}

Image AntiquePicture(int index) {
    Canvas c(256, 256);
    // The canvas starts out transparent and is taken with four channels, so the object can lie on
    // any background and this shadow stays a translucent black.
    c.Ellipse(128, 232, 80, 10, Hex(0x000000, 0.25f));
    switch (index) {
        case 0: {  // a golden cup with gems
            const Rgba gold = Hex(0xE3B23C);
            c.Polygon({{58, 70}, {198, 70}, {182, 140}, {150, 166}, {106, 166}, {74, 140}}, gold);
            c.Rect(118, 166, 138, 200, gold);
            c.Ellipse(128, 212, 46, 14, gold);
            c.Ellipse(128, 70, 70, 12, Hex(0xF5D77A));
            for (int i = 0; i < 5; ++i) c.Circle(86.0f + static_cast<float>(i) * 21.0f, 104, 6, Hex(i % 2 ? 0x2E6FD0 : 0xD0302E));
            break;
        }
        case 1: {  // a blue-and-white plum vase
            c.Polygon({{108, 36}, {148, 36}, {150, 56}, {196, 96}, {190, 170}, {160, 218}, {96, 218}, {66, 170}, {60, 96}, {106, 56}},
                      Hex(0xF4F6F8));
            for (int i = 0; i < 3; ++i) c.Circle(98.0f + static_cast<float>(i) * 30.0f, 120, 12, Hex(0x1F4FA0));
            c.Line({70, 150}, {186, 150}, 5, Hex(0x1F4FA0));
            c.Line({84, 186}, {172, 186}, 4, Hex(0x1F4FA0));
            c.Rect(108, 36, 148, 44, Hex(0x1F4FA0));
            break;
        }
        case 2: {  // an enamel bowl with flowers
            c.Polygon({{40, 100}, {216, 100}, {196, 160}, {160, 190}, {96, 190}, {60, 160}}, Hex(0xF6D04D));
            c.Ellipse(128, 100, 88, 16, Hex(0xFBF1C7));
            c.Rect(104, 190, 152, 206, Hex(0xE0B83C));
            for (int i = 0; i < 3; ++i) {
                const float x = 84.0f + static_cast<float>(i) * 44.0f;
                c.Circle(x, 140, 10, Hex(0xE0487A));
                c.Circle(x, 140, 4, Hex(0xFFF2A8));
            }
            break;
        }
        case 3: {  // a white jade disc
            // The even-odd ring leaves its middle unpainted, so the disc's hole is truly
            // transparent in the result.
            Ring(c, 128, 128, 92, 30, Hex(0xE9F0E2));
            Ring(c, 128, 128, 72, 66, Hex(0xC5D3BC));
            break;
        }
        case 4: {  // a gilt clock with its writing figure
            const Rgba gold = Hex(0xD9A931);
            c.Rect(70, 120, 186, 214, gold);
            c.Rect(84, 64, 172, 120, gold);
            c.Circle(128, 92, 22, Hex(0xF8F3E3));
            c.Line({128, 92}, {128, 76}, 3, Hex(0x333333));
            c.Line({128, 92}, {140, 96}, 3, Hex(0x333333));
            c.Circle(128, 150, 12, Hex(0xF2C9A0));
            c.Rect(116, 162, 140, 196, Hex(0x9B1B1B));
            c.Polygon({{120, 40}, {136, 40}, {128, 22}}, gold);
            break;
        }
        case 5: {  // a famille-rose jar with deer
            c.Polygon({{96, 40}, {160, 40}, {162, 64}, {206, 110}, {200, 180}, {170, 216}, {86, 216}, {56, 180}, {50, 110}, {94, 64}},
                      Hex(0xF7E3E8));
            for (int i = 0; i < 6; ++i) {
                const float x = 80.0f + static_cast<float>(i % 3) * 48.0f, y = 118.0f + static_cast<float>(i / 3) * 44.0f;
                c.Ellipse(x, y, 12, 7, Hex(0xB5652E));
                c.Line({x + 8, y - 4}, {x + 14, y - 16}, 3, Hex(0xB5652E));
            }
            c.Rect(96, 40, 160, 48, Hex(0x4E8F5A));
            break;
        }
        default: {  // a rosewood horseshoe chair
            const Rgba wood = Hex(0xA8662E);
            std::vector<Vec2> back;
            for (int i = 0; i <= 24; ++i) {
                // Angles from pi to two pi have a negative sine, which is upwards here, so the
                // rail starts at (50, 96), rises to (128, 56) and comes down at (206, 96). It is
                // drawn as 24 short thick lines.
                const float a = engine::PI + engine::PI * static_cast<float>(i) / 24.0f;
                back.push_back({128 + tools::Cos(a) * 78, 96 + tools::Sin(a) * 40});
            }
            for (size_t i = 0; i + 1 < back.size(); ++i) c.Line(back[i], back[i + 1], 10, wood);
            c.Rect(60, 96, 70, 220, wood);
            c.Rect(186, 96, 196, 220, wood);
            c.Rect(106, 62, 150, 140, Hex(0xC98A4E));
            c.Rect(56, 140, 200, 154, wood);
            c.Rect(84, 154, 92, 220, wood);
            c.Rect(164, 154, 172, 220, wood);
            break;
        }
    }
    return c.Take(4);
}

Image LandmarkPicture(LandmarkLook look) {
    const LandmarkScene s = SceneColours(look);
    // One sample per pixel, so edges are not smoothed. The canvas already needs 1280 × 720 × 4
    // floats, nearly 15 MB, and a supersample of 2 would take four times that.
    Canvas c(1280, 720, 1);
    c.Gradient(Hex(s.skyTop), Hex(s.skyBottom), 0, 560);
    c.Circle(1080, 130, 56, Hex(0xFFF4C8, 0.9f));
    for (int i = 0; i < 4; ++i) {
        const float x = 160.0f + static_cast<float>(i) * 300.0f, y = 110.0f + static_cast<float>((i * 47) % 90);
        c.Ellipse(x, y, 90, 26, Hex(0xFFFFFF, 0.75f));
        c.Ellipse(x + 50, y - 14, 60, 24, Hex(0xFFFFFF, 0.75f));
    }
    c.Rect(0, 560, 1280, 720, Hex(s.groundTop));
    // The gradient covers the full canvas, so its top colour has alpha 0 to leave the sky alone.
    // From the horizon down it darkens the ground, reaching an alpha of about 0.3 halfway.
    c.Gradient(Hex(s.groundTop, 0.0f), Hex(s.groundBottom, 0.6f), 560, 720);
    // With these values the pen changes nothing: design coordinates are picture coordinates.
    DrawLandmark(Pen{c, 640, 560, 1.0f}, look);
    return c.Take(3);
}

Image SceneIcon(const std::vector<LandmarkLook>& landmarks, std::uint32_t skyTop, std::uint32_t skyBottom) {
    Canvas c(340, 335);
    c.Gradient(Hex(skyTop), Hex(skyBottom), 0, 250);
    c.Rect(0, 250, 340, 335, Hex(0x5E9A4E));
    c.Rect(0, 300, 340, 335, Hex(0x467C3B));
    // At least 1, so an empty list does not divide by zero and simply gives a landscape without
    // landmarks.
    const float n = static_cast<float>(std::max<size_t>(landmarks.size(), 1));
    for (size_t i = 0; i < landmarks.size(); ++i) {
        // Centres each landmark in an equal share of the width; two of them stand at 85 and 255.
        // The scale shrinks with the count, and the foot at 262 is a little below the horizon at
        // 250.
        const float x = 340.0f * (static_cast<float>(i) + 0.5f) / n;
        DrawLandmark(Pen{c, x, 262, 0.8f / n}, landmarks[i]);
    }
    return c.Take(3);
}

Image NumberPicture(const std::string& text, std::uint32_t rgb) {
    Canvas c(128, 64);
    // Four characters take 124.5 of the 128 pixels at this height; anything longer is still
    // centred but cut off at both sides.
    const float h = 44, w = SegmentTextWidth(text, h);
    // A dark outline keeps the digits readable over any background.
    for (float dx : {-2.0f, 2.0f})
        for (float dy : {-2.0f, 2.0f}) SegmentText(c, text, 64 - w * 0.5f + dx, 10 + dy, h, Hex(0x3A2000, 0.8f));
    // The coloured digits have to come last, over the four shifted dark copies, so that only a
    // border of about two pixels stays visible.
    SegmentText(c, text, 64 - w * 0.5f, 10, h, Hex(rgb));
    return c.Take(4);
}

}  // namespace contentgen
