// The treasure game's state as the client sees it: the daily quota with its local-midnight
// reset and share bonus, the deal of a round, ending only one's own open round, the ranking.

#include <cstdlib>
#include <ctime>

#include "GatewayClient.h"

namespace gwtest {
namespace {

// Plays rounds through the gateway and follows what each step does to the player's state. Detail
// reads the quota, Start uses up one round and returns the roundId that End needs, and End closes
// the round with the counts the client claims, which the ranking then adds up. The server keeps
// quota, rounds and scores between requests, so the order of calls within a test matters. Its
// clock is nowMs, so a test moves to another time of day by setting that value.
constexpr const char* DETAIL = "engine.zolvane.game.detail";
constexpr const char* START = "engine.zolvane.game.round.start";
constexpr const char* END = "engine.zolvane.game.round.end";
constexpr const char* RANKING = "engine.zolvane.game.ranking.page";
constexpr const char* SHARE = "engine.zolvane.game.share";

// The detail travels as a string that contains JSON, not as a nested object, hence the dump. Only
// the coins vary; the 10 boxes and the empty antique list stay the same whatever is claimed.
std::string EndDetail(std::int64_t coins) {
    return Json{{"collectBoxNum", 10},
                {"collectBombBoxNum", 1},
                {"collectAntiqueList", Json::array()},
                {"collectGoldCoinNum", coins},
                {"duration", 81.25}}
        .dump();
}

class DevGatewayTreasure : public GatewayFixture {
protected:
    // The zone is set before the fixture's SetUp, so the server starts with it. TZ belongs to the
    // whole process and must be put back afterwards; the old value is copied because setenv may
    // invalidate the pointer that getenv returned.
    void SetUp() override {
        // A zone away from UTC, so "local midnight" cannot pass for UTC midnight.
        if (const char* tz = std::getenv("TZ")) savedTz = tz;
        setenv("TZ", "Asia/Shanghai", 1);
        tzset();
        GatewayFixture::SetUp();
    }
    // The reverse order of SetUp: the fixture is taken down while the test's zone still holds. A
    // TZ that was not set is removed again, since an empty value would not mean the same.
    void TearDown() override {
        GatewayFixture::TearDown();
        if (savedTz)
            setenv("TZ", savedTz->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

    Json Detail(const std::string& token) { return Ok(DETAIL, CommonBody({{"id", GAME_ID}}), token); }
    // Start and End return the whole answer, so that tests can look at refusal codes as well;
    // Detail goes through Ok and yields the data only.
    Answer Start(const std::string& token) { return Send(START, CommonBody({{"gameId", GAME_ID}}), token); }
    Answer End(const std::string& token, const std::string& roundId, const std::string& detail) {
        return Send(END, CommonBody({{"gameId", GAME_ID}, {"roundId", roundId}, {"detail", detail}}), token);
    }
    // Uses up one of the player's rounds for the day and leaves it open. EXPECT is used because a
    // fatal ASSERT cannot return from a function with a result.
    std::string StartedRound(const std::string& token) {
        Answer a = Start(token);
        EXPECT_EQ(a.Code(), "0");
        return a.Data()["gameRound"]["roundId"];
    }

    std::optional<std::string> savedTz;
};

TEST_F(DevGatewayTreasure, ThreeRoundsADayAShareBonusAndAResetAtLocalMidnight) {
    const std::string token = DevConfig::Get().token;
    // One minute before midnight in Shanghai, which gives the resetSec of 60 below.
    nowMs = LocalTimeMs(2026, 3, 14, 23, 59, 0);

    Json before = Detail(token);
    EXPECT_EQ(before["game"]["rule"]["resetSec"], 60);
    EXPECT_EQ(before["game"]["rule"]["gameDailyQuota"], 3);
    EXPECT_EQ(before["gameUserInfo"]["gameDailyQuota"], 3);
    EXPECT_EQ(before["gameUserInfo"]["gameDailyTotal"], 3);
    EXPECT_EQ(before["gameUserInfo"]["gameDailyShare"], false);

    // The quota falls at the start of a round, not at its end: three starts leave 2, 1 and 0
    // although none of the rounds is closed. Status 1 is an open round.
    for (int left : {2, 1, 0}) {
        Answer a = Start(token);
        ASSERT_EQ(a.Code(), "0");
        EXPECT_EQ(a.Data()["gameUserInfo"]["gameDailyQuota"], left);
        EXPECT_EQ(a.Data()["gameRound"]["roundStatus"], 1);
    }
    Answer refused = Start(token);
    EXPECT_EQ(refused.Code(), "110501");
    EXPECT_EQ(refused.envelope["message"], "今日寻宝次数已用完");
    // The refused start must not push the quota below 0.
    EXPECT_EQ(Detail(token)["gameUserInfo"]["gameDailyQuota"], 0);

    // Sharing gives one more round, once a day.
    EXPECT_EQ(Ok(SHARE, CommonBody({{"gameId", GAME_ID}}), token), Json(1));
    // The share raises both numbers by one: the day's total from 3 to 4, what is left from 0 to 1.
    Json shared = Detail(token);
    EXPECT_EQ(shared["gameUserInfo"]["gameDailyQuota"], 1);
    EXPECT_EQ(shared["gameUserInfo"]["gameDailyTotal"], 4);
    EXPECT_EQ(shared["gameUserInfo"]["gameDailyShare"], true);
    // Takes the bonus round and keeps it open, to be ended after midnight.
    const std::string lastRound = StartedRound(token);
    // The second share of the day succeeds as a call but returns 0 and adds nothing, so the next
    // start is refused again.
    EXPECT_EQ(Ok(SHARE, CommonBody({{"gameId", GAME_ID}}), token), Json(0));
    EXPECT_EQ(Start(token).Code(), "110501");

    // Another player's quota is their own.
    EXPECT_EQ(Detail(DevConfig::Get().testToken)["gameUserInfo"]["gameDailyQuota"], 3);

    // Past local midnight the day starts over; yesterday's open round can still be ended.
    nowMs += 61 * 1000;
    // 23:59:00 plus 61 s is 00:00:01, so 86400 - 1 = 86399 seconds remain until the next reset.
    // The bonus and the share flag go with the old day.
    Json next = Detail(token);
    EXPECT_EQ(next["game"]["rule"]["resetSec"], 86399);
    EXPECT_EQ(next["gameUserInfo"]["gameDailyQuota"], 3);
    EXPECT_EQ(next["gameUserInfo"]["gameDailyTotal"], 3);
    EXPECT_EQ(next["gameUserInfo"]["gameDailyShare"], false);
    Answer ended = End(token, lastRound, EndDetail(40));
    EXPECT_EQ(ended.Code(), "0");
    // Ending yesterday's round takes nothing from today's three.
    EXPECT_EQ(ended.Data()["gameUserInfo"]["gameDailyQuota"], 3);
}

TEST_F(DevGatewayTreasure, RoundStartDealsBracketsAndAntiquesInDistinctHalls) {
    const std::string token = DevConfig::Get().token;
    Json placeList = Detail(token)["game"]["config"]["placeList"];
    // Antiques may lie in the first seven halls of the list only; their ids are collected to check
    // each antique's place against.
    std::set<std::string> firstSevenHalls;
    for (size_t i = 0; i < 7; ++i) firstSevenHalls.insert(placeList[i]["id"]);

    Answer started = Start(token);
    ASSERT_EQ(started.Code(), "0");
    const Json& rule = started.Data()["gameRound"]["treasureHuntDetail"]["rule"];
    // Adds up brackets of boxes that are worth the same. Ten boxes at 50 and five at 20, for
    // instance, give 15 boxes and 600 coins, which the deal's own totals must match.
    auto sums = [](const Json& brackets) {
        std::int64_t boxes = 0, coins = 0;
        for (const auto& b : brackets) {
            boxes += b["boxNum"].get<std::int64_t>();
            coins += b["boxNum"].get<std::int64_t>() * b["perGoldCoinNum"].get<std::int64_t>();
        }
        return std::pair(boxes, coins);
    };
    EXPECT_EQ(sums(rule["boxInfo"]).first, rule["totalBoxNum"].get<std::int64_t>());
    EXPECT_EQ(sums(rule["boxInfo"]).second, rule["totalGoldCoinNum"].get<std::int64_t>());
    EXPECT_EQ(sums(rule["boxBombInfo"]).first, rule["totalBoxBombNum"].get<std::int64_t>());
    EXPECT_GT(rule["totalBoxNum"].get<std::int64_t>(), 0);

    const Json& antiques = rule["boxAntiqueInfo"];
    EXPECT_EQ(antiques.size(), rule["totalBoxAntiqueNum"].get<size_t>());
    EXPECT_GE(antiques.size(), 1u);
    // At most seven, because each antique needs a hall to itself among the first seven.
    EXPECT_LE(antiques.size(), 7u);
    // Sets drop duplicates, so each having as many entries as there are antiques proves that no
    // antique and no hall was dealt twice.
    std::set<std::string> ids, halls;
    std::int64_t antiqueCoins = 0;
    for (const auto& a : antiques) {
        ids.insert(a["antiqueId"].get<std::string>());
        halls.insert(a["currentPlaceId"].get<std::string>());
        EXPECT_TRUE(firstSevenHalls.count(a["currentPlaceId"].get<std::string>()));
        EXPECT_EQ(a["isFound"], false);
        EXPECT_EQ(a["isExchanged"], false);
        antiqueCoins += a["goldCoinNum"].get<std::int64_t>();
    }
    EXPECT_EQ(ids.size(), antiques.size());
    EXPECT_EQ(halls.size(), antiques.size());
    EXPECT_EQ(antiqueCoins, rule["totalAntiqueGoldCoinNum"].get<std::int64_t>());
}

TEST_F(DevGatewayTreasure, OnlyThePlayersOwnOpenRoundCanBeEnded) {
    const auto& c = DevConfig::Get();
    const std::string roundId = StartedRound(c.token);

    // Another player's round gets the same code as one that does not exist, so the answer does not
    // reveal that the id is in use.
    EXPECT_EQ(End(c.testToken, roundId, EndDetail(100)).Code(), "404002");  // someone else's
    EXPECT_EQ(End(c.token, "no-such-round", EndDetail(100)).Code(), "404002");
    // Wrong types, fractions and numbers that do not fit are refused, not converted. In 32 bits
    // 4294967296 would wrap to 0 and 4294967297 to 1, while 2147483648 is one past the largest
    // signed value. 9007199254740993 is 2^53 + 1, which a double cannot hold exactly. None of
    // these attempts may close the round, because the valid end below needs it open.
    for (const std::string& bad :
         {std::string("not json"), std::string(R"({"collectGoldCoinNum":"100"})"), std::string(R"({"collectGoldCoinNum":12.5})"),
          std::string(R"({"collectGoldCoinNum":4294967296})"), std::string(R"({"collectAntiqueList":{}})"),
          // Wider than the 32-bit fields of the round record the client reads back.
          std::string(R"({"collectBoxNum":2147483648})"), std::string(R"({"collectBoxNum":9007199254740993})"),
          std::string(R"({"collectBombBoxNum":2147483648})"), std::string(R"({"collectAntiqueList":[1,4294967297]})")}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(End(c.token, roundId, bad).Code(), "400003");
    }

    // A negative coin count is a valid result and is stored as it is.
    Answer ended = End(c.token, roundId, EndDetail(-20));
    ASSERT_EQ(ended.Code(), "0");
    const Json& round = ended.Data()["gameRound"];
    EXPECT_EQ(round["roundId"], roundId);
    EXPECT_EQ(round["roundStatus"], 2);
    EXPECT_EQ(round["endAtStamp"], nowMs.load());
    EXPECT_EQ(round["treasureHuntDetail"]["detail"]["collectGoldCoinNum"], -20);
    EXPECT_EQ(round["treasureHuntDetail"]["detail"]["collectBoxNum"], 10);
    EXPECT_DOUBLE_EQ(round["treasureHuntDetail"]["detail"]["duration"].get<double>(), 81.25);
    // Three minus the one start; neither the refused ends nor the accepted one cost a round.
    EXPECT_EQ(ended.Data()["gameUserInfo"]["gameDailyQuota"], 2);

    // The player's own closed round gets a code of its own, unlike the 404002 for rounds that are
    // not theirs.
    EXPECT_EQ(End(c.token, roundId, EndDetail(500)).Code(), "409001");  // already ended
}

TEST_F(DevGatewayTreasure, ARoundEndClaimsAtMostWhatItsDealCouldGive) {
    const auto& c = DevConfig::Get();
    Answer started = Start(c.token);
    ASSERT_EQ(started.Code(), "0");
    const std::string roundId = started.Data()["gameRound"]["roundId"];
    const Json& rule = started.Data()["gameRound"]["treasureHuntDetail"]["rule"];
    std::int64_t highest = 0;
    for (const Json& bracket : rule["boxInfo"]) highest = std::max(highest, bracket["perGoldCoinNum"].get<std::int64_t>());
    // The ceiling counts each box at the best bracket's rate and adds all antiques: 12 boxes, a
    // best rate of 100 and 150 coins in antiques would allow 1350. It depends on the deal alone,
    // since EndDetail claims 10 boxes and no antiques even when the full amount is accepted.
    const std::int64_t most = rule["totalBoxNum"].get<std::int64_t>() * highest + rule["totalAntiqueGoldCoinNum"].get<std::int64_t>();
    ASSERT_GT(most, 0);

    // One coin too many, and the largest 32-bit number. The latter fits the field, so it is
    // refused by the deal's ceiling (400005) and not as malformed (400003).
    for (const std::int64_t claim : {most + 1, std::int64_t{2147483647}}) {
        SCOPED_TRACE(claim);
        Answer refused = End(c.token, roundId, EndDetail(claim));
        EXPECT_EQ(refused.Code(), "400005");
        EXPECT_EQ(refused.envelope["message"], "参数错误: collectGoldCoinNum");
    }
    // The refusal leaves the round open: the most the deal gives is accepted.
    Answer ended = End(c.token, roundId, EndDetail(most));
    ASSERT_EQ(ended.Code(), "0");
    EXPECT_EQ(ended.Data()["gameRound"]["treasureHuntDetail"]["detail"]["collectGoldCoinNum"], most);
}

TEST_F(DevGatewayTreasure, RankingSumsCoinsOfClosedRoundsPerPlayer) {
    const auto& c = DevConfig::Get();
    auto ranking = [&](const std::string& token, int pn, int ps) {
        return Ok(RANKING, CommonBody({{"gameId", GAME_ID}, {"pn", pn}, {"ps", ps}}), token);
    };

    // A player without a finished round has no row of their own.
    Json initial = ranking(c.token, 1, 10);
    EXPECT_TRUE(initial["sessionUserRanking"].is_null());
    // Players who are on the ranking before this test adds any. More than ten are needed so that a
    // second page exists.
    const std::int64_t seeded = initial["gameRankingPage"]["totalItemsCount"].get<std::int64_t>();
    ASSERT_GT(seeded, 10);

    // The test player: two closed rounds count, an open one does not.
    EXPECT_EQ(End(c.testToken, StartedRound(c.testToken), EndDetail(150)).Code(), "0");
    EXPECT_EQ(End(c.testToken, StartedRound(c.testToken), EndDetail(-20)).Code(), "0");
    // Left open on purpose: the third and last round of the day must change neither the score nor
    // the number of rows.
    StartedRound(c.testToken);
    Json own = ranking(c.testToken, 1, 10)["sessionUserRanking"];
    EXPECT_EQ(own["userId"], c.testUserId);
    EXPECT_EQ(own["sessionUser"], true);
    // 150 - 20: a round with negative coins lowers the sum.
    EXPECT_DOUBLE_EQ(own["score"].get<double>(), 130.0);
    EXPECT_EQ(own["userView"]["nickname"], "测试用户");

    // The consts player tops the ranking with two big rounds (a deal gives at least 750 coins:
    // 12 boxes at 50 and three antiques of 40 or more).
    EXPECT_EQ(End(c.token, StartedRound(c.token), EndDetail(700)).Code(), "0");
    EXPECT_EQ(End(c.token, StartedRound(c.token), EndDetail(700)).Code(), "0");
    // Requested by the test player, so the row at the top belongs to someone else and must not be
    // marked as the session user's. Its score is 2 * 700 = 1400.
    Json page1 = ranking(c.testToken, 1, 10);
    const Json& items = page1["gameRankingPage"]["items"];
    ASSERT_EQ(items.size(), 10u);
    EXPECT_EQ(items[0]["userId"], c.userId);
    EXPECT_EQ(items[0]["rank"], 1);
    EXPECT_EQ(items[0]["sessionUser"], false);
    for (size_t i = 1; i < items.size(); ++i) {
        EXPECT_EQ(items[i]["rank"], static_cast<std::int64_t>(i) + 1);
        EXPECT_GE(items[i - 1]["score"].get<double>(), items[i]["score"].get<double>());
    }
    // One row for each of the two players, although each closed two rounds.
    EXPECT_EQ(page1["gameRankingPage"]["totalItemsCount"], seeded + 2);

    // The own row agrees with the full ordering: everyone above has more coins.
    Json all = ranking(c.testToken, 1, 100);
    std::int64_t above = 0;
    for (const auto& item : all["gameRankingPage"]["items"]) {
        if (item["score"].get<double>() > 130.0) ++above;
        EXPECT_EQ(item["sessionUser"], item["userId"] == c.testUserId);
    }
    // The rank is found by counting the rows with more than 130 coins; with four such rows the
    // player is fifth.
    EXPECT_EQ(all["sessionUserRanking"]["rank"], above + 1);

    // The last page holds the rest.
    const std::int64_t total = seeded + 2;
    Json last = ranking(c.testToken, 2, 10)["gameRankingPage"];
    // The second page is the last only while the total is at most 20, so the number of seeded
    // players must stay at 18 or below.
    EXPECT_EQ(last["items"].size(), static_cast<size_t>(total - 10));
    EXPECT_EQ(last["items"][0]["rank"], 11);
    EXPECT_EQ(last["lastPage"], true);
    // The start index counts from 0 and the rank from 1, so the same row is 10 here and 11 above.
    EXPECT_EQ(last["pageStartIndex"], 10);
    // Division rounded up: 13 rows give 22 / 10 = 2 pages.
    EXPECT_EQ(last["totalPageCount"], (total + 9) / 10);
}

}  // namespace
}  // namespace gwtest
