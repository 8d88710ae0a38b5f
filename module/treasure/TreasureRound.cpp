/*
 * Carries a treasure round from the player's quota through start, deal and scoring to the upload
 * of the result and the ranking. Gateway answers arrive in callbacks, and those of the start and
 * the end move `state.roundEnd`, which decides what a later call may do: Playing lets an end
 * begin, Offering and Uploading hold it back, Ended leads only to the ranking. The start must have
 * filled `record` before the deal reads its rule, and the deal must have set the counters before
 * boxes are scored, because the value of the next box is found from them. Screens are reached only
 * through `events`, so this code touches no scene object.
 */
#include "module/treasure/TreasureRound.h"

#include <algorithm>
#include <limits>

#include "module/records/JsonMapping.h"
#include "module/treasure/TreasureRules.h"

namespace orvex {

// ---- Quota ---------------------------------------------------------------------------------------------

void TreasureRound::GetGameDetail() {
    // The callback captures `this`, so the round has to outlive a request under way. An empty
    // answer or an error leaves the quota as it was.
    gateway.GetGameDetail(
        [this](const std::optional<GameDetailBean>& detail) {
            if (detail) OnGameDetail(*detail);
        },
        [](const BaseErrorResponseBean&) {});
}

// The description is stored before `described` runs, so a handler that reads the quota finds the
// new one; the play count is refreshed only after that handler returns.
void TreasureRound::OnGameDetail(const GameDetailBean& detail) {
    events.Debug(ToText(detail));
    quota.gameDetailBean = detail;
    if (events.described) events.described(detail);
    if (std::optional<std::string> warning = quota.RefreshGameNum()) events.Warn(*warning);
}

// ---- Start ---------------------------------------------------------------------------------------------

void TreasureRound::StartGameAction() {
    // Before the game description has arrived nothing is known about the quota.
    if (!quota.Known()) return;
    // A second tap while the gateway is starting a round would start (and pay for) another one.
    if (roundStartInFlight) return;
    // Asked before `canStart`, so a player without plays gets the toast whatever the scene would
    // answer.
    if (!quota.PlaysLeft()) {
        if (events.toast) events.toast(TreasureQuota::QUOTA_USED_UP_TOAST);
        return;
    }
    if (events.canStart && !events.canStart()) return;
    // Set before the request goes out: if the gateway answered within the call, setting it
    // afterwards would leave it true and block later starts.
    roundStartInFlight = true;
    gateway.RequestGameStartDetail(
        [this](const std::optional<GameStartDetaiBean>& round) {
            roundStartInFlight = false;
            if (round) OnRoundStart(*round);
        },
        [this](const BaseErrorResponseBean& error) {
            roundStartInFlight = false;
            // The gateway says the quota is gone although the local count still allowed a start,
            // so the description is fetched again to correct that count.
            if (error.code == std::optional<std::string>(TreasureQuota::QUOTA_USED_UP_CODE)) GetGameDetail();
        });
}

void TreasureRound::OnRoundStart(const GameStartDetaiBean& round) {
    if (events.debugToast) events.debugToast(round.gameRound ? ToText(*round.gameRound) : std::string());
    record.currentStartBean = round;
    state.roundEnd = TreasureRoundState::RoundEnd::Playing;
    if (events.started) events.started();
}

// ---- Deal ----------------------------------------------------------------------------------------------

namespace {

// A count of the gateway's as an int: below 0 is 0, beyond the int range is its largest value.
int Count(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max())); }

}  // namespace

