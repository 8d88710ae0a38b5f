// The treasure round's answers from the gateway, through the round's own steps: the game
// description, the round start, the deal on a palace of a given size, a sequence of score events
// and the end with its upload and ranking. The input is one JSON object:
//
//     {"detail": <game description>, "round": <round start>, "end": <round end answer>,
//      "rank": <ranking page>, "coinSlots": n, "bombSlots": m, "steps": "CBRXEADUFKQ"}
//
// Steps: C a coin box, B a bomb box (each only while one is shown), R the next hidden antique taken, X the mascot's exchange,
// E the end (leave button), A / D accept / dismiss the last exchange offer, U / F the round end
// answered / failed, K the ranking answered, Q one second of the quota countdown. Whatever the
// answers say, the round must stay within the palace it was dealt on and never loop or allocate
// by a count from the gateway.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/Random.h"
#include "module/records/JsonMapping.h"
#include "module/treasure/TreasureRound.h"
#include "module/treasure/TreasureRules.h"

namespace {

using json = nlohmann::json;

// A palace is at most this big: larger sizes in the input are taken modulo it.
constexpr int MAX_SLOTS = 64;
constexpr size_t MAX_STEPS = 512;

template <class T>
std::optional<T> Decode(const json& input, const char* key) {
    if (!input.contains(key)) return std::nullopt;
    auto decoded = orvex::DecodeJson<T>(input[key].dump());
    if (!decoded) return std::nullopt;
    return decoded.Value();
}

int Slots(const json& input, const char* key) {
    if (!input.contains(key) || !input[key].is_number_integer()) return 0;
    const int64_t value = input[key].get<int64_t>();
    return static_cast<int>(((value % MAX_SLOTS) + MAX_SLOTS) % MAX_SLOTS);
}

// Holds every request until a step answers it.
struct HeldGateway : orvex::TreasureGateway {
    std::deque<std::function<void(bool answered)>> detail, start, end, rank;
    std::optional<orvex::GameDetailBean> detailAnswer;
    std::optional<orvex::GameStartDetaiBean> startAnswer, endAnswer;
    std::optional<orvex::GameRankDetailBean> rankAnswer;

    template <class T>
    static std::function<void(bool)> Hold(Answer<T> ok, Failure failed, const std::optional<T>& answer) {
        return [ok, failed, answer](bool answered) {
            if (answered)
                ok(answer);
            else
                failed(orvex::BaseErrorResponseBean(std::string("-999"), std::string("网络错误")));
        };
    }
    void GetGameDetail(Answer<orvex::GameDetailBean> ok, Failure failed) override {
        detail.push_back(Hold<orvex::GameDetailBean>(ok, failed, detailAnswer));
    }
    void RequestGameStartDetail(Answer<orvex::GameStartDetaiBean> ok, Failure failed) override {
        start.push_back(Hold<orvex::GameStartDetaiBean>(ok, failed, startAnswer));
    }
    void RequestGameEndDetail(orvex::CommonRequestBody, Answer<orvex::GameStartDetaiBean> ok, Failure failed) override {
        end.push_back(Hold<orvex::GameStartDetaiBean>(ok, failed, endAnswer));
    }
    void GetGameRankDetail(orvex::CommonRequestBody, Answer<orvex::GameRankDetailBean> ok, Failure failed) override {
        rank.push_back(Hold<orvex::GameRankDetailBean>(ok, failed, rankAnswer));
    }
    static void Answer1(std::deque<std::function<void(bool)>>& queue, bool answered) {
        if (queue.empty()) return;
        auto next = std::move(queue.front());
        queue.pop_front();
        next(answered);
    }
};

void Check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "treasure round: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const json input = json::parse(data, data + size, nullptr, false);
    if (!input.is_object()) return 0;

    HeldGateway gateway;
    gateway.detailAnswer = Decode<orvex::GameDetailBean>(input, "detail");
    gateway.startAnswer = Decode<orvex::GameStartDetaiBean>(input, "round");
    gateway.endAnswer = Decode<orvex::GameStartDetaiBean>(input, "end");
    gateway.rankAnswer = Decode<orvex::GameRankDetailBean>(input, "rank");
    const orvex::PalaceCapacity palace{.coinSlots = Slots(input, "coinSlots"), .bombSlots = Slots(input, "bombSlots")};

    engine::Random random(1);
    double now = 0;
    orvex::TreasureRound round(gateway, random, [&now] { return now; });
    std::function<void()> accept, dismiss;
    round.events.started = [&] { round.DealRound(palace); };
    round.events.offerExchange = [&](const std::vector<orvex::BoxAntiqueInfo>&, std::function<void()> yes, std::function<void()> no) {
        accept = std::move(yes);
        dismiss = std::move(no);
        return true;
    };

    round.GetGameDetail();
    HeldGateway::Answer1(gateway.detail, true);
    (void)round.quota.CountText();
    (void)round.quota.ResetText();
    round.StartGameAction();
    HeldGateway::Answer1(gateway.start, true);

    const std::string steps = input.contains("steps") && input["steps"].is_string() ? input["steps"].get<std::string>() : "";
    for (size_t i = 0; i < steps.size() && i < MAX_STEPS; ++i) {
        now += 0.5;
        switch (steps[i]) {
            // The scene opens only the boxes it shows, each once.
            case 'C':
                if (round.state.dealt && round.state.boxTotal > 0) round.CoinBoxOpened();
                break;
            case 'B':
                if (round.state.dealt && round.state.clickBombNum < round.state.bombNum) round.BombBoxOpened();
                break;
            case 'R': {
                const auto& r = round.record.currentStartBean;
                if (r && r->gameRound && r->gameRound->treasureHuntDetail && r->gameRound->treasureHuntDetail->rule &&
                    r->gameRound->treasureHuntDetail->rule->boxAntiqueInfo)
                    for (orvex::BoxAntiqueInfo& antique :
                         *round.record.currentStartBean->gameRound->treasureHuntDetail->rule->boxAntiqueInfo)
                        if (!antique.isFound && antique.currentPlaceId) {
                            antique.isFound = true;
                            round.FindRelic();
                            break;
                        }
                break;
            }
            case 'X': round.ExchangeRelicToCoin(); break;
            case 'E': round.EndTheGameAction(); break;
            case 'A':
                if (accept) std::exchange(accept, nullptr)();
                break;
            case 'D':
                if (dismiss) std::exchange(dismiss, nullptr)();
                break;
            case 'U': HeldGateway::Answer1(gateway.end, true); break;
            case 'F': HeldGateway::Answer1(gateway.end, false); break;
            case 'K': HeldGateway::Answer1(gateway.rank, true); break;
            case 'Q':
                round.CountDown(1.0f);
                (void)round.quota.ResetText();
                break;
            default: break;
        }
        round.EndCheck();
    }

    Check(round.state.boxTotal >= 0 && round.state.boxTotal <= palace.coinSlots, "more coin boxes dealt than the palace holds");
    Check(round.state.bombNum >= 0 && round.state.bombNum <= palace.bombSlots, "more bombs dealt than the palace holds");
    Check(round.deal.boxCoinList.size() <= static_cast<size_t>(palace.coinSlots), "the coin deal outgrew the palace");
    Check(round.deal.boxBombList.size() <= static_cast<size_t>(palace.bombSlots), "the bomb deal outgrew the palace");
    Check(round.quota.timeLeft >= 0.0f && round.quota.timeLeft <= orvex::MAX_RESET_SECONDS, "the reset countdown left its range");
    return 0;
}
