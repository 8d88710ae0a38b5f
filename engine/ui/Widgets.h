#pragma once
// Controls (buttons, sliders, scroll areas) and list layouts with content-size fitting (part of
// engine/ui/Ui.h).

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Events.h"
#include "engine/ui/Pictures.h"

namespace engine::ui {

// ---- Controls ------------------------------------------------------------------------------

// A control that can be switched off (interactable), here or through a canvas group above it.
class Selectable : public Component {
public:
    bool interactable = true;
    Handle<Graphic> targetGraphic;

    bool IsInteractable() const;
};

class Button : public Selectable, public PointerClickHandler {
public:
    UiEvent<> onClick;
    void OnPointerClick(const PointerEventData& event) override;
};

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A value between minValue and maxValue, shown by a fill and a handle: the fill's anchors span
// from the start to the value's fraction, the handle's anchors sit at it. A press or drag on the
// slider sets the value from the finger's place along the handle's (or else the fill's) parent.
class Slider : public Selectable, public PointerDownHandler, public DragHandler {
public:
    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    SliderDirection direction = SliderDirection::LeftToRight;
    Handle<RectTransform> fillRect;
    Handle<RectTransform> handleRect;
    UiEvent<float> onValueChanged;

    float Value() const { return value; }
    // Clamped (and rounded with wholeNumbers); onValueChanged runs when it changes.
    void SetValue(float newValue);
    void SetValueWithoutNotify(float newValue);
    float NormalizedValue() const;
    void SetNormalizedValue(float fraction);
    // Places the fill and the handle for the value (also done by every layout step).
    void UpdateVisuals();

    void OnPointerDown(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    bool UseDragThreshold() const override { return false; }

private:
    friend struct detail::LayoutAccess;
    void Set(float newValue, bool notify);
    void SetFromPointer(Vec2 screenPosition);
    float value = 0.0f;
    // The settings the layout last saw (see UiSystem::LayoutNow).
    std::vector<uint64_t> laidOutInputs;
};

// A standard slider under parent: "Background" (anchors (0, 0.25)-(1, 0.75)), "Fill Area" (the
// same anchors, inset 5 left and 15 right) with "Fill", and "Handle Slide Area" (inset 10 each
// side) with "Handle" (20 wide). The slider's rectangle is 160 x 20; pictures are left to the
// caller.
Slider* CreateSlider(Engine& engine, std::string name, Object* parent);

// A scroll area: the content element moves inside the viewport (the scroll area's own rectangle
// when no viewport is set) when dragged along the enabled axes, and always stays clamped: a
// content larger than the viewport covers it, a smaller one rests where its pivot puts it. There
// is no inertia: the content stops where the finger leaves it.
// Normalised position: x 0 shows the content's left edge, 1 its right edge; y 0 its bottom, 1 its
// top; 0 on an axis where the content is not larger than the viewport.
class ScrollRect : public Component, public BeginDragHandler, public DragHandler, public EndDragHandler {
public:
    Handle<RectTransform> content;
    Handle<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    UiEvent<Vec2> onValueChanged;

    Vec2 NormalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedPosition().x; }
    float VerticalNormalizedPosition() const { return NormalizedPosition().y; }
    void SetHorizontalNormalizedPosition(float x);
    void SetVerticalNormalizedPosition(float y);
    bool IsDragging() const { return dragging; }
    // Moves the content back inside the viewport (also done by every layout step).
    void Clamp();

    void OnBeginDrag(const PointerEventData& event) override;
    void OnDrag(const PointerEventData& event) override;
    void OnEndDrag(const PointerEventData& event) override;

private:
    void SetAxisNormalized(int axis, float fraction);
    void NotifyIfMoved();
    bool dragging = false;
    Vec2 dragStartPointer{0.0f};
    Vec2 dragStartContent{0.0f};
    Vec2 lastNotified{-1.0f};
    friend struct detail::LayoutAccess;
    std::vector<uint64_t> laidOutInputs;  // the settings the layout last saw
};

// ---- Layout --------------------------------------------------------------------------------

struct Padding {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// Places the element's children in a row or column. The children keep their own sizes (the
// layout never resizes them); their anchors become the list's top-left corner. Only active
// children with a RectTransform take part. The block of children (with padding and spacing) is
// aligned by childAlignment along both axes; each child is aligned across the list's direction.
class LayoutGroup : public Component {
public:
    Padding padding;
    float spacing = 0;
    Alignment childAlignment = Alignment::UpperLeft;

    // The size that just holds the children with padding and spacing.
    virtual Vec2 PreferredSize() const = 0;
    // Positions the children (run by the layout step).
    virtual void ArrangeChildren() = 0;

protected:
    std::vector<RectTransform*> LayoutChildren() const;

private:
    friend struct detail::LayoutAccess;
    std::vector<uint64_t> laidOutInputs;  // the settings the layout last saw
};

class HorizontalLayoutGroup : public LayoutGroup {
public:
    Vec2 PreferredSize() const override;
    void ArrangeChildren() override;
};

class VerticalLayoutGroup : public LayoutGroup {
public:
    Vec2 PreferredSize() const override;
    void ArrangeChildren() override;
};

enum class FitMode { Unconstrained, MinSize, PreferredSize };

// Sizes the element to its content along each axis that is not Unconstrained: to a list layout's
// preferred size, else a text's (a text "as high as its text"), else its picture's. MinSize
// gives 0 for texts and pictures and the preferred size for list layouts.
class ContentSizeFitter : public Component {
public:
    FitMode horizontalFit = FitMode::Unconstrained;
    FitMode verticalFit = FitMode::Unconstrained;

private:
    friend struct detail::LayoutAccess;
    std::vector<uint64_t> laidOutInputs;  // the settings and content the layout last saw
};

// The preferred size of an element's content (as ContentSizeFitter uses it).
Vec2 PreferredSizeOf(const Object& element);

}  // namespace engine::ui
