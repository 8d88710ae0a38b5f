/*
 * Draws the app's pictures from the words of the name list. DrawPicture finds the resource's look
 * in the Looks table, makes a canvas of the resource's size and scale, and runs the look on a Ctx.
 * A look first reads its words through helpers such as ColourArg and WordArg and passes on their
 * error, then paints from back to front, since later fills cover earlier ones. Coordinates are UI
 * units with y growing downwards, and angles are mostly degrees that grow clockwise on screen,
 * with -90 pointing up. Looks keep nothing between calls, so an animation frame is drawn from its
 * own line alone.
 */
#include "tools/resources/Pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "tools/common/Math.h"

namespace resgen {

namespace {

constexpr float PI = 3.14159265358979f;

// ---- Look context and words ---------------------------------------------------------------------

struct Ctx {
    // The references point at DrawPicture's local canvas and its arguments, so a Ctx is valid for
    // that one call and must not be kept. W and H are the picture's size in UI units, not pixels.
    Canvas& c;
    TextRenderer& text;
    const Resource& r;
    float W;
    float H;
    Vec Center() const { return {W / 2, H / 2}; }
};

using Look = engine::Result<void> (*)(Ctx&);

// Puts the list's line number, the resource name and the look in front of the reason, so that a
// wrong word can be found in the name list.
engine::Error LookError(const Ctx& ctx, const std::string& why) {
    return engine::MakeError("line " + std::to_string(ctx.r.line) + " (" + ctx.r.name + "): look \"" + ctx.r.look + "\": " + why);
}

bool IsHex(char ch) { return (ch >= '0' && ch <= '9') || (ch >= 'a' && ch <= 'f') || (ch >= 'A' && ch <= 'F'); }

// The index counts from 0 while the message counts from 1, so a missing index 0 is reported as
// colour 1. Length, '#' and digits are checked before Hex is called, so that Hex gets well-formed
// text from the list.
engine::Result<Rgba> ColourArg(const Ctx& ctx, std::size_t i) {
    if (i >= ctx.r.lookArgs.size()) return LookError(ctx, "colour " + std::to_string(i + 1) + " missing");
    const std::string& s = ctx.r.lookArgs[i];
    const bool ok =
        (s.size() == 7 || s.size() == 9) && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) { return IsHex(ch); });
    if (!ok) return LookError(ctx, "\"" + s + "\" is not #RRGGBB or #RRGGBBAA");
    return Hex(s);
}

// A missing word gives the fallback, but a word that is present and malformed is an error rather
// than a silent default. Zero and negative numbers pass here, unlike in the name list's size
// field.
engine::Result<float> NumberArg(const Ctx& ctx, std::size_t i, float fallback) {
    if (i >= ctx.r.lookArgs.size()) return fallback;
    const std::string& s = ctx.r.lookArgs[i];
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (s.empty() || end != s.c_str() + s.size() || !std::isfinite(v)) {
        return LookError(ctx, "\"" + s + "\" is not a number");
    }
    return v;
}

// An empty allowed list accepts any word. Looks that pass variants rely on this check: the code
// after it compares against the same words and has no branch for others.
engine::Result<std::string> WordArg(const Ctx& ctx, std::size_t i, const std::vector<std::string>& allowed) {
    if (i >= ctx.r.lookArgs.size()) return LookError(ctx, "word " + std::to_string(i + 1) + " missing");
    const std::string& s = ctx.r.lookArgs[i];
    if (!allowed.empty() && std::find(allowed.begin(), allowed.end(), s) == allowed.end()) {
        return LookError(ctx, "\"" + s + "\" is not one of the known variants");
    }
    return s;
}

// A missing word gives an empty string, which the looks take to mean that no label is drawn. The
// look field is split at blanks, so a label is one word and cannot contain a blank.
std::string TextArg(const Ctx& ctx, std::size_t i) { return i < ctx.r.lookArgs.size() ? ctx.r.lookArgs[i] : ""; }

// A frame of an animation: "k/n", 1-based k.
struct Frame {
    int index = 0;  // 0-based
    int count = 1;
    // Runs from 0 to just below 1: with 14 frames the last one has 13/14. The value 1 is never
    // reached, so a loop does not show its first position twice.
    float Phase() const { return float(index) / float(count); }
};

// Turns the list's 1-based "k/n" into a 0-based index: "3/14" becomes index 2 of 14. Counts below
// 1 and a k outside 1 to n are refused, so looks may divide by the count and use the index without
// checks of their own.
engine::Result<Frame> FrameArg(const Ctx& ctx, std::size_t i) {
    if (i >= ctx.r.lookArgs.size()) return LookError(ctx, "frame k/n missing");
    const std::string& s = ctx.r.lookArgs[i];
    const std::size_t slash = s.find('/');
    int k = 0;
    int n = 0;
    if (slash == std::string::npos || std::sscanf(s.c_str(), "%d/%d", &k, &n) != 2 || n < 1 || k < 1 || k > n) {
        return LookError(ctx, "\"" + s + "\" is not a frame k/n");
    }
    return Frame{k - 1, n};
}

// Deterministic scatter for stars and specks (not a source of randomness for anything else).
struct Scatter {
    // The state must not be zero: shifts and exclusive-ors of zero stay zero and each number drawn
    // would be the same. A seed of 0 is therefore replaced by 1.
    std::uint32_t state;
    explicit Scatter(std::uint32_t seed) : state(seed ? seed : 1u) {}
    float Next() {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // The upper 24 bits divided by 2^24 give a value from 0 up to but not including 1. A float
        // holds 24 bits exactly, so nothing is rounded up to 1.
        return float(state >> 8) / float(1u << 24);
    }
};

// ---- Palette ----------------------------------------------------------------------------------

const Rgba WHITE{1, 1, 1, 1};
const Rgba BLACK{0, 0, 0, 1};
const Rgba GOLD_LIGHT = Hex("#FFE38A");
const Rgba GOLD = Hex("#F5B82E");
const Rgba GOLD_DARK = Hex("#B97A12");
const Rgba PALACE_RED = Hex("#C62A1B");
const Rgba PALACE_RED_DARK = Hex("#8E160C");
const Rgba CREAM = Hex("#FFF6E2");
const Rgba CYAN = Hex("#00E1FF");
const Rgba CYAN_ON = Hex("#04D3EE");

// ---- Shared drawing pieces --------------------------------------------------------------------

// A soft shadow of `shape` under it.
void DropShadow(Canvas& c, const Shape& shape, Vec offset, float blur, float alpha) {
    // Call this before filling the shape itself, because the shadow is painted at once and would
    // otherwise lie on top of it.
    c.FillSoft(Translate(shape, offset), WithAlpha(BLACK, alpha), blur);
}

// The upper gloss of a button body: a white fade over the top part of `shape`.
void Gloss(Canvas& c, const Shape& shape, float top, float bottom, float alpha) {
    // The fade reaches alpha 0 exactly at the lower edge of the clipped area, so the gloss ends
    // without a visible line. Callers mostly pass a slightly shrunken body so that the gloss stays
    // inside the rim.
    c.Fill(Intersect(shape, Rect(shape.bounds.x0, top, shape.bounds.x1, bottom)),
           Linear({0, top}, WithAlpha(WHITE, alpha), {0, bottom}, WithAlpha(WHITE, 0)));
}

void Plate(Canvas& c, Box b, float radius, Rgba fill, Rgba border, float borderWidth) {
    c.Fill(RoundRect(b.x0, b.y0, b.x1, b.y1, radius), fill);
    if (borderWidth > 0 && border.a > 0) {
        // The border's centre line is moved inwards by half its width so that the stroke stays
        // inside the box: a width of 1.6 moves it by 0.8. The radius shrinks by the same amount to
        // keep the corners parallel, and is held at 0 when the border is wider than the corner
        // allows.
        const float h = borderWidth / 2;
        c.Fill(Outline(RoundRect(b.x0 + h, b.y0 + h, b.x1 - h, b.y1 - h, std::max(0.0f, radius - h)), borderWidth), border);
    }
}

// A gold coin with a square hole, `squash` narrowing it horizontally (a spinning coin).
void DrawCoin(Canvas& c, Vec center, float r, float squash = 1.0f) {
    // Animations pass a cosine, which is negative while the coin shows its back; the absolute
    // value draws both sides alike. The floor of 0.06 leaves a thin sliver when the coin is seen
    // edge-on instead of letting it vanish for a frame.
    const float sx = std::max(0.06f, std::fabs(squash));
    const Shape body = Ellipse(center, r * sx, r);
    c.Fill(body, Radial({center.x - r * 0.35f * sx, center.y - r * 0.35f}, r * 1.6f, GOLD_LIGHT, GOLD));
    c.Fill(Outline(Ellipse(center, r * sx * 0.93f, r * 0.93f), r * 0.14f), GOLD_DARK);
    c.Fill(Outline(Ellipse(center, r * sx * 0.68f, r * 0.68f), r * 0.07f), WithAlpha(GOLD_DARK, 0.55f));
    const float hole = r * 0.24f;
    c.Fill(Polygon({{center.x - hole * sx, center.y - hole},
                    {center.x + hole * sx, center.y - hole},
                    {center.x + hole * sx, center.y + hole},
                    {center.x - hole * sx, center.y + hole}}),
           Hex("#9A5A06"));
    // The highlight is a round arc that is not squashed with the coin, so it is left out once the
    // coin is half as wide as it is high or narrower.
    if (sx > 0.5f) {
        c.Fill(Arc(center, r * 0.8f, r * 0.1f, 200, 250), WithAlpha(WHITE, 0.7f));
    }
}

// A treasure chest filling box b (lid closed, or open showing its glowing inside).
void DrawChest(Canvas& c, Box b, bool open = false) {
    const float w = b.x1 - b.x0;
    const float h = b.y1 - b.y0;
    // The seam between lid and box lies 42 % down from the top of b, and the box, bands and lock
    // are placed from it. The outline width follows the chest's width but stays at 0.6 or more, so
    // that small icons keep a visible line.
    const float seam = b.y0 + h * 0.42f;
    const Rgba wood = Hex("#A9612A");
    const Rgba woodDark = Hex("#6E3712");
    const float line = std::max(0.6f, w * 0.045f);
    if (open) {
        // The lid stands up behind the box, its inside dark, and light comes out of the box.
        c.Fill(Polygon({{b.x0 + w * 0.06f, seam}, {b.x0 + w * 0.14f, b.y0}, {b.x1 - w * 0.14f, b.y0}, {b.x1 - w * 0.06f, seam}}),
               Hex("#5A2A0E"));
        c.Fill(Outline(Polygon({{b.x0 + w * 0.06f, seam}, {b.x0 + w * 0.14f, b.y0}, {b.x1 - w * 0.14f, b.y0}, {b.x1 - w * 0.06f, seam}}),
                       line),
               GOLD);
        // The glow is centred on the seam and painted before the box, which then covers its lower
        // half. That is what makes the light seem to come from inside.
        c.FillSoft(Ellipse({b.x0 + w / 2, seam}, w * 0.42f, h * 0.12f), WithAlpha(GOLD_LIGHT, 0.95f), h * 0.08f);
    } else {
        const Shape lid = RoundRect(b.x0 + w * 0.04f, b.y0, b.x1 - w * 0.04f, seam + h * 0.04f, h * 0.2f);
        c.Fill(lid, Linear({0, b.y0}, Hex("#C97B38"), {0, seam}, wood));
        c.Fill(Outline(lid, line), woodDark);
    }
    const Shape box = RoundRect(b.x0, seam, b.x1, b.y1, h * 0.06f);
    c.Fill(box, Linear({0, seam}, wood, {0, b.y1}, Hex("#7F4116")));
    c.Fill(Outline(box, line), woodDark);
    // Gold bands and the lock.
    for (float fx : {0.24f, 0.76f}) {
        // On a closed chest the bands run up over the lid; on an open one they start at the seam,
        // because the raised lid stands behind the box.
        c.Fill(Rect(b.x0 + w * fx - w * 0.05f, open ? seam : b.y0 + h * 0.04f, b.x0 + w * fx + w * 0.05f, b.y1 - line), GOLD);
    }
    c.Fill(Rect(b.x0 + line, seam - h * 0.03f, b.x1 - line, seam + h * 0.05f), GOLD);
    const Vec lock{b.x0 + w / 2, seam + h * 0.12f};
    c.Fill(RoundRect(lock.x - w * 0.1f, lock.y - h * 0.12f, lock.x + w * 0.1f, lock.y + h * 0.14f, w * 0.03f), GOLD_LIGHT);
    c.Fill(Outline(RoundRect(lock.x - w * 0.1f, lock.y - h * 0.12f, lock.x + w * 0.1f, lock.y + h * 0.14f, w * 0.03f), line * 0.7f),
           GOLD_DARK);
    c.Fill(Circle({lock.x, lock.y - h * 0.01f}, w * 0.035f), woodDark);
    c.Fill(Segment({lock.x, lock.y}, {lock.x, lock.y + h * 0.07f}, w * 0.035f), woodDark);
}

// A porcelain vase filling box b.
void DrawVase(Canvas& c, Box b) {
    const float w = b.x1 - b.x0;
    const float h = b.y1 - b.y0;
    const float cx = b.x0 + w / 2;
    // Half-width profile from the lip (t = 0) to the foot (t = 1), as fractions of the width.
    const std::vector<Vec> profile{{0, 0.2f},     {0.06f, 0.2f},  {0.08f, 0.13f}, {0.25f, 0.1f},  {0.35f, 0.2f}, {0.45f, 0.33f},
                                   {0.6f, 0.41f}, {0.75f, 0.38f}, {0.88f, 0.26f}, {0.94f, 0.19f}, {1, 0.21f}};
    std::vector<Vec> outline;
    // In the profile, x is the way down and y the half width. The outline goes down the right side
    // and comes back up the left in reverse order, which closes the polygon without crossing
    // itself. At t = 0.6 the half width is 0.41, so the belly takes up 82 % of the box's width.
    for (const Vec& p : profile) outline.push_back({cx + p.y * w, b.y0 + p.x * h});
    for (auto it = profile.rbegin(); it != profile.rend(); ++it) outline.push_back({cx - it->y * w, b.y0 + it->x * h});
    const Shape vase = Polygon(outline);
    const Rgba blue = Hex("#2456B3");
    c.Fill(vase, Linear({b.x0, 0}, Hex("#FFFFFF"), {b.x1, 0}, Hex("#DCE6F5")));
    // The blue bands are plain rectangles cut with the vase shape, so that their ends follow its
    // curve. The outline is painted last and covers those cut edges.
    c.Fill(Intersect(vase, Rect(b.x0, b.y0 + h * 0.5f, b.x1, b.y0 + h * 0.6f)), blue);
    c.Fill(Intersect(vase, Rect(b.x0, b.y0 + h * 0.08f, b.x1, b.y0 + h * 0.13f)), blue);
    c.Fill(Intersect(vase, Circle({cx, b.y0 + h * 0.75f}, w * 0.09f)), WithAlpha(blue, 0.8f));
    c.Fill(Outline(vase, std::max(0.5f, w * 0.05f)), Hex("#1B3F86"));
}

