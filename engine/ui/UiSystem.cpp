// The UI system: the element walk in drawing order, hit tests, and the event system that turns
// this frame's touches into presses, clicks and drags.

#include <algorithm>
#include <exception>

#include "engine/ui/UiInternal.h"

namespace engine::ui {

using detail::Geometry;

UiSystem::UiSystem(Engine& engine) : engine(engine), resources(engine.GetLog()) {}

void UiSystem::Configure(const UiSettings& settings) { resources.Configure(settings); }

// Raycast works out the rectangles afresh from the transforms, so a finger meets elements where
// they stand at BeforeUpdate. Sizes that fitters and lists have yet to set after a handler's
// change follow in the Layout phase.
void UiSystem::OnFrame(FramePhase phase) {
    if (phase == FramePhase::BeforeUpdate) ProcessPointers();
    if (phase == FramePhase::Layout) LayoutNow();
}

void UiSystem::OnSceneUnload() {
    // Presses and drags belong to the scene's elements; none of them survives the change.
    pointers.clear();
    // overUiFrame stays as it is, so if the fingers were already handled this frame,
    // IsPointerOverUI finds an empty list and answers false for the rest of it.
    overUi.clear();
    TakeShownPictures();
    // ProcessPointers, Move and Release keep a copy of this count and compare it after calling
    // handlers. A difference tells them that `pointers` was cleared under them and that they must
    // stop.
    ++sceneGeneration;
}

// ---- Elements in drawing order ----------------------------------------------------------------

std::vector<Canvas*> UiSystem::Canvases() const {
    std::vector<Canvas*> out;
    detail::ShownCanvases(engine, out);
    return out;
}

void detail::ShownCanvases(Engine& engine, std::vector<Canvas*>& out) {
    // The shown canvases from the engine's index (not a walk of the scene); a canvas below another
    // canvas belongs to that one and is drawn with it.
    engine.CollectObjectsOfType(out);
    // The search upwards takes a Canvas that is switched off too: a nested canvas does not become
    // a root of its own when the one above it is disabled.
    std::erase_if(out, [](const Canvas* c) {
        if (!c->IsEnabled()) return true;
        for (const Object* o = c->Owner().Parent(); o; o = o->Parent())
            if (o->GetComponent<Canvas>()) return true;
        return false;
    });
    // By sorting order, keeping the order of equals: an insertion sort, as there are a handful of
    // canvases and it needs no working memory.
    for (size_t i = 1; i < out.size(); ++i)
        for (size_t j = i; j > 0 && out[j]->sortingOrder < out[j - 1]->sortingOrder; --j) std::swap(out[j], out[j - 1]);
}

// ---- Masks ------------------------------------------------------------------------------------

namespace {

// The picture of the element's first enabled graphic, when it is an image or raw image with one.
const Picture* GraphicPicture(const Object& o, PicturePtr* out) {
    // The first enabled graphic decides alone. If it is neither an Image nor a RawImage, or has no
    // usable picture, the answer is null even when a later component holds a picture.
    for (const auto& c : o.Components()) {
        if (c->IsPendingDestroy() || !c->IsEnabled() || !c->IsA<Graphic>()) continue;
        const PicturePtr* picture = nullptr;
        if (auto* image = dynamic_cast<const Image*>(c.get()))
            picture = &image->picture;
        else if (auto* raw = dynamic_cast<const RawImage*>(c.get()))
            picture = &raw->texture;
        if (!picture || !*picture || (*picture)->width <= 0 || (*picture)->height <= 0) return nullptr;
        // The caller gets its own PicturePtr here, while the plain pointer returned below is for a
        // test on the spot. Callers that only ask whether there is a picture pass null.
        if (out) *out = *picture;
        return picture->get();
    }
    return nullptr;
}

}  // namespace

const std::string* detail::ReleasedPictureName(const Object& o) {
    // The same first enabled graphic as GraphicPicture's, when it is an image without a picture
    // that let go of one while hidden.
    for (const auto& c : o.Components()) {
        if (c->IsPendingDestroy() || !c->IsEnabled() || !c->IsA<Graphic>()) continue;
        auto* image = dynamic_cast<const Image*>(c.get());
        // A picture the image holds now goes before a released name, so for one element at most
        // one of GraphicPicture and this function finds something.
        if (!image || image->picture || image->ReleasedPictureName().empty()) return nullptr;
        return &image->ReleasedPictureName();
    }
    return nullptr;
}

// Asks IsEnabled and not IsActiveAndEnabled, so hiding the element or a parent does not change its
// kind of mask.
MaskKind MaskKindOf(const Object& element) {
    bool mask = false, rectMask = false;
    for (const auto& c : element.Components()) {
        if (c->IsPendingDestroy() || !c->IsEnabled()) continue;
        if (c->IsA<Mask>())
            mask = true;
        else if (c->IsA<RectMask2D>())
            rectMask = true;
    }
    // A Mask needs a picture, held or released, to clip by shape; without one it clips by its
    // rectangle as RectMask2D does. With both components and a picture, the picture kind wins.
    if (mask && (GraphicPicture(element, nullptr) || detail::ReleasedPictureName(element))) return MaskKind::Picture;
    return mask || rectMask ? MaskKind::Rectangle : MaskKind::None;
}

// Null can also come back for an element of kind Picture: while its image has let go of the
// picture, only the name is left. Callers have to allow for that.
PicturePtr MaskPicture(const Object& element) {
    if (MaskKindOf(element) != MaskKind::Picture) return nullptr;
    PicturePtr picture;
    GraphicPicture(element, &picture);
    return picture;
}

const char* MaskKindName(MaskKind kind) {
    switch (kind) {
        case MaskKind::None: return "none";
        case MaskKind::Rectangle: return "rect";
        case MaskKind::Picture: return "picture";
    }
    return "none";
}

namespace {

// What an element hands down to its children. Walk builds a new one for each object from its
// parent's, which it only reads, so nothing leaks from one sibling to the next.
struct WalkState {
    Geometry geometry;
    bool active = true;
    float groupAlpha = 1.0f;
    bool blocksRaycasts = true;
    std::optional<Rect> clip;  // screen pixels
    // The nearest picture mask only: an inner one replaces an outer one here, while `clip` goes on
    // narrowing with every mask passed.
    const Object* pictureMask = nullptr;
};

const Graphic* EnabledGraphic(const Object& o) {
    for (const auto& c : o.Components()) {
        if (c->IsPendingDestroy()) continue;
        if (!c->IsA<Graphic>()) continue;
        if (auto* g = static_cast<const Graphic*>(c.get()); g->IsEnabled()) return g;
    }
    return nullptr;
}

bool HasAnyGraphic(const Object& o) { return o.GetComponent<Graphic>() != nullptr; }

// Adds the element before its children and the children in their order, which is the drawing
// order: what comes later in `out` lies on top. `scale` turns canvas units into screen pixels.
void Walk(Object& o, bool isRoot, const WalkState& parent, float scale, Canvas* canvas, std::vector<ElementInfo>& out) {
    // Leaves out the whole subtree, as the children are only reached from the end of this
    // function.
    if (o.IsPendingDestroy()) return;
    WalkState state;
    state.active = parent.active && o.ActiveSelf();
    // Built from the parent's geometry, which is already at hand, so no element has to walk up to
    // its canvas.
    state.geometry = isRoot ? detail::CanvasGeometry(*canvas) : detail::ChildGeometry(parent.geometry, o);
    state.groupAlpha = parent.groupAlpha;
    state.blocksRaycasts = parent.blocksRaycasts;
    for (const auto& c : o.Components()) {
        if (c->IsPendingDestroy() || !c->IsA<CanvasGroup>()) continue;
        const auto* g = static_cast<const CanvasGroup*>(c.get());
        if (!g->IsEnabled()) continue;
        // Groups multiply down the tree and count for their own element as well: a group of 0.5
        // inside another of 0.5 leaves 0.25. Blocking works differently: once a group lets fingers
        // through, no group below can take that back.
        state.groupAlpha *= std::clamp(g->alpha, 0.0f, 1.0f);
        if (!g->blocksRaycasts) state.blocksRaycasts = false;
    }
    state.clip = parent.clip;
    state.pictureMask = parent.pictureMask;

    // An object without a RectTransform gets no entry and cannot mask, but its children are still
    // walked with the state gathered so far.
    if (auto* rect = o.GetComponent<RectTransform>()) {
        ElementInfo info;
        info.object = &o;
        info.rect = rect;
        info.canvas = canvas;
        info.canvasRect = detail::CanvasRectOf(state.geometry);
        info.screenRect = detail::ScaleRect(info.canvasRect, scale);
        info.activeInHierarchy = state.active;
        float graphicAlpha = 1.0f;
        const Graphic* graphic = EnabledGraphic(o);
        if (graphic) {
            graphicAlpha = graphic->color.a;
            // A mask whose graphic is not shown gets alpha 0 and so is not visible. It can still
            // catch fingers, because raycastTarget below does not look at alpha.
            for (const auto& c : o.Components())
                if (!c->IsPendingDestroy() && c->IsA<Mask>() && c->IsEnabled() && !static_cast<const Mask*>(c.get())->showMaskGraphic)
                    graphicAlpha = 0.0f;
        } else if (HasAnyGraphic(o)) {
            graphicAlpha = 0.0f;  // its only graphic is switched off
        }
        info.alpha = state.groupAlpha * graphicAlpha;
        // The parent's clip, not the element's own: a mask cuts its children and is itself cut
        // only by the masks above it.
        info.clipRect = parent.clip;
        info.pictureMask = parent.pictureMask;
        info.mask = MaskKindOf(o);
        // Overlaps counts a point only strictly inside the clip, so an element of no width and no
        // height is also tried with Contains before it is taken as clipped away.
        const bool clippedAway =
            parent.clip && !detail::Overlaps(info.screenRect, *parent.clip) &&
            !(info.screenRect.width == 0 && info.screenRect.height == 0 && parent.clip->Contains(info.screenRect.Min()));
        info.visible = state.active && info.alpha > 0.0f && !clippedAway;
        // Does not depend on `visible`: a fully transparent graphic still catches fingers.
        // Clipping is left to Raycast, which tests the finger's point against clipRect.
        info.raycastTarget = state.active && state.blocksRaycasts && graphic && graphic->raycastTarget && graphic->IsActiveAndEnabled();
        out.push_back(info);
        // Nested masks narrow the area: a clip from x 0 to 100 and a mask from 60 to 160 leave 60
        // to 100 for the children. A picture mask narrows it by its rectangle too.
        if (info.mask != MaskKind::None) state.clip = parent.clip ? detail::Intersect(*parent.clip, info.screenRect) : info.screenRect;
        if (info.mask == MaskKind::Picture) state.pictureMask = &o;
    }
    for (const auto& child : o.Children()) Walk(*child, false, state, scale, canvas, out);
}

}  // namespace

std::vector<ElementInfo> UiSystem::Elements() const {
    std::vector<ElementInfo> out;
    std::vector<Canvas*> canvases;
    CollectElements(out, canvases);
    return out;
}

void UiSystem::CollectElements(std::vector<ElementInfo>& out, std::vector<Canvas*>& canvases) const {
    out.clear();
    detail::ShownCanvases(engine, canvases);
    // Each canvas starts from a fresh WalkState, so alpha, clips and masks do not pass between
    // canvases. As the list is sorted, a later canvas's elements come after, and so above, an
    // earlier one's.
    for (Canvas* canvas : canvases) Walk(canvas->Owner(), true, WalkState{}, canvas->Scale(), canvas, out);
}

Object* UiSystem::Raycast(Vec2 screenPosition) const {
    // Into the kept lists: a finger held down casts every frame, and a steady frame allocates
    // nothing.
    CollectElements(raycastElements, raycastCanvases);
    const std::vector<ElementInfo>& elements = raycastElements;
    // Backwards through the drawing order, so the first match is the topmost one. A picture mask
    // counts here by its rectangle, not by its shape.
    for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
        if (!it->raycastTarget) continue;
        if (!it->screenRect.Contains(screenPosition)) continue;
        if (it->clipRect && !it->clipRect->Contains(screenPosition)) continue;
        return it->object;
    }
    return nullptr;
}

