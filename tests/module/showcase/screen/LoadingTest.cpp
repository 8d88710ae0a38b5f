// The loading screen: its progress bar and percentage, its message line set by the host, and the
// load-finished step on each platform.

#include <gtest/gtest.h>

#include "ScreenFixture.h"

using namespace engine;
using screen_test::Model;
using screen_test::ScreenFixture;

namespace {

// Runs the screen without a scene controller, so each test calls its methods directly and then
// reads the widgets, the overlay's active flag or the recorded host calls. The fixture clears the
// host's record after building the screen, which lets a test compare the whole list of calls.
// LoadScreen looks the overlay up through its parent, and that still finds it after it has been
// hidden. Platform behaviour is chosen by the kind given to the fixture.
Object* LoadScreen(ScreenFixture& f) { return f.engine.FindObject("Canvas")->Find("loadScreen"); }

}  // namespace

TEST(ShowcaseLoading, ThePercentageHasTwoDecimalsAndTheBarFollowsTheValue) {
    ScreenFixture f;
    EXPECT_EQ(f.Screen().loading.sliderText->text, "0.00%") << "the screen starts at zero";
    // The value goes up, back to zero and up again, so the bar must follow it in both directions.
    // 0.256 must keep its trailing zero as 25.60%, and 0.0125 needs both decimals to read 1.25%.
    const std::pair<float, const char*> cases[] = {
        {0.5f, "50.00%"}, {0.0f, "0.00%"}, {1.0f, "100.00%"}, {0.256f, "25.60%"}, {0.0125f, "1.25%"}};
    for (const auto& [value, text] : cases) {
        f.Screen().getSliderValue(value);
        f.Frame();
        EXPECT_EQ(f.Screen().loading.sliderText->text, text) << value;
        EXPECT_FLOAT_EQ(f.Screen().loading.slider->Value(), value);
    }
}

TEST(ShowcaseLoading, TheHostSetsTheMessageLine) {
    ScreenFixture f;
    f.engine.PostHostMessage("CanvasScript", "editText", "正在下载模型");
    f.Frame();
    EXPECT_EQ(f.Screen().loading.waitText->text, "正在下载模型");
}

TEST(ShowcaseLoading, AndroidTellsTheHostOnceAndKeepsTheLoadingScreenThreeSeconds) {
    ScreenFixture f(PlatformKind::Android);
    f.Consts().modelDetailBean = Model({.wish = {"w"}});
    f.Screen().HiddenLoadScreen();
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"activity hideLoading"});
    // 2.9 s is 174 frames of 1/60 s, just short of the limit.
    f.Run(2.9);
    EXPECT_TRUE(LoadScreen(f)->ActiveSelf()) << "still shown before 3 s";
    // The controller calls the step on every frame after loading; the host hears of it once.
    f.Screen().HiddenLoadScreen();
    // Another 12 frames bring the total to 3.1 s since the first call. If the repeated call
    // restarted the wait, the overlay would still be up here.
    f.Run(0.2);
    EXPECT_FALSE(LoadScreen(f)->ActiveSelf());
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"activity hideLoading"});
    EXPECT_TRUE(f.Screen().loading.flag);
}

TEST(ShowcaseLoading, IOSHidesTheLoadingScreenAtOnceAndOtherPlatformsNever) {
    {
        ScreenFixture f(PlatformKind::IOS);
        f.Screen().HiddenLoadScreen();
        // No frame has run since the call, so the hiding has to happen inside it.
        EXPECT_FALSE(LoadScreen(f)->ActiveSelf());
        EXPECT_EQ(f.host.calls, std::vector<std::string>{"ios iOSLog(hideLoading)"});
    }
    {
        ScreenFixture f(PlatformKind::Other);
        f.Screen().HiddenLoadScreen();
        // Five seconds is well past the three that Android waits, so a delayed hide would show up
        // too.
        f.Run(5);
        EXPECT_TRUE(LoadScreen(f)->ActiveSelf());
        EXPECT_TRUE(f.host.calls.empty());
    }
}

TEST(ShowcaseLoading, TheBackButtonLiesOverTheLoadingScreen) {
    ScreenFixture f;
    const std::optional<Vec2> at = ui::ElementScreenCenter(f.engine, "backBtn");
    ASSERT_TRUE(at);
    const Object* hit = f.engine.System<ui::UiSystem>().Raycast(*at);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->Name(), "backBtn");
    // Anywhere else the loading screen catches the finger.
    const Object* elsewhere = f.engine.System<ui::UiSystem>().Raycast({375, 300});
    ASSERT_NE(elsewhere, nullptr);
    EXPECT_TRUE(elsewhere->IsChildOf(LoadScreen(f)) || elsewhere == LoadScreen(f)) << elsewhere->Path();
}

TEST(ShowcaseLoading, AToastIsABoxWithTheTextOverTheScreenGoneAfterTwoSeconds) {
    ScreenFixture f;
    f.Screen().ShowToast("音频加载异常");
    Object* canvas = f.engine.FindObject("Canvas");
    Object* box = canvas->GetChild(canvas->ChildCount() - 1);
    EXPECT_EQ(box->GetComponent<ui::Image>()->PictureName(), "bc_square_v");
    EXPECT_EQ(box->GetChild(0)->GetComponent<ui::Text>()->text, "音频加载异常");
    // A handle is kept because the box is destroyed while the frames run. The raw pointer would
    // dangle, whereas the handle then tests false.
    Handle<Object> handle = box->GetHandle();
    f.Run(2.1);
    EXPECT_FALSE(handle);
}

TEST(ShowcaseLoading, TheWholeScreenCanBeHiddenAndShown) {
    ScreenFixture f;
    f.Screen().ChangeCavansStatu(false);
    EXPECT_FALSE(f.engine.FindObject("Canvas"));
    // The screen script sits on an object of its own, not below Canvas, so it can still be reached
    // to show the canvas again.
    f.Screen().ChangeCavansStatu(true);
    EXPECT_TRUE(f.engine.FindObject("Canvas"));
}
