// The AR session under a runtime's feed: the runtimes' frame, projections, outlines, tracking,
// merges and removals, malformed feeds, and traces.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>
#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ar/AR.h"
#include "engine/ar/ARConventions.h"
#include "engine/ar/ARTrace.h"

using namespace engine;

namespace {

constexpr double DT = 1.0 / 60.0;
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// An AR scene fed by the test as a host's runtime would (no simulated room).
struct FedScene {
    Engine engine{EngineSettings{.platform = {.screenWidth = 1000, .screenHeight = 2000}}};
    Object* sessionObj = engine.CreateObject("ARSession");
    ARPlaneManager* planes = sessionObj->AddComponent<ARPlaneManager>();
    ARRaycastManager* raycaster = sessionObj->AddComponent<ARRaycastManager>();
    Object* cameraObj = engine.CreateObject("ARCamera");
    ARSession& session = engine.System<ARSession>();

    FedScene() {
        cameraObj->tag = "MainCamera";
        cameraObj->AddComponent<Camera>();
        cameraObj->AddComponent<ARCamera>();
        session.EndSimulation();
    }
    void Frame() { engine.Frame(DT); }
    Vec2 Centre() const { return {500.0f, 1000.0f}; }
};

// The runtime's camera 1.5 m up, turned 45 degrees about x to look forward (-z) and down.
Pose RuntimeCamera() {
    return {arframe::PositionFromRuntime({0, 1.5f, 0}), arframe::RotationFromRuntime({-0.38268343f, 0, 0, 0.92387953f})};
}

ARPlaneFeed Floor(TrackableId id, std::vector<Vec2> outline = {}, Vec2 extents = {4, 4}) {
    return {.id = id, .pose = {}, .extents = extents, .outline = std::move(outline)};
}

bool Near(Vec3 a, Vec3 b, float tolerance = 1e-4f) { return glm::length(a - b) <= tolerance; }

}  // namespace

TEST(ARFeed, TheRuntimesFrameMapsToTheEnginesByFlippingZ) {
    const Pose camera = RuntimeCamera();
    // The runtime camera looks down its -z: the engine camera looks along +z, forward and down.
    EXPECT_TRUE(Near(camera.Forward(), glm::normalize(Vec3(0, -1, 1))));
    EXPECT_TRUE(Near(camera.Up(), glm::normalize(Vec3(0, 1, 1))));
    EXPECT_NEAR(QuatToEuler(camera.rotation).x, 45.0f, 1e-3);
    // Every conversion undoes itself.
    const Vec4 q = arframe::RotationToRuntime(camera.rotation);
    EXPECT_NEAR(q.x, -0.38268343f, 1e-7);
    EXPECT_NEAR(q.w, 0.92387953f, 1e-7);
    EXPECT_TRUE(Near(arframe::PositionToRuntime(arframe::PositionFromRuntime({1, 2, 3})), {1, 2, 3}, 0));
}

TEST(ARFeed, AKnownPoseAndIntrinsicsPutTheScreenCentreRayWhereHandArithmeticSays) {
    FedScene s;
    // A 1000 x 2000 image filling a 1000 x 2000 screen; the principal point 200 px above the
    // image centre, so the screen centre looks atan(0.2) below the optical axis: the axis meets
    // the floor 1.5 m ahead, the centre ray 1.5 * tan(45 - atan(0.2)) = 1.0 m ahead.
    const arframe::CameraIntrinsics in{.fx = 1000, .fy = 1000, .cx = 500, .cy = 800, .imageWidth = 1000, .imageHeight = 2000};
    ASSERT_TRUE(
        s.session.FeedFrame({.camera = RuntimeCamera(),
                             .projection = arframe::ProjectionFromRuntime(arframe::RuntimeProjectionFromIntrinsics(in, 0, {1000, 2000}))}));
    ASSERT_TRUE(s.session.FeedPlane(Floor(5)));
    s.Frame();
    auto hits = s.raycaster->Raycast(s.Centre());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(Near(hits[0].pose.position, {0, 0, 1.0f})) << hits[0].pose.position.z;
    EXPECT_EQ(hits[0].trackableId, 5u);
    // The optical axis is the principal point's pixel: 200 px above the centre (screen y is up).
    hits = s.raycaster->Raycast({500.0f, 1200.0f});
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(Near(hits[0].pose.position, {0, 0, 1.5f}));
    // The same through a 4 x 4 matrix, and the camera's screen points agree with its rays.
    const Camera& camera = *s.cameraObj->GetComponent<Camera>();
    const Vec3 back = camera.WorldToScreenPoint({0, 0, 1.0f});
    EXPECT_NEAR(back.x, 500.0f, 0.05f);
    EXPECT_NEAR(back.y, 1000.0f, 0.05f);
}