bool UiSystem::IsPointerOverUI(int fingerId) const {
    // ProcessPointers has run this frame, so its list is final. A finger missing from it is
    // answered with false and not tested again, as handlers may have changed the screen since.
    if (overUiFrame == engine.FrameCount()) {
        for (const auto& [finger, over] : overUi)
            if (finger == fingerId) return over;
        return false;
    }
    // Asked before the event system ran this frame (or by a system made during the frame).
    for (const Touch& t : engine.GetInput().Touches())
        if (t.fingerId == fingerId) return Raycast(t.position) != nullptr;
    return false;
}

// ---- Finger events ----------------------------------------------------------------------------

namespace {

// Sends an event to every active and enabled component of `target` that implements I. A handler
// that throws is logged and the others still run.
template <class I, class Fn>
void Dispatch(Engine& engine, Object* target, Fn&& fn) {
    if (!target) return;
    // Handles are gathered before the first call, because a handler may add, remove or destroy
    // components while the list of the target is being read.
    std::vector<Handle<Component>> receivers;
    for (const auto& c : target->Components())
        if (!c->IsPendingDestroy() && c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) receivers.push_back(c->GetHandle());
    for (auto& h : receivers) {
        Component* c = h.Get();
        // An earlier receiver may have destroyed this one or switched it off, so what held when
        // the list was made is checked again.
        if (!c || c->IsPendingDestroy() || !c->IsActiveAndEnabled()) continue;
        try {
            fn(*dynamic_cast<I*>(c));
        } catch (const std::exception& e) {
            engine.GetLog().Error(c->TypeName() + " UI event failed: " + e.what());
        } catch (...) {
            engine.GetLog().Error(c->TypeName() + " UI event failed: unknown exception");
        }
    }
}

// When the object has several drag handlers, the first active one decides for it. The answer
// without a drag object has no effect, as Move starts no drag without a target.
bool WantsDragThreshold(Object* dragObject) {
    if (!dragObject) return true;
    auto* h = detail::ActiveHandler<DragHandler>(*dragObject);
    return !h || h->UseDragThreshold();
}

}  // namespace

