// The model options of the showcase controller: camera angles, built-in and packaged trays,
// wishes, actions with their sounds, the scale buttons and the firework show, on a placed model.

#include "ShowcaseFixture.h"
#include "module/content/SoundResources.h"
#include "module/overlays/GameOverlays.h"

using namespace showcase_test;
using orvex::ConfigBean;

namespace {

// Puts the same address into both platform fields, so an option works alike whichever PlatformKind
// the fixture runs. Without an address the fields stay unset, and a tray or wish can then come
// from the cache under its key.
ConfigBean Option(const std::string& key, const std::optional<std::string>& url = std::nullopt,
                  const std::optional<std::string>& soundUrl = std::nullopt) {
    ConfigBean bean;
    bean.key = key;
    bean.name = key;
    bean.modelUrl = url;
    bean.modelUrlForAndroid = url;
    bean.soundUrl = soundUrl;
    return bean;
}

// Starts a test with a model already loaded and placed, which the options need before they do
// anything. The three packages go into the cache, so choosing them attaches them within the call,
// without a download.
struct Placed : ShowcaseFixture {
    explicit Placed(PlatformKind kind = PlatformKind::IOS, nlohmann::json config = nlohmann::json::object(),
                    const std::string& modelName = "Carriage")
        : ShowcaseFixture(kind, std::move(config)) {
        LoadModelAndWait(ModelPackage(modelName));
        Place();
        // An ASSERT cannot be used in a constructor, because it returns from the function with a
        // value. This check records the failure and the test goes on.
        EXPECT_NE(Model(), nullptr);
        // Trays of their own package, in the cache under their keys.
        Cache("trayA", TrayPackage("TrayA", 0.3f));
        Cache("trayB", TrayPackage("TrayB", 0.2f));
        Cache("wishA", TrayPackage("WishA", 0.6f));
    }
};

}  // namespace

// A model is loaded but not placed, so there is nothing to turn, dress or animate. The keys must
// stay empty as well: choosing a recorded key again undoes the option, so a key kept from here
// would make the first real tap count as the second.
TEST(ShowcaseOptions, EveryOptionWaitsForAPlacedModel) {
    ShowcaseFixture f;
    f.LoadModel();
    f.controller->ChangeVisualAngle("point_front");
    f.controller->ChangeTray("Tray_red");
    f.controller->NewChangeTray(Option("trayA"));
    f.controller->NewChangeWish(Option("wishA"));
    f.controller->NewChangeAction(Option("Run"));
    f.controller->ChangeAction("Run");
    for (const std::string* key : {&f.Consts().nowAngle, &f.Consts().nowTray, &f.Consts().nowWish, &f.Consts().nowAction})
        EXPECT_EQ(*key, "");
}

TEST(ShowcaseOptions, TheSameCameraAngleTwiceTurnsOnceAndThenOnlyClearsTheKey) {
    struct Case {
        const char* key;
        float yaw;
        const char* status;
    };
    // A direct child, and a path of child names.
    const Case cases[] = {{"point_front", 30.0f, "-15"}, {"Planet/Text", 0.0f, "0"}};
    for (const Case& c : cases) {
        Placed f;
        f.controller->ChangeVisualAngle(c.key);
        EXPECT_EQ(f.Consts().nowAngle, c.key);
        EXPECT_NEAR(DeltaAngle(0.0f, f.Model()->LocalEulerAngles().y), c.yaw, 1e-3f) << c.key;
        EXPECT_NEAR(f.controller->gestures.mouseLook.x, -c.yaw, 1e-3f);
        EXPECT_EQ(f.Status(), c.status);

        f.controller->ChangeVisualAngle(c.key);
        EXPECT_EQ(f.Consts().nowAngle, "");
        EXPECT_NEAR(DeltaAngle(0.0f, f.Model()->LocalEulerAngles().y), c.yaw, 1e-3f) << "the model stays turned";
    }
}

