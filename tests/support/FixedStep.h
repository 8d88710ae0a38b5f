#pragma once
// The frame loop of the scene fixtures: frames at a fixed step of 1/60 s, a stretch of game time,
// or frames until a condition holds. A fixture derives from FixedStepFrames<itself> and has an
// `engine` member.

#include <functional>

#include "engine/Engine.h"
#include "support/TestSupport.h"

namespace testsupport {

template <class Fixture>
struct FixedStepFrames {
    static constexpr double FRAME_STEP = 1.0 / 60;

    void Frame() { static_cast<Fixture&>(*this).engine.Frame(FRAME_STEP); }
    // The frames of `seconds` of game time, rounded to whole frames.
    void Run(double seconds) {
        const int frames = static_cast<int>(seconds / FRAME_STEP + 0.5);
        for (int i = 0; i < frames; ++i) Frame();
    }
    // Runs frames until `done` holds (network transfers take real time); false after 20 s.
    bool RunUntil(const std::function<bool()>& done) {
        return testsupport::RunUntil([this] { Frame(); }, done);
    }
};

}  // namespace testsupport