// A white line glyph for the showcase's round icons, drawn in box [x0,x1] × [y0,y1] = the icon.
void DrawShowcaseGlyph(Canvas& c, const std::string& which, float W) {
    const Rgba ink = WHITE;
    // All measures are fractions of W, in a square that starts at the picture's top left corner. A
    // name that matches no branch draws nothing, so a new glyph needs a branch here and an entry
    // in LookIcon's list of variants.
    const float sw = W * 0.075f;
    const Vec m{W / 2, W / 2};
    if (which == "back") {
        c.Fill(Polyline({{W * 0.58f, W * 0.27f}, {W * 0.36f, W * 0.5f}, {W * 0.58f, W * 0.73f}}, W * 0.1f), ink);
    } else if (which == "view") {
        // The eye is the overlap of two circles of radius 0.44 W whose centres lie 0.27 W below
        // and above the middle. That makes it 2 * (0.44 - 0.27) = 0.34 W high and about 0.69 W
        // wide.
        const Shape lens = Intersect(Circle({m.x, m.y + W * 0.27f}, W * 0.44f), Circle({m.x, m.y - W * 0.27f}, W * 0.44f));
        c.Fill(Outline(lens, sw), ink);
        c.Fill(Circle(m, W * 0.11f), ink);
        c.Fill(Circle({m.x + W * 0.035f, m.y - W * 0.035f}, W * 0.035f), WithAlpha(BLACK, 0.5f));
    } else if (which == "photo") {
        const Shape body = RoundRect(W * 0.2f, W * 0.34f, W * 0.8f, W * 0.74f, W * 0.07f);
        c.Fill(Outline(Union(body, RoundRect(W * 0.37f, W * 0.26f, W * 0.6f, W * 0.36f, W * 0.03f)), sw), ink);
        c.Fill(Ring({m.x, W * 0.54f}, W * 0.11f, sw), ink);
        c.Fill(Circle({W * 0.7f, W * 0.43f}, W * 0.03f), ink);
    } else if (which == "reset") {
        const float r = W * 0.22f;
        c.Fill(Arc(m, r, sw, -20, 250), ink);
        // Arrow head at the arc's start, pointing back along the turn.
        const Vec end = Polar(m, r, -20);
        const float a = -20 * PI / 180;
        const Vec tangent{-tools::Sin(a), tools::Cos(a)};  // direction of increasing angle
        const Vec normal{tools::Cos(a), tools::Sin(a)};
        const float s = W * 0.11f;
        // The tip lies against the tangent, that is, towards smaller angles, because the head sits
        // at the start of the arc at -20 degrees and not at its end. The base of the triangle
        // reaches s to either side along the radius.
        c.Fill(Polygon({end - tangent * (s * 1.1f), end + normal * s + tangent * (s * 0.3f), end - normal * s + tangent * (s * 0.3f)}),
               ink);
    } else if (which == "effect") {
        c.Fill(Star({W * 0.45f, W * 0.54f}, 4, W * 0.27f, W * 0.075f), ink);
        c.Fill(Star({W * 0.7f, W * 0.3f}, 4, W * 0.12f, W * 0.035f), ink);
        c.Fill(Circle({W * 0.72f, W * 0.68f}, W * 0.035f), ink);
    } else if (which == "action") {
        c.Fill(Circle({W * 0.58f, W * 0.24f}, W * 0.075f), ink);
        c.Fill(Segment({W * 0.55f, W * 0.35f}, {W * 0.47f, W * 0.55f}, sw * 1.15f), ink);
        c.Fill(Polyline({{W * 0.33f, W * 0.43f}, {W * 0.45f, W * 0.37f}, {W * 0.56f, W * 0.38f}, {W * 0.67f, W * 0.49f}}, sw), ink);
        c.Fill(Polyline({{W * 0.47f, W * 0.55f}, {W * 0.59f, W * 0.65f}, {W * 0.56f, W * 0.8f}}, sw), ink);
        c.Fill(Polyline({{W * 0.47f, W * 0.55f}, {W * 0.38f, W * 0.67f}, {W * 0.26f, W * 0.7f}}, sw), ink);
    }
}

// ---- Showcase and shared looks ------------------------------------------------------------------

engine::Result<void> LookIcon(Ctx& x) {
    auto which = WordArg(x, 0, {"back", "view", "photo", "reset", "effect", "action"});
    if (!which) return which.GetError();
    // Meant for square pictures: the disc is centred on the picture, while the glyph is laid out
    // in the W by W square at its top left. In a square the two centres are the same.
    const float W = std::min(x.W, x.H);
    x.c.FillSoft(Circle(x.Center(), W * 0.47f), WithAlpha(BLACK, 0.38f), W * 0.02f);
    x.c.Fill(Ring(x.Center(), W * 0.46f, W * 0.025f), WithAlpha(WHITE, 0.35f));
    DrawShowcaseGlyph(x.c, *which, W);
    return {};
}

engine::Result<void> LookPlate(Ctx& x) {
    auto fill = ColourArg(x, 0);
    if (!fill) return fill.GetError();
    auto radius = NumberArg(x, 1, 8);
    if (!radius) return radius.GetError();
    Rgba border{0, 0, 0, 0};
    if (x.r.lookArgs.size() > 2) {
        auto b = ColourArg(x, 2);
        if (!b) return b.GetError();
        border = *b;
    }
    auto width = NumberArg(x, 3, 1);
    if (!width) return width.GetError();
    // The words are fill, radius, border colour and border width. The last three may be left out:
    // the radius is then 8, and a border is drawn when its colour is given, 1 wide unless a fourth
    // word says otherwise.
    Plate(x.c, {0, 0, x.W, x.H}, *radius, *fill, border, x.r.lookArgs.size() > 2 ? *width : 0);
    return {};
}

engine::Result<void> LookDisc(Ctx& x) {
    auto fill = ColourArg(x, 0);
    if (!fill) return fill.GetError();
    x.c.Fill(Circle(x.Center(), std::min(x.W, x.H) / 2), *fill);
    return {};
}

engine::Result<void> LookPill(Ctx& x) {
    auto fill = ColourArg(x, 0);
    if (!fill) return fill.GetError();
    // A corner radius of half the height turns the ends into half circles, so the picture should
    // be at least as wide as it is high.
    x.c.Fill(RoundRect(0, 0, x.W, x.H, x.H / 2), *fill);
    return {};
}

engine::Result<void> LookPillGradient(Ctx& x) {
    auto from = ColourArg(x, 0);
    if (!from) return from.GetError();
    auto to = ColourArg(x, 1);
    if (!to) return to.GetError();
    const Shape pill = RoundRect(0, 0, x.W, x.H, x.H / 2);
    x.c.Fill(pill, Linear({0, 0}, *from, {x.W, 0}, *to));
    Gloss(x.c, pill, 0, x.H * 0.5f, 0.35f);
    return {};
}

engine::Result<void> LookLoadingBackdrop(Ctx& x) {
    x.c.Fill(Rect(0, 0, x.W, x.H), Linear({0, 0}, Hex("#081638"), {0, x.H}, Hex("#2B2670")));
    // Both ends of the glow have the same colour and differ in alpha alone, 55 to 00 in hex, so
    // the light fades out without changing its hue. Its centre lies 60 units above the middle.
    x.c.Fill(Rect(0, 0, x.W, x.H), Radial({x.W / 2, x.H / 2 - 60}, x.W * 0.9f, Hex("#2F6BD855"), Hex("#2F6BD800")));
    // The fixed seed gives the same sky on every run, so the picture does not change when it is
    // generated again.
    Scatter s(7);
    for (int i = 0; i < 140; ++i) {
        // Values inside braces are evaluated from left to right, so x is drawn before y; then
        // follow the radius and the alpha. A star uses four numbers, and adding or removing one
        // would move all stars after it.
        const Vec p{s.Next() * x.W, s.Next() * x.H * 0.8f};
        const float r = 0.4f + s.Next() * 1.1f;
        x.c.Fill(Circle(p, r), WithAlpha(WHITE, 0.25f + 0.6f * s.Next()));
    }
    for (int i = 0; i < 6; ++i) {
        const Vec p{s.Next() * x.W, s.Next() * x.H * 0.6f};
        x.c.Fill(Star(p, 4, 4.5f, 0.9f), WithAlpha(WHITE, 0.8f));
    }
    return {};
}

engine::Result<void> LookGlobe(Ctx& x) {
    const Vec c{x.W / 2, x.H / 2};
    const float R = x.H * 0.4f;
    x.c.FillSoft(Circle(c, R * 1.08f), WithAlpha(Hex("#59C8FF"), 0.45f), R * 0.1f);
    const Shape globe = Circle(c, R);
    x.c.Fill(globe, Radial({c.x - R * 0.35f, c.y - R * 0.35f}, R * 1.6f, Hex("#5CC4FF"), Hex("#0A3C8C")));
    const Rgba land = Hex("#48C27A");
    const Rgba landDark = Hex("#2E9A5A");
    // Centres and radii are fractions of the globe's radius R, measured from its centre. The blobs
    // are cut with the globe below, so they may reach over its edge.
    const std::vector<std::pair<Vec, Vec>> blobs = {
        {{-0.45f, -0.35f}, {0.32f, 0.22f}}, {{-0.2f, -0.1f}, {0.18f, 0.3f}}, {{-0.1f, 0.35f}, {0.14f, 0.26f}},
        {{0.35f, -0.25f}, {0.34f, 0.2f}},   {{0.5f, 0.05f}, {0.16f, 0.22f}}, {{0.3f, 0.45f}, {0.2f, 0.12f}},
        {{-0.6f, 0.15f}, {0.1f, 0.14f}},
    };
    for (const auto& [offset, radii] : blobs) {
        const Shape blob = Intersect(globe, Ellipse({c.x + offset.x * R, c.y + offset.y * R}, radii.x * R, radii.y * R));
        x.c.Fill(blob, Linear({c.x - R, c.y - R}, land, {c.x + R, c.y + R}, landDark));
    }
    for (float k : {-0.6f, -0.3f, 0.0f, 0.3f, 0.6f}) {
        const float yy = c.y + k * R;
        // At k times R above or below the middle, a circle of radius R is sqrt(1 - k * k) * R wide
        // to either side. For k = 0.6 that is 0.8 R, so the ends of the latitude lines touch the
        // globe's edge.
        const float half = std::sqrt(1 - k * k) * R;
        x.c.Fill(Intersect(globe, Outline(Ellipse({c.x, yy}, half, half * 0.16f), 1.0f)), WithAlpha(WHITE, 0.22f));
    }
    for (float k : {0.35f, 0.7f}) {
        x.c.Fill(Intersect(globe, Outline(Ellipse(c, R * k, R), 1.0f)), WithAlpha(WHITE, 0.22f));
    }
    // The middle meridian is seen edge-on. It is drawn as the outline of an almost zero-width
    // segment, which gives it the same line width as the curved ones.
    x.c.Fill(Intersect(globe, Outline(Segment({c.x, c.y - R}, {c.x, c.y + R}, 0.01f), 1.0f)), WithAlpha(WHITE, 0.22f));
    // Night side and rim light.
    x.c.Fill(globe, Radial({c.x - R * 0.5f, c.y - R * 0.5f}, R * 2.1f, Hex("#00000000"), Hex("#00001A99")));
    x.c.Fill(Ring(c, R - 0.8f, 1.6f), WithAlpha(Hex("#A8E6FF"), 0.8f));
    // A tilted orbit with a satellite.
    const Shape orbit = RotateShape(Outline(Ellipse(c, R * 1.45f, R * 0.32f), 1.6f), c, -16);
    const Shape front = Subtract(orbit, Intersect(globe, Rect(0, 0, x.W, c.y)));
    // The part of the orbit in front of the globe's upper half was cut away, so the ring seems to
    // pass behind the globe at the top and before it at the bottom.
    x.c.Fill(front, WithAlpha(Hex("#FFD36B"), 0.85f));
    // The satellite is a point on the orbit's ellipse at 0.5 radians, turned by the same -16
    // degrees. The factors 1.45, 0.32 and -16 have to match the orbit above, or the satellite
    // leaves its track.
    const Vec sat = Rotate({c.x + R * 1.45f * tools::Cos(0.5f), c.y + R * 0.32f * tools::Sin(0.5f)}, c, -16);
    x.c.FillSoft(Circle(sat, 7), WithAlpha(Hex("#FFE9A8"), 0.7f), 4);
    x.c.Fill(Circle(sat, 4), Hex("#FFF4CF"));
    return {};
}

engine::Result<void> LookBottomSheet(Ctx& x) {
    // The sheet reaches 24 below the picture, which is more than its corner radius of 20. The
    // lower corners fall outside the canvas, and the sheet meets the bottom edge at full width.
    const Shape sheet = RoundRect(0, 0, x.W, x.H + 24, 20);
    x.c.Fill(sheet, Linear({0, 0}, Hex("#16254AF2"), {0, x.H}, Hex("#0B1330FA")));
    // The light rim is cut to the top 30 units, so that it follows the two upper corners and does
    // not run down the sides.
    x.c.Fill(Intersect(Outline(RoundRect(0.6f, 0.6f, x.W - 0.6f, x.H + 24, 19.4f), 1.2f), Rect(0, 0, x.W, 30)),
             WithAlpha(Hex("#7FB4FF"), 0.5f));
    x.c.Fill(RoundRect(x.W / 2 - 18, 7, x.W / 2 + 18, 10.5f, 2), WithAlpha(WHITE, 0.3f));
    return {};
}

engine::Result<void> LookSelectedFrame(Ctx& x) {
    auto colour = ColourArg(x, 0);
    if (!colour) return colour.GetError();
    const Shape edge = Outline(RoundRect(1.5f, 1.5f, x.W - 1.5f, x.H - 1.5f, 8), 3);
    x.c.FillSoft(edge, WithAlpha(*colour, 0.5f), 2.5f);
    x.c.Fill(edge, *colour);
    x.c.Fill(Outline(RoundRect(3.5f, 3.5f, x.W - 3.5f, x.H - 3.5f, 6), 0.8f), WithAlpha(WHITE, 0.7f));
    return {};
}

// ---- Fireworks looks ----------------------------------------------------------------------------

void DrawBurst(Canvas& c, Vec center, float r, Rgba colour, int rays, float turn) {
    for (int i = 0; i < rays; ++i) {
        // The turn is in degrees and shifts the first ray, so that bursts near one another do not
        // look alike. With 12 rays and turn 0 they stand 30 degrees apart. The rays start at 0.35
        // r and leave the middle to the white glow.
        const float a = turn + 360.0f * float(i) / float(rays);
        const Vec from = Polar(center, r * 0.35f, a);
        const Vec to = Polar(center, r, a);
        c.Fill(Segment(from, to, r * 0.06f), WithAlpha(colour, 0.85f));
        c.FillSoft(Circle(to, r * 0.09f), WithAlpha(colour, 0.9f), r * 0.05f);
    }
    c.FillSoft(Circle(center, r * 0.18f), WithAlpha(WHITE, 0.8f), r * 0.1f);
}

engine::Result<void> LookFireworksFrame(Ctx& x) {
    x.c.Fill(Rect(0, 0, x.W, 200), Linear({0, 0}, Hex("#1A0A2ECC"), {0, 200}, Hex("#1A0A2E00")));
    x.c.Fill(Rect(0, x.H - 320, x.W, x.H), Linear({0, x.H - 320}, Hex("#2A0E0500"), {0, x.H}, Hex("#2A0E05B0")));
    const Rgba gold = WithAlpha(Hex("#F7C85A"), 0.8f);
    x.c.Fill(Outline(RoundRect(8, 8, x.W - 8, x.H - 8, 18), 1.2f), WithAlpha(gold, 0.45f));
    // Corner ornaments.
    for (int corner = 0; corner < 4; ++corner) {
        // The corner number holds two flags: odd means right, 2 and above means bottom. The signs
        // sx and sy make the one set of offsets point into the picture. Corner 3 starts at (W -
        // 14, H - 14), and its long lines run 46 up and 46 to the left.
        const bool right = corner % 2 == 1;
        const bool bottom = corner >= 2;
        const float sx = right ? -1.0f : 1.0f;
        const float sy = bottom ? -1.0f : 1.0f;
        const Vec o{right ? x.W - 14 : 14.0f, bottom ? x.H - 14 : 14.0f};
        x.c.Fill(Polyline({{o.x, o.y + sy * 46}, {o.x, o.y}, {o.x + sx * 46, o.y}}, 2.4f), gold);
        x.c.Fill(Polyline({{o.x + sx * 6, o.y + sy * 30}, {o.x + sx * 6, o.y + sy * 6}, {o.x + sx * 30, o.y + sy * 6}}, 1.2f), gold);
        x.c.Fill(RotateShape(Rect(o.x - 3.5f, o.y - 3.5f, o.x + 3.5f, o.y + 3.5f), o, 45), Hex("#FFE7A3"));
    }
    DrawBurst(x.c, {70, 92}, 40, Hex("#FF7AB6"), 12, 0);
    DrawBurst(x.c, {x.W - 80, 70}, 32, Hex("#FFD35A"), 10, 9);
    DrawBurst(x.c, {x.W - 40, 150}, 18, Hex("#7AD7FF"), 8, 20);
    DrawBurst(x.c, {140, 40}, 14, Hex("#B88BFF"), 8, 5);
    return {};
}

engine::Result<void> LookBurstIcon(Ctx& x) {
    const Vec c = x.Center();
    const float r = x.W * 0.46f;
    for (int i = 0; i < 8; ++i) {
        // The first ray points straight up. Even rays are long and yellow, odd ones reach 0.78 of
        // the length and are orange, so the star has four main points on the axes.
        const float a = -90 + 45.0f * float(i);
        const Rgba colour = i % 2 == 0 ? Hex("#FFD35A") : Hex("#FF8A5B");
        x.c.Fill(Segment(Polar(c, r * 0.32f, a), Polar(c, r * (i % 2 == 0 ? 1.0f : 0.78f), a), x.W * 0.1f), colour);
    }
    x.c.Fill(Circle(c, r * 0.22f), Hex("#FFF2C4"));
    return {};
}

