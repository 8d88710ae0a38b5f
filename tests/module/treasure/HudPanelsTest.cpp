// Panels of the treasure hunt's HUD on their own: a bare host component and a canvas on a real
// engine at a fixed step, with no scene, no round controller and no gateway.

#include <gtest/gtest.h>

#include "module/treasure/GameScreenPanels.h"
#include "module/treasure/TreasureRoundParts.h"
#include "support/PanelFixture.h"

using namespace engine;
using HudPanelFixture = testing_support::PanelFixture;

namespace {

// The panel is driven in order: Build makes the labels, Read takes in a round's numbers,
// ShowCounters writes them out.
TEST(TreasureCounterPanel, ShowsTheRoundsCountersAndDropsAHintWhileOneShows) {
    HudPanelFixture f;
    orvex::TreasureCounterPanel counters(*f.host);
    counters.Build(*f.canvas, nullptr);
    counters.ShowCounters();
    EXPECT_EQ(f.Text("Canvas/infoLabel/info1"), "宝箱 99") << "nothing read from a round yet";

    orvex::TreasureRoundState state;
    // All five values differ, so a counter written into the wrong label fails the test.
    state.boxNum = 2;
    state.coinNum = -20;
    state.relicNum = 1;
    state.boxTotal = 10;
    state.relicTotal = 3;
    counters.Read(state);
    counters.ShowCounters();
    EXPECT_EQ(f.Text("Canvas/titleLabel/boxNum/num"), "2");
    EXPECT_EQ(f.Text("Canvas/titleLabel/coinNum/num"), "-20");
    EXPECT_EQ(f.Text("Canvas/titleLabel/relicNum/num"), "1");
    EXPECT_EQ(f.Text("Canvas/infoLabel/info1"), "宝箱 10");
    EXPECT_EQ(f.Text("Canvas/infoLabel/info2"), "文物 3");

    // The flag picks the sign and the number is a magnitude: 30 with true reads "+30", 5 with
    // false reads "-5".
    counters.CoinHint(30, true);
    counters.CoinHint(5, false);
    EXPECT_EQ(f.Text("Canvas/titleLabel/coinNum/hint"), "+30") << "the second hint is dropped while the first shows";
    // The extra 0.1 s carries the clock past the hint's lifetime; only then is another hint
    // accepted.
    f.Run(orvex::TreasureCounterPanel::HINT_SECONDS + 0.1);
    EXPECT_FALSE(f.Shown("Canvas/titleLabel/coinNum/hint"));
    counters.CoinHint(5, false);
    EXPECT_EQ(f.Text("Canvas/titleLabel/coinNum/hint"), "-5");
}

TEST(TreasureStartPanel, ShowsTheQuotaAndBothStartButtonsAskForARound) {
    HudPanelFixture f;
    orvex::TreasureStartPanel start(*f.host);
    int starts = 0;
    // Both buttons report through this one callback, so the counter can't tell which was pressed,
    // only how often.
    start.onStart = [&] { ++starts; };
    Object* background = start.Build(*f.canvas, nullptr);
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->Name(), "background");

    orvex::TreasureQuota quota;
    quota.gameDetailBean = orvex::GameDetailBean{
        .game = orvex::GameBean{.rule = orvex::RuleBean{.resetSec = 65}},
        .gameUserInfo = orvex::GameUserInfoBean{.gameDailyQuota = 2, .gameDailyTotal = 3},
    };
    EXPECT_FALSE(quota.RefreshGameNum().has_value());
    start.Read(quota);
    // Three rounds allowed less two left makes one used, hence "1/3"; 65 s splits into 1 min 5 s.
    EXPECT_EQ(f.Text("Canvas/background/btn_start/Text"), "1/3");
    EXPECT_EQ(f.Text("Canvas/background/btn_start/resetTime"), "01:05 后重置");
    // The wait runs down in the quota, and the panel is handed it again: 65 - 5 = 60 s, shown as
    // 01:00.
    quota.CountDown(5.0f);
    start.Read(quota);
    EXPECT_EQ(f.Text("Canvas/background/btn_start/resetTime"), "01:00 后重置");

    f.Press("Canvas/background/btn_start");
    f.Press("Canvas/background/btnLine/btn_more");
    EXPECT_EQ(starts, 2);
}

}  // namespace