// Fixes what this round holds: the smaller of what the rule asks and what the palace can show.
// With 30 boxes and 5 bombs asked, and 24 and 6 slots, it deals 24 and 5. A round without a rule
// takes a default-constructed one, and negative counts become 0.
void TreasureRound::DealRound(PalaceCapacity palace) {
    const TreasureHuntDetailRule rule = record.RoundRule() ? *record.RoundRule() : TreasureHuntDetailRule{};
    const int askedBoxes = Count(rule.totalBoxNum);
    const int askedBombs = Count(rule.totalBoxBombNum);
    state.relicTotal = Count(rule.totalBoxAntiqueNum);
    state.boxTotal = std::min(askedBoxes, std::max(0, palace.coinSlots));
    state.bombNum = std::min(askedBombs, std::max(0, palace.bombSlots));
    if (state.boxTotal < askedBoxes || state.bombNum < askedBombs)
        events.Warn("TSARPlacement: the round asks for " + std::to_string(rule.totalBoxNum) + " coin boxes and " +
                    std::to_string(rule.totalBoxBombNum) + " bombs; the palace holds " + std::to_string(palace.coinSlots) + " and " +
                    std::to_string(palace.bombSlots) + ", so it deals " + std::to_string(state.boxTotal) + " and " +
                    std::to_string(state.bombNum));
    deal.Draw(random, rule, askedBoxes, state.boxTotal, askedBombs, state.bombNum);

    // The antiques go to distinct halls among the first seven, in hall order.
    const int halls = TreasureRoundRecord::ANTIQUE_HALLS;
    if (state.relicTotal > halls)
        events.Warn("TSARPlacement: " + std::to_string(state.relicTotal) + " antiques asked for, only " + std::to_string(halls) +
                    " halls hold antiques; the antiques get one hall each as far as they go");
    // The set puts the draw in ascending order: 5, 1, 3 becomes 1, 3, 5.
    const std::vector<int> drawn = DrawDistinct(random, halls, state.relicTotal);
    const std::set<int> antiqueHalls(drawn.begin(), drawn.end());
    record.HideAntiques(antiqueHalls, quota.Places());
    if (events.dealt) events.dealt(antiqueHalls);
    // The round's duration counts from the deal, not from the gateway's start, so time spent
    // placing the palace before it is left out.
    state.gameBegin = static_cast<float>(clock());
    state.dealt = true;
    state.roundEnd = TreasureRoundState::RoundEnd::Playing;
    std::string trace = "deal: ";
    trace.append(std::to_string(state.boxTotal))
        .append(" coin boxes, ")
        .append(std::to_string(state.bombNum))
        .append(" bombs, antique halls");
    for (int hall : antiqueHalls) trace.append(1, ' ').append(std::to_string(hall));
    events.Debug(trace);
}

// Values are taken from the end of the deal: with 24 boxes left the index is 23, and the last box
// reads 0. It must stay a pure read, since `OpenBox` asks for the value before it knows whether
// the box was already opened.
int TreasureRound::NextBoxValue() const { return deal.BoxValue(state.boxTotal - 1); }

// `bombNum` stays fixed while `clickBombNum` grows, so 5 bombs read indexes 4, 3, 2, 1, 0.
int TreasureRound::NextBombValue() const { return deal.BombValue(state.bombNum - state.clickBombNum - 1); }

// ---- Scoring -------------------------------------------------------------------------------------------

void TreasureRound::CoinBoxOpened() {
    // Read before `boxTotal` drops; afterwards it would be the value of the following box, not the
    // one shown over this box.
    const int value = NextBoxValue();
    ++state.boxNum;
    events.Hint(TreasureCounter::Box, 1, true);
    state.coinNum += value;
    events.Hint(TreasureCounter::Coin, value, true);
    --state.boxTotal;
    events.Sound("Sound/findcoins");
}

void TreasureRound::BombBoxOpened() {
    const int loss = NextBombValue();
    ++state.clickBombNum;
    // There is no floor at zero: 10 coins and a loss of 30 give -20, and that total is what gets
    // uploaded.
    state.coinNum -= loss;
    events.Hint(TreasureCounter::Coin, loss, false);
    events.Sound("Sound/bomb");
}

void TreasureRound::FindRelic() {
    ++state.relicNum;
    events.Hint(TreasureCounter::Relic, 1, true);
    events.Sound("Sound/findrelic");
    // `relicTotal` counts the antiques still to find, so it must drop before `EndCheck` for the
    // last find to end the round.
    --state.relicTotal;
    EndCheck();
}

// ---- Exchanges -----------------------------------------------------------------------------------------

void TreasureRound::ExchangeRelicToCoin() {
    if (!record.RoundAntiques()) return;
    // The coins are summed before the antiques are marked. The offer at the round's end starts
    // from the same query, so the marking keeps an antique from being paid twice.
    const TreasureRoundRecord::Unexchanged found = record.FoundUnexchanged();
    record.MarkExchanged(found.listed);
    state.coinNum += found.coins;
    events.Hint(TreasureCounter::Coin, found.coins, true);
    events.Sound("Sound/findcoins");
}

// ---- End and upload ------------------------------------------------------------------------------------

void TreasureRound::EndCheck() {
    // Without `dealt`, totals still at zero before a deal would pass for a finished round.
    // Unopened bombs do not hold the end back.
    if (state.roundEnd != TreasureRoundState::RoundEnd::Playing || !state.dealt) return;
    if (state.boxTotal == 0 && state.relicTotal == 0) EndTheGameAction();
}

