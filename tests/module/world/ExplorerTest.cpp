// The explorer, its camera and the joysticks in a loaded park: the physics world, the UI event
// system and the frame loop at a fixed step.

#include "WorldFixture.h"

using namespace world_test;

namespace {

// Enters the first park while being constructed, so each test begins with the explorer, camera and
// joysticks ready. The helpers look things up at the time of the call and keep nothing.
struct Park : WorldFixture {
    Park() { EnterFirstPark(); }
    // Where the knob is now, not where it rests. Tests read it before the finger goes down to get
    // its home, since a press moves it.
    Vec2 Knob() { return ui::EnsureRect(*joystick->joystick.Get()).ScreenPosition(); }
    Vec2 ViewPoint() {
        auto centre = ui::ElementScreenCenter(engine, "ViewArea");
        return centre.value_or(Vec2(0.0f));
    }
    Object& Tower() { return *InWorld("building_eiffel"); }
    bool Moving() { return Explorer()->GetComponent<Animator>()->GetBool("Move"); }
    bool Footsteps() { return joystick->m_audioSource->IsPlaying(); }
};

// One finger direction with the explorer's expected angles, in degrees.
struct Heading {
    const char* name;
    Vec2 knob;  // the finger's direction from the knob's home
    float yaw;  // with the view turned 30 degrees
    float pitch;
};

}  // namespace

TEST(WorldExplorer, TheExplorerLandsOnTheFloorAndTheCameraFollowsBehindIt) {
    Park f;
    Object* explorer = f.Explorer();
    EXPECT_NEAR(explorer->Position().y, 0.0f, 0.02f) << "it fell from 2 above the start point onto the floor";
    EXPECT_TRUE(explorer->GetComponent<Rigidbody>()->IsGrounded());
    EXPECT_TRUE(f.camera->follow.isFollow);
    EXPECT_FALSE(f.screen->landmarks.isAni);
    // Third person keeps the camera 3 above and 6 behind the explorer, looking down by 20 degrees.
    EXPECT_TRUE(Near(f.MainCamera()->Position(), explorer->Position() + Vec3(0, 3, -6), 0.01f));
    EXPECT_NEAR(f.MainCamera()->EulerAngles().x, 20.0f, 0.01f);
    EXPECT_TRUE(Near(f.camera->m_transfrom, Vec3(0, 3, 0)));
}

TEST(WorldExplorer, TheKnobsHorizontalPartSetsTheHeadingMirroredInTheLowerHalf) {
    Park f;
    // The heading is the knob's horizontal part times 90 degrees, mirrored in the lower half, plus
    // the view's yaw; it is not the geometric angle. For lower left, -0.7071 x 90 = -63.64,
    // mirrored to -116.36, plus 30 gives -86.36, or 273.64. The geometric angle would give 255.
    // The pitch expected in the lower half equals the knob's downward part, 0.7071 here.
    f.camera->follow.rotateX = 30;
    const float d = 0.70710678f;
    const Heading cases[] = {
        {"up", {0, 1}, 30, 0}, {"right", {1, 0}, 120, 0}, {"down", {0, -1}, 210, 1}, {"lower left", {-d, -d}, 360 - 86.3604f, d}};
    for (const Heading& c : cases) {
        SCOPED_TRACE(c.name);
        // Read anew for each direction, after the previous release has let the knob return.
        const Vec2 home = f.Knob();
        f.Touch(0, TouchPhase::Began, home + c.knob * 60.0f);
        f.Frame();
        const Vec3 angles = f.Explorer()->EulerAngles();
        EXPECT_NEAR(angles.y, c.yaw, 0.05f);
        EXPECT_NEAR(angles.x, c.pitch, 0.05f);
        f.Touch(0, TouchPhase::Ended, home + c.knob * 60.0f);
    }
}

