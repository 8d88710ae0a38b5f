// Placing the model on the floor and handling it by touch, through the showcase scene of a real
// module: the AR session's floor, the screen built by its component, real touches.

#include "ShowcaseFixture.h"
#include "engine/ar/ARSimulation.h"
#include "module/content/SoundResources.h"
#include "module/showcase/CanvasScript.h"

using namespace showcase_test;

namespace {

// The default device stands 1.5 m up and looks 45 degrees down, so its centre ray falls 1.5 m over
// 1.5 m forward and meets the floor at z = 1.5.
constexpr Vec3 FLOOR_UNDER_CENTRE{0.0f, 0.0f, 1.5f};  // where the default device looks

// A missing element records a failure but does not stop the test: the caller then goes on with the
// point (0, 0), so a later failed expectation may just follow from this one.
Vec2 ElementCentre(Engine& engine, const std::string& name) {
    auto centre = ui::ElementScreenCenter(engine, name);
    EXPECT_TRUE(centre.has_value()) << "no element " << name;
    return centre.value_or(Vec2(0.0f));
}

// Walks the whole subtree, also below inactive objects. With activeOnly, each object is judged by
// its state in the hierarchy, so a child that is itself switched on but hangs under a hidden
// parent does not count.
int CountNamed(const Object& root, const std::string& name, bool activeOnly) {
    int n = (root.Name() == name && (!activeOnly || root.ActiveInHierarchy())) ? 1 : 0;
    for (const auto& child : root.Children()) n += CountNamed(*child, name, activeOnly);
    return n;
}

// Sums over every scene root and counts active objects only, so a hidden object of the same name
// does not disturb a check for exactly one visible model.
int CountNamed(Engine& engine, const std::string& name) {
    int n = 0;
    for (Object* root : engine.SceneRoots()) n += CountNamed(*root, name, true);
    return n;
}

}  // namespace

// LoadModel runs for one second: enough to load the cached package and detect the floor, but far
// short of the five seconds of the loading bar. The touch therefore lands while the loading screen
// is still up.
TEST(ShowcasePlacement, ATouchAnywherePlacesTheModelOnTheFloorUnderTheScreenCentre) {
    ShowcaseFixture f;
    f.LoadModel();
    ASSERT_TRUE(f.controller->placed.arObjectToSpawn) << "the cached package was not loaded";
    EXPECT_TRUE(f.host.Called("iOSLog(CarOuterSceneIsOk)"));

    // The finger is far from the middle, over the loading screen; placement looks at neither.
    f.Tap({40.0f, 60.0f});
    Object* model = f.Model();
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(Near(model->Position(), FLOOR_UNDER_CENTRE));
    EXPECT_TRUE(Near(f.Pivot()->Position(), FLOOR_UNDER_CENTRE));
    EXPECT_EQ(model->Parent(), f.Pivot());
    // The package root has scale 10 and the controller multiplies it by 0.1, so a correctly placed
    // model reads 10 x 0.1 = 1 on each axis.
    EXPECT_TRUE(Near(model->LocalScale(), Vec3(1.0f))) << "the template is shown at a tenth of its size";
    EXPECT_EQ(f.Status(), "Carriage");
    EXPECT_EQ(f.engine.GetPlatform().VibrationCount(), 1);

    // Plane detection and the scan hint go; effects, trays and camera points are hidden.
    EXPECT_FALSE(f.controller->floor.planeManager->IsEnabled());
    for (ARPlane* plane : f.controller->floor.planeManager->Trackables()) EXPECT_FALSE(plane->Owner().ActiveSelf());
    EXPECT_FALSE(f.controller->floor.ScanUIObj->ActiveSelf());
    // These names must exist in ModelPackage, because the result of Find is dereferenced directly.
    for (const char* hidden : {"Effect_fire", "Effect_snow", "Tray_red", "Tray_blue", "point_front"})
        EXPECT_FALSE(model->Find(hidden)->ActiveSelf()) << hidden;
    // Of the objects hidden above, just the two effects are collected here, in the order the
    // package adds them; trays and the camera point must stay out of the list.
    ASSERT_EQ(f.controller->placed.children.size(), 2u);
    EXPECT_EQ(f.controller->placed.children[0]->Name(), "Effect_fire");
    EXPECT_EQ(f.controller->placed.children[1]->Name(), "Effect_snow");
    EXPECT_TRUE(f.controller->placed._animation);
    EXPECT_TRUE(Near(f.controller->placed.placedPose.InitObjPosition, FLOOR_UNDER_CENTRE));
    EXPECT_NE(ui::FindElement(f.engine, "button2"), nullptr) << "one effect button per effect";

    // A second touch places nothing more.
    f.Tap({40.0f, 60.0f});
    EXPECT_EQ(f.Model(), model);
    // The pointer comparison alone would miss a second copy that was spawned without being stored,
    // so the scene is counted as well.
    EXPECT_EQ(CountNamed(f.engine, "Carriage"), 1);
}