TEST(ShowcaseOptions, ADragAfterACameraAngleGoesOnFromIt) {
    Placed f;
    f.controller->ChangeVisualAngle("point_front");
    // The sum is -30 + 50 = 20, and the yaw is its opposite, -20. A drag that started again from
    // zero would end at -50. The turn is read from the pivot, while the camera angle was read from
    // the model below it.
    f.Drag(f.Empty(), f.Empty() + Vec2(100.0f, 0.0f));
    // mouseLook was (-30, 0); 100 pixels add 50.
    EXPECT_NEAR(DeltaAngle(0.0f, f.Pivot()->LocalEulerAngles().y), -20.0f, 1e-3f);
}

TEST(ShowcaseOptions, AnUnknownCameraPointIsRecordedWithoutATurnAndClosesThePopup) {
    Placed f;
    // The popup is opened first, and the ASSERT confirms it; otherwise the closing checked at the
    // end would hold even if ChangeVisualAngle did nothing about it.
    f.Tap(ui::ElementScreenCenter(f.engine, "imageBtn").value());
    ASSERT_TRUE(f.Consts().popupIsShowing);
    f.controller->ChangeVisualAngle("no_such_point");
    EXPECT_EQ(f.Consts().nowAngle, "no_such_point");
    EXPECT_NEAR(f.Model()->LocalEulerAngles().y, 0.0f, 1e-3f);
    EXPECT_FALSE(f.Consts().popupIsShowing);
}

TEST(ShowcaseOptions, BuiltInTraysFromTheHostShowOneAndToggle) {
    Placed f;
    Object* red = f.Model()->Find("Tray_red");
    Object* blue = f.Model()->Find("Tray_blue");
    // A host message is posted, not called directly, so a frame is run before its effect is
    // checked.
    auto host = [&](const std::string& key) {
        f.engine.PostHostMessage("ARPlacement", "ChangeTray", key);
        f.Frame();
    };
    host("Tray_red");
    EXPECT_TRUE(red->ActiveSelf());
    EXPECT_FALSE(blue->ActiveSelf());
    EXPECT_EQ(f.Consts().nowTray, "Tray_red");
    host("Tray_blue");
    EXPECT_FALSE(red->ActiveSelf());
    EXPECT_TRUE(blue->ActiveSelf());
    EXPECT_EQ(f.Consts().nowTray, "Tray_blue");
    // The key that is already recorded switches its tray off and empties nowTray, where a
    // different key would swap the trays.
    host("Tray_blue");
    EXPECT_FALSE(blue->ActiveSelf());
    EXPECT_EQ(f.Consts().nowTray, "");

    // A child that is not in the tray list is not touched.
    f.Model()->Find("Effect_fire")->SetActive(true);
    // The effect was switched on beforehand, so a handler that hid or toggled it would be noticed.
    // The empty nowTray shows that the name was not recorded either.
    host("Effect_fire");
    EXPECT_TRUE(f.Model()->Find("Effect_fire")->ActiveSelf());
    EXPECT_EQ(f.Consts().nowTray, "");
}

TEST(ShowcaseOptions, TrayBReplacesTrayAAndTheAttachedTrayChosenAgainGoes) {
    Placed f;
    f.controller->NewChangeTray(Option("trayA", "https://example.invalid/a.glb"));
    f.Frame();  // a cached package is handed over in the next frame
    Handle<Object> a = f.controller->placed.newTray;
    ASSERT_TRUE(a);
    EXPECT_EQ(a->Name(), "TrayA");
    EXPECT_EQ(a->Parent(), f.Pivot());
    EXPECT_TRUE(Near(a->LocalScale(), Vec3(1.0f))) << "a tenth of the template";
    EXPECT_TRUE(Near(a->LocalPosition(), {0.0f, 0.3f, 0.0f})) << "at the template's own height";
    EXPECT_TRUE(Near(f.controller->placed.InitTrayScale, Vec3(1.0f)));
    EXPECT_NEAR(f.controller->placed.InitalY, 0.3f, 1e-5f);
    EXPECT_EQ(f.Consts().nowTray, "trayA");

    f.controller->NewChangeTray(Option("trayB", "https://example.invalid/b.glb"));
    EXPECT_EQ(f.Consts().nowTray, "trayB");
    f.Frame();
    ASSERT_TRUE(f.controller->placed.newTray);
    EXPECT_EQ(f.controller->placed.newTray->Name(), "TrayB");
    f.Frame();
    EXPECT_FALSE(a) << "tray A is destroyed";

    Handle<Object> b = f.controller->placed.newTray;
    f.controller->NewChangeTray(Option("trayB", "https://example.invalid/b.glb"));
    f.Frame();
    EXPECT_FALSE(b);
    EXPECT_FALSE(f.controller->placed.newTray);
    EXPECT_EQ(f.Consts().nowTray, "");
}