TEST(WorldExplorer, TheExplorerWalksSpeedUnitsASecondWhereverTheKnobIs) {
    Park f;
    // One press close to the knob's home and one far from it. Both must cover the same distance,
    // so the finger's reach sets only the direction.
    for (float reach : {30.0f, 400.0f}) {
        SCOPED_TRACE(reach);
        const Vec3 before = f.Explorer()->Position();
        const Vec2 home = f.Knob();
        f.Touch(0, TouchPhase::Began, home + Vec2(0, reach));
        EXPECT_TRUE(f.Moving());
        EXPECT_TRUE(f.Footsteps());
        f.Run(2.0);
        // Taken while the finger is still down, because the release sends the knob home.
        const Vec2 knob = f.Knob();
        f.Touch(0, TouchPhase::Ended, home + Vec2(0, reach));
        EXPECT_NEAR(f.Explorer()->Position().z - before.z, 2.0f * f.camera->Speed, 0.05f);
        EXPECT_NEAR(f.Explorer()->Position().x, before.x, 0.01f);
        EXPECT_NEAR(glm::length(knob - home), std::min(reach, f.joystick->joystickRadius), 0.5f) << "the knob's travel is limited";
        EXPECT_FALSE(f.Moving());
        EXPECT_FALSE(f.Footsteps());
        EXPECT_TRUE(Near(Vec3(f.Knob(), 0), Vec3(home, 0), 0.5f)) << "the knob went home";
    }
}

// A direction of zero would read as "walk toward the camera": the explorer stands instead.
TEST(WorldExplorer, APressOnTheKnobsCentreGivesNoDirectionAndTheExplorerStands) {
    Park f;
    const Vec3 before = f.Explorer()->Position();
    f.Touch(0, TouchPhase::Began, f.Knob());
    f.Run(0.5);
    EXPECT_EQ(f.joystick->joystickVec, Vec2(0.0f));
    // The walk animation starts with the press itself, even though a zero direction moves nobody.
    EXPECT_TRUE(f.Moving());
    EXPECT_TRUE(Near(f.Explorer()->Position(), before, 0.01f));
}

TEST(WorldExplorer, WalkingIsRefusedDuringAViewAnimationWhileAnimationAndFootstepsStillStart) {
    Park f;
    // Starts the fixed-point view of the tower, which takes control away from the joystick until
    // it is over.
    f.camera->WhenQuestOver(f.Tower());
    EXPECT_TRUE(f.screen->landmarks.isAni);
    EXPECT_FALSE(f.joystick->isControlled);
    const Vec3 before = f.Explorer()->Position();
    const Vec2 home = f.Knob();
    f.Touch(0, TouchPhase::Began, home + Vec2(0, 80));
    f.Run(1.0);
    EXPECT_TRUE(f.Moving());
    EXPECT_TRUE(f.Footsteps());
    EXPECT_TRUE(Near(f.Explorer()->Position(), before, 0.01f));
    EXPECT_TRUE(Near(Vec3(f.Knob(), 0), Vec3(home, 0), 0.5f));
    f.Touch(0, TouchPhase::Ended, home + Vec2(0, 80));
    EXPECT_FALSE(f.Moving());
    EXPECT_FALSE(f.Footsteps());

    // The fixed-point view gives control back 6 s after it began.
    f.Run(6.0 - 1.0 - 3 * STEP);
    EXPECT_TRUE(f.screen->landmarks.isAni);
    f.Run(0.1);
    EXPECT_FALSE(f.screen->landmarks.isAni);
    EXPECT_TRUE(f.joystick->isControlled);
}