void UiSystem::ProcessPointers() {
    const uint64_t generation = sceneGeneration;
    // This frame's touches, copied into a kept list: handlers may change the scene under them.
    std::vector<Touch>& touches = frameTouches;
    touches.assign(engine.GetInput().Touches().begin(), engine.GetInput().Touches().end());
    overUi.clear();
    overUiFrame = engine.FrameCount();
    for (const Touch& t : touches) overUi.emplace_back(t.fingerId, Raycast(t.position) != nullptr);

    // A finger we follow that no longer reports has been lost: end it without a click.
    std::vector<int> lost;
    // The ids are collected first because Release erases from `pointers`, which must not happen
    // while this loop stands on an entry.
    for (const auto& [id, state] : pointers) {
        const bool present =
            std::any_of(touches.begin(), touches.end(), [fingerId = id](const Touch& t) { return t.fingerId == fingerId; });
        if (!present) lost.push_back(id);
    }
    for (int id : lost) {
        Release(id, pointers[id].lastPosition, true);
        // After a scene change the remaining touches are dropped for this frame. A finger still
        // down is then unknown, and the next frame that reports it presses it in the new scene.
        if (generation != sceneGeneration) return;
    }

    for (const Touch& t : touches) {
        const bool known = pointers.count(t.fingerId) != 0;
        switch (t.phase) {
            case TouchPhase::Began:
                // The same id begins again while we still follow it: the old gesture is ended
                // without a click before the new press takes its entry.
                if (known) Release(t.fingerId, t.position, true);
                if (generation != sceneGeneration) return;
                Press(t.fingerId, t.position);
                break;
            case TouchPhase::Moved:
            case TouchPhase::Stationary:
                // A finger first seen moving (the UI started mid-gesture) is pressed where it is.
                if (!known)
                    Press(t.fingerId, t.position);
                else
                    Move(t.fingerId, t.position);
                break;
            case TouchPhase::Ended:
            case TouchPhase::Canceled:
                // Down and up within one frame arrive as a single report: press, then release.
                if (!known)
                    Press(t.fingerId, t.position);
                else
                    Move(t.fingerId, t.position);
                if (generation != sceneGeneration) return;
                Release(t.fingerId, t.position, t.phase == TouchPhase::Canceled);
                break;
        }
        if (generation != sceneGeneration) return;
    }
}

