/*
 * Feeds hand-built touches to FloorGestures and checks the yaw, position and scale it leaves on a
 * model in a small engine scene. Each gesture call stands for one frame of input. The gesture
 * object carries its accumulated look angles, the recorded finger distance and the recorded scale
 * from call to call, so the calls inside a test depend on their order. One setup turns with one
 * finger and pinches from touch-down; the other slides over the floor with one finger, and turns
 * and scales with two once they are far enough apart.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "module/placement/FloorGestures.h"

using namespace engine;
using orvex::FloorGestures;
using orvex::OneFingerDrag;
using orvex::TwoFingerStep;

namespace {

constexpr double STEP = 1.0 / 60;

Touch Finger(int id, TouchPhase phase, Vec2 position, Vec2 delta = Vec2(0.0f)) {
    return {.fingerId = id, .phase = phase, .position = position, .deltaPosition = delta};
}

// Two fingers on a horizontal line, `distance` pixels apart, both in `phase` and each moved by
// `delta` since the last frame.
std::pair<Touch, Touch> Apart(float distance, TouchPhase phase, Vec2 delta = Vec2(0.0f)) {
    // The pair is centred on x = 500, so 200 gives 400 and 600, and the finger distance is exactly
    // the argument.
    return {Finger(0, phase, {500.0f - distance / 2, 800.0f}, delta), Finger(1, phase, {500.0f + distance / 2, 800.0f}, delta)};
}

// Wrapped into one turn, so a yaw of -50 degrees reads as 310.
float YawOf(const Object& object) { return Repeat360(QuatToEuler(object.LocalRotation()).y); }

bool Near(Vec3 a, Vec3 b) { return glm::distance(a, b) < 1e-4f; }

// The settings of the showcase and fireworks, and of the treasure hunt.
const orvex::FloorGestureSetup TURN_AND_PINCH{};
const orvex::FloorGestureSetup MOVE_TURN_AND_PINCH{
    .drag = OneFingerDrag::MoveOverFloor, .twoFingerStartPixels = 100.0f, .twoFingerDegreesPerPixel = 0.25f, .minScale = 0.05f};

struct Scene {
    // Members initialise in declaration order, so engine must stay above model. The frame then
    // runs with the model in place and gives the engine the STEP that the floor drag is measured
    // by.
    Scene() { engine.Frame(STEP); }
    engine::Engine engine;
    Object* model = engine.CreateObject("model");
};

}  // namespace

TEST(FloorGestures, OneFingerTurnsHalfADegreePerPixelAndOnlyWhileItMoves) {
    Scene s;
    FloorGestures gestures(TURN_AND_PINCH);
    // The 40 px delta is there to show up in mouseLook if one of these phases counted.
    for (TouchPhase phase : {TouchPhase::Began, TouchPhase::Stationary, TouchPhase::Ended})
        gestures.OneFinger(Finger(0, phase, {0, 0}, {40, 40}), s.model, s.engine);
    EXPECT_EQ(gestures.mouseLook, Vec2(0.0f));

    gestures.OneFinger(Finger(0, TouchPhase::Moved, {0, 0}, {60, 20}), s.model, s.engine);
    gestures.OneFinger(Finger(0, TouchPhase::Moved, {0, 0}, {40, 0}), nullptr, s.engine);
    // (60 + 40) * 0.5 = 50 and (20 + 0) * 0.5 = 10.
    EXPECT_EQ(gestures.mouseLook, Vec2(50.0f, 10.0f)) << "both axes add up, also without a target";
    // The move before had no target, so this one of zero length brings the model to the full sum:
    // -50 wrapped is 310.
    gestures.OneFinger(Finger(0, TouchPhase::Moved, {0, 0}, {0, 0}), s.model, s.engine);
    EXPECT_NEAR(YawOf(*s.model), 310.0f, 1e-3f) << "the yaw is -mouseLook.x";
}

TEST(FloorGestures, OneFingerMovesOverTheFloorAlongTheFingerAsTheCameraFaces) {
    struct Case {
        float cameraYaw;
        Vec3 along;  // where a finger moving right takes the target
    };
    for (const Case& c : {Case{0.0f, {1, 0, 0}}, Case{90.0f, {0, 0, -1}}, Case{180.0f, {-1, 0, 0}}}) {
        Scene s;
        Object* eye = s.engine.CreateObject("eye");
        eye->AddComponent<Camera>();
        // OneFinger is handed the engine and no camera, so the camera must stand in the scene,
        // already turned, before the call.
        eye->SetRotation(EulerToQuat({0.0f, c.cameraYaw, 0.0f}));
        FloorGestures gestures(MOVE_TURN_AND_PINCH);
        gestures.touchObjMoveSpeed = 0.5f;
        gestures.OneFinger(Finger(0, TouchPhase::Moved, {0, 0}, {120, 0}), s.model, s.engine);
        // 120 px * 1/60 s * 0.5 is one unit along the expected direction.
        EXPECT_TRUE(Near(s.model->Position(), c.along * float(120 * STEP * 0.5))) << c.cameraYaw;
        EXPECT_EQ(gestures.mouseLook, Vec2(0.0f)) << "moving does not turn";
    }
}

TEST(FloorGestures, APinchFromTheSecondFingerDownScalesTheModelAndWhatIsAttachedByTheSameRatio) {
    Scene s;
    Object* tray = s.engine.CreateObject("tray");
    tray->SetLocalScale(Vec3(0.1f));
    tray->SetLocalPosition({0.0f, 0.2f, 0.0f});
    s.model->SetLocalScale(Vec3(2.0f));
    FloorGestures gestures(TURN_AND_PINCH);

    auto [a, b] = Apart(200, TouchPhase::Began);
    // The null entry checks that an empty slot among the attached objects is skipped.
    EXPECT_EQ(gestures.TwoFingerGesture(a, b, *s.model, {tray, nullptr}), TwoFingerStep::Began);
    EXPECT_EQ(gestures.previousTouchDistance, 200.0f);
    EXPECT_EQ(s.model->LocalScale(), Vec3(2.0f)) << "the first frame only records";

    std::tie(a, b) = Apart(300, TouchPhase::Moved, {5, 0});
    EXPECT_EQ(gestures.TwoFingerGesture(a, b, *s.model, {tray, nullptr}), TwoFingerStep::Held);
    // The ratio 300 / 200 = 1.5 takes the model from 2 to 3, the tray from 0.1 to 0.15 and its
    // offset from 0.2 to 0.3.
    EXPECT_TRUE(Near(s.model->LocalScale(), Vec3(3.0f)));
    EXPECT_TRUE(Near(tray->LocalScale(), Vec3(0.15f)));
    EXPECT_TRUE(Near(tray->LocalPosition(), {0.0f, 0.3f, 0.0f}));
    EXPECT_EQ(gestures.mouseLook, Vec2(0.0f)) << "two fingers do not turn here";

    // A finger coming down again starts a new ratio from the current scale.
    std::tie(a, b) = Apart(100, TouchPhase::Began);
    gestures.TwoFingerGesture(a, b, *s.model);
    std::tie(a, b) = Apart(50, TouchPhase::Moved);
    gestures.TwoFingerGesture(a, b, *s.model);
    // 50 / 100 of the current 3.0 is 1.5; the first pinch's records would have given 50 / 200 of
    // 2.0 = 0.5.
    EXPECT_TRUE(Near(s.model->LocalScale(), Vec3(1.5f)));

    std::tie(a, b) = Apart(400, TouchPhase::Moved);
    // One lifted finger is enough to stop the pinch; 400 px would otherwise scale by four.
    a.phase = TouchPhase::Ended;
    EXPECT_EQ(gestures.TwoFingerGesture(a, b, *s.model), TwoFingerStep::Lifted);
    EXPECT_TRUE(Near(s.model->LocalScale(), Vec3(1.5f))) << "a lifted finger changes nothing";
}

TEST(FloorGestures, FromAHundredPixelsApartTwoFingersTurnAndScaleUntilReleasedNeverBelowTheFloor) {
    Scene s;
    FloorGestures gestures(MOVE_TURN_AND_PINCH);

    auto [a, b] = Apart(80, TouchPhase::Moved, {20, 0});
    EXPECT_EQ(gestures.TwoFingerGesture(a, b, *s.model), TwoFingerStep::Held);
    EXPECT_FALSE(gestures.isDragging || gestures.isScaling);
    EXPECT_EQ(gestures.mouseLook, Vec2(0.0f));

    std::tie(a, b) = Apart(200, TouchPhase::Moved, {20, 0});
    EXPECT_EQ(gestures.TwoFingerGesture(a, b, *s.model), TwoFingerStep::Began);
    // (20 + 20) * 0.25 = 10.
    EXPECT_EQ(gestures.mouseLook, Vec2(10.0f, 0.0f)) << "a quarter degree per pixel of both fingers";
    EXPECT_NEAR(YawOf(*s.model), 350.0f, 1e-3f);

    // Closer than 100 px again, the gestures go on from where they started.
    std::tie(a, b) = Apart(50, TouchPhase::Moved);
    gestures.TwoFingerGesture(a, b, *s.model);
    // 50 / 200 = 0.25 of the starting scale 1; the 5 px below would give 0.025.
    EXPECT_TRUE(Near(s.model->LocalScale(), Vec3(0.25f)));
    std::tie(a, b) = Apart(5, TouchPhase::Moved);
    gestures.TwoFingerGesture(a, b, *s.model);
    EXPECT_EQ(s.model->LocalScale(), Vec3(0.05f)) << "pinned at a twentieth";

    gestures.Release();
    std::tie(a, b) = Apart(300, TouchPhase::Moved);
    // Both fingers are in Moved, so it is the release that makes this a new start.
    EXPECT_EQ(gestures.TwoFingerGesture(a, b, *s.model), TwoFingerStep::Began);
    EXPECT_EQ(gestures.previousTouchDistance, 300.0f) << "after a release a new pinch starts";
    EXPECT_EQ(gestures.initialScale, Vec3(0.05f));
}