TEST(WorldExplorer, TheViewJoystickTurnsTheYawAndInFirstPersonThePitchWithinItsLimits) {
    Park f;
    const Vec2 at = f.ViewPoint();
    // Third person: a vertical drag changes nothing.
    f.Touch(1, TouchPhase::Began, at);
    f.Touch(1, TouchPhase::Moved, at + Vec2(0, 100));
    f.Run(0.5);
    f.Touch(1, TouchPhase::Ended, at + Vec2(0, 100));
    EXPECT_EQ(f.camera->follow.rotateY, 0.0f);
    EXPECT_NEAR(f.MainCamera()->EulerAngles().x, 20.0f, 0.01f);

    f.screen->SetThree(false);
    // Dragging up turns the view up, which is a negative pitch and stops at -60; dragging down
    // stops at 75. One second is long enough to reach either limit, so the value can be compared
    // exactly.
    for (const auto& [dy, limit] : {std::pair{200.0f, -60.0f}, std::pair{-300.0f, 75.0f}}) {
        f.Touch(1, TouchPhase::Began, at);
        f.Touch(1, TouchPhase::Moved, at + Vec2(0, dy));
        // The finger rests: the view keeps turning at the last rate.
        f.Run(1.0);
        f.Touch(1, TouchPhase::Ended, at + Vec2(0, dy));
        EXPECT_EQ(f.camera->follow.rotateY, limit);
        // Euler angles may come back as 300 for -60, so the difference is taken around the circle.
        EXPECT_NEAR(DeltaAngle(f.MainCamera()->EulerAngles().x, limit), 0.0f, 0.01f);
        // In first person the camera sits 2.5 above the explorer's position with no distance
        // behind it.
        EXPECT_TRUE(Near(f.MainCamera()->Position(), f.Explorer()->Position() + Vec3(0, 2.5f, 0), 0.01f));
    }

    // A quick horizontal swipe, then the finger rests: the yaw goes on turning.
    const float yaw = f.camera->follow.rotateX;
    f.Touch(1, TouchPhase::Began, at);
    f.Touch(1, TouchPhase::Moved, at + Vec2(8, 0));
    // Taken after the swipe has had its effect, so that the check below measures only the turning
    // while the finger rests.
    const float afterSwipe = f.camera->follow.rotateX;
    f.Run(0.5);
    f.Touch(1, TouchPhase::Ended, at + Vec2(8, 0));
    EXPECT_GT(afterSwipe, yaw);
    // Half a second is 30 frames, and each adds the last movement of 8 pixels times CameraSpeed.
    // The tolerance is one such frame more or less.
    EXPECT_NEAR(f.camera->follow.rotateX - afterSwipe, 30 * 8 * f.camera->CameraSpeed, 8 * f.camera->CameraSpeed + 0.01f);
}

TEST(WorldExplorer, TheRotatingTourReachesItsCornersEveryTwoSecondsAndGivesControlBackAt13) {
    Park f;
    // The tower is 2 x 4 x 2 at (0, 2, 10); the explorer looks at it from the start point.
    const Vec3 centre(0, 4, 10);
    // The camera circles 5 away from the tower's top, (0, 4, 10). At yaw 0 that puts it at (0, 4,
    // 5), at yaw 90 at (-5, 4, 10).
    const float distance = -(1 + 4);
    const double begin = f.engine.Time();
    f.camera->GoAround(f.Tower());
    EXPECT_TRUE(f.screen->landmarks.isAni);
    EXPECT_NEAR(f.camera->landmarkView.rotY, 0.0f, 0.01f);
    for (int corner = 0; corner < 5; ++corner) {
        SCOPED_TRACE(corner);
        const double at = 2.0 * (corner + 1);
        // Runs to one step before the corner's time, counted from the start of the tour, so
        // rounding in one leg does not add up over the five.
        f.Run(at - STEP - (f.engine.Time() - begin));
        const float yaw = 90.0f * static_cast<float>(corner);
        const Vec3 expected = centre + EulerToQuat({0, yaw, 0}) * Vec3(0, 0, distance);
        EXPECT_TRUE(Near(f.MainCamera()->Position(), expected, 0.02f));
        // The fifth corner is at yaw 360, the same place as the first, so the yaw is compared
        // around the circle.
        EXPECT_NEAR(DeltaAngle(f.MainCamera()->EulerAngles().y, yaw), 0.0f, 0.2f);
        EXPECT_TRUE(f.screen->landmarks.isAni);
    }
    // Two steps before 13 s the tour must still hold the camera; the three steps after that carry
    // it past the mark.
    f.Run(13.0 - (f.engine.Time() - begin) - 2 * STEP);
    EXPECT_FALSE(f.camera->follow.isFollow);
    f.Run(3 * STEP);
    EXPECT_TRUE(f.camera->follow.isFollow);
    EXPECT_FALSE(f.screen->landmarks.isAni);
}