TEST(ShowcasePlacement, TheFloorPointIsTheOneTheScreenCentreLooksAtWhereverTheDeviceIs) {
    ShowcaseFixture f;
    Pose device = ARSession::DefaultDevicePose();
    // The device is moved but not turned, so the point its centre ray hits moves by the same
    // offset: (0, 0, 1.5) becomes (1, 0, 2).
    device.position += Vec3(1.0f, 0.0f, 0.5f);
    f.engine.System<ARSession>().Simulation()->SetDevicePose(device);
    f.LoadModel();
    // This touch is near a corner, unlike the one in the test before. A placement that used the
    // finger's position would miss the expected point.
    f.Tap({1100.0f, 2400.0f});
    ASSERT_NE(f.Model(), nullptr);
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE + Vec3(1.0f, 0.0f, 0.5f)));
}

// The three touches are at the same screen point, so what changes between them is the state alone:
// no template, then a template without a floor, then both.
TEST(ShowcasePlacement, NothingIsPlacedBeforeTheModelHasLoadedOrTheFloorIsFound) {
    ShowcaseFixture f;
    f.Tap({585.0f, 1266.0f});
    EXPECT_EQ(f.Model(), nullptr) << "no template yet";

    // The floor is detected half a second after detection starts; the room below has none.
    f.engine.System<ARSession>().Simulation()->RemovePlane(ARSession::FLOOR_PLANE_ID);
    f.LoadModel();
    f.Tap({585.0f, 1266.0f});
    EXPECT_EQ(f.Model(), nullptr) << "no plane under the screen centre";

    // Eight metres square around the origin reaches 4 m to each side, so the point 1.5 m ahead
    // lies on it. The 0.6 s that follow are longer than the half second of detection.
    f.engine.System<ARSession>().Simulation()->AddPlane({.size = {8, 8}});
    f.Run(0.6);
    f.Tap({585.0f, 1266.0f});
    EXPECT_NE(f.Model(), nullptr) << "the next touch tries again";
}

// Each tilt is checked twice: through a real touch, and by handing the same rotation straight to
// JudgeIsHorizontal. If just one of them fails, that tells whether the judgement or the path from
// touch to placement changed.
TEST(ShowcasePlacement, OnlyAFloorWithinTwentyDegreesOfLevelTakesTheModel) {
    struct Case {
        Vec3 tilt;
        bool placed;
    };
    // The limit itself counts as level, as the case of exactly 20 degrees shows. A turn about y
    // does not tilt the floor, so 90 degrees there is accepted.
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{10, 0, 0}, true},
        {{0, 0, 20}, true},
        {{0, 90, 0}, true},
        {{25, 0, 0}, false},
        {{0, 0, 25}, false},
        // A small tilt the other way reads just below 360 degrees: not level.
        {{-5, 0, 0}, false},
        {{0, 0, -5}, false},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps a model placed under one tilt from answering for the
        // next. The plane is tilted before the model loads, so the touch meets the final tilt.
        ShowcaseFixture f;
        f.engine.System<ARSession>().Simulation()->TiltPlane(ARSession::FLOOR_PLANE_ID, c.tilt);
        f.LoadModel();
        f.Tap({585.0f, 1266.0f});
        EXPECT_EQ(f.Model() != nullptr, c.placed) << "tilt " << c.tilt.x << ", " << c.tilt.y << ", " << c.tilt.z;
        EXPECT_EQ(orvex::FloorSurface::JudgeIsHorizontal({.rotation = EulerToQuat(c.tilt)}), c.placed);
    }
}

