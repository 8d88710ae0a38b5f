// A treasure round on its own: no engine, no scene and no gateway. The gateway's answers are
// handed to the round as the gateway would give them, in the order the test chooses.

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/core/Random.h"
#include "module/records/JsonMapping.h"
#include "module/treasure/TreasureRound.h"
#include "TreasureJson.h"

namespace {

using orvex::TreasureQuota;
using orvex::TreasureRound;
using orvex::TreasureRoundRecord;
using orvex::TreasureRoundState;
using treasure_test::GameDetail;
using treasure_test::json;
using treasure_test::Round;

// Goes through JSON text so that the round gets its beans from the real decoder. A value that does
// not decode records a non-fatal failure and gives a default T, so the test runs on.
template <class T>
T Decode(const json& value) {
    auto decoded = orvex::DecodeJson<T>(value.dump());
    EXPECT_TRUE(decoded.Ok()) << decoded.ErrorMessage();
    return decoded.Ok() ? decoded.Value() : T{};
}

// Keeps every request with its callbacks until the test answers it.
struct HeldGateway : orvex::TreasureGateway {
    // The callbacks take plain JSON or an error code whatever the operation's answer type, which
    // lets one queue hold all four kinds of request.
    struct Request {
        std::string operation;
        orvex::CommonRequestBody body;
        std::function<void(const json&)> answer;
        std::function<void(const std::string& code)> fail;
    };
    // Oldest first, so taking requests one by one also checks the order in which the round sent
    // them.
    std::deque<Request> requests;

    // The round's callbacks are copied into the request, and the JSON is decoded only when the
    // test answers. Nothing is called back from inside the request itself, so a test can look at
    // the round while the answer is still pending.
    template <class T>
    void Hold(const char* operation, orvex::CommonRequestBody body, Answer<T> ok, Failure failed) {
        requests.push_back({operation, std::move(body), [ok](const json& data) { ok(Decode<T>(data)); },
                            [failed](const std::string& code) { failed(orvex::BaseErrorResponseBean(code, std::nullopt)); }});
    }
    void GetGameDetail(Answer<orvex::GameDetailBean> ok, Failure failed) override { Hold<orvex::GameDetailBean>("detail", {}, ok, failed); }
    void RequestGameStartDetail(Answer<orvex::GameStartDetaiBean> ok, Failure failed) override {
        Hold<orvex::GameStartDetaiBean>("start", {}, ok, failed);
    }
    void RequestGameEndDetail(orvex::CommonRequestBody body, Answer<orvex::GameStartDetaiBean> ok, Failure failed) override {
        Hold<orvex::GameStartDetaiBean>("end", std::move(body), ok, failed);
    }
    void GetGameRankDetail(orvex::CommonRequestBody body, Answer<orvex::GameRankDetailBean> ok, Failure failed) override {
        Hold<orvex::GameRankDetailBean>("rank", std::move(body), ok, failed);
    }

    // Removes the oldest request even if it is another operation; the mismatch is only recorded.
    // With nothing pending it returns a request with empty callbacks, and calling one of those
    // throws. The request leaves the queue before it is answered, so whatever the answer makes the
    // round ask next becomes visible there.
    Request Take(const std::string& operation) {
        EXPECT_FALSE(requests.empty()) << "no request pending, expected " << operation;
        if (requests.empty()) return {};
        Request next = std::move(requests.front());
        requests.pop_front();
        EXPECT_EQ(next.operation, operation);
        return next;
    }
};

struct RoundFixture {
    HeldGateway gateway;
    engine::Random random{5};
    // The round's clock, which moves only when a test sets it, so durations come out exact. Like
    // the gateway and the random source it stands before the round, whose constructor receives
    // them.
    double now = 100.0;
    TreasureRound round{gateway, random, [this] { return now; }};
    std::vector<std::string> toasts, sounds, hints;
    int started = 0;
    std::function<void()> accept, dismiss;
    std::optional<int> rankedCoins;

