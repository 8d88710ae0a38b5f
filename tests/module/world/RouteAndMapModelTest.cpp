// The map-model viewer and the route line, driven by touches through the frame loop over a small
// park with real colliders and a navigation mesh.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/nav/Navigation.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/world/MapModelController.h"
#include "module/world/RoteTo.h"

using namespace engine;
using orvex::MapModelController;
using orvex::RoteTo;

namespace {

constexpr double DT = 1.0 / 60.0;

struct Park {
    Engine engine{EngineSettings{.platform = {.screenWidth = 400, .screenHeight = 400}}};
    Camera* camera = nullptr;

    Park() {
        Object* world = engine.CreateObject("world");
        Object* floor = engine.CreateObject("floor", world);
        // Half a unit down, so that the top of the one-unit slab lies at height 0, where the
        // walker and the targets are.
        floor->SetPosition({0, -0.5f, 0});
        floor->AddComponent<Collider>(ColliderDef{.size = {20, 1, 20}});
        Object* wall = engine.CreateObject("wall", world);
        // Sixteen wide around x = −2, the wall spans −10 to 6 while the floor spans −10 to 10. The
        // left end is shut, and the way round leads through the gap on the right.
        wall->SetPosition({-2, 1.5f, 0});
        wall->AddComponent<Collider>(ColliderDef{.size = {16, 3, 0.5f}});
        EXPECT_TRUE(engine.System<Navigation>().BuildFrom(*world));
        // Waits for the mesh to be finished, so that the first tap already has something to find a
        // path on.
        engine.System<Navigation>().WaitForBuild();

        // Straight down from above the park's centre; the park's corners lie outside the view's
        // corners, past the floor's edge.
        Object* cam = engine.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->SetPosition({0, 20, 0});
        cam->SetEulerAngles({90, 0, 0});
        camera = cam->AddComponent<Camera>();
    }
    Vec2 ScreenOf(Vec3 world) const {
        const Vec3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The press is handled in this call's frame, but the release is only queued and takes effect
    // in the next one. On return a test therefore sees the state of the very frame in which the
    // tap was made.
    void Tap(Vec2 at) {
        engine.GetInput().QueueTouch(0, TouchPhase::Began, at);
        engine.Frame(DT);
        engine.GetInput().QueueTouch(0, TouchPhase::Ended, at);
    }
};

struct Route {
    RoteTo* rote = nullptr;
    NavMeshAgent* agent = nullptr;
    LineRenderer* line = nullptr;
};

// The line and the factor are set before the next frame runs. The agent needs no setting: the
// component finds it on its own object.
Route AddRoute(Engine& engine, float mul) {
    Route r;
    Object* walker = engine.CreateObject("walker");
    walker->SetPosition({-5, 0, -5});
    r.agent = walker->AddComponent<NavMeshAgent>();
    Object* lineObject = engine.CreateObject("routeLine");
    r.line = lineObject->AddComponent<LineRenderer>();
    r.rote = walker->AddComponent<RoteTo>();
    r.rote->line = r.line->HandleAs<LineRenderer>();
    r.rote->mul = mul;
    return r;
}

}  // namespace

TEST(RoteTo, DrawsTheAgentsRouteOnePointPerCornerOnceThePathIsReady) {
    Park park;
    Route r = AddRoute(park.engine, 2.0f);
    // The first frame lets the component look up its agent and the line's material, which the two
    // checks below read.
    park.engine.Frame(DT);
    ASSERT_EQ(r.rote->agent.Get(), r.agent) << "the agent on the same object";
    ASSERT_EQ(r.rote->mat, r.line->GetMaterial()) << "the line's first material";

    // Behind the wall: the tap's frame asks for the path and clears the line.
    const Vec3 target(-5, 0, 5);
    park.Tap(park.ScreenOf(target));
    EXPECT_TRUE(r.agent->PathPending());
    EXPECT_FALSE(r.rote->showLine);
    EXPECT_EQ(r.line->PositionCount(), 0);
    EXPECT_NEAR(glm::length(r.agent->Destination() - target), 0, 0.05) << "the hit point on the floor";

    // The path asked for in the tap's frame is ready by this one, and the line is drawn from it.
    park.engine.Frame(DT);
    EXPECT_TRUE(r.rote->showLine);
    const std::vector<Vec3>& corners = r.agent->Path().corners;
    // Start, at least one turn at the wall's open end, and the target. A straight line of two
    // points would mean that the wall was ignored.
    ASSERT_GE(corners.size(), 3u) << "around the wall";
    ASSERT_EQ(r.line->PositionCount(), static_cast<int>(corners.size()));
    for (size_t i = 0; i < corners.size(); ++i) EXPECT_EQ(r.line->GetPosition(static_cast<int>(i)), corners[i]);
    // The straight distance from walker to target, not the length of the route. They start 10
    // units apart, so with a factor of 2 the scroll value is about 20.
    const float distance = glm::length(r.rote->Owner().Position() - r.agent->Destination());
    EXPECT_NEAR(r.line->GetMaterial()->GetFloat(RoteTo::SCROLL_PROPERTY), distance * 2.0f, 1e-3);

    // A tap past the floor's edge hits nothing: agent, line and scroll stay.
    const std::vector<Vec3> drawn = r.line->positions;
    const float scroll = r.rote->mat->GetFloat(RoteTo::SCROLL_PROPERTY);
    park.Tap({2, 2});
    park.engine.Frame(DT);
    EXPECT_FALSE(r.agent->PathPending());
    EXPECT_NEAR(glm::length(r.agent->Destination() - target), 0, 0.05);
    EXPECT_EQ(r.line->positions, drawn);
    EXPECT_FLOAT_EQ(r.rote->mat->GetFloat(RoteTo::SCROLL_PROPERTY), scroll);

    // A tap on a new point on the open side: cleared at once, redrawn straight the frame after.
    const Vec3 next(8, 0, -8);
    park.Tap(park.ScreenOf(next));
    EXPECT_EQ(r.line->PositionCount(), 0);
    park.engine.Frame(DT);
    ASSERT_EQ(r.line->PositionCount(), static_cast<int>(r.agent->Path().corners.size()));
    EXPECT_NEAR(glm::length(r.line->GetPosition(r.line->PositionCount() - 1) - next), 0, 0.1);
}

namespace {

struct Viewer {
    Engine engine{EngineSettings{.platform = {.screenWidth = 400, .screenHeight = 400}}};
    Object* camera = nullptr;
    Object* model = nullptr;
    MapModelController* controller = nullptr;