// The turn is half a degree per pixel, against the direction of the drag. mouseLook holds the
// running sum in degrees, and the pivot's yaw is its x negated.
TEST(ShowcaseGestures, OneHundredPixelsOfDragTurnThePivotByMinusFiftyDegrees) {
    ShowcaseFixture f;
    // The loading screen has to be gone before the gestures: Place touches a point that is free of
    // UI elements only after that. LoadModelAndWait runs 1.0 + 4.5 = 5.5 s, past the bar's five.
    f.LoadModelAndWait();
    f.Place();
    ASSERT_NE(f.Model(), nullptr);

    f.Drag(f.Empty(), f.Empty() + Vec2(100.0f, 0.0f));
    // 100 pixels give 50 degrees, applied as -50. Euler angles are read back in the range from 0
    // to 360, hence 360 - 50 = 310.
    EXPECT_NEAR(f.Pivot()->LocalEulerAngles().y, 310.0f, 1e-3f);
    EXPECT_NEAR(f.controller->gestures.mouseLook.x, 50.0f, 1e-4f);
    EXPECT_EQ(f.Status(), "开始");

    // Vertical movement only accumulates; the turn stays.
    f.Drag(f.Empty(), f.Empty() + Vec2(0.0f, 100.0f));
    EXPECT_NEAR(f.Pivot()->LocalEulerAngles().y, 310.0f, 1e-3f);
    EXPECT_NEAR(f.controller->gestures.mouseLook.y, 50.0f, 1e-4f);

    // Dragging back 300 pixels turns the other way, without a limit.
    f.Drag(f.Empty() + Vec2(300.0f, 0.0f), f.Empty());
    // The sum goes on from the first drag: 50 - 300 x 0.5 = -100, which negated is a yaw of 100.
    EXPECT_NEAR(f.Pivot()->LocalEulerAngles().y, 100.0f, 1e-3f);
}

// Both the pivot and the sum behind it are checked. Movement that was accumulated but not shown
// would make the model jump at the next real drag.
TEST(ShowcaseGestures, AFingerOnAButtonDoesNotTurnTheModel) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    // The finger stays on the photo button (36 units wide) while it moves.
    const Vec2 photo = ElementCentre(f.engine, "photoBtn");
    // The finger travels 40 pixels, which would be a turn of 20 degrees if the button did not hold
    // the touch back.
    f.Drag(photo - Vec2(20.0f, 0.0f), photo + Vec2(20.0f, 0.0f));
    EXPECT_NEAR(f.Pivot()->LocalEulerAngles().y, 0.0f, 1e-3f);
    EXPECT_NEAR(f.controller->gestures.mouseLook.x, 0.0f, 1e-4f);
}

// The scale is the one recorded when the second finger came down, times the current finger
// distance over the distance at that moment. The expected values build on each other, so the order
// of the pinches matters.
TEST(ShowcaseGestures, APinchScalesByTheRatioSinceTheSecondFingerCameDown) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    const Vec2 centre{585.0f, 1266.0f};

    // 300 / 200 = 1.5, applied to the initial scale of 1.
    f.Pinch(centre, 200.0f, 300.0f);
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(1.5f)));

    // A new pinch starts from the scale the model has now.
    f.Pinch(centre, 300.0f, 150.0f);
    // 150 / 300 halves the 1.5 left by the first pinch. Measured from the initial scale, the
    // result would be 0.5 instead.
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(0.75f)));

    // Lifting one finger and putting it down again starts a new ratio.
    Input& input = f.engine.GetInput();
    // Both touches are queued before one frame runs, so the fingers come down together, 100 pixels
    // apart, with the model at 0.75.
    input.QueueTouch(0, TouchPhase::Began, centre - Vec2(50, 0));
    input.QueueTouch(1, TouchPhase::Began, centre + Vec2(50, 0));
    f.Frame();
    f.Touch(1, TouchPhase::Moved, centre + Vec2(150, 0));  // 200 apart: x2
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(1.5f)));
    f.Touch(1, TouchPhase::Ended, centre + Vec2(150, 0));
    f.Touch(1, TouchPhase::Began, centre + Vec2(50, 0));   // 100 apart, from scale 1.5
    f.Touch(1, TouchPhase::Moved, centre + Vec2(250, 0));  // 300 apart: x3
    // 1.5 x 300 / 100 = 4.5. If the base from before the finger was lifted were kept, the same
    // distance would give 0.75 x 3 = 2.25.
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(4.5f)));
}

