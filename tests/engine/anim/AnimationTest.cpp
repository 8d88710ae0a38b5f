/*
 * Checks how animation clips turn time into poses on a small two-object hierarchy. SwingClip
 * builds the clip the tests share, whose curves give a position, yaw and scale that can be worked
 * out by hand. Rig puts an Animation on the parent object and steps the engine in frames of 1/60
 * s, so a frame count stands for a clip time: 30 frames are 0.5 s and x 1. The tests that use it
 * either run frames or set a state's time and call Sample, then read back the child's pose or the
 * playing state.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"

using namespace engine;

namespace {

constexpr double DT = 1.0 / 60.0;

// "Arm" slides from x 0 to 2, turns from yaw 0 to 90 and grows from 1 to 3 over one second.
std::shared_ptr<const AnimationClip> SwingClip(std::string name, WrapMode wrap) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = std::move(name);
    clip->wrapMode = wrap;
    NodeCurves arm;
    arm.path = "Arm";
    arm.position = Vec3Curve{Interpolation::Linear, {0, 1}, {Vec3(0, 0, 0), Vec3(2, 0, 0)}};
    arm.rotation = QuatCurve{Interpolation::Linear, {0, 1}, {EulerToQuat({0, 0, 0}), EulerToQuat({0, 90, 0})}};
    // Step holds a key's value until the next key, so the scale is still 1 at 0.25 s and 2 at 0.75
    // s, and reaches 3 at 1 s.
    arm.scale = Vec3Curve{Interpolation::Step, {0, 0.5f, 1}, {Vec3(1), Vec3(2), Vec3(3)}};
    clip->curves.push_back(arm);
    // The length is worked out from the curves, so they must be in the clip before this call.
    clip->length = clip->ComputeLength();
    return clip;
}

// Members are initialised in declaration order: the engine must come before the objects it
// creates, and root before arm, which takes it as its parent.
struct Rig {
    Engine engine;
    Object* root = engine.CreateObject("Model");
    Object* arm = engine.CreateObject("Arm", root);
    Animation* animation = nullptr;

    explicit Rig(AnimationDef def) { animation = root->AddComponent<Animation>(std::move(def)); }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) engine.Frame(DT);
    }
};

}  // namespace

struct SampleCase {
    float time;
    float x;
    float yaw;
    float scale;
};

void PrintTo(const SampleCase& c, std::ostream* os) { *os << "t=" << c.time; }

class ClipSample : public ::testing::TestWithParam<SampleCase> {};

TEST_P(ClipSample, GivesTheKeyframePoseAtThatTime) {
    const SampleCase& c = GetParam();
    Rig rig({.clips = {SwingClip("Swing", WrapMode::Once)}, .defaultClip = "Swing", .playAutomatically = false});
    ASSERT_TRUE(rig.animation->Play("Swing"));
    // Setting the time by hand and calling Sample poses the arm without running a frame, so no
    // frame time is added to c.time.
    rig.animation->State("Swing")->time = c.time;
    rig.animation->Sample();
    EXPECT_NEAR(rig.arm->LocalPosition().x, c.x, 1e-4);
    EXPECT_NEAR(rig.arm->LocalEulerAngles().y, c.yaw, 1e-2);
    EXPECT_NEAR(rig.arm->LocalScale().x, c.scale, 1e-4);
}

// Position and yaw are linear: at 0.25 s x is 2 * 0.25 = 0.5 and yaw is 90 * 0.25 = 22.5. The case
// at 5 s lies past the clip's end and must give the pose of the last key.
INSTANTIATE_TEST_SUITE_P(Animation, ClipSample,
                         ::testing::Values(SampleCase{0.0f, 0.0f, 0.0f, 1.0f}, SampleCase{0.25f, 0.5f, 22.5f, 1.0f},
                                           SampleCase{0.5f, 1.0f, 45.0f, 2.0f}, SampleCase{0.75f, 1.5f, 67.5f, 2.0f},
                                           SampleCase{1.0f, 2.0f, 90.0f, 3.0f}, SampleCase{5.0f, 2.0f, 90.0f, 3.0f}),
                         [](const ::testing::TestParamInfo<SampleCase>& info) {
                             // Test names may hold no decimal point, so 0.25 s becomes
                             // "At25Hundredths". Times that agree in whole hundredths would clash.
                             return "At" + std::to_string(static_cast<int>(info.param.time * 100)) + "Hundredths";
                         });

TEST(Animation, CubicKeysFollowTheirTangents) {
    // From 0 to 1 with zero tangents: the ease-in-out curve is at 0.5 halfway, below it earlier.
    Vec3Curve c{Interpolation::CubicSpline, {0, 1}, {Vec3(0), Vec3(0), Vec3(0), Vec3(0), Vec3(1), Vec3(0)}};
    // Each key holds three entries, in-tangent, value and out-tangent, so two keys need six. With
    // zero tangents the curve is 3t^2 - 2t^3: at 0.25 that is 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(c.Evaluate(0.5f).x, 0.5f, 1e-5);
    EXPECT_NEAR(c.Evaluate(0.25f).x, 0.15625f, 1e-5);
    EXPECT_NEAR(c.Evaluate(1.0f).x, 1.0f, 1e-5);
}

TEST(Animation, AOnceClipStopsAtItsEndKeepingTheLastPose) {
    Rig rig({.clips = {SwingClip("Swing", WrapMode::Once)}, .defaultClip = "Swing"});
    rig.Run(30);  // plays automatically from the first frame
    EXPECT_TRUE(rig.animation->IsPlaying("Swing"));
    EXPECT_GT(rig.arm->LocalPosition().x, 0.5f);
    // 70 frames in all are about 1.17 s, past the clip's end at 1 s.
    rig.Run(40);
    EXPECT_FALSE(rig.animation->IsPlaying());
    EXPECT_NEAR(rig.arm->LocalPosition().x, 2.0f, 1e-4);
    // The state's time goes back to 0 while the arm stays at x 2: ending a clip does not pose its
    // start.
    EXPECT_EQ(rig.animation->State("Swing")->time, 0.0f);
    // Played again it starts over.
    rig.animation->Play();
    rig.Run(6);
    EXPECT_NEAR(rig.arm->LocalPosition().x, 0.2f, 1e-3);
}

TEST(Animation, ALoopClipGoesOnAndSpeedZeroHoldsThePose) {
    Rig rig({.clips = {SwingClip("Spin", WrapMode::Loop)}, .defaultClip = "Spin"});
    // 1.25 s wraps to 0.25 s in a clip of 1 s, which puts x at 0.5.
    rig.Run(75);  // 1.25 s
    EXPECT_TRUE(rig.animation->IsPlaying("Spin"));
    EXPECT_NEAR(rig.arm->LocalPosition().x, 0.5f, 1e-3);
    rig.animation->State("Spin")->speed = 0;
    rig.Run(30);
    EXPECT_NEAR(rig.arm->LocalPosition().x, 0.5f, 1e-3);
    EXPECT_TRUE(rig.animation->IsPlaying());
}

TEST(Animation, PlayingOneClipStopsTheOthersAndStopRewinds) {
    Rig rig({.clips = {SwingClip("A", WrapMode::Loop), SwingClip("B", WrapMode::Loop)}, .playAutomatically = false});
    rig.Run(2);
    EXPECT_FALSE(rig.animation->IsPlaying());
    EXPECT_TRUE(rig.animation->Play("A"));
    rig.Run(30);
    EXPECT_TRUE(rig.animation->Play("A"));  // already playing: goes on from where it is
    // 30 frames are 0.5 s; had the second Play restarted the clip, the time would be 0.
    EXPECT_NEAR(rig.animation->State("A")->time, 0.5f, 1e-4);
    EXPECT_TRUE(rig.animation->Play("B"));
    EXPECT_FALSE(rig.animation->IsPlaying("A"));
    EXPECT_EQ(rig.animation->State("A")->time, 0.0f);
    EXPECT_FALSE(rig.animation->Play("Missing"));
    EXPECT_TRUE(rig.animation->IsPlaying("B"));
    EXPECT_TRUE(rig.engine.GetLog().Contains("no clip named 'Missing'"));
    // B must have moved off 0 for the rewind below to show.
    rig.Run(12);
    rig.animation->Stop();
    EXPECT_FALSE(rig.animation->IsPlaying());
    EXPECT_EQ(rig.animation->State("B")->time, 0.0f);
    EXPECT_EQ(rig.animation->ClipNames(), (std::vector<std::string>{"A", "B"}));
}

TEST(Animation, AnimatorBoolsSwitchClipsAndUnknownParametersChangeNothing) {
    Rig rig({.clips = {SwingClip("Idle", WrapMode::Loop), SwingClip("Walk", WrapMode::Loop)}, .playAutomatically = false});
    auto* animator =
        rig.root->AddComponent<Animator>(AnimatorDef{.bools = {{.name = "Move", .clipWhenTrue = "Walk", .clipWhenFalse = "Idle"}}});
    // One frame with the bool still false is enough for the animator to have its clipWhenFalse
    // playing.
    rig.Run(1);
    EXPECT_FALSE(animator->GetBool("Move"));
    EXPECT_TRUE(rig.animation->IsPlaying("Idle"));
    animator->SetBool("Move", true);
    EXPECT_TRUE(animator->GetBool("Move"));
    EXPECT_TRUE(rig.animation->IsPlaying("Walk"));
    EXPECT_FALSE(rig.animation->IsPlaying("Idle"));
    animator->SetBool("Run", true);
    EXPECT_FALSE(animator->GetBool("Run"));
    EXPECT_TRUE(rig.engine.GetLog().Contains("parameter 'Run' does not exist"));
    animator->SetBool("Move", false);
    EXPECT_TRUE(rig.animation->IsPlaying("Idle"));
}

TEST(Animation, HiddenObjectsDoNotAnimate) {
    Rig rig({.clips = {SwingClip("Swing", WrapMode::Loop)}, .defaultClip = "Swing"});
    rig.Run(6);
    const float x = rig.arm->LocalPosition().x;
    rig.root->SetActive(false);
    rig.Run(12);
    // Compared exactly: twelve frames of a playing clip would have added 0.4 to x.
    EXPECT_EQ(rig.arm->LocalPosition().x, x);
}

TEST(Animation, ClipsFindTheObjectsTheyMoveAgainAfterRenamesAndDestroys) {
    Rig rig({.clips = {SwingClip("Swing", WrapMode::Loop)}, .defaultClip = "Swing"});
    rig.Run(30);
    EXPECT_GT(rig.arm->LocalPosition().x, 0.5f);

    // Renamed away: the clip moves the new "Arm" instead.
    rig.arm->SetName("OldArm");
    const Vec3 kept = rig.arm->LocalPosition();
    Object* fresh = rig.engine.CreateObject("Arm", rig.root);
    // The clip keeps its time when its target changes: 40 frames give x 1.33 on the new object,
    // where a restarted clip would give only 0.33.
    rig.Run(10);
    EXPECT_EQ(rig.arm->LocalPosition(), kept);
    EXPECT_GT(fresh->LocalPosition().x, 0.5f);

    // The new one destroyed and the old one named back: the old one moves again.
    rig.engine.DestroyImmediate(fresh);
    rig.arm->SetName("Arm");
    // 45 frames in all give x 1.5, away from the kept value of about 1.
    rig.Run(5);
    EXPECT_NE(rig.arm->LocalPosition(), kept);
}
