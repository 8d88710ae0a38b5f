// Layout rectangles, canvases and the geometry that places elements on the screen.

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/ui/UiInternal.h"

namespace engine::ui {

using detail::Geometry;

// Turns anchors, pivots, offsets and scales into rectangles on the canvas and on the screen. A
// query finds the topmost canvas above an object, then works down from it, each object's geometry
// being derived from its parent's; nothing is stored, so a query sees the current values at the
// price of a walk through the tree. Writes go the other way: a setter that changes a value flags
// the element and then its ancestors for the layout step. The canvas supplies the factor between
// units and pixels, which is applied only at the very end.
const char* AlignmentName(Alignment alignment) {
    switch (alignment) {
        case Alignment::UpperLeft: return "UpperLeft";
        case Alignment::UpperCenter: return "UpperCenter";
        case Alignment::UpperRight: return "UpperRight";
        case Alignment::MiddleLeft: return "MiddleLeft";
        case Alignment::MiddleCenter: return "MiddleCenter";
        case Alignment::MiddleRight: return "MiddleRight";
        case Alignment::LowerLeft: return "LowerLeft";
        case Alignment::LowerCenter: return "LowerCenter";
        case Alignment::LowerRight: return "LowerRight";
    }
    return "UpperLeft";
}

// Needs the enumerators numbered row by row from UpperLeft = 0. MiddleRight is then 5: 5 % 3 = 2
// gives x = 1, and 5 / 3 = 1 gives y = 0.5. y counts down from the top, against the layout's
// upward y.
Vec2 AlignmentFractions(Alignment alignment) {
    const int index = static_cast<int>(alignment);
    return {static_cast<float>(index % 3) * 0.5f, static_cast<float>(index / 3) * 0.5f};
}

std::string ColorToHex(const Color& color) {
    auto byte = [](float v) {
        // Without the clamp a channel of 1.2 would become 306 and print as three digits, "132",
        // shifting the channels after it.
        const float clamped = std::clamp(v, 0.0f, 1.0f);
        return static_cast<unsigned>(std::lround(clamped * 255.0f));
    };
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%02X%02X%02X%02X", byte(color.r), byte(color.g), byte(color.b), byte(color.a));
    return buffer;
}

namespace detail {

// For -0.0004 the rounding yields -0.0, which compares equal to 0.0 and is therefore returned as
// plain 0.0.
double Round3(double v) {
    const double r = std::round(v * 1000.0) / 1000.0;
    return r == 0.0 ? 0.0 : r;  // no "-0" in dumps
}

// The search starts at the object itself and does not stop at the first canvas, so the topmost one
// wins and a nested canvas is treated as an ordinary element.
Canvas* RootCanvasOf(const Object& object) {
    Canvas* found = nullptr;
    for (const Object* o = &object; o; o = o->Parent())
        if (auto* c = o->GetComponent<Canvas>()) found = c;
    return found;
}

// The anchors and sizeDelta of the canvas's own RectTransform are not read: its size comes from
// the screen.
Geometry CanvasGeometry(Canvas& canvas) {
    Geometry g;
    g.size = canvas.Size();
    g.canvas = &canvas;
    return g;
}

Geometry ChildGeometry(const Geometry& parent, const Object& child) {
    Geometry g;
    g.canvas = parent.canvas;
    const Vec2 localScale{child.LocalScale().x, child.LocalScale().y};
    // Scales multiply down the tree, so a child at 0.5 under a parent at 2 is drawn at 1.
    g.scale = parent.scale * localScale;
    if (const auto* r = child.GetComponent<RectTransform>()) {
        const Vec2 aMin = parent.size * r->anchorMin;
        const Vec2 aMax = parent.size * r->anchorMax;
        const Vec2 size = (aMax - aMin) + r->sizeDelta;
        // Example: a parent of 400 x 800, both anchors and the pivot at 0.5, position (10, 20) and
        // sizeDelta 100 x 50 put the pivot at (210, 420).
        const Vec2 pivotLocal = aMin + (aMax - aMin) * r->pivot + Vec2(r->anchoredPosition);
        // The pivot is placed with the parent's scale alone, because the offset is in the parent's
        // units. The element's own scale enters only with its origin below.
        const Vec2 pivotCanvas = parent.origin + parent.scale * pivotLocal;
        g.size = size;
        g.pivot = r->pivot;
        // Stepping back from the pivot by the scaled size keeps the pivot fixed while the scale
        // changes. In the example, under an unscaled parent at 0,0, the origin is (160, 395) at
        // scale 1 and (110, 370) at scale 2.
        g.origin = pivotCanvas - g.scale * size * r->pivot;
    } else {
        // An object without a rectangle is a point at its local position from the parent's pivot.
        const Vec2 pivotLocal = parent.size * parent.pivot + Vec2(child.LocalPosition());
        g.origin = parent.origin + parent.scale * pivotLocal;
    }
    return g;
}

namespace {

// The geometry of `o`, from the canvas (or the top of the tree) down; asked for many times a frame
// by layout and hit tests, so it walks the parents on the stack instead of collecting them.
Geometry GeometryBelow(Canvas* root, const Object* o) {
    // The recursion ends at the root canvas's object or, without a canvas, past the topmost
    // object.
    if (!o || (root && &root->Owner() == o)) {
        Geometry g = root ? CanvasGeometry(*root) : Geometry{};
        // Without a canvas the anchors have no area to span, so a top object's size is its
        // sizeDelta alone.
        if (!root) g.size = Vec2(0.0f);
        return g;
    }
    return ChildGeometry(GeometryBelow(root, o->Parent()), *o);
}

}  // namespace

Geometry GeometryOf(const Object& object) { return GeometryBelow(RootCanvasOf(object), &object); }

// A negative scale or size puts the origin at the far corner. Origin 100, scale -1 and size 40
// give the ends 100 and 60, returned as x = 60 with width 40.
Rect CanvasRectOf(const Geometry& g) {
    const Vec2 a = g.origin;
    const Vec2 b = g.origin + g.scale * g.size;
    const Vec2 lo = glm::min(a, b);
    const Vec2 hi = glm::max(a, b);
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

Rect ScaleRect(const Rect& r, float factor) { return {r.x * factor, r.y * factor, r.width * factor, r.height * factor}; }

Rect Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.x, b.x);
    const float y0 = std::max(a.y, b.y);
    const float x1 = std::min(a.x + a.width, b.x + b.width);
    const float y1 = std::min(a.y + a.height, b.y + b.height);
    // Rectangles that do not meet would give a negative extent: 0..10 and 20..30 give x0 = 20 and
    // x1 = 10, so the width becomes 0.
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The comparisons are strict: rectangles that merely share an edge do not overlap.
bool Overlaps(const Rect& a, const Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace detail

namespace {

// The geometry of the element's parent rectangle (the canvas for a top-level element).
Geometry ParentGeometry(const Object& object) {
    Canvas* root = detail::RootCanvasOf(object);
    if (root && &root->Owner() == &object) return Geometry{.canvas = root};
    const Object* parent = object.Parent();
    if (!parent) return Geometry{.size = Vec2(0.0f)};
    return detail::GeometryOf(*parent);
}

// Outside any canvas one unit counts as one pixel.
float ScaleOf(const Canvas* canvas) { return canvas ? canvas->Scale() : 1.0f; }

}  // namespace

// ---- RectTransform ----------------------------------------------------------------------------

void RectTransform::Awake() {
    GetEngine().System<UiSystem>();
    Owner().WatchLocalPosition();
    // layoutDirty already starts out true; the call is needed for childDirty on the ancestors,
    // without which the layout step would not find its way down to a new element.
    MarkLayoutDirty();
}

namespace {

// Looks at the direct parent only, unlike MarkLayoutDirty, which passes over objects without a
// rectangle and goes on up.
RectTransform* ParentRect(const Object& object) {
    const Object* parent = object.Parent();
    return parent ? parent->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void RectTransform::MarkLayoutDirty() {
    layoutDirty = true;
    // Every element above learns that something below it is dirty, up to the top of the tree:
    // the layout step finds the dirty elements by following these flags down from each canvas.
    for (const Object* o = Owner().Parent(); o; o = o->Parent())
        if (auto* r = o->GetComponent<RectTransform>()) r->childDirty = true;
}

// Shown or hidden: the element is laid out (again) and its parent's list gains or loses it.
void RectTransform::OnActiveInHierarchyChanged() {
    MarkLayoutDirty();
    if (RectTransform* parent = ParentRect(Owner())) parent->MarkLayoutDirty();
}

// Moved or destroyed: the same for the parent it leaves or joins.
void RectTransform::OnPlaceInTreeChanged() { OnActiveInHierarchyChanged(); }

namespace {

template <class T>
void Assign(T& field, const T& value, RectTransform& rect) {
    // Writing the value a field already has raises no flag, so code that sets the same position
    // every frame causes no new layout.
    if (field == value) return;
    field = value;
    rect.MarkLayoutDirty();
}

}  // namespace

void RectTransform::SetAnchorMin(Vec2 value) { Assign(anchorMinValue, value, *this); }
void RectTransform::SetAnchorMax(Vec2 value) { Assign(anchorMaxValue, value, *this); }
void RectTransform::SetPivot(Vec2 value) { Assign(pivotValue, value, *this); }
void RectTransform::SetAnchoredPosition(Vec3 value) { Assign(anchoredPositionValue, value, *this); }
void RectTransform::SetSizeDelta(Vec2 value) { Assign(sizeDeltaValue, value, *this); }

void RectTransform::Set(Vec2 newAnchorMin, Vec2 newAnchorMax, Vec2 newPivot, Vec3 newAnchoredPosition, Vec2 newSizeDelta) {
    SetAnchorMin(newAnchorMin);
    SetAnchorMax(newAnchorMax);
    SetPivot(newPivot);
    SetAnchoredPosition(newAnchoredPosition);
    SetSizeDelta(newSizeDelta);
}

Vec2 RectTransform::Size() const {
    // Only the root canvas takes its size from the screen; a nested canvas is measured by its
    // anchors like any other element.
    if (Canvas* root = detail::RootCanvasOf(Owner()); root && &root->Owner() == &Owner()) return root->Size();
    // In a parent 400 wide, anchors 0.1 and 0.9 with a sizeDelta of -20 give 400 * 0.8 - 20 = 300.
    return ParentSize() * (anchorMax - anchorMin) + sizeDelta;
}

Rect RectTransform::LocalRect() const {
    const Vec2 size = Size();
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Rect RectTransform::CanvasRect() const { return detail::CanvasRectOf(detail::GeometryOf(Owner())); }

Rect RectTransform::ScreenRect() const {
    const Geometry g = detail::GeometryOf(Owner());
    return detail::ScaleRect(detail::CanvasRectOf(g), ScaleOf(g.canvas));
}

Vec2 RectTransform::ScreenPosition() const {
    const Geometry g = detail::GeometryOf(Owner());
    // Adding scale * size * pivot undoes the step from pivot to origin in ChildGeometry.
    return (g.origin + g.scale * g.size * g.pivot) * ScaleOf(g.canvas);
}

// Runs ChildGeometry backwards: from pixels to canvas units, into the parent's units, then
// relative to the anchor reference point.
void RectTransform::SetScreenPosition(Vec2 pixels) {
    Canvas* root = detail::RootCanvasOf(Owner());
    if (root && &root->Owner() == &Owner()) return;  // a canvas covers the screen
    const Geometry parent = ParentGeometry(Owner());
    const Vec2 target = pixels / ScaleOf(root);
    // A zero scale would make the division below yield infinity or NaN, which would then be stored
    // as the position.
    Vec2 scale = parent.scale;
    for (int i = 0; i < 2; ++i)
        if (std::abs(scale[i]) < 1e-6f) scale[i] = 1e-6f;  // a collapsed parent: any place will do
    const Vec2 pivotLocal = (target - parent.origin) / scale;
    const Vec2 aMin = parent.size * anchorMin;
    const Vec2 aMax = parent.size * anchorMax;
    // With canvas scale 2, pixel x = 500 is unit 250. In an unscaled parent 400 wide at 0, with
    // anchors at 0.5, the reference point is 200 and the offset 50.
    const Vec2 offset = pivotLocal - (aMin + (aMax - aMin) * pivot);
    SetAnchoredPosition(offset);
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
    const int i = static_cast<int>(axis);
    Vec2 value = sizeDelta;
    // To be 300 wide in a parent of 400 with anchors 0 and 1, sizeDelta.x must be 300 - 400 =
    // -100. The other axis keeps its value.
    value[i] = size - ParentSize()[i] * (anchorMax[i] - anchorMin[i]);
    SetSizeDelta(value);
}

Vec2 RectTransform::ParentSize() const { return ParentGeometry(Owner()).size; }

Canvas* RectTransform::RootCanvas() const { return detail::RootCanvasOf(Owner()); }

RectTransform& EnsureRect(Object& object) {
    if (auto* r = object.GetComponent<RectTransform>()) return *r;
    return *object.AddComponent<RectTransform>();
}

Object* CreateElement(Engine& engine, std::string name, Object* parent) {
    Object* o = engine.CreateObject(std::move(name), parent);
    o->AddComponent<RectTransform>();
    return o;
}

// ---- Canvas -----------------------------------------------------------------------------------

void Canvas::Awake() {
    // CreateCanvas adds the rectangle before the canvas, so this finds it there; a Canvas added to
    // a plain object gets its rectangle here.
    EnsureRect(Owner());
    GetEngine().System<UiSystem>();
}

Vec2 Canvas::ScreenSize() const {
    const Platform& p = GetEngine().GetPlatform();
    return {static_cast<float>(p.ScreenWidth()), static_cast<float>(p.ScreenHeight())};
}

float Canvas::Scale() const {
    // Size and ScreenToCanvas divide by the scale, so it must stay above zero.
    if (scaleMode == ScaleMode::ConstantPixelSize) return std::max(scaleFactor, 1e-4f);
    const Vec2 screen = ScreenSize();
    // The logarithms below need positive ratios; a screen without a size yet gets scale 1.
    if (screen.x <= 0 || screen.y <= 0 || referenceResolution.x <= 0 || referenceResolution.y <= 0) return 1.0f;
    const float match = std::clamp(matchWidthOrHeight, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / referenceResolution.x);
    const float logHeight = std::log2(screen.y / referenceResolution.y);
    // Mixing logarithms makes opposite changes cancel: ratios of 2 and 0.5 with match 0.5 give 1
    // and -1, hence scale 1, where a plain average would give 1.25.
    return std::exp2((1.0f - match) * logWidth + match * logHeight);
}

Vec2 Canvas::Size() const { return ScreenSize() / Scale(); }

Object* CreateCanvas(Engine& engine, std::string name, Object* parent) {
    Object* o = engine.CreateObject(std::move(name), parent);
    o->AddComponent<RectTransform>();
    o->AddComponent<Canvas>();
    o->layer = UI_LAYER;
    return o;
}

}  // namespace engine::ui
