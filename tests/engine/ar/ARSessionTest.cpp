/*
 * Checks plane detection and screen ray casts against the engine's simulated AR room. ARScene
 * builds the session object, its managers and the camera, and Run steps the engine so that
 * detection can take its time. Tests change the room or the device pose, run at least one frame,
 * then read the planes from the manager or cast a ray through the screen centre. The device starts
 * 1.5 m above the floor and looks 45 degrees down, so the centre ray meets the floor 1.5 m ahead.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ar/AR.h"
#include "engine/ar/ARSimulation.h"
#include "engine/assets/Assets.h"

using namespace engine;

namespace {

constexpr double DT = 1.0 / 60.0;

// The objects of an AR scene: the session object with its plane manager and ray-cast service, and
// the AR camera.
struct ARScene {
    // The initialisers below build on one another, so the order of the members matters. The room
    // is dereferenced at once and therefore needs a session that has a simulation.
    Engine engine;
    Object* sessionObj = engine.CreateObject("AR Session Origin");
    ARPlaneManager* planes = sessionObj->AddComponent<ARPlaneManager>();
    ARRaycastManager* raycaster = sessionObj->AddComponent<ARRaycastManager>();
    Object* cameraObj = engine.CreateObject("AR Camera", sessionObj);
    Camera* camera = cameraObj->AddComponent<Camera>();
    ARSession& session = engine.System<ARSession>();
    ARSimulation& room = *session.Simulation();

    ARScene() {
        cameraObj->tag = "MainCamera";
        cameraObj->AddComponent<ARCamera>();
    }
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame count. 0.6 s should be 36 frames, and plain
        // truncation could lose one if the division came out just below 36.
        for (int i = 0, n = static_cast<int>(seconds / DT + 0.5); i < n; ++i) engine.Frame(DT);
    }
    Vec2 Centre() { return Vec2(engine.GetPlatform().ScreenWidth() / 2.0f, engine.GetPlatform().ScreenHeight() / 2.0f); }
};

}  // namespace

TEST(ARSession, TheFloorIsDetectedHalfASecondAfterDetectionIsSwitchedOn) {
    ARScene s;
    s.planes->SetEnabled(false);
    // A second with detection off must not count toward the half-second wait, which starts when
    // the manager is enabled.
    s.Run(1.0);
    EXPECT_EQ(s.planes->TrackableCount(), 0u);
    s.planes->SetEnabled(true);
    s.Run(0.4);
    EXPECT_EQ(s.planes->TrackableCount(), 0u);
    // 0.4 s lies before the half second and 0.6 s after it, so the check does not hang on the
    // exact frame.
    s.Run(0.2);
    ASSERT_EQ(s.planes->TrackableCount(), 1u);
    ARPlane* floor = s.planes->Trackables().front();
    EXPECT_EQ(floor->Id(), ARSession::FLOOR_PLANE_ID);
    EXPECT_TRUE(floor->Owner().ActiveSelf());
    EXPECT_NEAR(floor->Center().y, 0.0f, 1e-6);
    EXPECT_NE(floor->Owner().GetComponent<MeshRenderer>(), nullptr);
    // The camera stands where the device is.
    EXPECT_NEAR(s.cameraObj->Position().y, 1.5f, 1e-5);
}

TEST(ARSession, TheScreenCentreLooksAtTheFloorInFrontOfTheDevice) {
    ARScene s;
    s.Run(0.6);
    auto hits = s.raycaster->Raycast(s.Centre());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(glm::length(hits[0].pose.position - Vec3(0, 0, 1.5f)), 0.0f, 1e-4);
    // The ray drops 1.5 m while it goes 1.5 m forward, so its length is 1.5 * sqrt(2), about 2.12
    // m.
    EXPECT_NEAR(hits[0].distance, 1.5f * std::sqrt(2.0f), 1e-4);
    EXPECT_NEAR(glm::length(hits[0].pose.Up() - VEC_UP), 0.0f, 1e-5);
    EXPECT_EQ(hits[0].trackableId, ARSession::FLOOR_PLANE_ID);
    // Hidden planes are still tracked and still hit.
    s.planes->SetTrackablesActive(false);
    EXPECT_FALSE(s.planes->Trackables().front()->Owner().ActiveSelf());
    EXPECT_EQ(s.raycaster->Raycast(s.Centre()).size(), 1u);
}

struct PlaneCase {
    const char* name;
    Vec3 center;
    Vec2 size;
    Vec3 tilt;
    bool hit;
    float hitEulerX;  // as the engine reports it, 0 .. 360
};

void PrintTo(const PlaneCase& c, std::ostream* os) { *os << c.name; }

class PlaneHit : public ::testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneHit, HitsOnlyWithinTheOutlineWithThePlanesPose) {
    const PlaneCase& c = GetParam();
    ARScene s;
    // Without the floor, a ray that misses the added plane hits nothing, so the hit count speaks
    // for that plane alone.
    s.room.RemovePlane(ARSession::FLOOR_PLANE_ID);
    const TrackableId id = s.room.AddPlane({.center = c.center, .size = c.size});
    s.room.TiltPlane(id, c.tilt);
    s.Run(0.6);
    ASSERT_EQ(s.planes->TrackableCount(), 1u);
    auto hits = s.raycaster->Raycast(s.Centre());
    ASSERT_EQ(hits.size(), c.hit ? 1u : 0u);
    if (!c.hit) return;
    EXPECT_EQ(hits[0].trackableId, id);
    EXPECT_NEAR(QuatToEuler(hits[0].pose.rotation).x, c.hitEulerX, 1e-2);
}

INSTANTIATE_TEST_SUITE_P(ARSession, PlaneHit,
                         ::testing::Values(PlaneCase{"SmallPlaneUnderTheCentre", {0, 0, 1.5f}, {0.5f, 0.5f}, {0, 0, 0}, true, 0},
                                           PlaneCase{"PlaneBesideTheCentre", {1.0f, 0, 1.5f}, {0.5f, 0.5f}, {0, 0, 0}, false, 0},
                                           PlaneCase{"PlaneBehindTheDevice", {0, 0, -1.5f}, {1, 1}, {0, 0, 0}, false, 0},
                                           PlaneCase{"TableTop", {0, 0.75f, 0.75f}, {1, 1}, {0, 0, 0}, true, 0},
                                           PlaneCase{"TiltedDown", {0, 0, 1.5f}, {1, 1}, {-10, 0, 0}, true, 350},
                                           PlaneCase{"TiltedUp", {0, 0, 1.5f}, {1, 1}, {15, 0, 0}, true, 15}),
                         [](const ::testing::TestParamInfo<PlaneCase>& info) { return std::string(info.param.name); });

TEST(ARSession, ScenariosMoveAndRemovePlanesAndTheDevice) {
    ARScene s;
    s.Run(0.6);
    ASSERT_EQ(s.planes->TrackableCount(), 1u);

    s.room.MovePlane(ARSession::FLOOR_PLANE_ID, {0, -0.5f, 0});
    // One frame carries a change of an already detected plane to the manager, without another
    // half-second wait.
    s.Run(DT);
    EXPECT_NEAR(s.planes->Trackables().front()->Center().y, -0.5f, 1e-6);

    s.room.SetDevicePose({Vec3(2, 1.5f, 0), EulerToQuat({90, 0, 0})});  // looking straight down
    s.Run(DT);
    EXPECT_NEAR(glm::length(s.cameraObj->Position() - Vec3(2, 1.5f, 0)), 0.0f, 1e-5);
    auto hits = s.raycaster->Raycast(s.Centre());
    ASSERT_EQ(hits.size(), 1u);
    // Looking down from x 2, the ray meets the lowered floor right below the device.
    EXPECT_NEAR(glm::length(hits[0].pose.position - Vec3(2, -0.5f, 0)), 0.0f, 1e-4);

    // A disabled manager keeps its planes but detects nothing new.
    s.planes->SetEnabled(false);
    // The table is centred under the device at height 0.2, above the floor at -0.5, so the
    // downward ray crosses both once the table is detected.
    const TrackableId table = s.room.AddPlane({.center = {2, 0.2f, 0}, .size = {1, 1}});
    s.Run(1.0);
    EXPECT_EQ(s.planes->TrackableCount(), 1u);
    s.planes->SetEnabled(true);
    s.Run(0.6);
    EXPECT_EQ(s.planes->TrackableCount(), 2u);
    EXPECT_EQ(s.raycaster->Raycast(s.Centre()).front().trackableId, table);  // the nearer plane first

    s.room.RemovePlane(table);
    s.Run(DT);
    EXPECT_EQ(s.planes->TrackableCount(), 1u);
    EXPECT_EQ(s.planes->GetPlane(table), nullptr);
}