engine::Result<void> LookBrownPanel(Ctx& x) {
    // The panel is drawn 30 beyond the lower edge so that its bottom corners, of radius 18, lie
    // outside the picture and the upper ones alone appear round.
    const Shape panel = RoundRect(0, 0, x.W, x.H + 30, 18);
    x.c.Fill(panel, Linear({0, 0}, Hex("#7A4322"), {0, x.H}, Hex("#3C1F0E")));
    for (int i = 0; i < 12; ++i) {
        for (int j = 0; j < 5; ++j) {
            // Odd rows are shifted by 16, half the column step of 32, which gives a brick-like
            // pattern. The grid has a fixed size: its last lozenge is centred at x = 16 + 352 + 16
            // = 384 and y = 30 + 136 = 166, whatever the panel's size.
            const Vec p{16 + 32.0f * float(i) + (j % 2) * 16.0f, 30 + 34.0f * float(j)};
            x.c.Fill(RotateShape(Rect(p.x - 3, p.y - 3, p.x + 3, p.y + 3), p, 45), WithAlpha(Hex("#FFD89A"), 0.06f));
        }
    }
    x.c.Fill(Intersect(Outline(RoundRect(0.8f, 0.8f, x.W - 0.8f, x.H + 30, 17.2f), 1.6f), Rect(0, 0, x.W, 40)),
             WithAlpha(Hex("#F5C26B"), 0.75f));
    return {};
}

void DrawFlame(Canvas& c, Vec base, float h, Rgba outer, Rgba inner) {
    auto flame = [&](float scale) {
        const float r = h * 0.3f * scale;
        // The circle touches base.y with its lowest point, and the triangle's tip is h * scale
        // above it. The triangle starts at 0.97 r to either side and 0.25 r above the centre,
        // which lies on the circle (sqrt(1 - 0.0625) is about 0.97), so the sides leave the round
        // part without a step.
        const Vec centre{base.x, base.y - r};
        return Union(Circle(centre, r), Polygon({{centre.x - r * 0.97f, centre.y - r * 0.25f},
                                                 {centre.x + r * 0.15f, base.y - h * scale},
                                                 {centre.x + r * 0.97f, centre.y - r * 0.25f}}));
    };
    c.Fill(flame(1.0f), outer);
    // The inner flame is the same shape at 55 %, standing on the same base and lifted slightly, so
    // that the outer colour shows below it too.
    c.Fill(Translate(flame(0.55f), {0, -h * 0.02f}), inner);
}

engine::Result<void> LookFireButton(Ctx& x) {
    const std::string label = TextArg(x, 0);
    // The body leaves 3 units free at the sides and the top and 6 at the bottom, where the shadow
    // needs room. The radius is half the body's height, (H - 9) / 2, which makes the ends round.
    const Shape body = RoundRect(3, 3, x.W - 3, x.H - 6, (x.H - 9) / 2);
    DropShadow(x.c, body, {0, 2.5f}, 2.5f, 0.35f);
    x.c.Fill(body, Linear({0, 3}, Hex("#FFA53A"), {0, x.H - 6}, Hex("#E83E1C")));
    Gloss(x.c, Grow(body, -2), 4, x.H * 0.45f, 0.45f);
    x.c.Fill(Outline(body, 1.6f), Hex("#FFE08A"));
    const float textWidth = label.empty() ? 0 : x.text.Measure(x.c, label, {.size = 22});
    // The flame goes to the left of the label, so the label's width must be measured first. With a
    // label 60 wide the flame stands at W / 2 - 38, and the label itself is moved 9 to the right
    // so that flame and text look centred together.
    const float flameX = x.W / 2 - textWidth / 2 - 8;
    DrawFlame(x.c, {flameX, x.H * 0.72f}, x.H * 0.5f, Hex("#FFF3C0"), Hex("#FFC23A"));
    if (!label.empty()) {
        x.text.DrawCentered(x.c, label, {x.W / 2 + 9, (x.H - 3) / 2},
                            {.size = 22, .colour = WHITE, .shadow = WithAlpha(Hex("#8E1E06"), 0.8f), .shadowOffset = {0, 1.2f}});
    }
    return {};
}

// ---- Treasure hunt HUD looks --------------------------------------------------------------------

void DrawRoof(Canvas& c, Vec centre, float w, Rgba colour) {
    // A hall roof: curved eaves over a short wall.
    c.Fill(Polygon({{centre.x - w * 0.5f, centre.y},
                    {centre.x - w * 0.32f, centre.y - w * 0.12f},
                    {centre.x - w * 0.2f, centre.y - w * 0.3f},
                    {centre.x + w * 0.2f, centre.y - w * 0.3f},
                    {centre.x + w * 0.32f, centre.y - w * 0.12f},
                    {centre.x + w * 0.5f, centre.y},
                    {centre.x, centre.y - w * 0.06f}}),
           colour);
    // The point called centre is the middle of the eaves line, not of the drawing, which reaches
    // 0.3 w above it and 0.25 w below. The wall starts 0.02 w above that line, so that it joins
    // the roof, whose lower edge rises in the middle.
    c.Fill(Rect(centre.x - w * 0.3f, centre.y - w * 0.02f, centre.x + w * 0.3f, centre.y + w * 0.25f), colour);
    c.Fill(Rect(centre.x - w * 0.08f, centre.y + w * 0.06f, centre.x + w * 0.08f, centre.y + w * 0.25f), WithAlpha(BLACK, 0.35f));
}

engine::Result<void> LookHallLabel(Ctx& x) {
    const Shape body = RoundRect(1, 1, x.W - 1, x.H - 1, (x.H - 2) / 2);
    x.c.Fill(body, Linear({0, 0}, Hex("#C23222E6"), {0, x.H}, Hex("#7E150BE6")));
    x.c.Fill(Outline(body, 1.3f), Hex("#F3C46B"));
    // The coin's centre is at a fixed 15.5 from the left, so it stays in the label's round end
    // while the width is free for text. The roof is placed 2 lower because its drawing reaches
    // further up than down.
    x.c.Fill(Circle({15.5f, x.H / 2}, 10.5f), Radial({13, x.H / 2 - 3}, 14, GOLD_LIGHT, GOLD));
    DrawRoof(x.c, {15.5f, x.H / 2 + 2}, 14, PALACE_RED_DARK);
    return {};
}

engine::Result<void> LookChevron(Ctx& x) {
    auto colour = ColourArg(x, 0);
    if (!colour) return colour.GetError();
    // The chevron points to the right. Its strokes and points are fractions of the picture's size,
    // so it may be used at any scale.
    x.c.Fill(Polyline({{x.W * 0.36f, x.H * 0.2f}, {x.W * 0.66f, x.H * 0.5f}, {x.W * 0.36f, x.H * 0.8f}}, x.W * 0.17f), *colour);
    return {};
}

// A heading arrow: an arrowhead with a notched tail pointing straight up the picture, so that at
// rotation 0 it points where the one who carries it faces, up the map. A dark rim keeps it readable
// on a light map.
engine::Result<void> LookHeadingArrow(Ctx& x) {
    auto colour = ColourArg(x, 0);
    if (!colour) return colour.GetError();
    const Shape head = Polygon({{x.W * 0.5f, x.H * 0.06f}, {x.W * 0.86f, x.H * 0.9f}, {x.W * 0.5f, x.H * 0.7f}, {x.W * 0.14f, x.H * 0.9f}});
    x.c.Fill(Grow(head, x.W * 0.06f), WithAlpha(Hex("#1B2A3A"), 0.85f));
    x.c.Fill(head, *colour);
    return {};
}

void DrawCloud(Canvas& c, Vec at, float size, Rgba colour) {
    // An auspicious cloud: a spiral head and a tail of arcs.
    c.Fill(Arc(at, size * 0.5f, size * 0.12f, 90, 400), colour);
    // Angles may run past 360 to keep one sweep in one piece: 200 to 450 covers 250 degrees. The
    // cloud is not centred on its point: the head reaches 0.56 of the size to the left, while the
    // tail ends near 1.96 to the right, so callers place it by its head.
    c.Fill(Arc(at, size * 0.22f, size * 0.1f, 200, 450), colour);
    c.Fill(Arc({at.x + size * 0.95f, at.y + size * 0.05f}, size * 0.45f, size * 0.12f, 180, 330), colour);
    c.Fill(Segment({at.x + size * 0.5f, at.y + size * 0.5f}, {at.x + size * 1.9f, at.y + size * 0.5f}, size * 0.12f), colour);
}

engine::Result<void> LookTitleStrip(Ctx& x) {
    x.c.Fill(Rect(0, 0, x.W, x.H - 5), Linear({0, 0}, Hex("#D63A25"), {0, x.H}, Hex("#9B1A0E")));
    for (int i = 0; i < 4; ++i) {
        DrawCloud(x.c, {30 + 95.0f * float(i), 22 + (i % 2) * 10.0f}, 16, WithAlpha(Hex("#FF8A6A"), 0.22f));
    }
    // The gold band, from H - 7 to H - 4, covers the lower edge of the red strip at H - 5. The
    // last 4 units are a shadow that fades out, so the strip seems to lie over what the screen
    // shows beneath it.
    x.c.Fill(Rect(0, x.H - 7, x.W, x.H - 4), GOLD);
    x.c.Fill(Rect(0, x.H - 4, x.W, x.H), Linear({0, x.H - 4}, Hex("#00000055"), {0, x.H}, Hex("#00000000")));
    // One lozenge for each 14 units of width, centred at H - 5.5, the middle of the gold band. The
    // count follows the picture's width.
    for (float xx = 6; xx < x.W; xx += 14) {
        x.c.Fill(RotateShape(Rect(xx - 1.8f, x.H - 7.3f, xx + 1.8f, x.H - 3.7f), {xx, x.H - 5.5f}, 45), GOLD_DARK);
    }
    return {};
}

engine::Result<void> LookChest(Ctx& x) {
    DrawChest(x.c, {x.W * 0.06f, x.H * 0.12f, x.W * 0.94f, x.H * 0.92f});
    return {};
}

engine::Result<void> LookCoin(Ctx& x) {
    DrawCoin(x.c, x.Center(), std::min(x.W, x.H) * 0.46f);
    return {};
}

engine::Result<void> LookVase(Ctx& x) {
    DrawVase(x.c, {x.W * 0.1f, x.H * 0.06f, x.W * 0.9f, x.H * 0.96f});
    return {};
}

void DrawBackArrow(Canvas& c, Vec centre, float size, Rgba colour) {
    const float sw = size * 0.16f;
    c.Fill(Segment({centre.x + size * 0.4f, centre.y}, {centre.x - size * 0.35f, centre.y}, sw), colour);
    c.Fill(Polyline({{centre.x + size * 0.02f, centre.y - size * 0.38f},
                     {centre.x - size * 0.38f, centre.y},
                     {centre.x + size * 0.02f, centre.y + size * 0.38f}},
                    sw),
           colour);
}

engine::Result<void> LookGameBack(Ctx& x) {
    const Vec c = x.Center();
    const float r = std::min(x.W, x.H) * 0.4f;
    DropShadow(x.c, Circle(c, r), {0, 1.5f}, 2, 0.35f);
    x.c.Fill(Circle(c, r), Linear({0, c.y - r}, Hex("#E8502F"), {0, c.y + r}, Hex("#A3170C")));
    Gloss(x.c, Circle(c, r - 2), c.y - r, c.y, 0.3f);
    // The ring's radius is the middle of its band, so r - 1.4 with a width of 2.8 ends exactly at
    // the disc's edge. The other rims in these looks are worked out in the same way.
    x.c.Fill(Ring(c, r - 1.4f, 2.8f), GOLD);
    DrawBackArrow(x.c, c, r * 1.05f, WHITE);
    return {};
}

engine::Result<void> LookInfoPanel(Ctx& x) {
    Plate(x.c, {1, 1, x.W - 1, x.H - 1}, 10, WithAlpha(CREAM, 0.95f), Hex("#D9A85C"), 1.6f);
    // The line separates two rows whose icons have fixed places: the chest ends at y = 35 and the
    // vase starts at 40. H / 2 + 2.5 falls between them for heights from 65 to 75.
    x.c.Fill(Segment({10, x.H / 2 + 2.5f}, {x.W - 10, x.H / 2 + 2.5f}, 0.8f), WithAlpha(Hex("#D9A85C"), 0.7f));
    DrawChest(x.c, {14, 15, 38, 35});
    DrawVase(x.c, {18, 40, 34, 61});
    return {};
}

engine::Result<void> LookBulb(Ctx& x) {
    const float W = x.W;
    // Vertical positions are taken from the width as well, so the bulb keeps its form in a taller
    // picture and stays near the top. The picture has to be at least 0.88 W high to show the base.
    const Vec c{W / 2, W * 0.42f};
    x.c.FillSoft(Circle(c, W * 0.34f), WithAlpha(Hex("#FFE066"), 0.5f), W * 0.08f);
    x.c.Fill(Circle(c, W * 0.27f), Radial({c.x - W * 0.08f, c.y - W * 0.08f}, W * 0.4f, Hex("#FFF8C8"), Hex("#FFC928")));
    x.c.Fill(Rect(W * 0.38f, W * 0.66f, W * 0.62f, W * 0.76f), Hex("#D8D8D8"));
    x.c.Fill(RoundRect(W * 0.4f, W * 0.78f, W * 0.6f, W * 0.88f, W * 0.04f), Hex("#B0B0B0"));
    x.c.Fill(Polyline({{W * 0.42f, W * 0.48f}, {W * 0.5f, W * 0.4f}, {W * 0.58f, W * 0.48f}}, W * 0.05f), Hex("#E08E00"));
    return {};
}

engine::Result<void> LookRespawn(Ctx& x) {
    const Vec c = x.Center();
    const float r = x.W * 0.46f;
    x.c.Fill(Circle(c, r), WithAlpha(Hex("#7E150B"), 0.85f));
    x.c.Fill(Ring(c, r - 0.8f, 1.6f), GOLD);
    const float rr = r * 0.52f;
    const float sw = x.W * 0.08f;
    // Two arcs of 130 degrees, half a turn apart, cover -60 to 70 and 120 to 250, which leaves two
    // gaps of 50 degrees. The arrowheads go into these gaps.
    for (float start : {-60.0f, 120.0f}) {
        x.c.Fill(Arc(c, rr, sw, start, start + 130), WHITE);
        const float a = (start + 130) * PI / 180;
        const Vec end = Polar(c, rr, start + 130);
        const Vec tangent{-tools::Sin(a), tools::Cos(a)};
        const Vec normal{tools::Cos(a), tools::Sin(a)};
        const float s = x.W * 0.1f;
        // The tip lies along the tangent of growing angles, so both heads point the way the arcs
        // run. The base stands on the arc's end and reaches s to either side, wider than the
        // stroke.
        x.c.Fill(Polygon({end + tangent * (s * 1.2f), end + normal * s, end - normal * s}), WHITE);
    }
    return {};
}