TEST(ShowcaseOptions, ATrayFetchedFromTheNetworkIsRecordedAtOnceAndShownWhenItArrives) {
    ContentServer server;
    server.Add("/trays/trayC.glb", TrayPackage("TrayC", 0.3f));
    Placed f;
    f.controller->NewChangeTray(Option("trayA", "https://example.invalid/a.glb"));
    f.Frame();
    Handle<Object> a = f.controller->placed.newTray;
    ASSERT_TRUE(a);

    f.controller->NewChangeTray(Option("trayC", server.Url("/trays/trayC.glb")));
    EXPECT_EQ(f.Consts().nowTray, "trayC") << "recorded from the start";
    EXPECT_FALSE(f.controller->placed.newTray);
    EXPECT_TRUE(f.Consts().startLoad);
    f.Frame();
    EXPECT_FALSE(a) << "tray A goes at once";

    ASSERT_TRUE(f.RunUntil([&] { return bool(f.controller->placed.newTray); }));
    EXPECT_EQ(f.controller->placed.newTray->Name(), "TrayC");
    EXPECT_FALSE(f.Consts().startLoad);
    EXPECT_TRUE(fs::exists(f.dir / "cache" / "trayC")) << "kept in the cache under its key";
}

TEST(ShowcaseOptions, ATrayAttachedAfterAPinchMatchesTheModelsSize) {
    Placed f;
    f.Pinch({585.0f, 1266.0f}, 200.0f, 400.0f);
    ASSERT_TRUE(Near(f.Model()->LocalScale(), Vec3(2.0f)));
    f.controller->NewChangeTray(Option("trayA"));
    f.Frame();
    ASSERT_TRUE(f.controller->placed.newTray);
    EXPECT_TRUE(Near(f.controller->placed.newTray->LocalScale(), Vec3(2.0f)));
    EXPECT_TRUE(Near(f.controller->placed.newTray->LocalPosition(), {0.0f, 0.6f, 0.0f}));
}

TEST(ShowcaseOptions, PinchAndScaleButtonsScaleTrayAndWishWithTheModel) {
    Placed f;
    // One option at a time, as a person picks them: each package is handed over in the frame after.
    f.controller->NewChangeTray(Option("trayA"));
    f.Frame();
    f.controller->NewChangeWish(Option("wishA"));
    f.Frame();
    Object* tray = f.controller->placed.newTray.Get();
    Object* wish = f.controller->placed.newWish.Get();
    ASSERT_TRUE(tray && wish);
    EXPECT_EQ(f.Consts().nowWish, "wishA");
    EXPECT_TRUE(Near(wish->LocalPosition(), {0.0f, 0.6f, 0.0f}));

    // The pinch takes its starting size and height from the wish, attached last.
    f.Pinch({585.0f, 1266.0f}, 200.0f, 300.0f);
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(1.5f)));
    EXPECT_TRUE(Near(wish->LocalScale(), Vec3(1.5f)));
    EXPECT_TRUE(Near(wish->LocalPosition(), {0.0f, 0.9f, 0.0f}));
    EXPECT_TRUE(Near(tray->LocalPosition(), {0.0f, 0.9f, 0.0f}));

    // The 3X button: the placement size times three, over one second.
    f.Tap(ui::ElementScreenCenter(f.engine, "mutiply_3x").value());
    f.Run(0.5);
    EXPECT_FALSE(Near(f.Model()->LocalScale(), Vec3(3.0f)));
    f.Run(0.6);
    EXPECT_TRUE(Near(f.Model()->LocalScale(), Vec3(3.0f)));
    EXPECT_TRUE(Near(tray->LocalScale(), Vec3(3.0f)));
    EXPECT_TRUE(Near(wish->LocalScale(), Vec3(3.0f)));
}

