#pragma once
// The layout rectangle of an element and the canvas that scales the UI to the screen (part of
// engine/ui/Ui.h).

#include <string>

#include "engine/ui/UiBase.h"

namespace engine::ui {

// ---- Elements ------------------------------------------------------------------------------

class Canvas;

// The layout rectangle of a UI element, relative to its parent element, in canvas units.
//  - anchorMin, anchorMax: fractions 0..1 of the parent's width and height; the lower-left and
//    upper-right anchors (equal for a point anchor);
//  - pivot: fractions 0..1 of the element's own size; its reference point (0,0 lower left);
//  - anchoredPosition: offset of the pivot from the anchor reference point (the point between the
//    anchors at the pivot's fractions); x right, y up; z is carried along;
//  - sizeDelta: width and height, added to the span between the anchors (so 0,0 with anchors
//    0,0 and 1,1 fills the parent).
// A new rectangle has point anchors and pivot at 0.5, 0.5, position 0, and size 100 x 100.
// The object's local scale scales the element (and its children) about its pivot; rotation is
// only drawn, never used for hit tests. The layout writes the object's local position (the pivot
// relative to the parent's pivot): move elements through the rectangle.
class RectTransform : public Component {
    // The five values, read through the views below and written through the setters, so that
    // the layout hears of every change (see MarkLayoutDirty).
    Vec2 anchorMinValue{0.5f, 0.5f};
    Vec2 anchorMaxValue{0.5f, 0.5f};
    Vec2 pivotValue{0.5f, 0.5f};
    Vec3 anchoredPositionValue{0.0f};
    Vec2 sizeDeltaValue{100.0f, 100.0f};

public:
    const Vec2& anchorMin{anchorMinValue};
    const Vec2& anchorMax{anchorMaxValue};
    const Vec2& pivot{pivotValue};
    const Vec3& anchoredPosition{anchoredPositionValue};
    const Vec2& sizeDelta{sizeDeltaValue};

    void SetAnchorMin(Vec2 value);
    void SetAnchorMax(Vec2 value);
    void SetPivot(Vec2 value);
    void SetAnchoredPosition(Vec3 value);
    // x and y, keeping z.
    void SetAnchoredPosition(Vec2 value) { SetAnchoredPosition(Vec3(value, anchoredPositionValue.z)); }
    void SetSizeDelta(Vec2 value);
    // Sets all five members in this order.
    void Set(Vec2 newAnchorMin, Vec2 newAnchorMax, Vec2 newPivot, Vec3 newAnchoredPosition, Vec2 newSizeDelta);

    // The computed width and height (own units, before scale).
    Vec2 Size() const;
    // The rectangle relative to the pivot, in own units: (-pivot * size, size).
    Rect LocalRect() const;
    // Where the element lies on its canvas, in canvas units from the canvas's lower-left corner.
    Rect CanvasRect() const;
    // The same in screen pixels.
    Rect ScreenRect() const;
    // The pivot on the screen, in pixels.
    Vec2 ScreenPosition() const;
    // Moves the element (through anchoredPosition) so that its pivot lies at this screen point;
    // z of anchoredPosition is kept.
    void SetScreenPosition(Vec2 pixels);
    // Gives the element this size along the axis with its current anchors (sizeDelta absorbs the
    // anchors' span).
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The size of the parent element's rectangle (the canvas size for a top-level element).
    Vec2 ParentSize() const;
    // The canvas this element belongs to (the topmost canvas above it), or null.
    Canvas* RootCanvas() const;

    // Tells the layout that something it reads for this element changed, so that the next layout
    // step lays out the part of the tree that depends on it (and nothing else). The setters, the
    // UI's components and the engine's changes to the tree (shown, hidden, moved, destroyed) do
    // this themselves: only code that changes what a layout reads in some other way calls it.
    void MarkLayoutDirty();

protected:
    void Awake() override;
    void OnActiveInHierarchyChanged() override;
    void OnPlaceInTreeChanged() override;
    // The layout owns the element's local position: set by other code, it is laid out again.
    void OnLocalPositionChanged() override { MarkLayoutDirty(); }

private:
    friend struct detail::LayoutAccess;
    // Something this element's layout reads changed since the layout step last laid it out.
    bool layoutDirty = true;
    // Some element below it is dirty (set up the tree by MarkLayoutDirty).
    bool childDirty = false;
};

// The RectTransform of an object, added when it has none.
RectTransform& EnsureRect(Object& object);
// A new UI element: an object with a RectTransform under `parent`, keeping its local values.
Object* CreateElement(Engine& engine, std::string name, Object* parent);

enum class ScaleMode {
    // One canvas unit is `scaleFactor` pixels.
    ConstantPixelSize,
    // scale = 2^((1 - match) * log2(screenW / refW) + match * log2(screenH / refH)).
    ScaleWithScreenSize,
};

// The default reference resolution: a portrait phone in points. With match 0.5 the scale is
// sqrt(screen area / reference area), the same in portrait and landscape, so an element keeps its
// size on the screen when the device turns.
inline constexpr Vec2 REFERENCE_RESOLUTION{375.0f, 812.0f};
inline constexpr float DEFAULT_MATCH_WIDTH_OR_HEIGHT = 0.5f;

// The root of a tree of UI elements, covering the whole screen. The canvas size in units is the
// screen size in pixels divided by the scale; both follow the platform's screen (size and
// orientation) at every use. A canvas under another canvas is an ordinary element of the outer
// one.
class Canvas : public Component {
public:
    ScaleMode scaleMode = ScaleMode::ScaleWithScreenSize;
    Vec2 referenceResolution = REFERENCE_RESOLUTION;
    float matchWidthOrHeight = DEFAULT_MATCH_WIDTH_OR_HEIGHT;
    float scaleFactor = 1.0f;  // for ConstantPixelSize
    // Canvases draw in increasing order (and receive fingers in decreasing order).
    int sortingOrder = 0;

    // Pixels per canvas unit.
    float Scale() const;
    // Width and height in canvas units.
    Vec2 Size() const;
    Vec2 ScreenSize() const;
    Vec2 ScreenToCanvas(Vec2 pixels) const { return pixels / Scale(); }
    Vec2 CanvasToScreen(Vec2 units) const { return units * Scale(); }

protected:
    void Awake() override;
};

// An object with a Canvas and a RectTransform at the root of the scene (or under parent).
Object* CreateCanvas(Engine& engine, std::string name, Object* parent = nullptr);

}  // namespace engine::ui