void UiSystem::Press(int fingerId, Vec2 position) {
    PointerState state;
    state.pressPosition = position;
    state.lastPosition = position;
    Object* hit = Raycast(position);
    // Three separate searches upwards from the hit element, so one finger can have different
    // targets: on a button inside a scroll area, the button gets the click and the scroll area the
    // drag.
    Object* down = hit ? detail::HandlerObject<PointerDownHandler>(hit) : nullptr;
    Object* click = hit ? detail::HandlerObject<PointerClickHandler>(hit) : nullptr;
    Object* drag = hit ? detail::HandlerObject<DragHandler>(hit) : nullptr;
    // Without a handler for the press itself, the click target stands in as pressed object, so it
    // can still be told of the release.
    Object* pressed = down ? down : click;
    if (pressed) state.pressTarget = pressed->GetHandle();
    if (click) state.clickTarget = click->GetHandle();
    if (drag) state.dragTarget = drag->GetHandle();
    state.useDragThreshold = WantsDragThreshold(drag);
    // Stored before the handler runs: if OnPointerDown unloads the scene, the entry is cleared
    // with the rest and not put back. A press that hits nothing is stored too, so sliding onto an
    // element later does not press it.
    pointers[fingerId] = state;

    const PointerEventData event{.fingerId = fingerId, .position = position, .pressPosition = position};
    Dispatch<PointerDownHandler>(engine, down, [&](PointerDownHandler& h) { h.OnPointerDown(event); });
}