    // The handlers write into this object through its address, so a fixture must stay where it was
    // built.
    RoundFixture() {
        round.events.toast = [this](const std::string& text) { toasts.push_back(text); };
        round.events.sound = [this](const char* name) { sounds.push_back(name); };
        // Writes a hint as counter number, sign and amount: "1-20" is counter 1 going down by 20.
        round.events.hint = [this](orvex::TreasureCounter counter, int amount, bool plus) {
            hints.push_back(std::to_string(static_cast<int>(counter)) + (plus ? "+" : "-") + std::to_string(amount));
        };
        round.events.started = [this] { ++started; };
        // Keeps both replies instead of giving one, so the round stays in its offering state until
        // the test calls accept or dismiss. A later offer replaces them.
        round.events.offerExchange = [this](const std::vector<orvex::BoxAntiqueInfo>&, std::function<void()> yes,
                                            std::function<void()> no) {
            accept = std::move(yes);
            dismiss = std::move(no);
            return true;
        };
        round.events.ranked = [this](const orvex::GameRankDetailBean&, bool, int coins) { rankedCoins = coins; };
    }

    // The description with `quota` rounds left, then a round started with `rule`.
    void Start(const json& rule, int quota = 3) {
        // The order matters: without a description the start asks nothing of the gateway, and the
        // deal needs the rule from the start's answer. The clock still reads 100 here, which is
        // what durations are measured from.
        round.GetGameDetail();
        gateway.Take("detail").answer(GameDetail(quota));
        round.StartGameAction();
        gateway.Take("start").answer(rule);
        round.DealRound(PALACE);
    }
    static constexpr orvex::PalaceCapacity PALACE{.coinSlots = 36, .bombSlots = 11};
};

TEST(TreasureRound, TheQuotaDecidesWhetherATapStartsARoundAndASecondTapWaitsForTheFirst) {
    RoundFixture f;
    // Before the description nothing is known of the quota: nothing is asked.
    f.round.StartGameAction();
    EXPECT_TRUE(f.gateway.requests.empty());

    f.round.GetGameDetail();
    // None of three rounds left reads as "3/3", since the text shows rounds played, not rounds
    // left. The 3725 seconds are 1 hour, 2 minutes and 5 seconds, hence 01:02:05.
    f.gateway.Take("detail").answer(GameDetail(0, 3, 3725));
    EXPECT_EQ(f.round.quota.CountText(), "3/3");
    EXPECT_EQ(f.round.quota.ResetText(), "01:02:05 后重置");
    f.round.StartGameAction();
    EXPECT_EQ(f.toasts, std::vector<std::string>{TreasureQuota::QUOTA_USED_UP_TOAST});
    EXPECT_TRUE(f.gateway.requests.empty());

    f.round.OnGameDetail(orvex::DecodeJson<orvex::GameDetailBean>(GameDetail(2).dump()).Value());
    f.round.StartGameAction();
    f.round.StartGameAction();
    ASSERT_EQ(f.gateway.requests.size(), 1u) << "a second tap while a start is under way starts nothing";
    // Spent meanwhile elsewhere: the gateway refuses and the round reads the quota again.
    f.gateway.Take("start").fail(TreasureQuota::QUOTA_USED_UP_CODE);
    f.gateway.Take("detail");
    EXPECT_EQ(f.started, 0);
}

TEST(TreasureRound, TheResetCountdownRunsDownToZeroAndStays) {
    RoundFixture f;
    f.round.OnGameDetail(orvex::DecodeJson<orvex::GameDetailBean>(GameDetail(3, 3, 2).dump()).Value());
    f.round.CountDown(1.5f);
    EXPECT_FLOAT_EQ(f.round.quota.timeLeft, 0.5f);
    // Only 0.5 s is left, so a plain subtraction would give -0.5; the countdown has to stop at
    // zero. At zero the text also has no hours part.
    f.round.CountDown(1.0f);
    EXPECT_EQ(f.round.quota.timeLeft, 0.0f);
    EXPECT_EQ(f.round.quota.ResetText(), "00:00 后重置");
}

TEST(TreasureRound, AWholeRoundScoresItsBoxesOffersItsAntiquesAndUploadsOnce) {
    RoundFixture f;
    // Two boxes of 10 coins, one bomb that costs 20 and one antique worth 30.
    f.Start(Round({{2, 10}}, {{1, 20}}, {30}));
    EXPECT_EQ(f.started, 1);
    EXPECT_EQ(f.round.state.boxTotal, 2);
    EXPECT_EQ(f.round.state.relicTotal, 1);
    // The antique lies in one of the first seven halls.
    int placed = 0;
    // The hall is drawn at random, so the test adds up the halls that hold an antique. A sum of
    // one shows that it was neither left out nor dealt twice among them.
    for (int hall = 1; hall <= TreasureRoundRecord::ANTIQUE_HALLS; ++hall)
        placed += f.round.record.AntiqueInPlace("place0" + std::to_string(hall)) != nullptr;
    EXPECT_EQ(placed, 1);

    f.round.CoinBoxOpened();
    f.round.BombBoxOpened();
    f.round.CoinBoxOpened();
    EXPECT_EQ(f.round.state.boxNum, 2);
    EXPECT_EQ(f.round.state.clickBombNum, 1);
    // The coins go 10, -10, 0. The counter may drop below zero on the way: held at zero after the
    // bomb, it would end at 10.
    EXPECT_EQ(f.round.state.coinNum, 10 + 10 - 20);
    // A coin box gives two hints, one more box on counter 0 and its coins on counter 1. A bomb
    // changes only the coins.
    EXPECT_EQ(f.hints, (std::vector<std::string>{"0+1", "1+10", "1-20", "0+1", "1+10"}));
    EXPECT_EQ(f.sounds, (std::vector<std::string>{"Sound/findcoins", "Sound/bomb", "Sound/findcoins"}));
    f.round.EndCheck();
    EXPECT_EQ(f.round.state.roundEnd, TreasureRoundState::RoundEnd::Playing) << "the antique is still hidden";

    // Taking the antique ends the round, which first offers it for its coins.
    orvex::BoxAntiqueInfo& antique = f.round.record.currentStartBean->gameRound->treasureHuntDetail->rule->boxAntiqueInfo->front();
    // FindRelic takes no argument, so the antique is marked as found in the round's own record
    // before the call.
    antique.isFound = true;
    f.round.FindRelic();
    ASSERT_EQ(f.round.state.roundEnd, TreasureRoundState::RoundEnd::Offering);
    f.dismiss();
    EXPECT_EQ(f.round.state.roundEnd, TreasureRoundState::RoundEnd::Playing) << "dismissing the offer leaves the round running";
    EXPECT_TRUE(f.gateway.requests.empty());

    // The round started at 100, so ending it at 142.5 makes the duration 42.5 that the upload must
    // carry.
    f.now = 142.5;
    // The dismissed offer is spent; asking for the end again makes a new one, and the accept
    // called next belongs to it. Accepting adds the antique's 30 coins to the 0 from the boxes.
    f.round.EndTheGameAction();
    f.accept();
    EXPECT_EQ(f.round.state.coinNum, 30);
    EXPECT_EQ(f.round.state.roundEnd, TreasureRoundState::RoundEnd::Uploading);
    HeldGateway::Request end = f.gateway.Take("end");
    EXPECT_EQ(end.body.roundId, std::optional<std::string>("r1"));
    // The detail travels as JSON text inside the body, so it is parsed on its own.
    const json detail = json::parse(end.body.detail.value_or("{}"));
    EXPECT_EQ(detail["collectBoxNum"], 2);
    EXPECT_EQ(detail["collectBombBoxNum"], 1);
    EXPECT_EQ(detail["collectGoldCoinNum"], 30);
    EXPECT_FLOAT_EQ(detail["duration"].get<float>(), 42.5f);
    // Ends asked for while the upload is under way begin nothing.
    f.round.EndTheGameAction();
    f.round.EndCheck();
    EXPECT_TRUE(f.gateway.requests.empty());

    end.answer({{"gameUserInfo", {{"gameDailyQuota", 0}, {"gameDailyShare", true}}}});
    EXPECT_EQ(f.round.state.roundEnd, TreasureRoundState::RoundEnd::Ended);
    // The spent quota comes from the end's own answer. The next request in the queue is the
    // ranking, so no description was read in between.
    EXPECT_FALSE(f.round.quota.PlaysLeft());
    HeldGateway::Request rank = f.gateway.Take("rank");
    EXPECT_EQ(rank.body.pn, 1);
    EXPECT_EQ(rank.body.ps, 10);
    // Even an empty ranking is reported, and the coins passed with it are the round's own total,
    // not something from the answer.
    rank.answer(json::object());
    EXPECT_EQ(f.rankedCoins, 30);
    // Ended already: the leave button asks only for the ranking again.
    f.round.EndTheGameAction();
    f.gateway.Take("rank");
}

TEST(TreasureRound, ARoundThatCannotLoadIsNotStartedOnTheGateway) {
    RoundFixture f;
    int asked = 0;
    f.round.events.canStart = [&] {
        ++asked;
        return false;
    };
    f.round.GetGameDetail();
    f.gateway.Take("detail").answer(GameDetail(3));
    f.round.StartGameAction();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(f.gateway.requests.empty()) << "no round of the day is spent";
}

TEST(TreasureRound, TheDealNeverGoesBeyondWhatThePalaceHoldsWhateverTheCounts) {
    // The counts are 64-bit so that the table can go past what an int holds. Each count is limited
    // to the palace's 36 coin or 11 bomb slots, and one below zero becomes zero: 37 and 12 give 36
    // and 11, and -5 bombs give none.
    struct Case {
        int64_t boxes, bombs;
        int dealtBoxes, dealtBombs;
        bool logged;
    };
    const Case cases[] = {
        {12, 3, 12, 3, false},
        {36, 11, 36, 11, false},
        {37, 12, 36, 11, true},
        {10'000'000, 0, 36, 0, true},
        {2'000'000'000, 2'000'000'000, 36, 11, true},
        {int64_t(1) << 62, -5, 36, 0, true},
    };
    for (const Case& c : cases) {
        RoundFixture f;
        std::vector<std::string> warnings;
        f.round.events.warning = [&](const std::string& line) { warnings.push_back(line); };
        // The brackets describe a single box and a single bomb while the totals ask for more. The
        // lists must follow the limited totals, not the brackets.
        json rule = Round({{1, 10}}, {{1, 20}}, {});
        rule["gameRound"]["treasureHuntDetail"]["rule"]["totalBoxNum"] = c.boxes;
        rule["gameRound"]["treasureHuntDetail"]["rule"]["totalBoxBombNum"] = c.bombs;
        f.Start(rule);
        EXPECT_EQ(f.round.state.boxTotal, c.dealtBoxes) << c.boxes;
        EXPECT_EQ(f.round.state.bombNum, c.dealtBombs) << c.bombs;
        EXPECT_EQ(f.round.deal.boxCoinList.size(), static_cast<size_t>(c.dealtBoxes));
        EXPECT_EQ(f.round.deal.boxBombList.size(), static_cast<size_t>(c.dealtBombs));
        // A deal with both counts too high, such as 37 and 12, still logs one line, not two.
        EXPECT_EQ(warnings.size(), c.logged ? 1u : 0u) << c.boxes;
    }
}

TEST(TreasureRound, AFailedUploadLeavesTheRoundToBeEndedAgain) {
    RoundFixture f;
    // With one box and no antique, opening that box leaves nothing to find and nothing to offer,
    // so the end check goes straight to the upload.
    f.Start(Round({{1, 10}}, {}, {}));
    f.round.CoinBoxOpened();
    f.round.EndCheck();
    f.gateway.Take("end").fail("-999");
    EXPECT_EQ(f.round.state.roundEnd, TreasureRoundState::RoundEnd::Playing);
    // The second "end" request shows that the failure released the round; during an upload this
    // call would have sent nothing.
    f.round.EndTheGameAction();
    f.gateway.Take("end");
}

TEST(TreasureRound, AnUndealtRoundNeverEndsByItselfAndResetClearsTheCounters) {
    RoundFixture f;
    f.round.GetGameDetail();
    f.gateway.Take("detail").answer(GameDetail());
    f.round.StartGameAction();
    // With nothing to find, the counters of this round look complete from the start. Only the fact
    // that no deal has been made keeps it from ending.
    f.gateway.Take("start").answer(Round({}, {}, {}));
    // Nothing to find, but the palace has not been placed: no end.
    f.round.EndCheck();
    EXPECT_TRUE(f.gateway.requests.empty());
    f.round.DealRound(RoundFixture::PALACE);
    // Resetting after the deal must also undo the dealt state, or the next end check would take
    // zero of zero as a finished round and upload it.
    f.round.Reset();
    EXPECT_EQ(f.round.state.coinNum, 0);
    f.round.EndCheck();
    EXPECT_TRUE(f.gateway.requests.empty());
}

}  // namespace