void DrawPalace(Canvas& c, float cx, float groundY, float width) {
    const Rgba roof = Hex("#E9A826");
    const Rgba roofDark = Hex("#B5760F");
    const Rgba wall = Hex("#B8281A");
    const Rgba marble = Hex("#F1E9DA");
    const float w = width;
    // Marble terraces.
    for (int i = 0; i < 3; ++i) {
        // The terraces get narrower by 0.04 w a side from one to the next. The thin dark strip
        // along the lower edge separates the steps, which share one colour.
        const float inset = w * 0.04f * float(i);
        const float top = groundY - w * 0.045f * float(i + 1);
        c.Fill(Rect(cx - w * 0.5f + inset, top, cx + w * 0.5f - inset, top + w * 0.045f), marble);
        c.Fill(Rect(cx - w * 0.5f + inset, top + w * 0.04f, cx + w * 0.5f - inset, top + w * 0.045f), Hex("#CFC3AE"));
    }
    // Three terraces of 0.045 w make 0.135 w. The hall stands on that height and all later parts
    // are measured from it, so another number of terraces or another step height has to change
    // this value.
    const float base = groundY - w * 0.135f;
    // Hall body with columns.
    c.Fill(Rect(cx - w * 0.38f, base - w * 0.16f, cx + w * 0.38f, base), wall);
    for (int i = 0; i <= 8; ++i) {
        const float xx = cx - w * 0.36f + w * 0.09f * float(i);
        c.Fill(Rect(xx - w * 0.008f, base - w * 0.16f, xx + w * 0.008f, base), Hex("#8C1A0F"));
    }
    for (int i = 0; i < 3; ++i) {
        const float xx = cx - w * 0.09f + w * 0.09f * float(i);
        c.Fill(Rect(xx - w * 0.03f, base - w * 0.1f, xx + w * 0.03f, base), Hex("#7A140A"));
    }
    // Lower and upper eaves.
    auto eave = [&](float y, float half, float height) {
        // Here y is the line on which the corners hang. The middle of the lower edge is raised by
        // 0.2 of the height, which gives the eaves their curve, and the two points at 0.86 bend
        // the slopes inwards.
        c.Fill(Polygon({{cx - half, y},
                        {cx - half * 0.86f, y - height * 0.45f},
                        {cx - half * 0.7f, y - height},
                        {cx + half * 0.7f, y - height},
                        {cx + half * 0.86f, y - height * 0.45f},
                        {cx + half, y},
                        {cx, y - height * 0.2f}}),
               Linear({0, y - height}, roof, {0, y}, roofDark));
    };
    eave(base - w * 0.15f, w * 0.5f, w * 0.09f);
    // The order matters: this wall overlaps the top of the lower roof and is itself covered by the
    // upper eaves, painted next. It spans 0.29 w to 0.2 w above the base, and those eaves begin at
    // 0.27 w.
    c.Fill(Rect(cx - w * 0.3f, base - w * 0.29f, cx + w * 0.3f, base - w * 0.2f), wall);
    eave(base - w * 0.27f, w * 0.4f, w * 0.1f);
    c.Fill(Rect(cx - w * 0.25f, base - w * 0.372f, cx + w * 0.25f, base - w * 0.365f), roofDark);
}

engine::Result<void> LookPalaceBackdrop(Ctx& x) {
    x.c.Fill(Rect(0, 0, x.W, x.H), Linear({0, 0}, Hex("#F7E1B5"), {0, x.H * 0.72f}, Hex("#F3A867")));
    x.c.FillSoft(Circle({x.W * 0.72f, x.H * 0.36f}, 46), WithAlpha(Hex("#FFF3D2"), 0.9f), 12);
    x.c.Fill(Rect(0, 0, x.W, x.H), Radial({x.W * 0.72f, x.H * 0.36f}, 320, Hex("#FFF0C455"), Hex("#FFF0C400")));
    // Far hills.
    std::vector<Vec> hills{{0, x.H * 0.62f}};
    for (int i = 0; i <= 16; ++i) {
        const float t = float(i) / 16;
        // Two sine waves of different length are added, so the ridge does not look regular, and
        // since the formula is fixed it comes out the same on each run. y grows downwards, hence
        // the minus signs for the hills' tops.
        hills.push_back({t * x.W, x.H * 0.55f - 22 * tools::Sin(t * PI * 3 + 0.6f) - 14 * tools::Sin(t * PI * 7)});
    }
    hills.push_back({x.W, x.H * 0.62f});
    x.c.Fill(Polygon(hills), WithAlpha(Hex("#C98A6A"), 0.5f));
    // Clouds.
    for (const Vec& p : {Vec{60, 250}, Vec{290, 200}, Vec{170, 330}}) {
        x.c.FillSoft(Ellipse(p, 60, 14), WithAlpha(WHITE, 0.55f), 6);
        x.c.FillSoft(Ellipse({p.x + 20, p.y - 10}, 30, 14), WithAlpha(WHITE, 0.5f), 6);
    }
    const float wallTop = x.H * 0.66f;
    // Palace wall with its roof, the gate hall over it, and the paved ground.
    x.c.Fill(Rect(0, wallTop, x.W, x.H * 0.8f), Linear({0, wallTop}, Hex("#B93222"), {0, x.H * 0.8f}, Hex("#8E1D12")));
    x.c.Fill(Rect(0, wallTop - 9, x.W, wallTop), Hex("#E2A12A"));
    x.c.Fill(Rect(0, wallTop - 2, x.W, wallTop), Hex("#A86C0C"));
    // The gates are 44 wide with a corner radius of 22, so their tops are half circles. They reach
    // 4 below the wall's foot, and the ground painted later covers that end.
    for (float cx : {x.W * 0.2f, x.W * 0.8f}) {
        x.c.Fill(RoundRect(cx - 22, x.H * 0.8f - 60, cx + 22, x.H * 0.8f + 4, 22), Hex("#5A0E07"));
    }
    // The palace goes on after the wall, with its foot 4 below the wall's top, so that no sky
    // shows between them.
    DrawPalace(x.c, x.W / 2, wallTop + 4, x.W * 0.86f);
    x.c.Fill(Rect(0, x.H * 0.8f, x.W, x.H), Linear({0, x.H * 0.8f}, Hex("#D9B98A"), {0, x.H}, Hex("#B8936A")));
    for (int i = 1; i < 8; ++i) {
        // The distance grows with the square of i: the lines lie 2.6, 10.4 and 23.4 below the
        // horizon edge and so on to 127.4. The widening gaps make the flat area look like paving
        // that runs towards the viewer.
        const float yy = x.H * 0.8f + float(i * i) * 2.6f;
        x.c.Fill(Rect(0, yy, x.W, yy + 0.8f), WithAlpha(Hex("#8E6A44"), 0.35f));
    }
    return {};
}

engine::Result<void> LookGameTitle(Ctx& x) {
    const std::string label = TextArg(x, 0);
    // The plate leaves 26 above and 22 below for the clouds that hang over its corners and for the
    // shadow. The text is centred between top and bottom, which is not quite the middle of the
    // picture.
    const float top = 26;
    const float bottom = x.H - 22;
    const std::vector<Vec> cartouche{{30, top},          {x.W - 30, top}, {x.W - 8, (top + bottom) / 2},
                                     {x.W - 30, bottom}, {30, bottom},    {8, (top + bottom) / 2}};
    DropShadow(x.c, Polygon(cartouche), {0, 3}, 4, 0.35f);
    x.c.Fill(Polygon(cartouche), Linear({0, top}, Hex("#D83A24"), {0, bottom}, Hex("#9A170C")));
    x.c.Fill(Outline(Polygon(cartouche), 3), GOLD);
    x.c.Fill(Outline(Grow(Polygon(cartouche), -6), 1), WithAlpha(GOLD_LIGHT, 0.8f));
    DrawCloud(x.c, {22, 16}, 14, GOLD_LIGHT);
    DrawCloud(x.c, {x.W - 62, x.H - 14}, 14, GOLD_LIGHT);
    if (!label.empty()) {
        x.text.DrawCentered(x.c, label, {x.W / 2, (top + bottom) / 2},
                            {.size = 50, .colour = Hex("#FFE7A0"), .shadow = Hex("#5E0B04"), .shadowOffset = {0, 2.5f}});
    }
    return {};
}

void DrawSideIcon(Canvas& c, const std::string& which, Vec m, float s, Rgba ink = PALACE_RED_DARK) {
    // Sizes are fractions of s around the point m. A name that matches no branch draws nothing, so
    // the variants that LookSideButton accepts have to match these. The rank panel uses the trophy
    // as well and passes a light ink of its own.
    if (which == "gift") {
        c.Fill(RoundRect(m.x - s * 0.42f, m.y - s * 0.1f, m.x + s * 0.42f, m.y + s * 0.45f, s * 0.05f), ink);
        c.Fill(RoundRect(m.x - s * 0.5f, m.y - s * 0.3f, m.x + s * 0.5f, m.y - s * 0.06f, s * 0.05f), ink);
        c.Fill(Rect(m.x - s * 0.08f, m.y - s * 0.3f, m.x + s * 0.08f, m.y + s * 0.45f), GOLD_LIGHT);
        c.Fill(Ring({m.x - s * 0.17f, m.y - s * 0.42f}, s * 0.13f, s * 0.08f), ink);
        c.Fill(Ring({m.x + s * 0.17f, m.y - s * 0.42f}, s * 0.13f, s * 0.08f), ink);
    } else if (which == "rank") {
        c.Fill(Polygon({{m.x - s * 0.4f, m.y - s * 0.45f},
                        {m.x + s * 0.4f, m.y - s * 0.45f},
                        {m.x + s * 0.3f, m.y},
                        {m.x + s * 0.1f, m.y + s * 0.12f},
                        {m.x - s * 0.1f, m.y + s * 0.12f},
                        {m.x - s * 0.3f, m.y}}),
               ink);
        c.Fill(Arc({m.x - s * 0.4f, m.y - s * 0.22f}, s * 0.15f, s * 0.07f, 90, 270), ink);
        c.Fill(Arc({m.x + s * 0.4f, m.y - s * 0.22f}, s * 0.15f, s * 0.07f, -90, 90), ink);
        c.Fill(Rect(m.x - s * 0.06f, m.y + s * 0.1f, m.x + s * 0.06f, m.y + s * 0.32f), ink);
        c.Fill(RoundRect(m.x - s * 0.28f, m.y + s * 0.3f, m.x + s * 0.28f, m.y + s * 0.45f, s * 0.04f), ink);
        c.Fill(Star({m.x, m.y - s * 0.2f}, 5, s * 0.15f, s * 0.065f), GOLD_LIGHT);
    } else if (which == "more") {
        c.Fill(Arc(m, s * 0.38f, s * 0.11f, -60, 230), ink);
        const float a = 230 * PI / 180;
        const Vec end = Polar(m, s * 0.38f, 230);
        const Vec tangent{-tools::Sin(a), tools::Cos(a)};
        const Vec normal{tools::Cos(a), tools::Sin(a)};
        // The arrowhead stands at the 230 degree end of the arc and points on in the same
        // direction, so the open circle reads as a turn.
        c.Fill(Polygon({end + tangent * (s * 0.2f), end + normal * (s * 0.17f), end - normal * (s * 0.17f)}), ink);
        c.Fill(Segment({m.x - s * 0.16f, m.y}, {m.x + s * 0.16f, m.y}, s * 0.09f), ink);
        c.Fill(Segment({m.x, m.y - s * 0.16f}, {m.x, m.y + s * 0.16f}, s * 0.09f), ink);
    } else if (which == "rules") {
        c.Fill(RoundRect(m.x - s * 0.34f, m.y - s * 0.42f, m.x + s * 0.34f, m.y + s * 0.42f, s * 0.06f), ink);
        c.Fill(RoundRect(m.x - s * 0.26f, m.y - s * 0.34f, m.x + s * 0.26f, m.y + s * 0.34f, s * 0.03f), CREAM);
        for (int i = 0; i < 4; ++i) {
            const float yy = m.y - s * 0.2f + s * 0.13f * float(i);
            c.Fill(Segment({m.x - s * 0.16f, yy}, {m.x + (i == 3 ? 0.02f : 0.16f) * s, yy}, s * 0.06f), ink);
        }
    }
}

engine::Result<void> LookSideButton(Ctx& x) {
    auto which = WordArg(x, 0, {"gift", "rank", "more", "rules"});
    if (!which) return which.GetError();
    const std::string label = TextArg(x, 1);
    // The disc sits at 0.4 of the height to leave the lower part to the label at 0.9. The label is
    // the second word and may be missing, in which case the disc keeps its place.
    const Vec m{x.W / 2, x.H * 0.4f};
    const float r = x.W * 0.36f;
    x.c.Fill(Circle(m, r), Linear({0, m.y - r}, GOLD_LIGHT, {0, m.y + r}, Hex("#EE9A2A")));
    x.c.Fill(Ring(m, r - 0.6f, 1.2f), Hex("#FFF6D0"));
    DrawSideIcon(x.c, *which, m, r * 1.05f);
    if (!label.empty()) {
        x.text.DrawCentered(x.c, label, {x.W / 2, x.H * 0.9f},
                            {.size = 8.5f, .colour = WHITE, .shadow = WithAlpha(BLACK, 0.7f), .shadowOffset = {0, 0.6f}});
    }
    return {};
}

engine::Result<void> LookStartButton(Ctx& x) {
    const std::string label = TextArg(x, 0);
    const Shape body = RoundRect(4, 2, x.W - 4, x.H - 2, 24);
    DropShadow(x.c, body, {0, 1.5f}, 2, 0.4f);
    x.c.Fill(body, Linear({0, 2}, Hex("#FF8A3A"), {0, x.H - 2}, Hex("#D92A16")));
    Gloss(x.c, Grow(body, -3), 6, x.H * 0.42f, 0.4f);
    x.c.Fill(Outline(body, 2.4f), GOLD_LIGHT);
    // The slot of the rounds count: the screen writes it in a box 50 wide and 32 high standing on
    // the button's bottom edge, 10 left of its middle; the slot lies in that box, inside the rim.
    const float slotMiddle = x.W / 2 - 10;
    x.c.Fill(RoundRect(slotMiddle - 27, x.H - 31, slotMiddle + 27, x.H - 5.5f, 11), WithAlpha(Hex("#7E0F05"), 0.35f));
    if (!label.empty()) {
        // The label is centred at 0.29 of the height, because the lower part of the button belongs
        // to the slot that starts 31 above its bottom edge.
        x.text.DrawCentered(x.c, label, {x.W / 2, x.H * 0.29f},
                            {.size = 21, .colour = WHITE, .shadow = WithAlpha(Hex("#7E0F05"), 0.9f), .shadowOffset = {0, 1.5f}});
    }
    return {};
}

// ---- Treasure hunt pop-up looks -----------------------------------------------------------------

engine::Result<void> LookScrollPanel(Ctx& x) {
    auto variant = WordArg(x, 0, {"plain", "box"});
    if (!variant) return variant.GetError();
    const Shape panel = RoundRect(2, 10, x.W - 2, x.H - 2, 16);
    x.c.Fill(panel, Linear({0, 10}, Hex("#FFF9EC"), {0, x.H}, Hex("#FCEBCB")));
    x.c.Fill(Outline(panel, 3), Hex("#E3B878"));
    x.c.Fill(Outline(Grow(panel, -7), 1), Hex("#F1D8A8"));
    // Scroll rods at the top and the bottom.
    for (float yy : {10.0f, x.H - 4}) {
        // A rod reaches from 6 above its yy to 4 below it. The lower one, at H - 4, therefore ends
        // exactly at the picture's edge, and both are as wide as the picture while the paper is 2
        // narrower on each side.
        const Shape rod = RoundRect(0, yy - 6, x.W, yy + 4, 5);
        x.c.Fill(rod, Linear({0, yy - 6}, Hex("#D9542F"), {0, yy + 4}, Hex("#8E1D0E")));
        x.c.Fill(Outline(rod, 1), GOLD);
    }
    if (*variant == "box") {
        const float top = x.H - 112;
        x.c.Fill(RoundRect(14, top, x.W - 14, x.H - 12, 12), WithAlpha(Hex("#FFD98A"), 0.35f));
        for (float xx = 22; xx < x.W - 22; xx += 10) {
            x.c.Fill(Segment({xx, top - 8}, {xx + 5, top - 8}, 1.2f), Hex("#E3B878"));
        }
    }
    return {};
}

engine::Result<void> LookRibbon(Ctx& x) {
    // The depth of the notch follows the height but stops at 10: a ribbon 20 high gets 7, one 40
    // high gets 10. The dots are placed from the notch, so they keep their distance from its tip.
    const float n = std::min(10.0f, x.H * 0.35f);
    const std::vector<Vec> shape{{0, 0}, {x.W, 0}, {x.W - n, x.H / 2}, {x.W, x.H}, {0, x.H}, {n, x.H / 2}};
    x.c.Fill(Polygon(shape), Linear({0, 0}, Hex("#FFEBB0"), {0, x.H}, Hex("#F0BC5E")));
    x.c.Fill(Outline(Polygon(shape), 1.6f), Hex("#C98A2B"));
    x.c.Fill(Circle({n + 6, x.H / 2}, 2), Hex("#C98A2B"));
    x.c.Fill(Circle({x.W - n - 6, x.H / 2}, 2), Hex("#C98A2B"));
    return {};
}

