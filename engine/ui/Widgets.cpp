// Graphics and controls: images, buttons, sliders and scroll areas.

#include <algorithm>
#include <cmath>

#include "engine/ui/UiInternal.h"

namespace engine::ui {

// ---- Graphics ---------------------------------------------------------------------------------

void Graphic::Awake() {
    EnsureRect(Owner());
    GetEngine().System<UiSystem>();
}

// While the image is hidden, a shared picture is held only as a name in releasedName.
// OnActiveInHierarchyChanged trades the name for the picture when the image is shown.
void Image::SetPicture(const std::string& name) {
    Resources& resources = GetEngine().System<UiSystem>().GetResources();
    picture = resources.GetPicture(name);
    releasedName.clear();
    // Given while hidden: looked up now (a missing name stays no picture), held once shown.
    if (!Owner().ActiveInHierarchy() && resources.IsShared(picture)) {
        // The name has to be copied before the reset, as it is read through the pointer being let
        // go.
        releasedName = picture->name;
        picture.reset();
    }
}

// Does not ask IsShared as the other places that let go do, so the caller must know that the
// picture can be found again by its name.
void Image::LetGoOfPicture() {
    if (!picture || Owner().ActiveInHierarchy()) return;
    releasedName = picture->name;
    picture.reset();
}

void Image::OnActiveInHierarchyChanged() {
    UiSystem& ui = GetEngine().System<UiSystem>();
    if (!Owner().ActiveInHierarchy()) {
        // The body reads picture->name, so this relies on IsShared being false for an image
        // without a picture.
        if (ui.GetResources().IsShared(picture)) {
            releasedName = picture->name;
            picture.reset();
        }
    } else if (!releasedName.empty()) {
        if (picture)
            releasedName.clear();  // a picture given while hidden replaces the one let go
        else
            ui.ShowPictureAgain(*this);
    }
}

void Image::SetNativeSize() {
    if (!picture) return;
    RectTransform& r = GetRectTransform();
    r.SetSizeWithCurrentAnchors(Axis::Horizontal, static_cast<float>(picture->width));
    r.SetSizeWithCurrentAnchors(Axis::Vertical, static_cast<float>(picture->height));
}

// ---- Selectable and Button --------------------------------------------------------------------

bool Selectable::IsInteractable() const {
    // Every enabled group from the element up to the root has a veto, and an inner group cannot
    // lift that of an outer one.
    if (!interactable || !IsActiveAndEnabled()) return false;
    for (const Object* o = &Owner(); o; o = o->Parent())
        for (CanvasGroup* g : o->GetComponents<CanvasGroup>())
            if (g->IsEnabled() && !g->interactable) return false;
    return true;
}

void Button::OnPointerClick(const PointerEventData& /*event*/) {
    // The event system only checks that the component is active and enabled; `interactable` and
    // the groups' veto are checked here.
    if (!IsInteractable()) return;
    onClick.Invoke();
}

// ---- Slider -----------------------------------------------------------------------------------

namespace {

bool IsReverse(SliderDirection d) { return d == SliderDirection::RightToLeft || d == SliderDirection::TopToBottom; }
int AxisOf(SliderDirection d) { return d == SliderDirection::LeftToRight || d == SliderDirection::RightToLeft ? 0 : 1; }

}  // namespace

// The two ends may be given either way round. `changed` compares the final value: with whole
// numbers, going from 3 to 3.2 ends at 3 again and sends no event. The value is stored before the
// event, so listeners read the new one.
void Slider::Set(float newValue, bool notify) {
    const float lo = std::min(minValue, maxValue);
    const float hi = std::max(minValue, maxValue);
    float v = std::clamp(newValue, lo, hi);
    if (wholeNumbers) v = std::round(v);
    const bool changed = v != value;
    value = v;
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(value);
}

void Slider::SetValue(float newValue) { Set(newValue, true); }
void Slider::SetValueWithoutNotify(float newValue) { Set(newValue, false); }

float Slider::NormalizedValue() const {
    // Equal ends would divide by zero below. A range that runs downwards works: from 10 to 0, a
    // value of 8 gives (8 - 10) / (0 - 10) = 0.2.
    if (maxValue == minValue) return 0.0f;
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float fraction) { SetValue(minValue + (maxValue - minValue) * std::clamp(fraction, 0.0f, 1.0f)); }

// Moves fill and handle by their anchors alone, as fractions of their parents, so they follow when
// the slider changes size. At 0.3, left to right fills 0 to 0.3 with the handle at 0.3; right to
// left fills 0.7 to 1 with the handle at 0.7.
void Slider::UpdateVisuals() {
    const float n = NormalizedValue();
    const int axis = AxisOf(direction);
    const bool reverse = IsReverse(direction);
    if (RectTransform* fill = fillRect.Get()) {
        Vec2 lo(0.0f), hi(1.0f);
        lo[axis] = reverse ? 1.0f - n : 0.0f;
        hi[axis] = reverse ? 1.0f : n;
        fill->SetAnchorMin(lo);
        fill->SetAnchorMax(hi);
    }
    if (RectTransform* handle = handleRect.Get()) {
        Vec2 lo(0.0f), hi(1.0f);
        lo[axis] = hi[axis] = reverse ? 1.0f - n : n;
        handle->SetAnchorMin(lo);
        handle->SetAnchorMax(hi);
    }
}

// The track is the handle's parent, or the fill's when there is no handle. UpdateVisuals places
// both as fractions of that same parent, so the handle ends up under the finger.
void Slider::SetFromPointer(Vec2 screenPosition) {
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.Get(); h && h->Owner().Parent())
        track = &EnsureRect(*h->Owner().Parent());
    else if (RectTransform* f = fillRect.Get(); f && f->Owner().Parent())
        track = &EnsureRect(*f->Owner().Parent());
    if (!track) return;
    const Rect r = track->ScreenRect();
    const int axis = AxisOf(direction);
    const float length = axis == 0 ? r.width : r.height;
    // A track without length gives no fraction to work out, so the value stays as it is.
    if (length <= 0) return;
    // On a track that starts at pixel 200 and is 400 long, a finger at 300 gives 0.25, which a
    // reversed direction turns into 0.75.
    float fraction = (screenPosition[axis] - r.Min()[axis]) / length;
    fraction = std::clamp(fraction, 0.0f, 1.0f);
    if (IsReverse(direction)) fraction = 1.0f - fraction;
    SetNormalizedValue(fraction);
}