TEST(ShowcaseOptions, StoppingAnActionPutsTheModelBackAtItsFirstFrameAndPlace) {
    Placed f;
    const Vec3 placedAt = f.Model()->Position();
    f.controller->NewChangeAction(Option("Run"));
    EXPECT_EQ(f.Consts().nowAction, "Run");
    EXPECT_EQ(f.Status(), "Sound:");
    EXPECT_TRUE(f.controller->placed._animation->IsPlaying("Run"));
    f.Run(0.5);
    EXPECT_GT(f.Model()->LocalPosition().z, 0.3f) << "the action moves the model";

    f.controller->NewChangeAction(Option("Run"));
    EXPECT_EQ(f.Consts().nowAction, "");
    EXPECT_FALSE(f.controller->placed._animation->IsPlaying());
    EXPECT_TRUE(Near(f.Model()->Position(), placedAt));
    f.Run(0.2);
    EXPECT_TRUE(Near(f.Model()->Position(), placedAt)) << "nothing plays on";

    // The host's form, without sound.
    f.engine.PostHostMessage("ARPlacement", "ChangeAction", "Run");
    f.Run(0.5);
    EXPECT_EQ(f.Consts().nowAction, "Run");
    EXPECT_GT(f.Model()->LocalPosition().z, 0.3f);
    f.engine.PostHostMessage("ARPlacement", "ChangeAction", "Run");
    f.Frame();
    EXPECT_EQ(f.Consts().nowAction, "");
    EXPECT_TRUE(Near(f.Model()->Position(), placedAt));
}

TEST(ShowcaseOptions, AnActionsSoundPlaysInPlaceOfTheMusicUntilTheActionStops) {
    ContentServer server;
    server.Add("/sounds/Run.mp3", ClickMp3());
    Placed f;
    AudioSource* source = f.controller->sounds.audioSource.Get();
    const auto music = f.engine.System<orvex::SoundResources>().GetSound("Sound/ar_background");
    ASSERT_EQ(source->clip, music);

    const std::string url = server.Url("/sounds/Run.mp3");
    f.controller->NewChangeAction(Option("Run", std::nullopt, url));
    EXPECT_EQ(f.Status(), "Sound:" + url);
    ASSERT_TRUE(f.RunUntil([&] { return source->clip != music; }));
    EXPECT_TRUE(source->loop);
    EXPECT_TRUE(source->IsPlaying());

    f.controller->NewChangeAction(Option("Run", std::nullopt, url));
    EXPECT_EQ(source->clip, music) << "the music comes back";
    EXPECT_TRUE(source->IsPlaying());
}

TEST(ShowcaseOptions, ACountdownShowFiresItsSoundThreeSecondsAfterTheCountdown) {
    ContentServer server;
    server.Add("/fireworks/Sound/Fireworks.mp3", ClickMp3());
    // The sound setting is relative to the content address.
    nlohmann::json config = {{"content", {{"baseUrl", server.Url("/")}}},
                             {"showcase", {{"fireworksSoundUrl", "fireworks/Sound/Fireworks.mp3"}}}};
    Placed f(PlatformKind::IOS, config, "Show_DJS_01");
    EXPECT_EQ(f.controller->sounds.fireworksSoundUrl, server.Url("/fireworks/Sound/Fireworks.mp3"));
    AudioSource* source = f.controller->sounds.audioSource.Get();
    auto* countDown = f.engine.FindObjectOfType<orvex::GameCountDownScreen>();

    const double firedAt = f.engine.Time();
    f.controller->PlayFireworks();
    EXPECT_TRUE(countDown->gameCountDownScreenView) << "the 3-2-1 overlay";
    EXPECT_EQ(source->clip, f.engine.System<orvex::SoundResources>().GetSound("Sound/countdown"));
    EXPECT_FALSE(source->loop);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(f.controller->placed._animation->IsPlaying("Spin")) << "the show is the default animation";

    const auto countdownClip = source->clip;
    f.Run(2.9);
    EXPECT_EQ(source->clip, countdownClip);
    ASSERT_TRUE(f.RunUntil([&] { return source->clip != countdownClip && source->clip; }));
    EXPECT_TRUE(source->loop);
    EXPECT_GE(f.engine.Time() - firedAt, 3.0);
}