engine::Result<void> LookRibbonRed(Ctx& x) {
    const float tail = 22;
    const float t = x.H * 0.22f;
    for (int side = 0; side < 2; ++side) {
        // One set of offsets draws both tails: dir mirrors them at the picture's left and right
        // edge. The notch goes 8 inwards at half the tail's height.
        const float dir = side == 0 ? 1.0f : -1.0f;
        const float edge = side == 0 ? 0.0f : x.W;
        x.c.Fill(Polygon({{edge, t}, {edge + dir * tail, t}, {edge + dir * tail, x.H}, {edge, x.H}, {edge + dir * 8, (t + x.H) / 2}}),
                 Hex("#9A1A0E"));
    }
    // Painted after the tails, the body starts at 16 while a tail reaches 22, so it hides their
    // inner ends. It stops 0.22 H above the bottom and the tails start 0.22 H below the top, which
    // makes them look folded behind.
    const Shape body = RoundRect(tail - 6, 0, x.W - tail + 6, x.H - t, 6);
    x.c.Fill(body, Linear({0, 0}, Hex("#EE5A3A"), {0, x.H}, Hex("#C0261A")));
    x.c.Fill(Outline(body, 1.6f), GOLD);
    return {};
}

engine::Result<void> LookCta(Ctx& x) {
    auto top = ColourArg(x, 0);
    if (!top) return top.GetError();
    auto bottom = ColourArg(x, 1);
    if (!bottom) return bottom.GetError();
    const Shape body = RoundRect(2, 2, x.W - 2, x.H - 4, (x.H - 6) / 2);
    DropShadow(x.c, body, {0, 1.8f}, 1.6f, 0.3f);
    x.c.Fill(body, Linear({0, 2}, *top, {0, x.H - 4}, *bottom));
    Gloss(x.c, Grow(body, -2), 3, x.H * 0.45f, 0.4f);
    // The rim is derived from the top colour, so the two colours in the list are enough to define
    // a button.
    x.c.Fill(Outline(body, 1.2f), WithAlpha(Shade(*top, 0.5f), 0.9f));
    return {};
}

engine::Result<void> LookCtaOutline(Ctx& x) {
    auto edge = ColourArg(x, 0);
    if (!edge) return edge.GetError();
    auto fill = ColourArg(x, 1);
    if (!fill) return fill.GetError();
    const Shape body = RoundRect(2, 2, x.W - 2, x.H - 4, (x.H - 6) / 2);
    DropShadow(x.c, body, {0, 1.8f}, 1.6f, 0.2f);
    x.c.Fill(body, *fill);
    // The line is 2 wide and the shape is shrunk by 1 before it is outlined, so the border lies
    // inside the filled body and does not cover the shadow.
    x.c.Fill(Outline(Grow(body, -1), 2), *edge);
    return {};
}

engine::Result<void> LookStamp(Ctx& x) {
    const std::string label = TextArg(x, 0);
    const Rgba red = WithAlpha(Hex("#D42A1C"), 0.9f);
    const Vec c = x.Center();
    const float r = std::min(x.W, x.H) * 0.46f;
    x.c.Fill(Ring(c, r - 1.5f, 3), red);
    x.c.Fill(Ring(c, r - 6.5f, 1.2f), red);
    x.c.Fill(Star({c.x, c.y - r * 0.62f}, 5, 4.5f, 2), red);
    x.c.Fill(Star({c.x, c.y + r * 0.62f}, 5, 4.5f, 2), red);
    if (!label.empty()) x.text.DrawCentered(x.c, label, c, {.size = 19, .colour = red});
    return {};
}

engine::Result<void> LookOrnateFrame(Ctx& x) {
    const Rgba gold = Hex("#E2A93B");
    // Nothing fills the middle, so whatever the screen puts under the frame shows through. The two
    // lines cover 0.5 to 4.5 and 6.9 to 8.1 from the edge.
    x.c.Fill(Outline(RoundRect(2.5f, 2.5f, x.W - 2.5f, x.H - 2.5f, 10), 4), Linear({0, 0}, GOLD_LIGHT, {x.W, x.H}, gold));
    x.c.Fill(Outline(RoundRect(7.5f, 7.5f, x.W - 7.5f, x.H - 7.5f, 6), 1.2f), gold);
    // The corner lozenges are centred 9 inside the picture and painted after both lines, so that
    // they cover the rounded corners of the inner one.
    for (const Vec& p : {Vec{9, 9}, Vec{x.W - 9, 9}, Vec{9, x.H - 9}, Vec{x.W - 9, x.H - 9}}) {
        x.c.Fill(RotateShape(Rect(p.x - 6, p.y - 6, p.x + 6, p.y + 6), p, 45), GOLD_LIGHT);
        x.c.Fill(Outline(RotateShape(Rect(p.x - 6, p.y - 6, p.x + 6, p.y + 6), p, 45), 1.2f), GOLD_DARK);
        x.c.Fill(Circle(p, 2), PALACE_RED);
    }
    for (const Vec& p : {Vec{x.W / 2, 2.5f}, Vec{x.W / 2, x.H - 2.5f}}) {
        x.c.Fill(Ellipse(p, 12, 4.5f), GOLD_LIGHT);
        x.c.Fill(Circle(p, 2.2f), PALACE_RED);
    }
    return {};
}

void DrawMascot(Canvas& c, Vec head, float r) {
    const Rgba fur = Hex("#F6A93B");
    const Rgba furDark = Hex("#C9771A");
    for (float side : {-1.0f, 1.0f}) {
        // The ears come first, so that the head painted next hides their inner parts. All measures
        // are multiples of the head's radius, and the hat's knob reaches highest, 1.2 + 0.1 = 1.3
        // r above the centre.
        const Vec ear{head.x + side * r * 0.72f, head.y - r * 0.72f};
        c.Fill(Circle(ear, r * 0.32f), fur);
        c.Fill(Circle(ear, r * 0.17f), Hex("#FFD7A8"));
    }
    c.Fill(Circle(head, r), Radial({head.x - r * 0.3f, head.y - r * 0.3f}, r * 1.6f, Hex("#FFC766"), fur));
    c.Fill(Outline(Circle(head, r), r * 0.05f), furDark);
    c.Fill(Ellipse({head.x, head.y + r * 0.32f}, r * 0.55f, r * 0.42f), Hex("#FFF1DA"));
    for (float side : {-1.0f, 1.0f}) {
        c.Fill(Ellipse({head.x + side * r * 0.36f, head.y - r * 0.08f}, r * 0.11f, r * 0.15f), Hex("#3A2210"));
        // The highlight is moved to the right in both eyes and is not mirrored with side, so that
        // the light seems to come from one direction.
        c.Fill(Circle({head.x + side * r * 0.36f + r * 0.035f, head.y - r * 0.13f}, r * 0.04f), WHITE);
        c.Fill(Ellipse({head.x + side * r * 0.62f, head.y + r * 0.22f}, r * 0.13f, r * 0.08f), WithAlpha(Hex("#FF6F61"), 0.6f));
    }
    c.Fill(Ellipse({head.x, head.y + r * 0.16f}, r * 0.09f, r * 0.06f), Hex("#3A2210"));
    c.Fill(Arc({head.x, head.y + r * 0.22f}, r * 0.2f, r * 0.05f, 30, 150), Hex("#3A2210"));
    // A little hat of the palace guards.
    c.Fill(Polygon({{head.x - r * 0.5f, head.y - r * 0.78f},
                    {head.x + r * 0.5f, head.y - r * 0.78f},
                    {head.x + r * 0.3f, head.y - r * 1.15f},
                    {head.x - r * 0.3f, head.y - r * 1.15f}}),
           PALACE_RED);
    c.Fill(Circle({head.x, head.y - r * 1.2f}, r * 0.1f), GOLD);
}

engine::Result<void> LookMascotPanel(Ctx& x) {
    // The panel's edge is at 58 and the head's centre at 56, so the upper half of the mascot rises
    // above the panel. With r = 34 the hat ends at 56 - 44.2 = 11.8, still inside the picture.
    const float top = 58;
    const Shape panel = RoundRect(2, top, x.W - 2, x.H - 2, 18);
    DropShadow(x.c, panel, {0, 1}, 2, 0.2f);
    x.c.Fill(panel, Linear({0, top}, Hex("#FFF8E8"), {0, x.H}, Hex("#FFE9C2")));
    x.c.Fill(Outline(panel, 3), Hex("#F0B45A"));
    DrawMascot(x.c, {x.W / 2, 56}, 34);
    // Speech marks beside the mascot.
    x.c.Fill(Arc({x.W / 2 + 52, 44}, 8, 2, -60, 60), Hex("#F0B45A"));
    x.c.Fill(Arc({x.W / 2 + 52, 44}, 14, 2, -50, 50), Hex("#F0B45A"));
    return {};
}

engine::Result<void> LookTile(Ctx& x) {
    Plate(x.c, {1, 1, x.W - 1, x.H - 1}, 10, Hex("#FFFBF1"), Hex("#F2CF8E"), 1.6f);
    // The glow's colour reaches alpha 0 at the same radius as the circle that is filled, so no
    // edge of the circle can be seen.
    x.c.Fill(Circle({x.W / 2, x.H * 0.4f}, x.W * 0.36f), Radial({x.W / 2, x.H * 0.4f}, x.W * 0.36f, Hex("#FFE6A6CC"), Hex("#FFE6A600")));
    return {};
}

engine::Result<void> LookDialogPanel(Ctx& x) {
    const Shape panel = RoundRect(2, 12, x.W - 2, x.H - 2, 16);
    DropShadow(x.c, panel, {0, 1}, 2, 0.2f);
    x.c.Fill(panel, Linear({0, 12}, Hex("#FFF8E8"), {0, x.H}, Hex("#FFE9C2")));
    x.c.Fill(Outline(panel, 3), Hex("#F0B45A"));
    DrawCloud(x.c, {18, x.H - 30}, 10, WithAlpha(Hex("#F0B45A"), 0.35f));
    DrawCloud(x.c, {x.W - 52, x.H - 30}, 10, WithAlpha(Hex("#F0B45A"), 0.35f));
    return {};
}

engine::Result<void> LookRulePanel(Ctx& x) {
    const Shape panel = RoundRect(1, 1, x.W - 1, x.H - 1, 14);
    x.c.Fill(panel, WHITE);
    // The red header is cut with the panel so that it follows the round upper corners. The gold
    // line, from 43 to 45, covers the edge where the red meets the white, and the outline comes
    // last to cover the rim.
    x.c.Fill(Intersect(panel, Rect(0, 0, x.W, 44)), Linear({0, 0}, Hex("#F25A3C"), {0, 44}, Hex("#C8281A")));
    x.c.Fill(Rect(1, 43, x.W - 1, 45), GOLD);
    x.c.Fill(Outline(panel, 2), Hex("#F5D7A0"));
    return {};
}

engine::Result<void> LookTab(Ctx& x) {
    auto colour = ColourArg(x, 0);
    if (!colour) return colour.GetError();
    // The rounded rectangle supplies the left corners. The polygon overlaps it from W - 24 and
    // forms the slanted right side, from W at the top to W - 14 at the bottom; the gold line ends
    // at that same W - 14.
    const Shape tab = Union(RoundRect(0, 0, x.W - 10, x.H, 12), Polygon({{x.W - 24, 0}, {x.W, 0}, {x.W - 14, x.H}, {x.W - 24, x.H}}));
    x.c.Fill(tab, Linear({0, 0}, Shade(*colour, 0.15f), {0, x.H}, Shade(*colour, -0.15f)));
    x.c.Fill(Rect(0, x.H - 2.5f, x.W - 14, x.H), GOLD);
    DrawCloud(x.c, {10, x.H / 2}, 7, WithAlpha(GOLD_LIGHT, 0.6f));
    return {};
}

engine::Result<void> LookCloseButton(Ctx& x) {
    const Vec c = x.Center();
    const float r = x.W * 0.44f;
    x.c.Fill(Circle(c, r), WithAlpha(BLACK, 0.25f));
    x.c.Fill(Ring(c, r - 0.7f, 1.4f), WithAlpha(WHITE, 0.9f));
    const float k = r * 0.42f;
    x.c.Fill(Segment({c.x - k, c.y - k}, {c.x + k, c.y + k}, x.W * 0.08f), WHITE);
    x.c.Fill(Segment({c.x - k, c.y + k}, {c.x + k, c.y - k}, x.W * 0.08f), WHITE);
    return {};
}

// ---- Settlement and ranking looks ---------------------------------------------------------------

engine::Result<void> LookSettlePanel(Ctx& x) {
    const Shape panel = RoundRect(2, 2, x.W - 2, x.H - 2, 18);
    x.c.Fill(panel, Linear({0, 0}, Hex("#FFF8EC"), {0, x.H}, Hex("#FFE6BE")));
    // A red arch across the top with gold trim, behind the animation.
    const Shape arch = Intersect(panel, Ellipse({x.W / 2, -40}, x.W * 0.75f, 90));
    // The arch is part of an ellipse centred 40 above the picture with a vertical radius of 90, so
    // it dips to y = 50 in the middle, where the gradient ends too. At the sides, two thirds of
    // its half width out, it reaches about y = 27.
    x.c.Fill(arch, Linear({0, 0}, Hex("#E8452C"), {0, 50}, Hex("#B71106")));
    // The gold trim outlines the same ellipse. Its numbers have to be changed together with those
    // of the arch.
    x.c.Fill(Intersect(panel, Outline(Ellipse({x.W / 2, -40}, x.W * 0.75f, 90), 2.5f)), GOLD);
    for (const Vec& p : {Vec{36, 22}, Vec{x.W - 36, 22}}) x.c.Fill(Star(p, 5, 7, 3), GOLD_LIGHT);
    // The list area.
    x.c.Fill(RoundRect(20, 121, x.W - 20, 419, 10), WHITE);
    // The list area has fixed edges, 121 to 419, so the panel must be higher than that. The screen
    // that places the rows depends on these same numbers.
    x.c.Fill(Outline(RoundRect(20, 121, x.W - 20, 419, 10), 1), Hex("#F2D6A6"));
    x.c.Fill(Outline(panel, 3), Hex("#F2B84B"));
    return {};
}

engine::Result<void> LookBubble(Ctx& x) {
    auto colour = ColourArg(x, 0);
    if (!colour) return colour.GetError();
    const float body = x.H - 5;
    // The pointer starts 1 above the body's lower edge so that no seam shows. Body and pointer are
    // joined before filling, because two separate fills of a translucent colour would darken where
    // they overlap.
    x.c.Fill(Union(RoundRect(0, 0, x.W, body, body / 2), Polygon({{x.W / 2 - 5, body - 1}, {x.W / 2 + 5, body - 1}, {x.W / 2, x.H}})),
             *colour);
    Gloss(x.c, RoundRect(1, 1, x.W - 1, body - 1, (body - 2) / 2), 1, body * 0.5f, 0.25f);
    return {};
}

struct Metal {
    Rgba light;
    Rgba dark;
    Rgba edge;
};

Metal PlaceMetal(int place) {
    switch (place) {
        case 1: return {Hex("#FFE680"), Hex("#F0A81E"), Hex("#B97A12")};
        case 2: return {Hex("#F4F7FA"), Hex("#A9B4C2"), Hex("#6F7C8C")};
        // The default stands for place 3. PlaceArg lets 1, 2 and 3 through, so no other number
        // gets here from the looks.
        default: return {Hex("#F7C08C"), Hex("#C0763A"), Hex("#84491C")};
    }
}

engine::Result<int> PlaceArg(const Ctx& x) {
    auto place = WordArg(x, 0, {"1", "2", "3"});
    if (!place) return place.GetError();
    // The allowed words are single digits, so subtracting '0' from the first character gives the
    // number: "2" becomes 2.
    return (*place)[0] - '0';
}

void DrawCrown(Canvas& c, Vec base, float w, Rgba fill, Rgba edge) {
    // The base point is the middle of the crown's lower edge. The middle spike is 0.7 w high, the
    // outer ones 0.55 w and the dips between them 0.25 w.
    const std::vector<Vec> crown{{base.x - w / 2, base.y},    {base.x - w / 2, base.y - w * 0.55f}, {base.x - w / 4, base.y - w * 0.25f},
                                 {base.x, base.y - w * 0.7f}, {base.x + w / 4, base.y - w * 0.25f}, {base.x + w / 2, base.y - w * 0.55f},
                                 {base.x + w / 2, base.y}};
    c.Fill(Polygon(crown), fill);
    c.Fill(Outline(Polygon(crown), w * 0.06f), edge);
    c.Fill(Circle({base.x, base.y - w * 0.7f}, w * 0.08f), edge);
}