// The expected scale and angle are worked out before the tap, because the zoom scales the model
// and turns the pivot, after which the same ray and positions would give other numbers.
TEST(ShowcaseGestures, TappingAPlanetZoomsItAndASecondTapReturns) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    Object* model = f.Model();
    Object* planet = model->Find("Planet");
    ASSERT_NE(planet, nullptr);
    AnimationState* spin = f.controller->placed._animation->State("Spin");
    ASSERT_NE(spin, nullptr);

    // What the tap will see: the ray to the planet and the angle between planet and camera.
    const Vec2 at = f.ScreenPointOf(*planet);
    auto hit = f.engine.System<PhysicsWorld>().Raycast(Camera::Main(f.engine)->ScreenPointToRay(at));
    ASSERT_TRUE(hit.has_value());
    // Dropping the height leaves the angle as seen from above, which is what a turn of the pivot
    // about its vertical axis can make up for.
    auto flat = [](Vec3 v) { return Vec3(v.x, 0, v.z); };
    const float angle =
        orvex::ARPlacement::Angle(flat(model->Position()), flat(planet->Position()), flat(Camera::Main(f.engine)->Owner().Position()));

    f.Tap(at);
    EXPECT_EQ(f.controller->nowBig.Get(), planet);
    EXPECT_EQ(spin->speed, 0.0f) << "the model's default animation pauses";
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves the number after it open.
    EXPECT_EQ(f.Status().rfind("旋转角", 0), 0u);
    // The zoom runs over time; 1.1 s lets it finish before the scale and the turn are measured.
    f.Run(1.1);
    // The distance from the camera to the hit point is used directly as the scale factor on all
    // three axes.
    EXPECT_TRUE(Near(model->LocalScale(), Vec3(hit->distance)));
    // DeltaAngle brings the yaw, read as 0 to 360, back to a signed angle: 350 becomes -10 and can
    // be compared with a negative expected value.
    EXPECT_NEAR(engine::DeltaAngle(0.0f, f.Pivot()->LocalEulerAngles().y), angle, 0.05f);

    // The screen point is computed again, since the zoom has moved the planet on the screen.
    f.Tap(f.ScreenPointOf(*planet));
    EXPECT_EQ(f.controller->nowBig.Get(), nullptr);
    EXPECT_EQ(spin->speed, 1.0f);
    f.Run(1.1);
    EXPECT_TRUE(Near(model->LocalScale(), Vec3(1.0f)));
}

// beforeBigTrans is recorded when the first planet is zoomed and must survive the switch to the
// second. Recording it again would store the enlarged scale, and the last tap would return to that
// instead of 1.
TEST(ShowcaseGestures, TappingAnotherPlanetWhileOneIsZoomedKeepsTheScaleRecordedFirst) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    Object* model = f.Model();
    Object* first = model->Find("Planet");
    Object* second = model->Find("Planet_b");

    f.Tap(f.ScreenPointOf(*first));
    f.Run(1.1);
    const Vec3 zoomed = model->LocalScale();
    // Without this the test could pass for nothing: if the first zoom left the scale at 1, the
    // recorded value would be 1 however often it was taken.
    ASSERT_FALSE(Near(zoomed, Vec3(1.0f)));
    f.Tap(f.ScreenPointOf(*second));
    EXPECT_EQ(f.controller->nowBig.Get(), second);
    EXPECT_TRUE(Near(f.controller->beforeBigTrans, Vec3(1.0f)));
    f.Run(1.1);
    f.Tap(f.ScreenPointOf(*second));
    f.Run(1.1);
    EXPECT_TRUE(Near(model->LocalScale(), Vec3(1.0f))) << "back to the scale before the first zoom";
}

// Showing a text and pausing the music belong together: both start with the tap on the planet and
// both end when the time is up, so each phase checks the pair.
TEST(ShowcaseGestures, ATextPartShowsForItsSoundOrFiveSecondsWithTheMusicPaused) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    Object* model = f.Model();
    AudioSource* music = f.controller->sounds.audioSource.Get();
    ASSERT_NE(music, nullptr);
    ASSERT_TRUE(music->IsPlaying()) << "the model has no music of its own: the app's background plays";
    EXPECT_EQ(music->clip, f.engine.System<orvex::SoundResources>().GetSound("Sound/ar_background"));

    // A text without a sound stays five seconds.
    Object* text = model->Find("Planet/Text");
    f.Tap(f.ScreenPointOf(*model->Find("Planet")));
    EXPECT_TRUE(text->ActiveSelf());
    EXPECT_TRUE(music->IsPaused());
    // The two runs straddle the limit: after 4.8 s the text must still be there, after 5.1 s it
    // must be gone.
    f.Run(4.8);
    EXPECT_TRUE(text->ActiveSelf());
    f.Run(0.3);
    EXPECT_FALSE(text->ActiveSelf());
    EXPECT_TRUE(music->IsPlaying());

    // A text with a sound stays as long as the sound.
    Object* hint = model->Find("Planet_b/Text_hint");
    const float length = hint->GetComponent<AudioSource>()->clip->Length();
    // A sound shorter than two seconds is needed to tell the two rules apart; with one of about
    // five seconds, the fixed duration would pass here as well.
    ASSERT_LT(length, 2.0f);
    f.Tap(f.ScreenPointOf(*model->Find("Planet_b")));
    EXPECT_TRUE(hint->ActiveSelf());
    EXPECT_TRUE(music->IsPaused());
    f.Run(length + 0.1);
    EXPECT_FALSE(hint->ActiveSelf());
    EXPECT_TRUE(music->IsPlaying());
}

