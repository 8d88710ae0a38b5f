#pragma once
// Touch input: what the fingers did since the last frame.
//
// The touch source (the host app, the headless player) queues touch events at any time; the frame
// loop takes them at the start of the next frame. A finger that is down and sends nothing in a
// frame is reported as stationary; a finger that ended or was cancelled is reported once more with
// that phase and then forgotten. Positions are screen pixels, origin bottom-left, y up.

#include <vector>

#include "engine/math/EngineMath.h"

namespace engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    TouchPhase phase = TouchPhase::Began;
    Vec2 position{0.0f};
    // Movement since the finger's previous report.
    Vec2 deltaPosition{0.0f};
};

class Input {
public:
    void QueueTouch(int fingerId, TouchPhase phase, Vec2 position);

    // This frame's touches, in the order fingers first came down.
    int TouchCount() const { return static_cast<int>(current.size()); }
    const Touch& GetTouch(int index) const { return current.at(static_cast<size_t>(index)); }
    const std::vector<Touch>& Touches() const { return current; }

    // Called by the frame loop: makes the queued events this frame's touches.
    void BeginFrame();

private:
    struct Event {
        int fingerId;
        TouchPhase phase;
        Vec2 position;
    };
    std::vector<Event> queued;
    std::vector<Touch> current;
    std::vector<Touch> spare;
};

}  // namespace engine
