// The round's arithmetic: the drawing rule, the bracket values, the start button's two texts.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>

#include "engine/core/Random.h"
#include "module/treasure/TreasureRules.h"

namespace {

using orvex::BoxInfoBean;

TEST(TreasureRules, TheDrawingRuleGivesDistinctNumbersAndStopsAtWhatExists) {
    engine::Random random(7);
    const std::vector<int> all = orvex::DrawDistinct(random, 5, 5);
    EXPECT_EQ(std::set<int>(all.begin(), all.end()), (std::set<int>{0, 1, 2, 3, 4}));
    const std::vector<int> some = orvex::DrawDistinct(random, 10, 3);
    EXPECT_EQ(some.size(), 3u);
    EXPECT_EQ(std::set<int>(some.begin(), some.end()).size(), 3u);
    // Asked for more than exist, it draws all of them instead of drawing forever.
    EXPECT_EQ(orvex::DrawDistinct(random, 3, 8).size(), 3u);
    EXPECT_TRUE(orvex::DrawDistinct(random, 0, 2).empty());
    EXPECT_TRUE(orvex::DrawDistinct(random, -1, 2).empty());
}

TEST(TreasureRules, EachBoxTakesTheValueOfTheBracketItsDealEntryFallsIn) {
    const std::vector<BoxInfoBean> brackets = {{3, 10}, {2, 50}};
    struct Case {
        int entry, coins;
    };
    // Entries past the brackets (a deal larger than the brackets add up to) are worth nothing.
    for (const Case& c : {Case{0, 10}, Case{2, 10}, Case{3, 50}, Case{4, 50}, Case{5, 0}, Case{9, 0}})
        EXPECT_EQ(orvex::BracketValue(brackets, c.entry), c.coins) << "entry " << c.entry;
    EXPECT_EQ(orvex::BracketValue(std::vector<BoxInfoBean>{}, 0), 0);

    // Over a whole round: three 10s and two 50s, 130 coins.
    engine::Random random(3);
    int sum = 0;
    for (int entry : orvex::DrawDistinct(random, 5, 5)) sum += orvex::BracketValue(brackets, entry);
    EXPECT_EQ(sum, 130);
}

TEST(TreasureRules, TheResetCountdownReadsInTheFieldsThatAreNotZero) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {3725, "01:02:05 后重置"},
        {3661, "01:01:01 后重置"},
        {65, "01:05 后重置"},
        {61, "01:01 后重置"},
        {5, "00:05 后重置"},
        {0, "00:00 后重置"},
        // Halves round to even: 59.5 s reads a full minute, 58.5 s reads 58.
        {59.5f, "01:00 后重置"},
        {58.5f, "00:58 后重置"},
        // The countdown shows hours within the day: a longer wait reads as the longest it shows.
        {86405, "23:59:59 后重置"},
        {-3, "00:00 后重置"},
    };
    for (const Case& c : cases) EXPECT_EQ(orvex::ResetTimeText(c.seconds), c.text) << c.seconds;
}

TEST(TreasureRules, TheResetWaitIsClampedToWhatTheCountdownShows) {
    struct Case {
        int64_t resetSec;
        float seconds;
        const char* text;
    };
    const Case cases[] = {
        {0, 0.0f, "00:00 后重置"},
        {-1, 0.0f, "00:00 后重置"},
        {INT64_MIN, 0.0f, "00:00 后重置"},
        {3725, 3725.0f, "01:02:05 后重置"},
        {86399, 86399.0f, "23:59:59 后重置"},
        {86400, 86399.0f, "23:59:59 后重置"},
        {86401, 86399.0f, "23:59:59 后重置"},
        {INT64_MAX, 86399.0f, "23:59:59 后重置"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(orvex::ClampResetSeconds(c.resetSec), c.seconds) << c.resetSec;
        EXPECT_EQ(orvex::ResetTimeText(orvex::ClampResetSeconds(c.resetSec)), c.text) << c.resetSec;
    }
    // Whatever reaches the text is shown within the day.
    EXPECT_EQ(orvex::ResetTimeText(std::numeric_limits<float>::infinity()), "23:59:59 后重置");
    EXPECT_EQ(orvex::ResetTimeText(std::numeric_limits<float>::quiet_NaN()), "00:00 后重置");
    EXPECT_EQ(orvex::ResetTimeText(-std::numeric_limits<float>::infinity()), "00:00 后重置");
}

TEST(TreasureRules, TheCountTextIsRoundsUsedOutOfRoundsAllowed) {
    EXPECT_EQ(orvex::GameCountText({.gameDailyQuota = 2, .gameDailyTotal = 3}), "1/3");
    EXPECT_EQ(orvex::GameCountText({.gameDailyQuota = 0, .gameDailyTotal = 3}), "3/3");
    EXPECT_EQ(orvex::GameCountText({.gameDailyQuota = 5, .gameDailyTotal = 3}), "0/3");
}

}  // namespace
