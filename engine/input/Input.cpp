#include "engine/input/Input.h"

#include <algorithm>

namespace engine {

void Input::QueueTouch(int fingerId, TouchPhase phase, Vec2 position) { queued.push_back({fingerId, phase, position}); }

void Input::BeginFrame() {
    // Built in the buffer of the frame before last: no allocation once both have room.
    std::vector<Touch>& next = spare;
    next.clear();
    // Fingers still down from the last frame carry on as stationary unless an event says otherwise.
    for (const Touch& t : current) {
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) continue;
        next.push_back({t.fingerId, TouchPhase::Stationary, t.position, Vec2{0.0f}});
    }
    for (const Event& e : queued) {
        auto it = std::find_if(next.begin(), next.end(), [&](const Touch& t) { return t.fingerId == e.fingerId; });
        if (it == next.end()) {
            // A finger we did not know: whatever phase it reports, it starts here.
            next.push_back({e.fingerId, e.phase, e.position, Vec2{0.0f}});
            continue;
        }
        const Vec2 delta = e.position - it->position;
        // Several events for one finger in one frame add up; a begin or end wins over a move.
        const bool keepPhase = it->phase == TouchPhase::Began && e.phase == TouchPhase::Moved;
        it->deltaPosition += delta;
        it->position = e.position;
        if (!keepPhase) it->phase = e.phase;
    }
    queued.clear();
    current.swap(next);
}

}  // namespace engine