TEST(ARFeed, ADisplayTurnedAQuarterSwapsTheImagesAxes) {
    // A landscape 2000 x 1000 image shown turned 90 degrees clockwise fills a portrait screen: the
    // image's principal point 200 px right of its centre shows 200 px below the screen centre.
    const arframe::CameraIntrinsics in{.fx = 1000, .fy = 1000, .cx = 1200, .cy = 500, .imageWidth = 2000, .imageHeight = 1000};
    const Mat4 p = arframe::RuntimeProjectionFromIntrinsics(in, 90, {1000, 2000});
    const Vec4 axis = p * Vec4(0, 0, -1, 1);
    EXPECT_NEAR(axis.x / axis.w, 0.0f, 1e-6);
    EXPECT_NEAR(axis.y / axis.w, -0.2f, 1e-6);
}

TEST(ARFeed, AHitInTheRectangleButOutsideTheOutlineMisses) {
    FedScene s;
    ASSERT_TRUE(s.session.FeedFrame({.camera = RuntimeCamera()}));
    // An L of the runtime's plane coordinates (z toward the runtime's back, so -z is ahead): its
    // notch covers the floor point ahead of the camera, (0, 0, -1.5) of the runtime.
    const std::vector<Vec2> runtimeL = {{-2, 2}, {2, 2}, {2, 0}, {-1, 0}, {-1, -2}, {-2, -2}};
    std::vector<Vec2> outline;
    for (Vec2 p : runtimeL) outline.push_back(arframe::OutlinePointFromRuntime(p));
    ASSERT_TRUE(s.session.FeedPlane(Floor(9, outline)));
    s.Frame();
    EXPECT_TRUE(s.raycaster->Raycast(s.Centre()).empty()) << "inside the rectangle, outside the L";
    // The same plane as a rectangle is hit there.
    ASSERT_TRUE(s.session.FeedPlane(Floor(9)));
    s.Frame();
    EXPECT_EQ(s.raycaster->Raycast(s.Centre()).size(), 1u);
}

TEST(ARFeed, APlaneExistsFromTheFrameItIsFedAndRayCastsWaitForTracking) {
    FedScene s;
    ASSERT_TRUE(
        s.session.FeedFrame({.tracking = TrackingState::Limited, .reason = TrackingReason::Initializing, .camera = RuntimeCamera()}));
    ASSERT_TRUE(s.session.FeedPlane(Floor(2)));
    s.Frame();
    EXPECT_EQ(s.planes->TrackableCount(), 1u);
    EXPECT_TRUE(s.raycaster->Raycast(s.Centre()).empty());
    EXPECT_EQ(s.session.Reason(), TrackingReason::Initializing);
    ASSERT_TRUE(s.session.FeedFrame({.camera = RuntimeCamera()}));
    s.Frame();
    EXPECT_EQ(s.raycaster->Raycast(s.Centre()).size(), 1u);
}

TEST(ARFeed, MergesHandAnchorsOverAndRemovalsLetThemGo) {
    FedScene s;
    ASSERT_TRUE(s.session.FeedPlane(Floor(1)));
    ASSERT_TRUE(s.session.FeedPlane(Floor(2)));
    Object* model = s.engine.CreateObject("model");
    s.session.Anchor(*model, 1);
    ASSERT_TRUE(s.session.FeedPlaneMerged(1, 2));
    EXPECT_EQ(s.session.AnchorPlane(*model), TrackableId{2});
    EXPECT_EQ(s.session.FindPlane(1), nullptr);
    ASSERT_TRUE(s.session.FeedPlaneRemoved(2));
    EXPECT_EQ(s.session.AnchorPlane(*model), std::nullopt);
}

