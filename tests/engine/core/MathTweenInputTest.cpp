/*
 * Checks results that can be worked out by hand: Euler angles turned into quaternions and back,
 * tweens, touch phases and seeded random numbers. The tween and touch tests each make their own
 * Engine and step it with fixed frame times, reading the state after each step or run of steps.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace engine;

TEST(EulerConvention, RoundTripsAndReportsAnglesInZeroTo360) {
    struct Case {
        Vec3 in, expected;
    };
    // Angles come back wrapped: -50 reads as 310, 370 as 10 and 720 as 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},        {{0, -50, 0}, {0, 310, 0}}, {{30, 45, 60}, {30, 45, 60}},
        {{-10, 370, 0}, {350, 10, 0}}, {{0, 0, 720}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 out = QuatToEuler(EulerToQuat(c.in));
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(out[i], c.expected[i], 1e-3f) << "case " << c.in[i];
    }
}

TEST(EulerConvention, RollThenPitchThenYaw) {
    // Roll 90 about z turns x into y; pitch 90 about x then turns y into z; yaw 90 about y turns z into x.
    const Vec3 v = EulerToQuat({90, 90, 90}) * Vec3(1, 0, 0);
    EXPECT_NEAR(v.x, 1.0f, 1e-5f);
    EXPECT_NEAR(v.y, 0.0f, 1e-5f);
    EXPECT_NEAR(v.z, 0.0f, 1e-5f);
    EXPECT_NEAR(Repeat360(-90), 270.0f, 1e-5f);
    // The difference takes the short way round: 10 - 350 is -340, and a full turn more makes 20.
    EXPECT_NEAR(DeltaAngle(350, 10), 20.0f, 1e-5f);
}

TEST(Tween, SeveralTweensRunAtOnceAndEndExactlyAtTheirTarget) {
    Engine engine;
    Object* obj = engine.CreateObject("model");
    bool scaled = false;
    engine.GetTweens().Scale(*obj, Vec3(2.0f), 1.0f, {.ease = Ease::Linear, .onComplete = [&] { scaled = true; }});
    engine.GetTweens().Move(*obj, {0, 1, 0}, 0.5f, {.ease = Ease::Linear});
    // A quarter second is a quarter of the scaling, 1 + 0.25 * (2 - 1) = 1.25, and half of the
    // move.
    engine.Frame(0.25);
    EXPECT_NEAR(obj->LocalScale().x, 1.25f, 1e-5f);
    EXPECT_NEAR(obj->LocalPosition().y, 0.5f, 1e-5f);
    // Brings the total to 1.25 seconds, past both lengths, so neither tween may overshoot.
    for (int i = 0; i < 4; ++i) engine.Frame(0.25);
    EXPECT_TRUE(scaled);
    EXPECT_NEAR(obj->LocalScale().x, 2.0f, 1e-6f);
    EXPECT_NEAR(obj->LocalPosition().y, 1.0f, 1e-6f);
    EXPECT_EQ(engine.GetTweens().Count(), 0u);
}

TEST(Tween, EndsSilentlyWhenItsObjectIsDestroyed) {
    Engine engine;
    Object* obj = engine.CreateObject("model");
    bool completed = false;
    engine.GetTweens().Move(*obj, {1, 0, 0}, 1.0f, {.onComplete = [&] { completed = true; }});
    engine.DestroyImmediate(obj);
    // Runs 1.5 seconds, longer than the tween, so a surviving one would have completed.
    for (int i = 0; i < 3; ++i) engine.Frame(0.5);
    EXPECT_FALSE(completed);
    EXPECT_EQ(engine.GetTweens().Count(), 0u);
}

TEST(Input, FingersCarryOnAsStationaryAndEndedOnesAreReportedOnce) {
    Engine engine;
    Input& input = engine.GetInput();
    // 3 is the finger's id, while GetTouch takes a position in the list.
    input.QueueTouch(3, TouchPhase::Began, {100, 200});
    engine.Frame(0.1);
    ASSERT_EQ(input.TouchCount(), 1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
    engine.Frame(0.1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Stationary);
    input.QueueTouch(3, TouchPhase::Moved, {150, 180});
    engine.Frame(0.1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
    // Measured from the last position: 150 - 100 and 180 - 200.
    EXPECT_EQ(input.GetTouch(0).deltaPosition, Vec2(50, -20));
    input.QueueTouch(3, TouchPhase::Ended, {150, 180});
    engine.Frame(0.1);
    EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
    engine.Frame(0.1);
    EXPECT_EQ(input.TouchCount(), 0);
}

TEST(RandomSource, SameSeedSameSequence) {
    Random a(42), b(42);
    for (int i = 0; i < 100; ++i) {
        const int x = a.Range(0, 10);
        EXPECT_EQ(x, b.Range(0, 10));
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 10);
    }
    // The upper bound is left out, yet an empty range gives its lower bound.
    EXPECT_EQ(a.Range(5, 5), 5);
}