void TreasureRound::EndTheGameAction() {
    using RoundEnd = TreasureRoundState::RoundEnd;
    // A round that the gateway has ended but whose ranking did not come goes to the settlement
    // again; an end under way is not begun again; a round is ended on the gateway once.
    if (state.roundEnd == RoundEnd::Ended) {
        RequestRanking();
        return;
    }
    if (state.roundEnd != RoundEnd::Playing || !record.currentStartBean) return;
    if (OfferExchange()) return;
    UploadGameInfoData();
}

// Returns true when the offer was taken up by the screen; the upload then waits for `accept`.
// False lets the caller upload at once.
bool TreasureRound::OfferExchange() {
    using RoundEnd = TreasureRoundState::RoundEnd;
    if (!record.HasAntiques() || !events.offerExchange) return false;
    TreasureRoundRecord::Unexchanged found = record.FoundUnexchanged();
    if (found.antiques.empty()) return false;
    const RoundEnd before = state.roundEnd;
    // Set before the handler is called, because both callbacks act only while Offering, even if
    // one is invoked straight away.
    state.roundEnd = RoundEnd::Offering;
    // The list and the sum are captured by value, as `found` is gone by the time the player
    // answers.
    auto accept = [this, listed = found.listed, sum = found.coins] {
        if (state.roundEnd != RoundEnd::Offering) return;
        record.MarkExchanged(listed);
        state.coinNum += sum;
        UploadGameInfoData();
    };
    // Dismissing uploads nothing: the round is Playing again, and a later end makes the offer anew
    // if antiques are still unexchanged.
    auto dismiss = [this] {
        if (state.roundEnd == RoundEnd::Offering) state.roundEnd = RoundEnd::Playing;
    };
    if (events.offerExchange(found.antiques, std::move(accept), std::move(dismiss))) return true;
    state.roundEnd = before;
    return false;
}

void TreasureRound::UploadGameInfoData() {
    using RoundEnd = TreasureRoundState::RoundEnd;
    if (!record.currentStartBean || !record.currentStartBean->gameRound) return;
    // Set before the request, so that a second end is ignored meanwhile and a failure reported
    // within the call is not overwritten.
    state.roundEnd = RoundEnd::Uploading;
    state.gameEnd = static_cast<float>(clock());
    GameEndRequestBean detail;
    detail.collectBombBoxNum = state.clickBombNum;
    detail.collectBoxNum = state.boxNum;
    detail.collectGoldCoinNum = state.coinNum;
    detail.duration = state.gameEnd - state.gameBegin;
    detail.collectAntiqueList = std::vector<int32_t>{};
    CommonRequestBody body;
    body.roundId = record.currentStartBean->gameRound->roundId;
    body.detail = EncodeJson(detail);
    gateway.RequestGameEndDetail(
        body,
        [this](const std::optional<GameStartDetaiBean>& answer) {
            // An empty answer also counts as ended; only the error callback returns the round to
            // Playing.
            state.roundEnd = RoundEnd::Ended;
            if (answer) quota.KeepRoundEnd(*answer);
            if (std::optional<std::string> warning = quota.RefreshGameNum()) events.Warn(*warning);
            RequestRanking();
        },
        [this](const BaseErrorResponseBean&) {
            // The round goes on; the leave pop-up or the end check can begin the end again.
            state.roundEnd = RoundEnd::Playing;
        });
}

void TreasureRound::RequestRanking() {
    CommonRequestBody page;
    page.pn = 1;
    page.ps = RANKING_PAGE_SIZE;
    gateway.GetGameRankDetail(
        page,
        [this](const std::optional<GameRankDetailBean>& rank) {
            if (!rank) return;
            events.Debug(ToText(*rank));
            // Quota and coins are read when the ranking arrives, not when it was requested.
            if (events.ranked) events.ranked(*rank, quota.PlaysLeft(), state.coinNum);
        },
        [](const BaseErrorResponseBean&) {});
}

// ---- Events --------------------------------------------------------------------------------------------

void TreasureRoundEvents::Debug(const std::string& text) const {
    // This and the wrappers below skip a handler that is not set, so the round also runs without
    // screens.
    if (debug) debug(text);
}

void TreasureRoundEvents::Warn(const std::string& text) const {
    if (warning) warning(text);
}

void TreasureRoundEvents::Sound(const char* name) const {
    if (sound) sound(name);
}

void TreasureRoundEvents::Hint(TreasureCounter counter, int amount, bool plus) const {
    if (hint) hint(counter, amount, plus);
}

}  // namespace orvex