TEST(ARFeed, BadInputIsRefusedWithAReasonAndChangesNothing) {
    FedScene s;
    ASSERT_TRUE(s.session.FeedPlane(Floor(1)));
    ASSERT_TRUE(s.session.FeedFrame({.camera = RuntimeCamera()}));
    const Pose before = s.session.CameraPose();

    struct Case {
        const char* name;
        Result<void> result;
        const char* reason;
    };
    Pose notUnit = RuntimeCamera();
    notUnit.rotation = Quat(1.1f, 0, 0, 0);
    Pose notFinite = RuntimeCamera();
    notFinite.position.x = NaN;
    ARPlaneFeed infiniteExtent = Floor(3);
    infiniteExtent.extents.x = std::numeric_limits<float>::infinity();
    Case cases[] = {
        {"non-unit camera", s.session.FeedFrame({.camera = notUnit}), "unit quaternion"},
        {"NaN camera", s.session.FeedFrame({.camera = notFinite}), "not finite"},
        {"NaN time", s.session.FeedFrame({.timestamp = NaN, .camera = RuntimeCamera()}), "not finite"},
        {"odd display rotation", s.session.FeedFrame({.camera = RuntimeCamera(), .displayRotation = 45}), "display rotation"},
        {"singular projection", s.session.FeedFrame({.camera = RuntimeCamera(), .projection = Mat4(0.0f)}), "inverted"},
        {"two-point outline", s.session.FeedPlane(Floor(3, {{0, 0}, {1, 0}})), "fewer than three"},
        {"crossing outline", s.session.FeedPlane(Floor(3, {{0, 0}, {1, 1}, {1, 0}, {0, 1}})), "crosses itself"},
        {"NaN outline", s.session.FeedPlane(Floor(3, {{0, 0}, {NaN, 1}, {1, 0}})), "not finite"},
        {"infinite extents", s.session.FeedPlane(infiniteExtent), "not finite"},
        {"non-unit plane", s.session.FeedPlane({.id = 3, .pose = notUnit}), "unit quaternion"},
        {"unknown removal", s.session.FeedPlaneRemoved(42), "no plane 42"},
        {"unknown merge", s.session.FeedPlaneMerged(42, 1), "no plane 42"},
        {"merge into unknown", s.session.FeedPlaneMerged(1, 42), "no plane 42"},
        {"merge into itself", s.session.FeedPlaneMerged(1, 1), "itself"},
        {"negative light", s.session.FeedLight({.ambientIntensity = -1}), "not negative"},
        {"NaN light", s.session.FeedLight({.colorCorrection = Vec3(NaN)}), "not finite"},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.result) << c.name;
        EXPECT_NE(c.result.ErrorMessage().find(c.reason), std::string::npos) << c.name << ": " << c.result.ErrorMessage();
    }
    EXPECT_EQ(s.session.PlaneIds(), std::vector<TrackableId>{1});
    EXPECT_TRUE(Near(s.session.CameraPose().position, before.position, 0));
    EXPECT_FALSE(s.session.Projection().has_value());
    EXPECT_EQ(s.session.Light().ambientIntensity, 1.0f);
}

TEST(ARFeed, ARecordedTraceFeedsTheSameSessionBack) {
    std::vector<std::string> lines;
    {
        FedScene s;
        s.session.SetRecorder([&](const std::string& line) { lines.push_back(line); });
        ASSERT_TRUE(s.session.FeedPlane(Floor(1, {{-1, -1}, {1, -1}, {0, 2}})));
        ASSERT_TRUE(s.session.FeedFrame({.timestamp = 12.5,
                                         .tracking = TrackingState::Limited,
                                         .reason = TrackingReason::ExcessiveMotion,
                                         .camera = RuntimeCamera(),
                                         .projection = glm::perspectiveLH_NO(1.0f, 0.5f, 0.1f, 50.0f)}));
        ASSERT_TRUE(s.session.FeedLight({.ambientIntensity = 0.5f, .colorCorrection = {1, 0.9f, 0.8f}}));
        s.Frame();
        ASSERT_TRUE(s.session.FeedPlane(Floor(2)));
        ASSERT_TRUE(s.session.FeedPlaneMerged(1, 2));
        s.Frame();
    }
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_NE(lines[0].find("\"t\":" + nlohmann::json(DT).dump()), std::string::npos) << lines[0];
    FedScene replay;
    std::vector<std::string> again;
    replay.session.SetRecorder([&](const std::string& line) { again.push_back(line); });
    for (size_t i = 0; i < lines.size(); ++i) {
        ASSERT_TRUE(artrace::FeedTraceLine(replay.session, lines[i], {1000, 2000})) << lines[i];
        if (i == 2 || i == 4) replay.Frame();
    }
    EXPECT_EQ(again, lines);
    EXPECT_EQ(replay.session.Tracking(), TrackingState::Limited);
    EXPECT_EQ(replay.session.Light().colorCorrection.z, 0.8f);
    EXPECT_FALSE(artrace::FeedTraceLine(replay.session, R"({"t":1,"type":"teleport"})", {1000, 2000}));
    EXPECT_FALSE(artrace::FeedTraceLine(replay.session, R"({"t":1,"type":"removed","id":77})", {1000, 2000}));
}