TEST(ShowcaseGestures, TheOpenOptionPopupBlocksEveryGestureUntilItCloses) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    // The popup is opened through its real button, so popupIsShowing is set by the screen's own
    // code and not by the test.
    f.Tap(ElementCentre(f.engine, "imageBtn"));
    ASSERT_TRUE(f.Consts().popupIsShowing);

    // The popup's background covers the screen, so only two fingers could reach the model.
    const Vec2 centre{585.0f, 1266.0f};
    // The last argument leaves both fingers down, so the scale is checked in the middle of the
    // pinch; the fingers are lifted by hand below.
    f.Pinch(centre, 200.0f, 400.0f, 10, false);
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(1.0f)));
    f.engine.GetInput().QueueTouch(0, TouchPhase::Ended, centre);
    f.engine.GetInput().QueueTouch(1, TouchPhase::Ended, centre);
    f.Frame();
    // Lifting the fingers over the background may already have closed the popup. It is tapped only
    // if it is still open, and the assertion after it holds for both ways.
    if (f.Consts().popupIsShowing) f.Tap(ElementCentre(f.engine, "PopBg"));
    ASSERT_FALSE(f.Consts().popupIsShowing);

    f.Pinch(centre, 200.0f, 400.0f);
    // 400 / 200 = 2, starting from scale 1: the blocked pinch has left nothing behind that would
    // count now.
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(2.0f)));
    f.Drag(f.Empty(), f.Empty() + Vec2(100.0f, 0.0f));
    EXPECT_NEAR(f.Pivot()->LocalEulerAngles().y, 310.0f, 1e-3f);
}

TEST(ShowcaseGestures, NothingMovesWhileAPackageIsBeingFetched) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    // The flag alone stands for a running fetch, so no package has to be served. Without the
    // block, the drag would give a yaw of 310 and the pinch a scale of 2.
    f.Consts().startLoad = true;
    f.Drag(f.Empty(), f.Empty() + Vec2(100.0f, 0.0f));
    f.Pinch({585.0f, 1266.0f}, 200.0f, 400.0f);
    EXPECT_NEAR(f.Pivot()->LocalEulerAngles().y, 0.0f, 1e-3f);
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(1.0f)));
}

TEST(ShowcaseReset, ResetRemovesTheModelAndTheNextTouchPlacesItAgain) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    f.Place();
    // A handle tests false once its object is destroyed. A raw pointer would dangle after the
    // reset and could not be asked.
    Handle<Object> first = f.Model()->GetHandle();
    f.Drag(f.Empty(), f.Empty() + Vec2(100.0f, 0.0f));
    f.controller->ChangeTray("Tray_red");
    // The options are filled by hand so that the reset has something to clear; they would be empty
    // anyway otherwise, and the check below would prove nothing.
    f.Consts().nowAction = "Run";
    f.Consts().nowAngle = "point_front";
    f.Consts().nowWish = "w";
    ASSERT_NE(ui::FindElement(f.engine, "button1"), nullptr);

    f.Tap(ElementCentre(f.engine, "resetBtn"));
    EXPECT_FALSE(first) << "the placed model is destroyed";
    EXPECT_EQ(f.Model(), nullptr);
    EXPECT_TRUE(f.controller->floor.planeManager->IsEnabled());
    EXPECT_TRUE(f.controller->floor.ScanUIObj->ActiveSelf());
    for (ARPlane* plane : f.controller->floor.planeManager->Trackables()) EXPECT_TRUE(plane->Owner().ActiveSelf());
    for (const std::string* key : {&f.Consts().nowTray, &f.Consts().nowAction, &f.Consts().nowAngle, &f.Consts().nowWish})
        EXPECT_EQ(*key, "");
    EXPECT_EQ(ui::FindElement(f.engine, "button1"), nullptr) << "the effect buttons go";
    EXPECT_TRUE(f.controller->placed.arObjectToSpawn) << "the template stays";
    EXPECT_TRUE(f.controller->sounds.audioSource->IsPlaying()) << "the music starts again";

    f.Place();
    ASSERT_NE(f.Model(), nullptr);
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE));
    // One active model after the second placement shows that the reset did not leave the first one
    // in the scene beside it.
    EXPECT_EQ(CountNamed(f.engine, "Carriage"), 1);
    EXPECT_NE(ui::FindElement(f.engine, "button1"), nullptr) << "effect buttons for the new model";
}