engine::Result<void> LookMedal(Ctx& x) {
    auto place = PlaceArg(x);
    if (!place) return place.GetError();
    const Metal m = PlaceMetal(*place);
    const Vec c{28, 29};  // the avatar's centre inside the medal
    x.c.Fill(Polygon({{16, 40}, {9, 48.5f}, {15, 47}, {18, 49}, {24, 42}}), PALACE_RED);
    x.c.Fill(Polygon({{40, 40}, {47, 48.5f}, {41, 47}, {38, 49}, {32, 42}}), PALACE_RED);
    // The metal ring is 4 wide around radius 19, so it covers 17 to 21, and the two thin edge
    // rings lie on exactly those borders. All measures here are fixed and do not follow the
    // picture's size.
    x.c.Fill(Ring(c, 19, 4), Linear({c.x - 19, c.y - 19}, m.light, {c.x + 19, c.y + 19}, m.dark));
    x.c.Fill(Ring(c, 21, 0.8f), m.edge);
    x.c.Fill(Ring(c, 17, 0.8f), m.edge);
    const Vec badge{10, 12};
    x.c.Fill(Circle(badge, 8.5f), Radial({8, 10}, 10, m.light, m.dark));
    x.c.Fill(Ring(badge, 8, 1), m.edge);
    // The badge with the number is painted after the ring, which it overlaps at the upper left.
    x.text.DrawCentered(x.c, std::to_string(*place), badge,
                        {.size = 11, .colour = WHITE, .shadow = WithAlpha(m.edge, 0.9f), .shadowOffset = {0, 0.6f}});
    return {};
}

engine::Result<void> LookRankPanel(Ctx& x) {
    const Shape panel = RoundRect(1, 1, x.W - 1, x.H - 1, 16);
    x.c.Fill(panel, Linear({0, 0}, Hex("#5B9BFF"), {0, 230}, Hex("#2F62E0")));
    // Rays behind the podium.
    const Vec focus{x.W / 2, 150};
    for (int i = 0; i < 16; ++i) {
        // Sixteen rays at steps of 22.5 degrees, each 10 degrees wide, start from one point behind
        // the podium. They are cut with the panel, because their length of 260 may reach beyond
        // its edges.
        const float a = -90 + 22.5f * float(i);
        x.c.Fill(Intersect(panel, Polygon({focus, Polar(focus, 260, a - 5), Polar(focus, 260, a + 5)})), WithAlpha(WHITE, 0.08f));
    }
    x.c.Fill(Rect(1, 40, x.W - 1, 41), WithAlpha(WHITE, 0.35f));
    // The white list area is painted after the rays and covers their lower ends from y = 216 down.
    x.c.Fill(RoundRect(5, 216, x.W - 5, x.H - 8, 10), WHITE);
    // A trophy before the title.
    DrawSideIcon(x.c, "rank", {32, 20}, 26, GOLD_LIGHT);
    x.c.Fill(Outline(panel, 2), Hex("#9CC2FF"));
    return {};
}

engine::Result<void> LookAvatarFrame(Ctx& x) {
    auto place = PlaceArg(x);
    if (!place) return place.GetError();
    const Metal m = PlaceMetal(*place);
    const float avatar = *place == 1 ? 44.0f : 40.0f;
    // The avatar is placed from the lower right corner with a margin of 2, which leaves the upper
    // left for the crown or the number. First place has an avatar of 44, the others 40, so the
    // ring has to follow the place as well.
    const Vec c{x.W - 2 - avatar / 2, x.H - 2 - avatar / 2};
    const float r = avatar / 2 + 1.2f;
    // The band is 3.2 wide around avatar / 2 + 1.2, so it starts 0.4 inside the avatar's edge. For
    // place 1 that is 21.6 against 22, which hides the border between picture and frame.
    x.c.Fill(Ring(c, r, 3.2f), Linear({c.x - r, c.y - r}, m.light, {c.x + r, c.y + r}, m.dark));
    x.c.Fill(Ring(c, r + 1.8f, 0.7f), m.edge);
    if (*place == 1) {
        DrawCrown(x.c, {11, 13}, 16, m.light, m.edge);
    } else {
        const Vec badge{8.5f, 8.5f};
        x.c.Fill(Circle(badge, 7.5f), Radial({7, 7}, 9, m.light, m.dark));
        x.c.Fill(Ring(badge, 7, 0.9f), m.edge);
        x.text.DrawCentered(x.c, std::to_string(*place), badge,
                            {.size = 10, .colour = WHITE, .shadow = WithAlpha(m.edge, 0.9f), .shadowOffset = {0, 0.5f}});
    }
    return {};
}

engine::Result<void> LookPodium(Ctx& x) {
    auto place = PlaceArg(x);
    if (!place) return place.GetError();
    const Metal m = PlaceMetal(*place);
    // The upper face takes 26 % of the height but at most 10: a step 30 high gets 7.8, one 50 high
    // gets 10.
    const float topFace = std::min(10.0f, x.H * 0.26f);
    x.c.Fill(Polygon({{6, topFace}, {x.W - 6, topFace}, {x.W, 0}, {0, 0}}), Shade(m.light, 0.3f));
    x.c.Fill(Rect(6, topFace, x.W - 6, x.H), Linear({0, topFace}, m.dark, {0, x.H}, Shade(m.dark, -0.25f)));
    x.c.Fill(Rect(6, topFace, x.W - 6, topFace + 1.2f), WithAlpha(WHITE, 0.6f));
    // The digit is sized to 0.8 of the front's height and centred on the front, so a higher step
    // carries a larger number.
    x.text.DrawCentered(x.c, std::to_string(*place), {x.W / 2, (topFace + x.H) / 2 + 0.5f},
                        {.size = (x.H - topFace) * 0.8f, .colour = WHITE, .shadow = WithAlpha(m.edge, 0.9f), .shadowOffset = {0, 1}});
    return {};
}

// ---- Frame animations ---------------------------------------------------------------------------

engine::Result<void> LookSpinner(Ctx& x) {
    auto frame = FrameArg(x, 0);
    if (!frame) return frame.GetError();
    const Vec c = x.Center();
    const int dots = frame->count;
    const float R = x.W * 0.34f;
    for (int k = 0; k < dots; ++k) {
        // Adding dots before the remainder keeps the value from going negative. With index 2 of
        // 14, dot 2 has age 0, dot 1 has age 1 and dot 3, just ahead of the head, has age 13. The
        // head moves on by one dot a frame, so after the last frame the loop closes.
        const int age = (frame->index - k + dots) % dots;  // 0 = the head of the turning trail
        const float a = -90 + 360.0f * float(k) / float(dots);
        const float t = float(age) / float(dots);
        // With growing age a dot shrinks from 0.045 W towards 0.02 W, turns from gold to orange
        // and loses up to 0.8 of its alpha, which forms the trail.
        const float r = x.W * (0.045f - 0.025f * t);
        const Rgba colour = Mix(GOLD_LIGHT, Hex("#F08A1E"), t);
        const Vec p = Polar(c, R, a);
        if (age == 0) x.c.FillSoft(Circle(p, r * 1.8f), WithAlpha(GOLD_LIGHT, 0.6f), r);
        x.c.Fill(Circle(p, r), WithAlpha(colour, 1.0f - 0.8f * t));
    }
    // A coin in the middle turning once per loop.
    DrawCoin(x.c, c, x.W * 0.17f, tools::Cos(2 * PI * frame->Phase()));
    return {};
}

engine::Result<void> LookCountdown(Ctx& x) {
    auto frame = FrameArg(x, 0);
    if (!frame) return frame.GetError();
    // Three equal parts for 3, 2 and 1.
    const int part = std::min(2, frame->index * 3 / frame->count);
    // Adding 2 before dividing by 3 rounds up, which matches the rounding down in part. With 10
    // frames the parts are 0 to 3, 4 to 6 and 7 to 9, so the starts are 0, 4 and 7. In frame 5, t
    // is (5 - 4) / 3 = 0.33.
    const int partStart = (part * frame->count + 2) / 3;
    const int partEnd = ((part + 1) * frame->count + 2) / 3;
    const float t = float(frame->index - partStart) / float(std::max(1, partEnd - partStart));
    const int digit = 3 - part;
    const Vec c{x.W / 2, x.H / 2};
    // The ring shrinks from 145 towards 95 during a part and jumps back when the next digit
    // begins.
    const float ringR = 145 - 50 * t;
    // No translucent backing disc: the overlay already dims the scene, and such a disc would
    // double the frames' file size.
    x.c.Fill(Ring(c, ringR, 11), WithAlpha(Hex("#FFB347"), 0.35f * (1 - 0.6f * t)));
    x.c.Fill(Ring(c, ringR, 5), WithAlpha(GOLD_LIGHT, 1 - 0.6f * t));
    // The remaining part of this second runs round the ring.
    if (t < 0.98f) x.c.Fill(Arc(c, ringR + 13, 5, -90, -90 + 360 * (1 - t)), WithAlpha(WHITE, 0.9f));
    for (int i = 0; i < 6; ++i) {
        // The stars turn by up to 120 degrees in a part, and the next part starts 30 degrees
        // further on. As they stand 60 degrees apart, the new digit begins with the stars in the
        // former gaps.
        const float a = 60.0f * float(i) + 120.0f * t + 30.0f * float(part);
        x.c.Fill(Star(Polar(c, ringR + 30, a), 4, 7 * (1 - 0.5f * t), 1.6f), WithAlpha(GOLD_LIGHT, 0.9f - 0.5f * t));
    }
    // The digit starts 1.35 times as large and reaches its normal size after a quarter of its
    // part, when t * 4 is 1. It then stays still, so it can be read.
    const float pop = 1.35f - 0.35f * std::min(1.0f, t * 4);
    x.text.DrawCentered(x.c, std::to_string(digit), c,
                        {.size = 170 * pop, .colour = WHITE, .shadow = WithAlpha(Hex("#E0561A"), 0.9f), .shadowOffset = {0, 5}});
    // The last frames fade out as the show begins.
    const int fromEnd = frame->count - 1 - frame->index;
    // The last three frames get 0.76, 0.53 and 0.3. Fade works on what is already on the canvas,
    // so it has to remain the last step.
    if (fromEnd < 3) x.c.Fade(0.3f + 0.23f * float(fromEnd));
    return {};
}

engine::Result<void> LookTreasureBurst(Ctx& x) {
    auto frame = FrameArg(x, 0);
    if (!frame) return frame.GetError();
    const float p = frame->Phase();
    const Vec focus{x.W / 2, x.H * 0.55f};
    // Flat translucent layers keep the 38 frames small; gradients would triple them.
    x.c.Fill(Circle(focus, x.W * 0.3f), WithAlpha(Hex("#FFE9A0"), 0.45f));
    // Twelve rays turning by one ray gap per loop, so the last frame joins the first.
    const Shape disc = Circle(focus, x.W * 0.47f);
    for (int i = 0; i < 12; ++i) {
        const float a = 30.0f * float(i) + 30.0f * p;
        // The wedge reaches 0.6 W, beyond the disc's 0.47 W, so cutting it with the disc gives a
        // round outer end. The ray spans 6 degrees to either side of its angle.
        x.c.Fill(Intersect(disc, Polygon({focus, Polar(focus, x.W * 0.6f, a - 6), Polar(focus, x.W * 0.6f, a + 6)})),
                 WithAlpha(Hex("#FFF3C0"), 0.5f));
    }
    const Box chest{x.W * 0.27f, x.H * 0.48f, x.W * 0.73f, x.H * 0.88f};
    // Coins rise out of the chest and fall back into it, each on its own beat.
    for (int k = 0; k < 5; ++k) {
        float q = p + float(k) / 5.0f;
        // Removing the whole part brings q back to the range from 0 to 1. The coins are a fifth of
        // the loop apart: with p = 0.5, coin 3 has 0.5 + 0.6 = 1.1, which becomes 0.1, so it has
        // just left the chest.
        q -= std::floor(q);
        const float spread = (float(k) - 2.0f) * x.W * 0.1f;
        // The half sine is 0 at both ends of q, so a coin starts and ends at the chest's mouth and
        // can jump from 1 to 0 unseen. In between it rises by up to 0.42 H and swings out by its
        // own spread.
        const Vec at{x.W / 2 + spread * tools::Sin(PI * q) * 1.2f, chest.y0 + x.H * 0.06f - x.H * 0.42f * tools::Sin(PI * q)};
        // The coin makes two whole turns per loop and starts at its own angle. The number of turns
        // must stay whole, or the last frame would not join the first.
        DrawCoin(x.c, at, x.W * 0.07f, tools::Cos(2 * PI * (q * 2 + float(k) * 0.3f)));
    }
    // The chest is painted after the coins, so it hides them while they are low and they seem to
    // come from inside.
    DrawChest(x.c, chest, true);
    for (int k = 0; k < 4; ++k) {
        const float tw = tools::Sin(PI * (2 * p + float(k) / 4.0f));
        // Squaring the sine keeps the size positive and gives two flashes per loop for a star, a
        // quarter flash apart from one star to the next. Sizes of 0.02 and below are skipped, as
        // such a star would be no more than a speck.
        const float s = tw * tw;
        const Vec at = Polar(focus, x.W * (0.32f + 0.06f * float(k % 2)), -150 + 40.0f * float(k));
        if (s > 0.02f) x.c.Fill(Star(at, 4, x.W * 0.07f * s, x.W * 0.015f * s), WithAlpha(WHITE, 0.95f));
    }
    return {};
}

// ---- World window looks -------------------------------------------------------------------------

engine::Result<void> LookWorldBackdrop(Ctx& x) {
    const float horizon = x.H * 0.72f;
    x.c.Fill(Rect(0, 0, x.W, x.H), Linear({0, 0}, Hex("#07142E"), {0, horizon}, Hex("#2A7FB0")));
    Scatter s(11);
    for (int i = 0; i < 120; ++i) {
        // One draw per statement: the order in which a call's arguments are evaluated is the
        // compiler's choice, and differs between processors.
        const Vec p{s.Next() * x.W, s.Next() * horizon * 0.7f};
        const float r = 0.4f + s.Next() * 0.9f;
        x.c.Fill(Circle(p, r), WithAlpha(WHITE, 0.2f + 0.6f * s.Next()));
    }
    x.c.FillSoft(Ellipse({x.W / 2, horizon}, x.W * 0.5f, 40), WithAlpha(Hex("#7FE3FF"), 0.45f), 30);
    // A skyline of landmarks from around the world.
    const Rgba ink = Hex("#0B2444");
    // Draws a triangle standing on the horizon, cx being its middle. The x positions in this
    // skyline are fixed numbers, so a picture much narrower or wider than they assume would cut it
    // off or leave one side empty.
    auto tri = [&](float cx, float w, float h) {
        x.c.Fill(Polygon({{cx - w / 2, horizon}, {cx, horizon - h}, {cx + w / 2, horizon}}), ink);
    };
    tri(110, 150, 80);  // pyramids
    tri(190, 90, 48);
    // Lattice tower.
    x.c.Fill(Polygon({{300, horizon}, {322, horizon - 150}, {328, horizon - 150}, {350, horizon}}), ink);
    x.c.Fill(Rect(316, horizon - 70, 334, horizon - 66), ink);
    x.c.Fill(Segment({325, horizon - 150}, {325, horizon - 175}, 2), ink);
    // Dome with minarets.
    x.c.Fill(Rect(400, horizon - 60, 500, horizon), ink);
    x.c.Fill(Circle({450, horizon - 60}, 36), ink);
    x.c.Fill(Segment({450, horizon - 96}, {450, horizon - 112}, 2.5f), ink);
    for (float mx : {385.0f, 515.0f}) {
        x.c.Fill(Rect(mx - 4, horizon - 110, mx + 4, horizon), ink);
        x.c.Fill(Polygon({{mx - 5, horizon - 110}, {mx, horizon - 126}, {mx + 5, horizon - 110}}), ink);
    }
    // Pagoda.
    for (int i = 0; i < 5; ++i) {
        // The storeys are 22 apart: a wall of 14 below y and a roof of 8 above it. The lowest wall
        // thus ends exactly on the horizon, and each further storey is 8 narrower.
        const float y = horizon - 14 - 22.0f * float(i);
        const float w = 60 - 8.0f * float(i);
        x.c.Fill(Polygon({{590 - w / 2 - 8, y}, {590 - w / 2, y - 8}, {590 + w / 2, y - 8}, {590 + w / 2 + 8, y}}), ink);
        x.c.Fill(Rect(590 - w / 2 + 6, y, 590 + w / 2 - 6, y + 14), ink);
    }
    x.c.Fill(Segment({590, horizon - 118}, {590, horizon - 140}, 2), ink);
    // Towers.
    for (const auto& [cx, w, h] :
         std::vector<std::tuple<float, float, float>>{{680, 26, 120}, {712, 20, 90}, {740, 30, 140}, {775, 18, 70}}) {
        x.c.Fill(Rect(cx - w / 2, horizon - h, cx + w / 2, horizon), ink);
        // Rows of windows every 10 units, from 8 below the roof to 6 above the horizon, so the
        // number of rows follows the tower's height.
        for (float yy = horizon - h + 8; yy < horizon - 6; yy += 10) {
            x.c.Fill(Rect(cx - w / 2 + 4, yy, cx + w / 2 - 4, yy + 2), WithAlpha(Hex("#FFD36B"), 0.35f));
        }
    }
    x.c.Fill(Rect(0, horizon, x.W, x.H), Linear({0, horizon}, Hex("#0A2140"), {0, x.H}, Hex("#040B1A")));
    x.c.Fill(Rect(0, horizon - 0.5f, x.W, horizon + 1), WithAlpha(CYAN, 0.7f));
    // A perspective grid on the ground.
    for (int i = -12; i <= 12; ++i) {
        // The lines stand 20 apart at the horizon and 140 apart at 40 below the picture, which
        // makes them spread towards the viewer. They are cut to the ground so that the outer ones
        // and their round ends do not show elsewhere.
        x.c.Fill(
            Intersect(Rect(0, horizon, x.W, x.H), Segment({x.W / 2 + float(i) * 20, horizon}, {x.W / 2 + float(i) * 140, x.H + 40}, 0.8f)),
            WithAlpha(CYAN, 0.16f));
    }
    for (int j = 1; j < 7; ++j) {
        // The squares 1, 4, 9 and so on, times 3, give distances of 3, 12, 27 up to 108, so the
        // cross lines lie closer together near the horizon, as in perspective.
        const float yy = horizon + float(j * j) * 3.0f;
        x.c.Fill(Rect(0, yy, x.W, yy + 0.8f), WithAlpha(CYAN, 0.14f));
    }
    return {};
}

