// The fireworks from the show list to firing and reset, through the real frame loop against the
// development gateway serving the sample content.

#include "FireworksFixture.h"

using namespace fireworks_test;

namespace {

// Tells whether a clip name finishes with the given path, so whatever stands before it does not
// matter. The length check has to come first: with a shorter text, such as the empty name
// ClipName() gives when no clip is set, text.size() - end.size() would wrap round to a huge
// position and compare would throw.
bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct FiringCase {
    const char* modelId;
    bool countdown;
};

class Firing : public ::testing::TestWithParam<FiringCase> {};

// Runs once per entry of the Shows suite below. Both cases share the way up to the tap on the fire
// button and the final checks; the countdown flag picks what is expected in between.
TEST_P(Firing, ACountdownShowCountsDownAndStreamsTheFireworks3sLaterAnyOtherBurnsAtOnce) {
    FireworksFixture f;
    f.HandOver();
    // HandOver and StartAndPlace assert inside themselves, and a failed ASSERT leaves only the
    // helper. The test body then carries on, so the first failure in the log is the one to read.
    f.StartAndPlace(GetParam().modelId);
    ASSERT_TRUE(f.Click("FireworkButton"));

    if (GetParam().countdown) {
        EXPECT_EQ(f.ClipName(), "Sound/countdown");
        EXPECT_FALSE(f.Audio().loop);
        EXPECT_TRUE(f.Audio().IsPlaying());
        EXPECT_NE(f.engine.FindObjectOfType<orvex::GameCountDownScreen>()->gameCountDownScreenView.Get(), nullptr);
        // 2.8 s stops just short of the 3 s after which the firework sound may start, so the
        // countdown clip must still be the current one. The wait that follows leaves room for the
        // streaming itself.
        f.Run(2.8);
        EXPECT_EQ(f.ClipName(), "Sound/countdown") << "the firework sound waits for the countdown";
        ASSERT_TRUE(f.RunUntil([&] { return EndsWith(f.ClipName(), "Sound/Fireworks.mp3"); }));
    } else {
        ASSERT_TRUE(f.RunUntil([&] { return EndsWith(f.ClipName(), "Sound/Burn_Fireworks.mp3"); }));
        // Time() is the engine's clock and not the time since the tap, so this bound also takes in
        // the hand-over, the load and the placing.
        EXPECT_LT(f.engine.Time(), 10.0);
        EXPECT_EQ(f.engine.FindObjectOfType<orvex::GameCountDownScreen>()->gameCountDownScreenView.Get(), nullptr);
    }
    EXPECT_TRUE(f.Audio().loop);
    EXPECT_TRUE(f.Audio().IsPlaying());
    EXPECT_TRUE(f.controller->placed._animation->IsPlaying());
}

// The generator names each case after its model id. GoogleTest wants such names unique and made of
// letters, digits and underscores, which a new id must keep to.
INSTANTIATE_TEST_SUITE_P(Shows, Firing, ::testing::Values(FiringCase{"fw002", true}, FiringCase{"fw001", false}),
                         [](const auto& info) { return std::string(info.param.modelId); });

TEST(Fireworks, FiringAgainRewindsTheShowWhileItIsStillGoing) {
    FireworksFixture f;
    f.HandOver();
    f.StartAndPlace("fw002");
    engine::Animation& animation = *f.controller->placed._animation.Get();
    // A reference to the live state, not a copy: fire.time read further down is the playback
    // position at that moment.
    const engine::AnimationState& fire = *animation.State(animation.defaultClip);
    ASSERT_TRUE(f.Click("FireworkButton"));
    // The countdown overlay lies over the fire button while it runs (53 pictures, a little over
    // 3 s at 60 frames a second).
    f.Run(4.0);
    ASSERT_TRUE(animation.IsPlaying());
    // Slightly under the 4.0 s just run, to allow for frames in which the animation had not yet
    // moved on.
    EXPECT_GT(fire.time, 3.9f);
    ASSERT_TRUE(f.Click("FireworkButton"));
    // At 1/60 s a step, 0.05 s is three frames, so the position must have gone back to the start
    // during the tap and cannot be the earlier 3.9 s or more.
    EXPECT_LT(fire.time, 0.05f);
    EXPECT_TRUE(animation.IsPlaying());
    EXPECT_EQ(f.ClipName(), "Sound/countdown");
    // The first firing's sound, still on its way or not, does not cut the new countdown short.
    f.Run(2.0);
    // 2 s is less than the 3 s delay, so the second firing's own sound is not due yet. Any other
    // clip here could only come from the first firing.
    EXPECT_EQ(f.ClipName(), "Sound/countdown");
}

TEST(Fireworks, ResetTakesTheShowAwayAndTheSameShowLoadsAgainAtATenthOfItsSizeOnce) {
    FireworksFixture f;
    f.HandOver();
    f.StartAndPlace("fw001");
    // The template's scale and the placed copy's scale are both kept, because the second load must
    // reproduce each of them. If the reduction to a tenth were applied again on the second load, a
    // scale of 1 would go to 0.1 and then to 0.01.
    const engine::Vec3 shown = f.controller->placed.arObjectToSpawn->LocalScale();
    const engine::Vec3 placed = f.Show()->LocalScale();
    ASSERT_TRUE(f.Click("FireworkButton"));

    f.controller->Reset();
    f.Frame();
    EXPECT_EQ(f.Find("FireworkButton"), nullptr);
    EXPECT_TRUE(f.screen->shows.FireworksWindow->ActiveInHierarchy());
    EXPECT_EQ(f.controller->placed.arObjectToSpawn.Get(), nullptr);
    EXPECT_FALSE(f.controller->floor.ScanUIObj->ActiveSelf());
    EXPECT_FALSE(f.controller->floor.planeManager->IsEnabled());
    // The floor stays hidden, and a touch places nothing, until a show has loaded.
    f.Run(1.0);
    f.Tap({300, 1200});
    // The tap goes to the same point that placed the show before, so an empty result means placing
    // is off and not that the point missed the floor.
    EXPECT_EQ(f.Show(), nullptr);
    EXPECT_FALSE(f.controller->floor.ScanUIObj->ActiveSelf());

    // The selection survived the reset: start loads the same show from the cache.
    ASSERT_TRUE(f.Click("startBtn"));
    ASSERT_TRUE(f.RunUntil([&] { return f.controller->placed.arObjectToSpawn.Get() != nullptr; }));
    EXPECT_EQ(f.controller->placed.arObjectToSpawn->LocalScale(), shown);
    EXPECT_TRUE(f.controller->floor.ScanUIObj->ActiveSelf());
    f.Run(1.0);
    f.Tap({300, 1200});
    ASSERT_NE(f.Show(), nullptr);
    EXPECT_EQ(f.Show()->LocalScale(), placed);
}

TEST(Fireworks, TouchesWhileAShowLoadsNeitherPlaceNorTurn) {
    FireworksFixture f;
    f.HandOver();
    ASSERT_TRUE(f.Click("fw003"));
    ASSERT_TRUE(f.Click("startBtn"));
    // Touches count for this test only while the load is going, so it first waits for the flag to
    // rise. The cache folder belongs to this fixture alone, so the package is not there already.
    ASSERT_TRUE(f.RunUntil([&] { return f.Consts().startLoad; }));
    const engine::Quat turn = f.controller->placed.outer->LocalRotation();
    int framesLoading = 0;
    // Even rounds begin a touch and odd rounds move it, 20 further right each time: Began at 300,
    // Moved at 320, Began at 340. That makes both a tap that could place and a drag that could
    // turn. The loop ends only because Touch lets the engine run on until the flag falls.
    for (engine::Vec2 at{300, 1200}; f.Consts().startLoad; at.x += 20, ++framesLoading) {
        f.Touch(0, framesLoading % 2 == 0 ? engine::TouchPhase::Began : engine::TouchPhase::Moved, at);
        EXPECT_EQ(f.Show(), nullptr);
    }
    // Without a single round the loop would have checked nothing and the test would pass emptily.
    EXPECT_GT(framesLoading, 0);
    EXPECT_EQ(f.controller->placed.outer->LocalRotation(), turn);
    EXPECT_EQ(f.controller->gestures.mouseLook, engine::Vec2(0.0f));
}

TEST(Fireworks, TheCacheNameCarriesTheShowsStampAndAnEndedDownloadLetsTheLoadingOverlayGo) {
    FireworksFixture f;
    f.HandOver();
    f.Start("fw002");
    const orvex::ModelDetailBean& show = *f.Consts().modelDetailBean;
    // A stamp of 0 would make the name check below pass even if the stamp had never been filled
    // in.
    ASSERT_NE(show.updatedAtStamp, 0);
    // The id and the stamp are joined without a separator: a stamp of 1700 would give "fw0021700".
    // A show with a new stamp therefore gets a new cache file.
    EXPECT_EQ(f.controller->package.bundleName, "fw002" + std::to_string(show.updatedAtStamp));
    EXPECT_TRUE(fs::exists(f.temp.Path() / "cache" / f.controller->package.bundleName));
    // However long the download took, the host's holding page goes within the elapsed-time bar.
    ASSERT_TRUE(f.RunUntil([&] { return f.host.Called("hideLoading"); }));
    EXPECT_LT(f.engine.Time() - f.controller->package.fetcher.beiginTime, 5.2);
}

TEST(Fireworks, AShowWhosePackageCannotBeOpenedLowersTheFlagToastsAndBringsTheListBack) {
    FireworksFixture f;
    f.HandOver();
    // Points into the controller's own list, so it is good only until that list is replaced. It is
    // read right away for the stamp, which is why the hand-over has to come first.
    const orvex::ModelDetailBean* listed = nullptr;
    for (const auto& show : f.controller->fireworksList)
        if (show.modelId == "fw003") listed = &show;
    ASSERT_NE(listed, nullptr);
    // A damaged file under the show's cache name.
    std::ofstream(f.temp.Path() / "cache" / ("fw003" + std::to_string(listed->updatedAtStamp))) << "not a package";
    ASSERT_TRUE(f.Click("fw003"));
    ASSERT_TRUE(f.Click("startBtn"));
    ASSERT_TRUE(f.RunUntil([&] { return f.Toasting("加载失败，请重试"); }));
    EXPECT_FALSE(f.Consts().startLoad);
    EXPECT_TRUE(f.screen->shows.FireworksWindow->ActiveInHierarchy());
    // Start again: the damaged file went, so the package is downloaded afresh.
    ASSERT_TRUE(f.Click("startBtn"));
    // Only the start button is tapped this time: fw003 is still selected, and a second tap on it
    // would deselect it.
    ASSERT_TRUE(f.RunUntil([&] { return f.controller->placed.arObjectToSpawn.Get() != nullptr; }));
}

TEST(Fireworks, TheHostsSessionSetsTheStageTokenAndUserAndBringsTheList) {
    // Each stage gets a fresh fixture, so nothing from the first session can satisfy the second
    // round. The fixture points both the debug and the release address at the same gateway, so the
    // list arrives either way.
    for (const bool debug : {true, false}) {
        SCOPED_TRACE(debug);
        FireworksFixture f;
        f.engine.PostHostMessage("FWARPlacement", "FireworksSceneAboutInfo", "{not json");
        f.Frame();
        // A message that does not parse must leave the user info unset, and must not keep the
        // valid session sent next from being accepted.
        EXPECT_FALSE(f.controller->userInfoBean.has_value());
        const orvex::DeploymentSettings& d = orvex::Mod(f.engine).Deployment();
        nlohmann::json session{{"userId", d.consts.userId}, {"token", d.consts.token}, {"isDebug", debug}};
        f.engine.PostHostMessage("FWARPlacement", "FireworksSceneAboutInfo", session.dump());
        f.Frame();
        EXPECT_EQ(f.Consts().CURRENT_ENV, debug ? "TEST" : "PROD");
        EXPECT_EQ(f.Consts().isDebug, debug);
        EXPECT_EQ(f.Consts().TOKEN, d.consts.token);
        EXPECT_EQ(f.Consts().USER_ID, d.consts.userId);
        ASSERT_TRUE(f.RunUntil([&] { return f.Row() && f.Row()->ChildCount() == 3; }));
        EXPECT_EQ(f.controller->fireworksList.size(), 3u);
    }
}

TEST(Fireworks, BackClearsEveryAppliedOptionAndAsksTheHostToFinish) {
    FireworksFixture f;
    // The options are set by hand and no session is handed over, so back has to work before any
    // list or show exists.
    f.Consts().nowWish = "wish_xinchun";
    f.Consts().nowAngle = "point_front";
    ASSERT_TRUE(f.Click("backBtn"));
    EXPECT_TRUE(f.host.Called("finish"));
    EXPECT_EQ(f.Consts().nowWish, "");
    EXPECT_EQ(f.Consts().nowAngle, "");
    // The host has been recording since the fixture was built, so this call need not stem from the
    // tap on back.
    EXPECT_TRUE(f.host.Called("FireworksSceneIsOk"));
}

}  // namespace