    Viewer() {
        camera = engine.CreateObject("Main Camera");
        camera->tag = "MainCamera";
        camera->AddComponent<Camera>();
        model = engine.CreateObject("mapModel");
        model->SetLocalScale(Vec3(2.0f));
        controller = engine.CreateObject("viewer")->AddComponent<MapModelController>();
        controller->model = model->GetHandle();
        // One frame before the first touch, so that the new components are running when a gesture
        // begins.
        engine.Frame(DT);
    }
    // The touches are queued together and handled in a single frame. With a frame for each finger,
    // the spread would be measured once with just one of them moved.
    void Fingers(std::initializer_list<std::tuple<int, TouchPhase, Vec2>> touches) {
        for (const auto& [id, phase, at] : touches) engine.GetInput().QueueTouch(id, phase, at);
        engine.Frame(DT);
    }
    float Yaw() const { return camera->LocalEulerAngles().y; }
};

}  // namespace

TEST(MapModelController, TwoFingersScaleTheModelFromTheGesturesStart) {
    Viewer v;
    v.Fingers({{0, TouchPhase::Began, {100, 200}}, {1, TouchPhase::Began, {200, 200}}});
    EXPECT_FLOAT_EQ(v.controller->initialDistance, 100);
    EXPECT_EQ(v.model->LocalScale(), Vec3(2.0f));
    // The spread grows from 100 to 150, so the scale is 2 × 1.5 = 3.
    v.Fingers({{0, TouchPhase::Moved, {75, 200}}, {1, TouchPhase::Moved, {225, 200}}});
    EXPECT_NEAR(v.model->LocalScale().x, 3.0f, 1e-5);
    // Measured from the gesture's start: 2 × 200 / 100 = 4. Multiplying the previous result of 3
    // by the same ratio would give 6.
    v.Fingers({{0, TouchPhase::Moved, {50, 200}}, {1, TouchPhase::Moved, {250, 200}}});
    EXPECT_NEAR(v.model->LocalScale().x, 4.0f, 1e-5) << "twice the distance from scale 2";
    EXPECT_NEAR(v.model->LocalScale().z, 4.0f, 1e-5);

    // A finger lifting ends the gesture without a change; neither finger turns the camera.
    v.Fingers({{0, TouchPhase::Ended, {10, 200}}, {1, TouchPhase::Moved, {260, 200}}});
    EXPECT_NEAR(v.model->LocalScale().x, 4.0f, 1e-5);
    EXPECT_FLOAT_EQ(v.Yaw(), 0);

    // A new gesture starts from the scale it finds.
    v.Fingers({{1, TouchPhase::Ended, {260, 200}}});
    // The new start is a spread of 200 at scale 4. The next frame halves it to 100 with one finger
    // resting, which is still a valid step here, and the scale becomes 2.
    v.Fingers({{2, TouchPhase::Began, {200, 100}}, {3, TouchPhase::Began, {200, 300}}});
    v.Fingers({{2, TouchPhase::Moved, {200, 200}}, {3, TouchPhase::Stationary, {200, 300}}});
    EXPECT_NEAR(v.model->LocalScale().x, 2.0f, 1e-5) << "half the spread from 4";
}

TEST(MapModelController, OneFingerTurnsTheMainCameraAboutTheVerticalAxisUnlessOverTheUi) {
    Viewer v;
    // A tilt that the first turn will wipe out, so that the checks can tell a replaced rotation
    // from an added one.
    v.camera->SetLocalEulerAngles({30, 0, 0});
    v.Fingers({{0, TouchPhase::Began, {200, 200}}});
    EXPECT_NEAR(v.camera->LocalEulerAngles().x, 30, 1e-3) << "a press alone turns nothing";
    v.Fingers({{0, TouchPhase::Moved, {240, 210}}});
    // Half a degree per pixel: 40 pixels to the right give 20 degrees, and the next 20 pixels
    // bring it to 30.
    EXPECT_NEAR(v.Yaw(), 20, 1e-3);
    v.Fingers({{0, TouchPhase::Moved, {260, 180}}});
    EXPECT_NEAR(v.Yaw(), 30, 1e-3);
    EXPECT_NEAR(v.camera->LocalEulerAngles().x, 0, 1e-3) << "the turn replaces the camera's rotation";
    // Both parts add up over the moves: (40 + 20) / 2 = 30 across and (10 − 30) / 2 = −10 upwards.
    EXPECT_EQ(v.controller->mouseLook, Vec2(30, -10)) << "the vertical part is kept, unused";
    v.Fingers({{0, TouchPhase::Ended, {260, 180}}});

    // Over a picture of the UI the finger does not turn the view.
    Object* canvas = ui::CreateCanvas(v.engine, "Canvas");
    Object* panel = ui::CreateElement(v.engine, "panel", canvas);
    ui::EnsureRect(*panel).Set({0, 0}, {1, 1}, {0.5f, 0.5f}, Vec3(0.0f), {0, 0});
    panel->AddComponent<ui::Image>();
    v.Fingers({{1, TouchPhase::Began, {200, 200}}});
    // 100 pixels would add 50 degrees; the yaw stays at the 30 left by the earlier drag.
    v.Fingers({{1, TouchPhase::Moved, {300, 200}}});
    EXPECT_NEAR(v.Yaw(), 30, 1e-3);
}
