// The screen inside the real showcase scene: built over the scene's UI root, addressed by the host,
// and wired to the scene controller.

#include <gtest/gtest.h>

#include "ScreenFixture.h"
#include "module/scenes/ShowcaseScene.h"
#include "support/ModuleFixture.h"

using namespace engine;
using screen_test::RecordingHost;
using screen_test::STEP;

namespace {

// Starts the module with the real showcase scene on a chosen platform and runs one frame, after
// which the tests act as the host or as a finger and look at the canvas. Host messages and touches
// are queued first and take effect in the frame that follows, so a frame runs before each result
// is read. Calls to the host collect in one list from startup on.
struct SceneFixture {
    explicit SceneFixture(PlatformKind kind)
        : engine(EngineSettings{.platform = {.kind = kind, .screenWidth = 750, .screenHeight = 1624}}) {
        // The host is attached before the module exists, so calls made while the scene starts are
        // recorded as well.
        engine.GetPlatform().SetHost(&host);
        orvex::ModuleSettings settings;
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        testsupport::CreateModuleWith(engine, std::move(settings), orvex::scenes::SHOWCASE_SCENE);
        engine.Frame(STEP);
    }
    // The press and the release get a frame each. A failed ASSERT_TRUE returns from Tap only, and
    // the calling test carries on.
    void Tap(const std::string& element) {
        const std::optional<Vec2> at = ui::ElementScreenCenter(engine, element);
        ASSERT_TRUE(at) << element;
        engine.GetInput().QueueTouch(0, TouchPhase::Began, *at);
        engine.Frame(STEP);
        engine.GetInput().QueueTouch(0, TouchPhase::Ended, *at);
        engine.Frame(STEP);
    }
    // Declared before the engine, which holds its address, so it is destroyed after the engine.
    RecordingHost host;
    Engine engine;
};

}  // namespace

TEST(ShowcaseScreenInScene, TheScreenIsBuiltOverTheSceneUiRootAndTheHostReachesIt) {
    SceneFixture f(PlatformKind::Android);
    Object* canvas = f.engine.FindObject("Canvas");
    ASSERT_NE(canvas, nullptr);
    for (const char* name :
         {"imageBtn", "photoBtn", "resetBtn", "baseBtn", "actionBtn", "wishBtn", "mutiplyLine", "effectList", "loadScreen", "backBtn"})
        EXPECT_NE(canvas->Find(name), nullptr) << name;
    EXPECT_EQ(canvas->GetChild(canvas->ChildCount() - 1)->Name(), "backBtn") << "nothing of the scene lies over it";

    f.engine.PostHostMessage("CanvasScript", "editText", "请稍候");
    f.engine.Frame(STEP);
    EXPECT_EQ(canvas->Find("loadScreen/cover/waitText")->GetComponent<ui::Text>()->text, "请稍候");
}

TEST(ShowcaseScreenInScene, TheBackButtonLeavesWhileTheModelIsStillLoading) {
    SceneFixture f(PlatformKind::Android);
    // Drops what startup recorded, so the comparison below sees the tap alone.
    f.host.calls.clear();
    // The overlay must still be up, otherwise the tap would prove nothing about leaving during
    // loading.
    ASSERT_TRUE(f.engine.FindObject("Canvas")->Find("loadScreen")->ActiveSelf());
    f.Tap("backBtn");
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"activity finish"});
}

TEST(ShowcaseScreenInScene, TheAlertTextOfTheHostBecomesAToastOnTheScreen) {
    SceneFixture f(PlatformKind::IOS);
    f.engine.PostHostMessage("ARPlacement", "ShowAlertViewWithMessage", "网络不佳");
    f.engine.Frame(STEP);
    Object* canvas = f.engine.FindObject("Canvas");
    // A toast is added as the last child, which places it even after backBtn.
    Object* toast = canvas->GetChild(canvas->ChildCount() - 1);
    ASSERT_EQ(toast->ChildCount(), 1u);
    EXPECT_EQ(toast->GetChild(0)->GetComponent<ui::Text>()->text, "网络不佳");
}