TEST(WorldExplorer, FreeModeOrbitsWithOneFingerAndStepsWithTwoAndOnlyWhenBothMove) {
    Park f;
    f.camera->SetFree(f.Tower());
    EXPECT_FALSE(f.camera->MainCanvas->ActiveSelf());
    EXPECT_TRUE(f.camera->SideCanvas->ActiveSelf());
    // The orbit's radius is measured next, so the camera needs time to arrive first.
    f.Run(3.1);
    Object* cam = f.MainCamera();
    const Vec3 centre(0, 4, 10);

    // One finger: 2 degrees per frame whatever its speed, at the same distance.
    const float radius = glm::length(cam->Position() - centre);
    f.Touch(0, TouchPhase::Began, {1000, 500});
    f.Touch(0, TouchPhase::Moved, {1300, 500});
    EXPECT_NEAR(f.camera->landmarkView.rotY, 2.0f, 0.01f);
    EXPECT_NEAR(glm::length(cam->Position() - centre), radius, 0.01f);
    f.Touch(0, TouchPhase::Ended, {1300, 500});

    // Two fingers spreading: the first step only measures, then the camera moves in.
    f.Touch(0, TouchPhase::Began, {900, 500});
    f.engine.GetInput().QueueTouch(1, TouchPhase::Began, {1100, 500});
    f.Frame();
    // Queues both fingers before a single frame, so the frame sees both move. The argument is half
    // their distance: 120 puts them 240 pixels apart around x = 1000.
    auto spread = [&](float half) {
        f.engine.GetInput().QueueTouch(0, TouchPhase::Moved, {1000 - half, 500});
        f.engine.GetInput().QueueTouch(1, TouchPhase::Moved, {1000 + half, 500});
        f.Frame();
    };
    spread(120);
    EXPECT_EQ(f.camera->pinch.m_isforward, 0);
    Vec3 before = cam->Position();
    // From 240 to 280 pixels apart is a spread and moves the camera forward; going down to 200
    // later reverses it.
    spread(140);
    EXPECT_EQ(f.camera->pinch.m_isforward, 1);
    // The step grows with the camera's distance from the world's origin, not from the tower, and
    // that distance counts as at least 1.
    const float step = std::max(glm::length(before), 1.0f) * static_cast<float>(STEP) * f.camera->CameraSpeed;
    EXPECT_TRUE(Near(cam->Position(), before + cam->Forward() * step, 1e-3f));
    before = cam->Position();
    spread(100);
    EXPECT_EQ(f.camera->pinch.m_isforward, -1);
    EXPECT_LT(glm::dot(cam->Position() - before, cam->Forward()), 0.0f);

    // One finger resting: no step.
    before = cam->Position();
    // The distance between the fingers doubles from 200 to 400 pixels, but finger 0 sends no
    // movement, so the camera stays.
    f.engine.GetInput().QueueTouch(1, TouchPhase::Moved, {1300, 500});
    f.Frame();
    EXPECT_TRUE(Near(cam->Position(), before, 1e-5f));

    // Free mode stays until the side layer's button; the explorer cannot walk meanwhile.
    f.engine.GetInput().QueueTouch(0, TouchPhase::Ended, {900, 500});
    f.engine.GetInput().QueueTouch(1, TouchPhase::Ended, {1300, 500});
    // Longer than the 6 s after which the fixed-point view gives control back, so free mode is
    // shown not to end on a timer.
    f.Run(10);
    EXPECT_TRUE(f.camera->landmarkView.isFree);
    EXPECT_FALSE(f.joystick->isControlled);
    f.Click("ExitFreeBtn");
    EXPECT_FALSE(f.camera->landmarkView.isFree);
    EXPECT_TRUE(f.camera->MainCanvas->ActiveSelf());
    // Leaving ends free mode at once, but the camera is expected to follow the explorer again only
    // after this wait.
    f.Run(3.1);
    EXPECT_TRUE(f.camera->follow.isFollow);
}

TEST(WorldExplorer, GetUnstuckPutsTheExplorerBackTwoAboveTheStartPointAndClosesTheSettings) {
    Park f;
    const Vec2 home = f.Knob();
    // Walks away from the start first, so that the return can be told from never having moved.
    f.Touch(0, TouchPhase::Began, home + Vec2(60, 0));
    f.Run(1.0);
    f.Touch(0, TouchPhase::Ended, home + Vec2(60, 0));
    f.Click("m_setting");
    EXPECT_TRUE(f.Shown("SettingScreen"));
    f.Click("GetOutBtn");
    EXPECT_FALSE(f.Shown("SettingScreen"));
    // Checked right after the click, while the explorer is still in the air; it falls to the floor
    // afterwards.
    EXPECT_TRUE(Near(f.Explorer()->Position(), Vec3(0, 3, 0), 0.05f));
}