engine::Result<void> LookRoundClose(Ctx& x) {
    const Vec c = x.Center();
    const float r = x.W * 0.46f;
    x.c.Fill(Circle(c, r), WithAlpha(BLACK, 0.45f));
    x.c.Fill(Ring(c, r - 0.5f, 1), WithAlpha(WHITE, 0.6f));
    const float k = r * 0.42f;
    x.c.Fill(Segment({c.x - k, c.y - k}, {c.x + k, c.y + k}, x.W * 0.09f), WHITE);
    x.c.Fill(Segment({c.x - k, c.y + k}, {c.x + k, c.y - k}, x.W * 0.09f), WHITE);
    return {};
}

engine::Result<void> LookTemple(Ctx& x) {
    const Shape frame = RoundRect(0, 0, x.W, x.H, 18);
    const float ground = x.H * 0.8f;
    // Sky and ground are both cut with the rounded frame, so the picture's corners stay
    // transparent. The temple starts 50 from the sides and needs no cutting.
    x.c.Fill(Intersect(frame, Rect(0, 0, x.W, ground)), Linear({0, 0}, Hex("#6CC0F0"), {0, ground}, Hex("#FBE3B4")));
    x.c.FillSoft(Circle({x.W * 0.78f, x.H * 0.22f}, 26), WithAlpha(Hex("#FFF6D8"), 0.95f), 8);
    for (const Vec& p : {Vec{70, 70}, Vec{250, 110}}) {
        x.c.FillSoft(Ellipse(p, 46, 11), WithAlpha(WHITE, 0.8f), 5);
        x.c.FillSoft(Ellipse({p.x + 16, p.y - 9}, 24, 12), WithAlpha(WHITE, 0.75f), 5);
    }
    x.c.Fill(Intersect(frame, Rect(0, ground, x.W, x.H)), Linear({0, ground}, Hex("#C8A46A"), {0, x.H}, Hex("#9C7A48")));
    // Temple: steps, columns, entablature and pediment.
    const Rgba stone = Hex("#EEDDB8");
    const Rgba shadow = Hex("#B89C6E");
    const float left = 50;
    const float right = x.W - 50;
    for (int i = 0; i < 3; ++i) {
        const float y = ground - 8.0f * float(i + 1);
        // Three steps of 8 make 24, the height at which the columns stand; the 24 in the lines
        // below has to follow any change here. A step is 6 narrower on each side than the one
        // beneath it.
        x.c.Fill(Rect(left - 14 + 6.0f * float(i), y, right + 14 - 6.0f * float(i), y + 8), i % 2 ? stone : Hex("#E2CFA6"));
    }
    const float colTop = ground - 24 - 120;
    const int columns = 7;
    for (int i = 0; i < columns; ++i) {
        // Dividing by columns - 1 puts the first column at left + 8 and the last at right - 8, so
        // both 16 wide shafts end flush with the temple's sides. With W = 340 the distance between
        // them is (290 - 50 - 16) / 6, about 37.3.
        const float cx = left + 8 + (right - left - 16) * float(i) / float(columns - 1);
        x.c.Fill(Rect(cx - 8, colTop, cx + 8, ground - 24), Linear({cx - 8, 0}, stone, {cx + 8, 0}, shadow));
        x.c.Fill(Rect(cx - 11, colTop - 4, cx + 11, colTop + 2), stone);
        for (float f : {-4.0f, 0.0f, 4.0f}) x.c.Fill(Rect(cx + f - 0.5f, colTop + 3, cx + f + 0.5f, ground - 25), WithAlpha(shadow, 0.6f));
    }
    // The beam is painted after the columns, with its lower edge at the top of their capitals, and
    // the pediment then stands on the beam's upper edge at colTop - 22.
    x.c.Fill(Rect(left - 8, colTop - 22, right + 8, colTop - 4), stone);
    x.c.Fill(Rect(left - 8, colTop - 12, right + 8, colTop - 10), shadow);
    const std::vector<Vec> pediment{{left - 14, colTop - 22}, {x.W / 2, colTop - 68}, {right + 14, colTop - 22}};
    x.c.Fill(Polygon(pediment), stone);
    x.c.Fill(Polygon({{left + 10, colTop - 26}, {x.W / 2, colTop - 58}, {right - 10, colTop - 26}}), Hex("#E2CFA6"));
    x.c.Fill(Outline(Polygon(pediment), 2), shadow);
    // Cypress trees.
    for (float tx : {22.0f, x.W - 24}) {
        x.c.Fill(Ellipse({tx, ground - 50}, 11, 52), Hex("#2F6B3A"));
        x.c.Fill(Rect(tx - 2, ground - 4, tx + 2, ground + 4), Hex("#5A3A1E"));
    }
    x.c.Fill(Outline(RoundRect(1.5f, 1.5f, x.W - 1.5f, x.H - 1.5f, 16.5f), 3), WithAlpha(WHITE, 0.85f));
    return {};
}

engine::Result<void> LookSideArrow(Ctx& x) {
    auto side = WordArg(x, 0, {"left", "right"});
    if (!side) return side.GetError();
    auto state = WordArg(x, 1, {"on", "off"});
    if (!state) return state.GetError();
    const bool on = *state == "on";
    // The sign mirrors the chevron, so one list of points serves both directions: for "left" the
    // middle point, which is the tip, moves to the left of the centre.
    const float dir = *side == "left" ? -1.0f : 1.0f;
    const Vec c = x.Center();
    const std::vector<Vec> chevron{
        {c.x - dir * x.W * 0.2f, c.y - x.H * 0.3f}, {c.x + dir * x.W * 0.22f, c.y}, {c.x - dir * x.W * 0.2f, c.y + x.H * 0.3f}};
    // The glow is a wider, blurred copy of the same line and must be painted first, so that the
    // sharp chevron stays on top. The "off" state has no glow.
    if (on) x.c.FillSoft(Polyline(chevron, x.W * 0.2f), WithAlpha(CYAN, 0.6f), 3);
    x.c.Fill(Polyline(chevron, x.W * 0.16f), on ? Rgba{0.75f, 0.97f, 1, 1} : WithAlpha(WHITE, 0.3f));
    return {};
}

engine::Result<void> LookJoystickRing(Ctx& x) {
    const Vec c = x.Center();
    const float r = x.W / 2 - 2;
    // The fill becomes more opaque from the centre to the rim, so the scene stays visible where
    // the knob rests.
    x.c.Fill(Circle(c, r), Radial(c, r, Hex("#00142A33"), Hex("#00142A80")));
    x.c.Fill(Ring(c, r - 1, 2.5f), WithAlpha(WHITE, 0.55f));
    x.c.Fill(Ring(c, r * 0.62f, 1), WithAlpha(CYAN, 0.35f));
    for (int i = 0; i < 4; ++i) {
        const float a = -90 + 90.0f * float(i);
        const Vec tip = Polar(c, r - 8, a);
        // The four marks point outwards: the tip is 8 inside the rim, the base 17 inside and 7
        // degrees to either side.
        x.c.Fill(Polygon({tip, Polar(c, r - 17, a - 7), Polar(c, r - 17, a + 7)}), WithAlpha(WHITE, 0.7f));
    }
    return {};
}

engine::Result<void> LookJoystickKnob(Ctx& x) {
    const Vec c = x.Center();
    // The knob stays 4 inside the picture's edge, which leaves room for the shadow that is moved
    // down by 2 and blurred by 3.
    const float r = x.W / 2 - 4;
    DropShadow(x.c, Circle(c, r), {0, 2}, 3, 0.35f);
    x.c.Fill(Circle(c, r), Radial({c.x - r * 0.3f, c.y - r * 0.35f}, r * 1.5f, Hex("#FFFFFF"), Hex("#9ED8EE")));
    x.c.Fill(Ring(c, r - 1, 2), WithAlpha(CYAN, 0.9f));
    x.c.Fill(Ring(c, r * 0.45f, 1.5f), WithAlpha(Hex("#2A9FC8"), 0.5f));
    return {};
}

engine::Result<void> LookNameBar(Ctx& x) {
    const Shape bar = RoundRect(1, 1, x.W - 1, x.H - 1, (x.H - 2) / 2);
    x.c.Fill(bar, Linear({0, 0}, Hex("#0A3A5ACC"), {x.W, 0}, Hex("#0A5070CC")));
    x.c.Fill(Outline(bar, 1.2f), WithAlpha(CYAN, 0.8f));
    for (float xx : {40.0f, x.W - 40}) x.c.Fill(Rect(xx - 0.4f, 10, xx + 0.4f, x.H - 10), WithAlpha(WHITE, 0.3f));
    return {};
}

void DrawWorldGlyph(Canvas& c, const std::string& which, float W, float H, Rgba ink) {
    const Vec m{W / 2, H / 2};
    // The shorter side sets the size of most parts, so the glyphs keep their form in a picture
    // that is not square. A name that matches no branch draws nothing; LookWorldIcon's list has to
    // match the branches.
    const float s = std::min(W, H);
    const float sw = s * 0.1f;
    if (which == "info") {
        c.Fill(Ring(m, s * 0.42f, sw), ink);
        c.Fill(Circle({m.x, m.y - s * 0.2f}, s * 0.07f), ink);
        c.Fill(Segment({m.x, m.y - s * 0.04f}, {m.x, m.y + s * 0.22f}, sw * 1.2f), ink);
    } else if (which == "mode") {
        c.Fill(Outline(RoundRect(s * 0.08f + (W - s) / 2, m.y - s * 0.26f, m.x + s * 0.16f, m.y + s * 0.26f, s * 0.07f), sw), ink);
        c.Fill(Polygon({{m.x + s * 0.2f, m.y - s * 0.02f},
                        {m.x + s * 0.44f, m.y - s * 0.2f},
                        {m.x + s * 0.44f, m.y + s * 0.2f},
                        {m.x + s * 0.2f, m.y + s * 0.02f}}),
               ink);
    } else if (which == "fixed") {
        c.Fill(Ring(m, s * 0.3f, sw), ink);
        c.Fill(Circle(m, s * 0.1f), ink);
        for (int i = 0; i < 4; ++i) {
            const float a = 90.0f * float(i);
            c.Fill(Segment(Polar(m, s * 0.3f, a), Polar(m, s * 0.46f, a), sw), ink);
        }
    } else if (which == "orbit") {
        // A flat orbit round the landmark, open at the front right, its arrow heading on round.
        c.Fill(Circle(m, s * 0.13f), ink);
        const float rx = W * 0.42f;
        const float ry = H * 0.28f;
        const Shape wedge = Polygon({m, {m.x + rx * 2, m.y + ry * 0.35f}, {m.x + rx * 2, m.y + ry * 4}, {m.x + rx * 0.4f, m.y + ry * 4}});
        // The wedge starts at the centre and covers the lower right, so subtracting it opens the
        // orbit there while the rest of the ring stays in one piece.
        c.Fill(Subtract(Outline(Ellipse(m, rx, ry), sw), wedge), ink);
        // At 10 degrees the point lies at about 0.98 rx and 0.17 ry from the centre, which is
        // where the wedge's upper edge crosses the ellipse, so the arrowhead sits at the end of
        // the cut ring.
        const float a = 10 * PI / 180;
        const Vec end{m.x + rx * tools::Cos(a), m.y + ry * tools::Sin(a)};
        Vec dir{rx * tools::Sin(a), -ry * tools::Cos(a)};
        // The tangent of an ellipse has a length that depends on rx, ry and the angle. Dividing by
        // it leaves a pure direction, so k alone sets the size of the arrowhead.
        dir = dir * (1.0f / Length(dir));
        const Vec side{-dir.y, dir.x};
        const float k = s * 0.17f;
        c.Fill(Polygon({end + dir * (k * 0.6f), end - dir * (k * 0.9f) + side * k, end - dir * (k * 0.9f) - side * k}), ink);
    } else if (which == "free") {
        c.Fill(Segment({m.x - s * 0.36f, m.y}, {m.x + s * 0.36f, m.y}, sw), ink);
        c.Fill(Segment({m.x, m.y - s * 0.36f}, {m.x, m.y + s * 0.36f}, sw), ink);
        for (int i = 0; i < 4; ++i) {
            const float a = 90.0f * float(i);
            const Vec tip = Polar(m, s * 0.48f, a);
            // The tips lie at 0.48 s, nearly at the edge of the shorter side, and the bases at 0.3
            // s, so that the heads overlap the bars, which end at 0.36 s.
            c.Fill(Polygon({tip, Polar(m, s * 0.3f, a - 18), Polar(m, s * 0.3f, a + 18)}), ink);
        }
    } else if (which == "unstuck") {
        c.Fill(Ring(m, s * 0.34f, s * 0.16f), ink);
        for (int i = 0; i < 4; ++i) {
            const float a = 45 + 90.0f * float(i);
            c.Fill(Arc(m, s * 0.34f, s * 0.17f, a - 14, a + 14), WithAlpha(WHITE, 0.95f));
        }
    }
}

engine::Result<void> LookWorldIcon(Ctx& x) {
    auto which = WordArg(x, 0, {"info", "mode", "fixed", "orbit", "free", "unstuck"});
    if (!which) return which.GetError();
    auto state = WordArg(x, 1, {"on", "off"});
    if (!state) return state.GetError();
    const Rgba ink = *state == "on" ? CYAN_ON : WHITE;
    // The glow is painted before the glyph. The "on" state is thus shown twice, by the glow and by
    // the colour of the glyph.
    if (*state == "on") x.c.FillSoft(Circle(x.Center(), std::min(x.W, x.H) * 0.42f), WithAlpha(CYAN_ON, 0.22f), 2);
    DrawWorldGlyph(x.c, *which, x.W, x.H, ink);
    return {};
}

