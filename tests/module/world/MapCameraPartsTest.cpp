// The explorer camera's parts on their own, with no engine and no scene: the pinch zoom's steps
// and the view turning of the two follow views.

#include <gtest/gtest.h>

#include "module/world/MapCameraParts.h"

using engine::Touch;
using engine::TouchPhase;
using engine::Vec2;

namespace {

// The height is the same for every finger made here, so the distance between two of them is simply
// the difference of their x values.
Touch Finger(int id, float x, TouchPhase phase = TouchPhase::Moved) {
    Touch t;
    t.fingerId = id;
    t.position = {x, 500};
    t.phase = phase;
    return t;
}

}  // namespace

TEST(MapCameraParts, APinchStepComparesTheFingersDistanceWithTheLastOneWhicheverFingerIsFirst) {
    struct Step {
        float left, right;
        bool swapped;  // the right finger reported first
        int result;
    };
    // The first step only measures; spreading gives 1, closing −1, the same distance 0.
    const Step steps[] = {{400, 600, false, 0}, {380, 620, true, 1}, {380, 620, false, 0}, {420, 580, true, -1}, {300, 700, true, 1}};
    orvex::PinchZoom pinch;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.right - s.left);
        const Touch a = Finger(0, s.left), b = Finger(1, s.right);
        // The distances run 200, 240, 240, 160, 400. Swapping the arguments must change neither
        // the sign of the step nor which finger is kept as the left one.
        ASSERT_TRUE(s.swapped ? pinch.Step(b, a) : pinch.Step(a, b));
        EXPECT_EQ(pinch.m_isforward, s.result);
        EXPECT_EQ(pinch.m_touchLeft.position.x, s.left);
        EXPECT_EQ(pinch.m_leng0, s.right - s.left);
    }
}

TEST(MapCameraParts, APinchWithARestingFingerIsNoStepAndKeepsTheLastDistance) {
    orvex::PinchZoom pinch;
    ASSERT_TRUE(pinch.Step(Finger(0, 400), Finger(1, 600)));
    for (TouchPhase resting : {TouchPhase::Stationary, TouchPhase::Began, TouchPhase::Ended}) {
        EXPECT_FALSE(pinch.Step(Finger(0, 300), Finger(1, 700, resting)));
        EXPECT_EQ(pinch.m_leng0, 200.0f);
    }
    // The same 400 as in the refused steps, now measured against the kept 200. Had a refused step
    // stored its distance, the result here would be 0.
    ASSERT_TRUE(pinch.Step(Finger(0, 300), Finger(1, 700)));
    EXPECT_EQ(pinch.m_isforward, 1);
}

TEST(MapCameraParts, TheViewTurnsItsPitchOnlyInFirstPersonWithinItsLimitsAndWrapsItsYaw) {
    orvex::ExplorerFollow follow;
    follow.RotatePoint({100, 400}, 1.0f);
    EXPECT_EQ(follow.rotateY, 0.0f) << "third person keeps the starting pitch";
    follow.isThree = false;
    follow.RotatePoint({0, 400}, 1.0f);
    EXPECT_EQ(follow.rotateY, orvex::ExplorerFollow::PITCH_MIN);
    // The limited pitch is what gets stored: an unlimited −400 would only come back to the
    // starting 0 here.
    follow.RotatePoint({0, -400}, 1.0f);
    EXPECT_EQ(follow.rotateY, orvex::ExplorerFollow::PITCH_MAX);
    follow.RotatePoint({300, 0}, 1.0f);
    // The third-person call at the top did turn the yaw: its 100 plus 300 gives 400, which wraps
    // to 40.
    EXPECT_EQ(follow.rotateX, 400.0f - 360.0f);
    follow.RotatePoint({-800, 0}, 1.0f);
    // 40 − 800 is −760, and two full turns bring it to −40.
    EXPECT_EQ(follow.rotateX, -400.0f + 360.0f);
}