TEST(WorldExplorer, WallsStopTheExplorerAndSmallLedgesAreClimbed) {
    Park f;
    // Straight down walks toward the camera, into the wall at z = -5 (0.5 thick).
    const Vec2 home = f.Knob();
    f.Touch(0, TouchPhase::Began, home + Vec2(0, -80));
    f.Run(8.0);
    f.Touch(0, TouchPhase::Ended, home + Vec2(0, -80));
    // The wall's near face is at -5 + 0.25 = -4.75, which the explorer's position must not pass.
    // The second bound shows that it did reach the wall and did not stop early.
    EXPECT_GT(f.Explorer()->Position().z, -4.75f) << "the explorer went through the wall";
    EXPECT_LT(f.Explorer()->Position().z, -4.0f);

    // The 0.2 step at x = 5 is climbed; the 0.6 ledge at x = -5 stops the explorer.
    f.camera->Reset();
    // The reset drops the explorer from above, so it gets a second to land before walking on.
    f.Run(1.0);
    f.Touch(0, TouchPhase::Began, home + Vec2(80, 0));
    f.Run(6.0);
    f.Touch(0, TouchPhase::Ended, home + Vec2(80, 0));
    EXPECT_GT(f.Explorer()->Position().x, 4.5f);
    EXPECT_NEAR(f.Explorer()->Position().y, 0.2f, 0.05f) << "on top of the step";
    f.camera->Reset();
    f.Run(1.0);
    f.Touch(0, TouchPhase::Began, home + Vec2(-80, 0));
    f.Run(6.0);
    f.Touch(0, TouchPhase::Ended, home + Vec2(-80, 0));
    EXPECT_GT(f.Explorer()->Position().x, -4.0f) << "the ledge is too high to climb";
}

TEST(WorldExplorer, ATapOnTheParkSendsTheGuideAlongADrawnRoute) {
    Park f;
    Object* guide = f.controller->routeGuide.Get();
    auto* line = f.engine.FindObject("RouteLine")->GetComponent<LineRenderer>();
    ASSERT_NE(guide, nullptr);
    const Vec3 start = guide->Position();
    // Beyond the ledge left of the explorer (too high to walk over): the route goes around it.
    const Vec3 target(-8, 0, 4.5f);
    // The floor point is projected through the main camera, so that a tap at that pixel points
    // back at the target.
    const Vec3 screen = Camera::Main(f.engine)->WorldToScreenPoint(target);
    f.Touch(3, TouchPhase::Began, {screen.x, screen.y});
    f.Touch(3, TouchPhase::Ended, {screen.x, screen.y});
    // A straight route has two points, so a third means that the line bends around the ledge.
    ASSERT_TRUE(f.RunUntil([&] { return line->PositionCount() >= 3; })) << "no route around the wall";
    f.Run(10.0);
    // Only the floor distance counts; the guide's height may differ from the target's.
    EXPECT_LT(glm::length(Vec2(guide->Position().x, guide->Position().z) - Vec2(target.x, target.z)), 0.5f);
    EXPECT_GT(glm::length(guide->Position() - start), 5.0f);
}

TEST(WorldExplorer, TheCameraStaysExactlyBehindTheExplorerWhileItWalks) {
    Park f;
    const Vec2 home = f.Knob();
    f.Touch(0, TouchPhase::Began, home + Vec2(60, 60));
    // Checked after every frame and not just at the end, because a camera that lags by a frame
    // while walking would catch up once the explorer stands. The fatal assertion stops at the
    // first bad frame.
    for (int i = 0; i < 30; ++i) {
        f.Frame();
        const float yaw = f.camera->follow.rotateX + f.camera->follow.m_cameraRot.y;
        const Vec3 expected = f.Explorer()->Position() + Vec3(0, 3, 0) + EulerToQuat({0, yaw, 0}) * Vec3(0, 0, -6);
        ASSERT_TRUE(Near(f.MainCamera()->Position(), expected, 1e-3f)) << "frame " << i;
    }
    f.Touch(0, TouchPhase::Ended, home + Vec2(60, 60));
}