engine::Result<void> LookMapPin(Ctx& x) {
    auto type = WordArg(x, 0, {"character", "quest", "building", "transmit"});
    if (!type) return type.GetError();
    // The last colour belongs to "transmit". WordArg has already refused other words, so the final
    // case needs no test of its own.
    const Rgba colour = *type == "character"  ? Hex("#2F9BFF")
                        : *type == "quest"    ? Hex("#FFAE1A")
                        : *type == "building" ? Hex("#00BFA5")
                                              : Hex("#A45CFF");
    const Vec head{x.W / 2, x.W / 2};
    const float r = x.W / 2 - 1;
    // The point joins the round head where 0.72 r across and 0.7 r down meet the circle (0.72² +
    // 0.7² is about 1), so its sides leave the head without a step. Its tip is at the bottom of
    // the picture, where the pin marks the place.
    const Shape pin = Union(
        Circle(head, r), Polygon({{head.x - r * 0.72f, head.y + r * 0.7f}, {head.x + r * 0.72f, head.y + r * 0.7f}, {head.x, x.H - 0.6f}}));
    x.c.Fill(pin, Linear({0, 0}, Shade(colour, 0.2f), {0, x.H}, Shade(colour, -0.2f)));
    // The white rim is 1.2 wide and the pin is shrunk by 0.6 first, so the rim stays within the
    // pin's own outline and is not cut off at the picture's edge.
    x.c.Fill(Outline(Grow(pin, -0.6f), 1.2f), WHITE);
    const float g = r * 0.62f;
    if (*type == "character") {
        x.c.Fill(Circle({head.x, head.y - g * 0.35f}, g * 0.34f), WHITE);
        // The shoulders are an ellipse cut off just above its middle by the rectangle, which
        // leaves the rounded upper part.
        x.c.Fill(Intersect(Ellipse({head.x, head.y + g * 0.62f}, g * 0.62f, g * 0.5f), Rect(0, 0, x.W, head.y + g * 0.6f)), WHITE);
    } else if (*type == "quest") {
        x.text.DrawCentered(x.c, "?", head, {.size = r * 1.35f, .colour = WHITE});
    } else if (*type == "building") {
        DrawRoof(x.c, {head.x, head.y - g * 0.05f}, g * 1.8f, WHITE);
    } else {
        x.c.Fill(Ring(head, g * 0.75f, g * 0.18f), WHITE);
        x.c.Fill(Ring(head, g * 0.35f, g * 0.16f), WHITE);
    }
    return {};
}

engine::Result<void> LookTechPanel(Ctx& x) {
    const Shape panel = RoundRect(1, 1, x.W - 1, x.H - 1, 8);
    x.c.Fill(panel, Linear({0, 0}, Hex("#0B2438E6"), {0, x.H}, Hex("#061624F0")));
    x.c.Fill(Outline(panel, 1), WithAlpha(CYAN, 0.35f));
    const float k = 16;
    for (int corner = 0; corner < 4; ++corner) {
        const float sx = corner % 2 ? -1.0f : 1.0f;
        const float sy = corner >= 2 ? -1.0f : 1.0f;
        // As in the fireworks frame, odd corners are on the right and corners 2 and 3 at the
        // bottom, and the signs turn the 16 long bracket arms into the panel.
        const Vec o{corner % 2 ? x.W - 2 : 2.0f, corner >= 2 ? x.H - 2 : 2.0f};
        x.c.Fill(Polyline({{o.x, o.y + sy * k}, {o.x, o.y}, {o.x + sx * k, o.y}}, 2.2f), CYAN);
    }
    x.c.Fill(Rect(x.W * 0.3f, 1, x.W * 0.7f, 2.5f), WithAlpha(CYAN, 0.8f));
    return {};
}

engine::Result<void> LookHexBadge(Ctx& x) {
    const Vec c = x.Center();
    const float r = x.W * 0.46f;
    // The start angle of -90 puts a corner of the hexagon at the top. The two outlines use the
    // same angle, so their sides stay parallel.
    x.c.Fill(RegularPolygon(c, 6, r, -90), WithAlpha(Hex("#00192A"), 0.9f));
    x.c.Fill(Outline(RegularPolygon(c, 6, r - 0.8f, -90), 1.6f), CYAN);
    x.c.Fill(Outline(RegularPolygon(c, 6, r - 5, -90), 0.7f), WithAlpha(CYAN, 0.35f));
    x.c.Fill(Segment({x.W * 0.38f, x.H * 0.7f}, {x.W * 0.62f, x.H * 0.32f}, 1.2f), WithAlpha(CYAN, 0.7f));
    return {};
}

engine::Result<void> LookAnswerBar(Ctx& x) {
    auto state = WordArg(x, 0, {"normal", "correct", "error"});
    if (!state) return state.GetError();
    const Shape bar = RoundRect(1, 1, x.W - 1, x.H - 1, 6);
    // The colours set here are those of "normal"; the other two states replace both fill and edge,
    // so the drawing below is the same for all three.
    Rgba fill = Hex("#0A2A40BF");
    Rgba edge = WithAlpha(CYAN, 0.45f);
    if (*state == "correct") {
        fill = Hex("#0E8A5FD9");
        edge = Hex("#35F2A0");
    } else if (*state == "error") {
        fill = Hex("#9A1E2AD9");
        edge = Hex("#FF5A6A");
    }
    x.c.Fill(bar, Linear({0, 0}, Shade(fill, 0.1f), {0, x.H}, fill));
    x.c.Fill(Outline(bar, 1.2f), edge);
    return {};
}

engine::Result<void> LookLetterBadge(Ctx& x) {
    const Vec c = x.Center();
    const float r = x.W * 0.46f;
    x.c.Fill(Circle(c, r), Linear({0, c.y - r}, Hex("#22D2F5"), {0, c.y + r}, Hex("#0077B6")));
    x.c.Fill(Ring(c, r - 0.5f, 1), WithAlpha(WHITE, 0.6f));
    return {};
}

engine::Result<void> LookCross(Ctx& x) {
    auto colour = ColourArg(x, 0);
    if (!colour) return colour.GetError();
    const float k = x.W * 0.32f;
    const Vec c = x.Center();
    x.c.Fill(Segment({c.x - k, c.y - k}, {c.x + k, c.y + k}, x.W * 0.14f), *colour);
    x.c.Fill(Segment({c.x - k, c.y + k}, {c.x + k, c.y - k}, x.W * 0.14f), *colour);
    return {};
}

engine::Result<void> LookWorldBack(Ctx& x) {
    const std::string label = TextArg(x, 0);
    const Shape pill = RoundRect(1, 1, x.W - 1, x.H - 1, (x.H - 2) / 2);
    x.c.Fill(pill, WithAlpha(BLACK, 0.45f));
    x.c.Fill(Outline(pill, 1), WithAlpha(WHITE, 0.35f));
    x.c.Fill(Polyline({{24, x.H * 0.3f}, {16, x.H / 2}, {24, x.H * 0.7f}}, 2.6f), WHITE);
    // The text is moved 8 to the right of the middle to balance the arrow, which takes up x = 16
    // to 24.
    if (!label.empty()) x.text.DrawCentered(x.c, label, {x.W / 2 + 8, x.H / 2}, {.size = 15, .colour = WHITE});
    return {};
}

engine::Result<void> LookWorldRound(Ctx& x) {
    auto which = WordArg(x, 0, {"voice_on", "voice_off", "setting"});
    if (!which) return which.GetError();
    const Vec c = x.Center();
    const float r = x.W / 2 - 1;
    x.c.Fill(Circle(c, r), WithAlpha(BLACK, 0.45f));
    x.c.Fill(Ring(c, r - 0.5f, 1), WithAlpha(WHITE, 0.3f));
    if (*which == "setting") {
        Shape gear = Circle(c, 8.5f);
        for (int i = 0; i < 8; ++i) {
            // The teeth reach from 6 to 12 from the centre and so start well inside the disc of
            // 8.5, which joins them to it without gaps. They are merged into one shape first, so
            // that the hole can be cut from the whole gear in one step.
            gear = Union(std::move(gear), RotateShape(RoundRect(c.x - 2.3f, c.y - 12, c.x + 2.3f, c.y - 6, 0.8f), c, 45.0f * float(i)));
        }
        x.c.Fill(Subtract(std::move(gear), Circle(c, 3.8f)), WHITE);
        // What follows is the loudspeaker that both voice states share, so the gear has to return
        // here.
        return {};
    }
    // The loudspeaker is moved 5 to the left to make room for the waves or the cross. With the
    // waves the drawing runs from 12 left of the centre to (-5 + 4 + 11 + 1) = 11 right of it,
    // which is nearly balanced.
    const float ox = c.x - 5;
    x.c.Fill(Polygon({{ox - 7, c.y - 4}, {ox - 2, c.y - 4}, {ox + 4, c.y - 10}, {ox + 4, c.y + 10}, {ox - 2, c.y + 4}, {ox - 7, c.y + 4}}),
             WHITE);
    if (*which == "voice_on") {
        x.c.Fill(Arc({ox + 4, c.y}, 6, 2, -50, 50), WHITE);
        x.c.Fill(Arc({ox + 4, c.y}, 11, 2, -50, 50), WHITE);
    } else {
        x.c.Fill(Segment({ox + 8, c.y - 5}, {ox + 17, c.y + 5}, 2.2f), WHITE);
        x.c.Fill(Segment({ox + 8, c.y + 5}, {ox + 17, c.y - 5}, 2.2f), WHITE);
    }
    return {};
}

engine::Result<void> LookSwitchTrack(Ctx& x) {
    auto state = WordArg(x, 0, {"on", "off"});
    if (!state) return state.GetError();
    const Shape track = RoundRect(0.5f, 0.5f, x.W - 0.5f, x.H - 0.5f, (x.H - 1) / 2);
    if (*state == "on") {
        x.c.Fill(track, Linear({0, 0}, Hex("#22E4FF"), {0, x.H}, Hex("#00A6C8")));
    } else {
        x.c.Fill(track, WithAlpha(WHITE, 0.22f));
        // The "off" track gets an outline in addition to its faint fill, so that its shape can
        // still be made out on a light background.
        x.c.Fill(Outline(Grow(track, -0.5f), 1), WithAlpha(WHITE, 0.4f));
    }
    return {};
}

engine::Result<void> LookSwitchKnob(Ctx& x) {
    const Vec c = x.Center();
    // The shadow is the same disc moved down by 0.8. The knob's radius is 0.4 W, and the remaining
    // tenth of the width on each side leaves room for the blur.
    x.c.FillSoft(Circle({c.x, c.y + 0.8f}, x.W * 0.4f), WithAlpha(BLACK, 0.35f), 1.2f);
    x.c.Fill(Circle(c, x.W * 0.4f), Radial({c.x - 2, c.y - 2}, x.W * 0.6f, WHITE, Hex("#E4E9EE")));
    return {};
}

engine::Result<void> LookRadio(Ctx& x) {
    auto state = WordArg(x, 0, {"on", "off"});
    if (!state) return state.GetError();
    const Vec c = x.Center();
    if (*state == "on") {
        x.c.Fill(Ring(c, x.W * 0.42f, 1.4f), CYAN);
        x.c.Fill(Circle(c, x.W * 0.22f), CYAN);
    } else {
        x.c.Fill(Ring(c, x.W * 0.42f, 1.3f), WithAlpha(WHITE, 0.6f));
    }
    return {};
}

engine::Result<void> LookOutlineButton(Ctx& x) {
    auto colour = ColourArg(x, 0);
    if (!colour) return colour.GetError();
    const Shape pill = RoundRect(1, 1, x.W - 1, x.H - 1, (x.H - 2) / 2);
    // One colour from the list serves for both the faint fill at 0.12 and the solid rim.
    x.c.Fill(pill, WithAlpha(*colour, 0.12f));
    x.c.Fill(Outline(Grow(pill, -0.6f), 1.3f), *colour);
    return {};
}

engine::Result<void> LookExitDialog(Ctx& x) {
    const Shape box = RoundRect(1, 1, x.W - 1, x.H - 1, 12);
    x.c.Fill(box, Linear({0, 0}, Hex("#222B3BF5"), {0, x.H}, Hex("#161C28F5")));
    x.c.Fill(Outline(box, 1), WithAlpha(WHITE, 0.12f));
    // The two hairlines divide the lowest 48 units into two equal halves for the dialog's buttons.
    // The screen's buttons have to use the same height and middle to fit them.
    x.c.Fill(Rect(1, x.H - 48.5f, x.W - 1, x.H - 47.5f), WithAlpha(WHITE, 0.15f));
    x.c.Fill(Rect(x.W / 2 - 0.5f, x.H - 48, x.W / 2 + 0.5f, x.H - 1), WithAlpha(WHITE, 0.15f));
    return {};
}

const std::map<std::string, Look>& Looks() {
    // Built on the first call and kept from then on. A look can be used from the name list once it
    // has an entry here; the key is the word the list uses and need not resemble the function's
    // name, as with "ww_back".
    static const std::map<std::string, Look> looks = {
        {"answer_bar", LookAnswerBar},
        {"avatar_frame", LookAvatarFrame},
        {"bottom_sheet", LookBottomSheet},
        {"brown_panel", LookBrownPanel},
        {"bubble", LookBubble},
        {"bulb", LookBulb},
        {"burst_icon", LookBurstIcon},
        {"chest", LookChest},
        {"chevron", LookChevron},
        {"close_button", LookCloseButton},
        {"coin", LookCoin},
        {"countdown", LookCountdown},
        {"cross", LookCross},
        {"cta", LookCta},
        {"cta_outline", LookCtaOutline},
        {"dialog_panel", LookDialogPanel},
        {"disc", LookDisc},
        {"exit_dialog", LookExitDialog},
        {"fire_button", LookFireButton},
        {"fireworks_frame", LookFireworksFrame},
        {"game_back", LookGameBack},
        {"game_title", LookGameTitle},
        {"globe", LookGlobe},
        {"heading_arrow", LookHeadingArrow},
        {"hall_label", LookHallLabel},
        {"hex_badge", LookHexBadge},
        {"icon", LookIcon},
        {"info_panel", LookInfoPanel},
        {"joystick_knob", LookJoystickKnob},
        {"joystick_ring", LookJoystickRing},
        {"letter_badge", LookLetterBadge},
        {"loading_backdrop", LookLoadingBackdrop},
        {"map_pin", LookMapPin},
        {"mascot_panel", LookMascotPanel},
        {"medal", LookMedal},
        {"name_bar", LookNameBar},
        {"ornate_frame", LookOrnateFrame},
        {"outline_button", LookOutlineButton},
        {"palace_backdrop", LookPalaceBackdrop},
        {"pill", LookPill},
        {"pill_gradient", LookPillGradient},
        {"plate", LookPlate},
        {"podium", LookPodium},
        {"radio", LookRadio},
        {"rank_panel", LookRankPanel},
        {"respawn", LookRespawn},
        {"ribbon", LookRibbon},
        {"ribbon_red", LookRibbonRed},
        {"round_close", LookRoundClose},
        {"rule_panel", LookRulePanel},
        {"scroll_panel", LookScrollPanel},
        {"selected_frame", LookSelectedFrame},
        {"settle_panel", LookSettlePanel},
        {"side_arrow", LookSideArrow},
        {"side_button", LookSideButton},
        {"spinner", LookSpinner},
        {"stamp", LookStamp},
        {"start_button", LookStartButton},
        {"switch_knob", LookSwitchKnob},
        {"switch_track", LookSwitchTrack},
        {"tab", LookTab},
        {"tech_panel", LookTechPanel},
        {"temple", LookTemple},
        {"tile", LookTile},
        {"title_strip", LookTitleStrip},
        {"treasure_burst", LookTreasureBurst},
        {"vase", LookVase},
        {"world_backdrop", LookWorldBackdrop},
        {"ww_back", LookWorldBack},
        {"ww_icon", LookWorldIcon},
        {"ww_round", LookWorldRound},
    };
    return looks;
}

}  // namespace

std::vector<std::string> PictureLooks() {
    std::vector<std::string> names;
    // The map is ordered by key, so the names come out in alphabetical order whatever the order of
    // the table's entries.
    for (const auto& [name, look] : Looks()) names.push_back(name);
    return names;
}

// Fails when the look is unknown or when the look refuses its words; in the second case the
// canvas, empty or partly painted, is dropped and the error alone is returned. The text renderer
// belongs to the caller and can be used for many pictures.
engine::Result<Canvas> DrawPicture(const Resource& picture, TextRenderer& text) {
    const auto it = Looks().find(picture.look);
    if (it == Looks().end()) {
        return engine::MakeError("line " + std::to_string(picture.line) + " (" + picture.name + "): unknown look \"" + picture.look + "\"");
    }
    Canvas canvas(picture.width, picture.height, picture.scale);
    // The context refers to the local canvas, so the look paints straight into the object that is
    // returned below.
    Ctx ctx{canvas, text, picture, picture.width, picture.height};
    auto drawn = it->second(ctx);
    if (!drawn) return drawn.GetError();
    return canvas;
}

}  // namespace resgen