TEST(ShowcaseHost, BackClearsTheOptionsAndSendsFinish) {
    // Android gets a call of its own name, while on iOS the same word travels as the argument of
    // iOSLog.
    const std::pair<PlatformKind, const char*> cases[] = {{PlatformKind::Android, "finish"}, {PlatformKind::IOS, "iOSLog(finish)"}};
    for (const auto& [kind, call] : cases) {
        ShowcaseFixture f(kind);
        // The back button lies above the loading screen and works while loading.
        f.LoadModel();
        f.Consts().nowTray = "Tray_red";
        f.Consts().nowAction = "Run";
        f.Tap(ElementCentre(f.engine, "backBtn"));
        EXPECT_TRUE(f.host.Called(call)) << call;
        EXPECT_EQ(f.Consts().nowTray, "");
        EXPECT_EQ(f.Consts().nowAction, "");
    }
}

TEST(ShowcaseHost, TheHostsMessageBecomesAToastOnTheScreen) {
    ShowcaseFixture f;
    f.LoadModelAndWait();
    // The message is addressed by object name and method name, with the text as its single
    // argument.
    f.engine.PostHostMessage("ARPlacement", "ShowAlertViewWithMessage", "已保存到相册");
    f.Frame();
    // The toast is created during the frame, so the layout is brought up to date before visibility
    // is read from the elements.
    f.engine.System<ui::UiSystem>().LayoutNow();
    bool shown = false;
    for (const ui::ElementInfo& e : f.engine.System<ui::UiSystem>().Elements())
        if (auto* text = e.object->GetComponent<ui::Text>(); text && text->text == "已保存到相册" && e.visible) shown = true;
    EXPECT_TRUE(shown);
}

// Both addresses are in the description and differ, so currentBundleURL shows which one was
// chosen. On a platform that is neither Android nor iOS there is no address.
TEST(ShowcaseHost, AModelDescriptionChoosesThePackageOfThePlatformAndItsCacheName) {
    struct Case {
        PlatformKind kind;
        std::optional<std::string> url;
    };
    const Case cases[] = {{PlatformKind::Android, "https://example.invalid/android.glb"},
                          {PlatformKind::IOS, "https://example.invalid/ios.glb"},
                          {PlatformKind::Other, std::nullopt}};
    for (const Case& c : cases) {
        ShowcaseFixture f(c.kind);
        nlohmann::json d = ShowcaseFixture::Description();
        d["config"]["modelUrl"] = "https://example.invalid/ios.glb";
        d["config"]["modelUrlForAndroid"] = "https://example.invalid/android.glb";
        // Cached under the model id and the stamp: nothing is fetched.
        f.Cache("m17", ModelPackage());
        f.engine.PostHostMessage("ARPlacement", "ShowModelUrl", d.dump());
        f.Frame();
        f.Frame();  // the cached package is handed over in the frame after the fetch began
        EXPECT_EQ(f.controller->package.currentBundleURL, c.url);
        EXPECT_EQ(f.controller->package.bundleName, "m17");
        // Without an address no template is loaded, even though a package with the right name lies
        // in the cache. The description itself is still stored, as the next lines check for all
        // three platforms.
        EXPECT_EQ(f.controller->placed.arObjectToSpawn.Get() != nullptr, c.url.has_value());
        ASSERT_TRUE(f.Consts().modelDetailBean.has_value());
        EXPECT_EQ(f.Consts().modelDetailBean->modelId, "m1");
    }
}

TEST(ShowcaseHost, ADescriptionThatDoesNotParseChangesNothing) {
    ShowcaseFixture f;
    // The closing brace is missing, so parsing fails. startLoad must stay false, since while it is
    // set the gestures are blocked.
    f.engine.PostHostMessage("ARPlacement", "ShowModelUrl", "{\"modelId\": 5");
    f.Frame();
    EXPECT_FALSE(f.Consts().modelDetailBean.has_value());
    EXPECT_FALSE(f.Consts().startLoad);
}