TEST(ShowcaseOptions, AShowWithoutACountdownBurnsAtOnce) {
    ContentServer server;
    server.Add("/fireworks/Sound/Burn_Fireworks.mp3", ClickMp3());
    nlohmann::json config = {{"showcase", {{"burnFireworksSoundUrl", server.Url("/fireworks/Sound/Burn_Fireworks.mp3")}}}};
    Placed f(PlatformKind::IOS, config);
    AudioSource* source = f.controller->sounds.audioSource.Get();
    const auto music = source->clip;
    auto* countDown = f.engine.FindObjectOfType<orvex::GameCountDownScreen>();

    f.controller->PlayFireworks();
    EXPECT_FALSE(countDown->gameCountDownScreenView);
    ASSERT_TRUE(f.RunUntil([&] { return source->clip != music; }));
    EXPECT_TRUE(source->loop);
}

TEST(ShowcaseTestSwitch, TheSampleDescriptionLoadsItsModelWithoutTheHost) {
    ContentServer server;
    server.Add("/content/sample/m_ios.glb", ModelPackage("Sample"));
    nlohmann::json config = nlohmann::json::parse(R"json({
        "showcase": {
            "isTest": true,
            "sampleDescription": {
                "modelId": "sample", "name": "样例",
                "config": {
                    "modelUrl": "sample/m_ios.glb",
                    "modelUrlForAndroid": "sample/m_android.glb",
                    "actionList": [{"key": "Run", "soundUrl": "sample/Run.mp3"}]
                }
            }
        }})json");
    config["content"]["baseUrl"] = server.Url("/content/");
    // The iOS address is taken on every platform.
    ShowcaseFixture f(PlatformKind::Android, config);
    EXPECT_TRUE(f.Consts().isDebug);
    ASSERT_TRUE(f.Consts().modelDetailBean.has_value());
    EXPECT_EQ(f.Consts().modelDetailBean->config->actionList->front().soundUrl, server.Url("/content/sample/Run.mp3"));
    EXPECT_EQ(f.controller->package.bundleName, "sample");
    EXPECT_EQ(f.controller->package.currentBundleURL, server.Url("/content/sample/m_ios.glb"));
    ASSERT_TRUE(f.RunUntil([&] { return bool(f.controller->placed.arObjectToSpawn); }));
    f.Run(0.6);
    f.Tap({585.0f, 1266.0f});
    ASSERT_NE(f.Model(), nullptr);
    EXPECT_EQ(f.Model()->Name(), "Sample");
}

TEST(ShowcaseTestSwitch, OffTheSceneWaitsForTheHost) {
    // The sample description is present on purpose: isTest alone must keep it from being loaded.
    nlohmann::json config = {{"showcase", {{"isTest", false}, {"sampleDescription", {{"modelId", "sample"}}}}}};
    ShowcaseFixture f(PlatformKind::Android, config);
    f.Run(0.5);
    EXPECT_FALSE(f.Consts().isDebug);
    EXPECT_FALSE(f.Consts().modelDetailBean.has_value());
    EXPECT_FALSE(f.Consts().startLoad);
}

TEST(ShowcaseOptions, ATrayThatArrivesAfterAResetIsNotAttached) {
    ContentServer server;
    server.Add("/trays/trayC.glb", TrayPackage("TrayC", 0.3f));
    Placed f;
    f.controller->NewChangeTray(Option("trayC", server.Url("/trays/trayC.glb")));
    f.controller->Reset();
    ASSERT_TRUE(f.RunUntil([&] { return !f.Consts().startLoad; }));
    f.Frame();
    EXPECT_FALSE(f.controller->placed.newTray);
    EXPECT_EQ(f.Pivot()->ChildCount(), 0u);
    f.Place();
    ASSERT_NE(f.Model(), nullptr);
    EXPECT_EQ(f.Pivot()->ChildCount(), 1u) << "the new pivot holds the model only";
}
