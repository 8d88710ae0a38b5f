#pragma once
// The fingers of the scene fixtures: touches queued for the next frame, then that frame run. A
// fixture derives from FingerGestures<itself> beside FixedStepFrames<itself> (it needs an
// `engine` member and `Frame()`). Positions are screen pixels, origin at the bottom-left.

#include "engine/Engine.h"
#include "engine/input/Input.h"

namespace testsupport {

template <class Fixture>
struct FingerGestures {
    // One touch of `finger`, and the frame that reads it.
    void Touch(int finger, engine::TouchPhase phase, engine::Vec2 position) {
        Self().engine.GetInput().QueueTouch(finger, phase, position);
        Self().Frame();
    }
    // Down and up on the next two frames.
    void Tap(engine::Vec2 position) {
        Touch(0, engine::TouchPhase::Began, position);
        Touch(0, engine::TouchPhase::Ended, position);
    }
    // One finger from `from` to `to` in `steps` moves.
    void Drag(engine::Vec2 from, engine::Vec2 to, int steps = 10) {
        Touch(0, engine::TouchPhase::Began, from);
        for (int i = 1; i <= steps; ++i) Touch(0, engine::TouchPhase::Moved, from + (to - from) * (float(i) / steps));
        Touch(0, engine::TouchPhase::Ended, to);
    }
    // Two fingers on a horizontal line through `centre`, from `d0` to `d1` pixels apart; lifted at
    // the end unless `lift` is false.
    void Pinch(engine::Vec2 centre, float d0, float d1, int steps = 10, bool lift = true) {
        engine::Input& input = Self().engine.GetInput();
        auto at = [&](float d, float side) { return centre + engine::Vec2(side * d * 0.5f, 0.0f); };
        input.QueueTouch(0, engine::TouchPhase::Began, at(d0, -1));
        input.QueueTouch(1, engine::TouchPhase::Began, at(d0, 1));
        Self().Frame();
        for (int i = 1; i <= steps; ++i) {
            const float d = d0 + (d1 - d0) * (float(i) / steps);
            input.QueueTouch(0, engine::TouchPhase::Moved, at(d, -1));
            input.QueueTouch(1, engine::TouchPhase::Moved, at(d, 1));
            Self().Frame();
        }
        if (!lift) return;
        input.QueueTouch(0, engine::TouchPhase::Ended, at(d1, -1));
        input.QueueTouch(1, engine::TouchPhase::Ended, at(d1, 1));
        Self().Frame();
    }

private:
    Fixture& Self() { return static_cast<Fixture&>(*this); }
};

}  // namespace testsupport