TEST(ShowcaseHost, TheElapsedTimeBarRunsFiveSecondsOnACacheHitThenTheLoadingScreenGoes) {
    ShowcaseFixture f;
    f.Cache("m17", ModelPackage());
    f.engine.PostHostMessage("ARPlacement", "ShowModelUrl", ShowcaseFixture::Description().dump());
    f.Frame();
    auto* screen = f.engine.FindObjectOfType<orvex::CanvasScript>();
    ASSERT_NE(screen, nullptr);
    f.Run(2.5);
    // 2.5 of 5 seconds is half the bar. The tolerance of 0.02 allows for 0.1 s, or six frames at
    // the fixed step.
    EXPECT_NEAR(screen->loading.sliderValue, 0.5f, 0.02f);
    EXPECT_TRUE(screen->loading.loadScreen->ActiveSelf());
    // Together with the first run this makes 5.1 s, just past the end of the bar.
    f.Run(2.6);
    EXPECT_TRUE(screen->loading.flag) << "the load-finished step ran";
    EXPECT_FALSE(screen->loading.loadScreen->ActiveSelf()) << "on iOS the loading screen goes at once";
    EXPECT_TRUE(f.host.Called("iOSLog(hideLoading)"));
}

// The bar's start time and the clock are one type: on the first frame the bar reads zero, not a
// rounding error below it, at any time of the engine's clock.
TEST(ShowcaseHost, TheElapsedTimeBarStartsAtZeroPercent) {
    ShowcaseFixture f;
    f.Cache("m17", ModelPackage());
    // A clock reading a float rounds upwards (as about half of them do).
    for (int i = 0; i < 10000 && static_cast<double>(static_cast<float>(f.engine.Time() + STEP)) <= f.engine.Time() + STEP; ++i) f.Frame();
    // The loop above may also end by reaching its frame limit. This makes sure it stopped because
    // the next frame's time really rounds up as a float.
    ASSERT_GT(static_cast<double>(static_cast<float>(f.engine.Time() + STEP)), f.engine.Time() + STEP);
    f.engine.PostHostMessage("ARPlacement", "ShowModelUrl", ShowcaseFixture::Description().dump());
    f.Frame();
    auto* screen = f.engine.FindObjectOfType<orvex::CanvasScript>();
    ASSERT_NE(screen, nullptr);
    // Compared exactly, without a tolerance: a start time rounded up to a float would lie after
    // the clock and give a tiny negative value, which a tolerance would hide.
    EXPECT_EQ(screen->loading.sliderValue, 0.0f);
    f.Frame();
    EXPECT_EQ(screen->loading.sliderText->text, "0.00%");
}

// ---- Under a phone's AR runtime: the host feeds the session -------------------------------------

namespace {

// The runtime's frame: the default device pose (1.5 m up, 45 degrees down) with a tracking state.
ARFrameFeed RuntimeFrame(TrackingState tracking) {
    // A reason is given just for limited tracking; the other states carry None. The pose is the
    // same for each state, so a test that wants a bad one has to overwrite it.
    return {.tracking = tracking,
            .reason = tracking == TrackingState::Limited ? TrackingReason::ExcessiveMotion : TrackingReason::None,
            .camera = ARSession::DefaultDevicePose()};
}

// A level floor plane of the runtime, `size` metres square, centred at `center`.
ARPlaneFeed RuntimeFloor(TrackableId id, Vec3 center, float size = 2.0f) { return {.id = id, .pose = {center}, .extents = {size, size}}; }

}  // namespace

