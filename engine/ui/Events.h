#pragma once
// The event system's pieces: callback lists, pointer event data and the handler interfaces a
// component implements to receive presses, clicks and drags (part of engine/ui/Ui.h).

#include <functional>
#include <vector>

#include "engine/ui/UiBase.h"

namespace engine::ui {

// ---- Events --------------------------------------------------------------------------------

// A list of callbacks. Invoke calls a snapshot, so a callback may add or remove listeners.
template <class... Args>
class UiEvent {
public:
    void AddListener(std::function<void(Args...)> fn) { listeners.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners.clear(); }
    size_t ListenerCount() const { return listeners.size(); }
    void Invoke(Args... args) const {
        auto snapshot = listeners;
        for (auto& fn : snapshot)
            if (fn) fn(args...);
    }

private:
    std::vector<std::function<void(Args...)>> listeners;
};

// What a finger event carries. The data is transient: do not keep a reference to it.
struct PointerEventData {
    int fingerId = 0;
    Vec2 position{0.0f};       // screen pixels, origin bottom-left
    Vec2 delta{0.0f};          // movement since the previous event of this finger, pixels
    Vec2 pressPosition{0.0f};  // where the finger came down
};

// Interfaces a component implements to receive finger events. An event goes to the components
// of the nearest object, from the element under the finger up through its parents, that has an
// active and enabled component implementing it; every such component of that object receives it.
class PointerDownHandler {
public:
    virtual ~PointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& event) = 0;
};
class PointerUpHandler {
public:
    virtual ~PointerUpHandler() = default;
    // Sent to the object that received the press, wherever the finger is lifted.
    virtual void OnPointerUp(const PointerEventData& event) = 0;
};
class PointerClickHandler {
public:
    virtual ~PointerClickHandler() = default;
    // Pressed and released over the same handler, with no drag taken over by someone else.
    virtual void OnPointerClick(const PointerEventData& event) = 0;
};
class BeginDragHandler {
public:
    virtual ~BeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& event) = 0;
};
class DragHandler {
public:
    virtual ~DragHandler() = default;
    // Sent for every movement of the finger while dragging (never for a finger at rest).
    virtual void OnDrag(const PointerEventData& event) = 0;
    // With the threshold a drag begins once the finger is DRAG_THRESHOLD_PIXELS from where it
    // came down; without it at the first movement.
    virtual bool UseDragThreshold() const { return true; }
};
class EndDragHandler {
public:
    virtual ~EndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& event) = 0;
};

inline constexpr float DRAG_THRESHOLD_PIXELS = 10.0f;

}  // namespace engine::ui