void Slider::OnPointerDown(const PointerEventData& event) {
    if (IsInteractable()) SetFromPointer(event.position);
}

// Checked at each event, so a slider made non-interactable in the middle of a drag stops following
// the finger.
void Slider::OnDrag(const PointerEventData& event) {
    if (IsInteractable()) SetFromPointer(event.position);
}

Slider* CreateSlider(Engine& engine, std::string name, Object* parent) {
    Object* root = CreateElement(engine, std::move(name), parent);
    EnsureRect(*root).SetSizeDelta({160, 20});

    Object* background = CreateElement(engine, "Background", root);
    EnsureRect(*background).Set({0, 0.25f}, {1, 0.75f}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    background->AddComponent<Image>();

    Object* fillArea = CreateElement(engine, "Fill Area", root);
    EnsureRect(*fillArea).Set({0, 0.25f}, {1, 0.75f}, {0.5f, 0.5f}, {-5, 0, 0}, {-20, 0});
    Object* fill = CreateElement(engine, "Fill", fillArea);
    EnsureRect(*fill).Set({0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0, 0}, {10, 0});
    fill->AddComponent<Image>();

    Object* handleArea = CreateElement(engine, "Handle Slide Area", root);
    // Narrower than the slider by 20, the width of the handle: on the 160 wide slider the handle's
    // centre runs from 10 to 150, so its edges stay within 0 to 160.
    EnsureRect(*handleArea).Set({0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0, 0}, {-20, 0});
    Object* handle = CreateElement(engine, "Handle", handleArea);
    EnsureRect(*handle).Set({0, 0}, {0, 1}, {0.5f, 0.5f}, {0, 0, 0}, {20, 0});
    auto* handleImage = handle->AddComponent<Image>();

    auto* slider = root->AddComponent<Slider>();
    slider->fillRect = EnsureRect(*fill).HandleAs<RectTransform>();
    slider->handleRect = EnsureRect(*handle).HandleAs<RectTransform>();
    slider->targetGraphic = handleImage->HandleAs<Graphic>();
    // Must come after fillRect and handleRect are set: they are plain assignments that move
    // nothing, and this call puts both parts where the value wants them.
    slider->UpdateVisuals();
    return slider;
}

// ---- ScrollRect -------------------------------------------------------------------------------

namespace {

constexpr float SCROLL_EPSILON = 1e-4f;

// Canvas units per unit of the content's anchored position.
Vec2 ContentUnitScale(const RectTransform& content) {
    // The anchored position is in the parent's units, so it is the parent's scale that counts. A
    // scale near zero is replaced by 1e-6, because callers divide by it.
    const Object* parent = content.Owner().Parent();
    Vec2 s = parent ? detail::GeometryOf(*parent).scale : Vec2(1.0f);
    for (int i = 0; i < 2; ++i)
        if (std::abs(s[i]) < 1e-6f) s[i] = 1e-6f;
    return s;
}

Rect ViewRectOf(const ScrollRect& scroll) {
    if (const RectTransform* v = scroll.viewport.Get()) return v->CanvasRect();
    return EnsureRect(scroll.Owner()).CanvasRect();
}

float ScaleOfCanvas(const Object& o) {
    const Canvas* c = detail::RootCanvasOf(o);
    return c ? c->Scale() : 1.0f;
}

}  // namespace

Vec2 ScrollRect::NormalizedPosition() const {
    const RectTransform* c = content.Get();
    if (!c) return Vec2(0.0f);
    const Rect view = ViewRectOf(*this);
    const Rect box = c->CanvasRect();
    Vec2 out(0.0f);
    for (int i = 0; i < 2; ++i) {
        const float hidden = box.Size()[i] - view.Size()[i];
        if (hidden <= SCROLL_EPSILON) continue;
        // 0 when the lower or left edges meet, 1 when the upper or right ones do. With a view from
        // 0 to 100 and a content from -300 to 100, 300 is hidden and the result is (0 + 300) / 300
        // = 1. The result is not clamped.
        out[i] = (view.Min()[i] - box.Min()[i]) / hidden;
    }
    return out;
}

void ScrollRect::SetAxisNormalized(int axis, float fraction) {
    RectTransform* c = content.Get();
    if (!c) return;
    const Rect view = ViewRectOf(*this);
    const Rect box = c->CanvasRect();
    const float hidden = box.Size()[axis] - view.Size()[axis];
    if (hidden <= SCROLL_EPSILON) return;
    // The formula of NormalizedPosition solved for the content's lower edge: in a view starting at
    // 0 with 300 hidden, fraction 1 wants it at -300. `horizontal` and `vertical` are not asked,
    // so code can scroll an axis that fingers cannot.
    const float wantedMin = view.Min()[axis] - fraction * hidden;
    const float move = (wantedMin - box.Min()[axis]) / ContentUnitScale(*c)[axis];
    Vec3 at = c->anchoredPosition;
    at[axis] += move;
    c->SetAnchoredPosition(at);
}

void ScrollRect::SetNormalizedPosition(Vec2 position) {
    SetAxisNormalized(0, position.x);
    SetAxisNormalized(1, position.y);
    // Once after both axes, so listeners do not see a position with only x moved.
    NotifyIfMoved();
}

void ScrollRect::SetHorizontalNormalizedPosition(float x) {
    SetAxisNormalized(0, x);
    NotifyIfMoved();
}

void ScrollRect::SetVerticalNormalizedPosition(float y) {
    SetAxisNormalized(1, y);
    NotifyIfMoved();
}

void ScrollRect::Clamp() {
    RectTransform* c = content.Get();
    if (!c) return;
    const Rect view = ViewRectOf(*this);
    const Rect box = c->CanvasRect();
    const Vec2 unit = ContentUnitScale(*c);
    const bool enabled[2] = {horizontal, vertical};
    for (int i = 0; i < 2; ++i) {
        if (!enabled[i]) continue;
        const float viewMin = view.Min()[i], viewSize = view.Size()[i];
        const float boxMin = box.Min()[i], boxSize = box.Size()[i];
        float move = 0;
        // With a view of 100 and a content of 40, pivot 1 puts the lower edge at 60, against the
        // top, and pivot 0 puts it at 0.
        if (boxSize <= viewSize) {
            // A content smaller than the viewport rests where its pivot puts it.
            move = viewMin + (viewSize - boxSize) * c->pivot[i] - boxMin;
        } else if (boxMin > viewMin) {
            // A gap at the lower or left side: a content from 20 to 420 in a view from 0 to 100
            // moves by -20. The next case closes a gap at the other side.
            move = viewMin - boxMin;
        } else if (boxMin + boxSize < viewMin + viewSize) {
            move = viewMin + viewSize - (boxMin + boxSize);
        }
        if (std::abs(move) > SCROLL_EPSILON) {
            // Read again for each axis, so the second move keeps the first one.
            Vec3 at = c->anchoredPosition;
            at[i] += move / unit[i];
            c->SetAnchoredPosition(at);
        }
    }
}

void ScrollRect::NotifyIfMoved() {
    const Vec2 now = NormalizedPosition();
    if (now == lastNotified) return;
    // Stored before the event, so a listener that sets the same position again does not set off
    // another event.
    lastNotified = now;
    onValueChanged.Invoke(now);
}

void ScrollRect::OnBeginDrag(const PointerEventData& event) {
    RectTransform* c = content.Get();
    if (!c) return;
    dragging = true;
    // From where the finger came down, so the content follows it exactly (the drag threshold
    // costs no movement).
    dragStartPointer = event.pressPosition / ScaleOfCanvas(Owner());
    dragStartContent = Vec2(c->anchoredPosition);
}

void ScrollRect::OnDrag(const PointerEventData& event) {
    RectTransform* c = content.Get();
    if (!dragging || !c) return;
    const Vec2 pointer = event.position / ScaleOfCanvas(Owner());
    // Counted from the start of the drag, not added up frame by frame, so Clamp's corrections do
    // not pile up: a finger 80 units past the end must come back those 80 before the content moves
    // again.
    const Vec2 moved = (pointer - dragStartPointer) / ContentUnitScale(*c);
    Vec3 at = c->anchoredPosition;
    if (horizontal) at.x = dragStartContent.x + moved.x;
    if (vertical) at.y = dragStartContent.y + moved.y;
    c->SetAnchoredPosition(at);
    // Before the notification, so listeners get the position the content really ends up at.
    Clamp();
    NotifyIfMoved();
}

void ScrollRect::OnEndDrag(const PointerEventData& /*event*/) { dragging = false; }

}  // namespace engine::ui