TEST(ShowcaseUnderARuntime, PlacementWaitsWhileTrackingIsLimitedAndTheModelKeepsItsPlaceThroughALoss) {
    ShowcaseFixture f;
    ARSession& session = f.engine.System<ARSession>();
    // From here on the floor and the device pose come from what the test feeds, not from the
    // simulated room.
    session.EndSimulation();
    ASSERT_TRUE(session.FeedPlane(RuntimeFloor(7, {0, 0, 1.5f})));
    ASSERT_TRUE(session.FeedFrame(RuntimeFrame(TrackingState::Limited)));
    f.LoadModel();
    f.Tap({585.0f, 1266.0f});
    EXPECT_EQ(f.Model(), nullptr) << "no ray cast hits while tracking is limited";

    ASSERT_TRUE(session.FeedFrame(RuntimeFrame(TrackingState::Tracking)));
    f.Tap({585.0f, 1266.0f});
    ASSERT_NE(f.Model(), nullptr) << "placed once tracking is back";
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE));
    // The pivot, not the model, is tied to the plane; the model hangs below it and follows.
    EXPECT_EQ(session.AnchorPlane(*f.Pivot()), TrackableId{7});

    // Lost: the runtime's pose is garbage and the camera stays; the model stays where it was.
    ARFrameFeed lost = RuntimeFrame(TrackingState::NotTracking);
    lost.camera.position = Vec3(5, 5, 5);
    ASSERT_TRUE(session.FeedFrame(lost));
    f.Run(2.0);
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE));
    // The camera must not take over (5, 5, 5) while tracking is lost; it keeps the last pose that
    // was tracked.
    EXPECT_TRUE(Near(Camera::Main(f.engine)->Owner().Position(), ARSession::DefaultDevicePose().position));
    ASSERT_TRUE(session.FeedFrame(RuntimeFrame(TrackingState::Tracking)));
    f.Run(0.1);
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE));
}

TEST(ShowcaseUnderARuntime, AMergedFloorHandsTheModelOverAndARemovedOneLeavesItWhereItWas) {
    ShowcaseFixture f;
    ARSession& session = f.engine.System<ARSession>();
    session.EndSimulation();
    ASSERT_TRUE(session.FeedFrame(RuntimeFrame(TrackingState::Tracking)));
    ASSERT_TRUE(session.FeedPlane(RuntimeFloor(3, {0, 0, 1.5f}, 1.0f)));
    // Plane 3 covers x from -0.5 to 0.5 and plane 4 from 0.7 to 1.7, so the centre ray at x = 0
    // can hit only plane 3.
    ASSERT_TRUE(session.FeedPlane(RuntimeFloor(4, {1.2f, 0.01f, 1.5f}, 1.0f)));
    f.LoadModel();
    f.Tap({585.0f, 1266.0f});
    ASSERT_NE(f.Model(), nullptr);
    ASSERT_EQ(session.AnchorPlane(*f.Pivot()), TrackableId{3});

    // The runtime grows plane 4 over plane 3 (a little higher) and reports the merge.
    ASSERT_TRUE(session.FeedPlane(RuntimeFloor(4, {0.6f, 0.01f, 1.5f}, 3.0f)));
    ASSERT_TRUE(session.FeedPlaneMerged(3, 4));
    f.Run(0.1);
    EXPECT_EQ(session.AnchorPlane(*f.Pivot()), TrackableId{4});
    // The surviving plane lies 0.01 m higher, ten times the tolerance of Near, so a model that
    // snapped to it would fail here.
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE)) << "no jump to the surviving plane";

    ASSERT_TRUE(session.FeedPlaneRemoved(4));
    f.Run(0.1);
    // With its last plane gone the pivot has no anchor any more, yet it must keep its position.
    EXPECT_EQ(session.AnchorPlane(*f.Pivot()), std::nullopt);
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE));
}

TEST(ShowcaseUnderARuntime, AWallUnderTheScreenCentreTakesNoModel) {
    ShowcaseFixture f;
    ARSession& session = f.engine.System<ARSession>();
    session.EndSimulation();
    ASSERT_TRUE(session.FeedFrame(RuntimeFrame(TrackingState::Tracking)));
    // A wall 1 m ahead, facing the device (its normal, the pose's +y, points back at it).
    ASSERT_TRUE(session.FeedPlane(
        {.id = 5, .pose = {{0, 1.0f, 1.0f}, EulerToQuat({-90, 0, 0})}, .extents = {3, 3}, .alignment = PlaneAlignment::Vertical}));
    f.LoadModel();
    // From 1.5 m up at 45 degrees, the centre ray meets the wall 1 m ahead at a height of 0.5 m.
    // The wall spans heights from -0.5 to 2.5 m, so the ray does hit it, and the refusal is due to
    // its orientation.
    f.Tap({585.0f, 1266.0f});
    EXPECT_EQ(f.Model(), nullptr);
    // The wall goes; the floor behind it takes the model at the next touch.
    ASSERT_TRUE(session.FeedPlaneRemoved(5));
    ASSERT_TRUE(session.FeedPlane(RuntimeFloor(6, {0, 0, 1.5f})));
    f.Tap({585.0f, 1266.0f});
    ASSERT_NE(f.Model(), nullptr);
    EXPECT_TRUE(Near(f.Model()->Position(), FLOOR_UNDER_CENTRE));
}