void UiSystem::Move(int fingerId, Vec2 position) {
    auto it = pointers.find(fingerId);
    if (it == pointers.end()) return;
    const uint64_t generation = sceneGeneration;
    // Works on a copy, since a handler may clear `pointers` and leave the iterator dangling. The
    // copy is written back at the end only if the scene is still the same.
    PointerState state = it->second;
    const Vec2 delta = position - state.lastPosition;
    if (delta == Vec2(0.0f)) return;
    state.lastPosition = position;
    const PointerEventData event{.fingerId = fingerId, .position = position, .delta = delta, .pressPosition = state.pressPosition};

    Object* drag = state.dragTarget.Get();
    if (drag && !state.dragging) {
        // Measured straight from the press position, not along the path: from (100, 100) to (103,
        // 104) is 5 pixels, however the finger got there.
        const bool farEnough = glm::length(position - state.pressPosition) >= DRAG_THRESHOLD_PIXELS;
        if (!state.useDragThreshold || farEnough) {
            state.dragging = true;
            Dispatch<BeginDragHandler>(engine, drag, [&](BeginDragHandler& h) { h.OnBeginDrag(event); });
            // The drag takes the finger over: whoever was pressed is released and gets no click.
            if (Object* pressed = state.pressTarget.Get(); pressed != drag) {
                // When the pressed object is also the drag target, as with a slider, it keeps its
                // press and hears of the release later. Otherwise it hears of it now, and the
                // cleared pressTarget keeps Release from telling it twice.
                Dispatch<PointerUpHandler>(engine, pressed, [&](PointerUpHandler& h) { h.OnPointerUp(event); });
                state.eligibleForClick = false;
                state.pressTarget = nullptr;
            }
        }
    }
    // The target is asked for again, as OnBeginDrag may have destroyed it; Dispatch ignores null.
    // The frame that begins a drag also sends its first OnDrag.
    if (state.dragging) Dispatch<DragHandler>(engine, state.dragTarget.Get(), [&](DragHandler& h) { h.OnDrag(event); });
    if (generation == sceneGeneration) pointers[fingerId] = state;
}

void UiSystem::Release(int fingerId, Vec2 position, bool canceled) {
    auto it = pointers.find(fingerId);
    if (it == pointers.end()) return;
    const PointerState state = it->second;
    // Erased before any handler runs, so a second Release of the same finger finds nothing and
    // returns.
    pointers.erase(it);
    const PointerEventData event{
        .fingerId = fingerId, .position = position, .delta = position - state.lastPosition, .pressPosition = state.pressPosition};
    const uint64_t generation = sceneGeneration;

    Object* releasedOver = nullptr;
    if (!canceled) {
        // Found before OnPointerUp is sent, so a handler that moves or hides elements does not
        // change whether this release counts as a click.
        Object* hit = Raycast(position);
        releasedOver = hit ? detail::HandlerObject<PointerClickHandler>(hit) : nullptr;
    }
    Dispatch<PointerUpHandler>(engine, state.pressTarget.Get(), [&](PointerUpHandler& h) { h.OnPointerUp(event); });
    if (generation != sceneGeneration) return;
    Object* click = state.clickTarget.Get();
    // The handler objects are compared, not the elements hit: pressing a button's icon and letting
    // go over its label is still a click.
    if (!canceled && state.eligibleForClick && click && click == releasedOver)
        Dispatch<PointerClickHandler>(engine, click, [&](PointerClickHandler& h) { h.OnPointerClick(event); });
    if (generation != sceneGeneration) return;
    // Sent for cancelled and lost fingers too, so a handler such as ScrollRect does not stay in
    // its dragging state.
    if (state.dragging) Dispatch<EndDragHandler>(engine, state.dragTarget.Get(), [&](EndDragHandler& h) { h.OnEndDrag(event); });
}

}  // namespace engine::ui
