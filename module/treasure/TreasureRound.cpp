#include "module/treasure/TreasureRound.h"

#include <algorithm>
#include <limits>

#include "module/records/JsonMapping.h"
#include "module/treasure/TreasureRules.h"

namespace orvex {

// ---- Quota ---------------------------------------------------------------------------------------------

void TreasureRound::GetGameDetail() {
    gateway.GetGameDetail(
        [this](const std::optional<GameDetailBean>& detail) {
            if (detail) OnGameDetail(*detail);
        },
        [](const BaseErrorResponseBean&) {});
}

void TreasureRound::OnGameDetail(const GameDetailBean& detail) {
    Debug(ToText(detail));
    gameDetailBean = detail;
    if (events.described) events.described(detail);
    RefreshGameNum();
}

void TreasureRound::RefreshGameNum() {
    if (!gameDetailBean) return;
    const GameDetailBean& detail = *gameDetailBean;
    const int64_t resetSec = detail.game && detail.game->rule ? detail.game->rule->resetSec : 0;
    timeLeft = ClampResetSeconds(resetSec);
    if (resetSec > static_cast<int64_t>(MAX_RESET_SECONDS))
        Warn("TSARPlacement: the quota resets in " + std::to_string(resetSec) + " s, more than a day; the countdown shows " +
             ResetTimeText(timeLeft));
    ++detailRevision;
}

void TreasureRound::CountDown(float deltaSeconds) {
    if (timeLeft > 0) timeLeft -= deltaSeconds;
    // Also NaN, which fails every comparison.
    if (!(timeLeft > 0)) timeLeft = 0;
}

std::string TreasureRound::CountText() const {
    return GameCountText(gameDetailBean ? gameDetailBean->gameUserInfo.value_or(GameUserInfoBean{}) : GameUserInfoBean{});
}

std::string TreasureRound::ResetText() const { return ResetTimeText(timeLeft); }

bool TreasureRound::PlaysLeft() const {
    return gameDetailBean && gameDetailBean->gameUserInfo && gameDetailBean->gameUserInfo->gameDailyQuota > 0;
}

// ---- Start ---------------------------------------------------------------------------------------------

void TreasureRound::StartGameAction() {
    // Before the game description has arrived nothing is known about the quota.
    if (!gameDetailBean || !gameDetailBean->gameUserInfo) return;
    // A second tap while the gateway is starting a round would start (and pay for) another one.
    if (roundStartInFlight) return;
    if (gameDetailBean->gameUserInfo->gameDailyQuota <= 0) {
        if (events.toast) events.toast(QUOTA_USED_UP_TOAST);
        return;
    }
    if (events.canStart && !events.canStart()) return;
    roundStartInFlight = true;
    gateway.RequestGameStartDetail(
        [this](const std::optional<GameStartDetaiBean>& round) {
            roundStartInFlight = false;
            if (round) OnRoundStart(*round);
        },
        [this](const BaseErrorResponseBean& error) {
            roundStartInFlight = false;
            if (error.code == std::optional<std::string>(QUOTA_USED_UP_CODE)) GetGameDetail();
        });
}

void TreasureRound::OnRoundStart(const GameStartDetaiBean& round) {
    if (events.debugToast) events.debugToast(round.gameRound ? ToText(*round.gameRound) : std::string());
    currentStartBean = round;
    roundEnd = RoundEnd::Playing;
    if (events.started) events.started();
}

// ---- Deal ----------------------------------------------------------------------------------------------

const TreasureHuntDetailRule* TreasureRound::RoundRule() const {
    if (!currentStartBean || !currentStartBean->gameRound || !currentStartBean->gameRound->treasureHuntDetail) return nullptr;
    const auto& rule = currentStartBean->gameRound->treasureHuntDetail->rule;
    return rule ? &*rule : nullptr;
}

std::vector<BoxAntiqueInfo>* TreasureRound::RoundAntiques() {
    if (!currentStartBean || !currentStartBean->gameRound || !currentStartBean->gameRound->treasureHuntDetail) return nullptr;
    auto& rule = currentStartBean->gameRound->treasureHuntDetail->rule;
    if (!rule || !rule->boxAntiqueInfo) return nullptr;
    return &*rule->boxAntiqueInfo;
}

namespace {

// A count of the gateway's as an int: below 0 is 0, beyond the int range is its largest value.
int Count(int64_t value) { return static_cast<int>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max())); }

}  // namespace

void TreasureRound::DealRound(PalaceCapacity palace) {
    const TreasureHuntDetailRule rule = RoundRule() ? *RoundRule() : TreasureHuntDetailRule{};
    const int askedBoxes = Count(rule.totalBoxNum);
    const int askedBombs = Count(rule.totalBoxBombNum);
    relicTotal = Count(rule.totalBoxAntiqueNum);
    boxTotal = std::min(askedBoxes, std::max(0, palace.coinSlots));
    bombNum = std::min(askedBombs, std::max(0, palace.bombSlots));
    if (boxTotal < askedBoxes || bombNum < askedBombs)
        Warn("TSARPlacement: the round asks for " + std::to_string(rule.totalBoxNum) + " coin boxes and " +
             std::to_string(rule.totalBoxBombNum) + " bombs; the palace holds " + std::to_string(palace.coinSlots) + " and " +
             std::to_string(palace.bombSlots) + ", so it deals " + std::to_string(boxTotal) + " and " + std::to_string(bombNum));
    boxInfolist = rule.boxInfo.value_or(std::vector<BoxInfoBean>{});
    bombInfoList = rule.boxBombInfo.value_or(std::vector<BoxBombInfoBean>{});
    // Each box takes a distinct entry of the round's whole deal; drawing stops at the boxes dealt.
    boxCoinList = DrawDistinct(random, askedBoxes, boxTotal);
    boxBombList = DrawDistinct(random, askedBombs, bombNum);

    // The antiques go to distinct halls among the first seven, in hall order.
    if (relicTotal > ANTIQUE_HALLS)
        Warn("TSARPlacement: " + std::to_string(relicTotal) + " antiques asked for, only " + std::to_string(ANTIQUE_HALLS) +
             " halls hold antiques; the antiques get one hall each as far as they go");
    const std::vector<int> drawn = DrawDistinct(random, ANTIQUE_HALLS, relicTotal);
    const std::set<int> halls(drawn.begin(), drawn.end());
    std::vector<BoxAntiqueInfo>* antiques = RoundAntiques();
    const std::vector<PlaceListBean> places = gameDetailBean && gameDetailBean->game && gameDetailBean->game->config
                                                  ? gameDetailBean->game->config->placeList.value_or(std::vector<PlaceListBean>{})
                                                  : std::vector<PlaceListBean>{};
    size_t next = 0;
    for (int index = 0; index < ANTIQUE_HALLS; ++index) {
        if (!halls.count(index) || !antiques || next >= antiques->size()) continue;
        (*antiques)[next++].currentPlaceId = static_cast<size_t>(index) < places.size() ? places[static_cast<size_t>(index)].id : std::nullopt;
    }
    if (events.dealt) events.dealt(halls);
    gameBegin = static_cast<float>(clock());
    dealt = true;
    roundEnd = RoundEnd::Playing;
    std::string trace = "deal: ";
    trace.append(std::to_string(boxTotal)).append(" coin boxes, ").append(std::to_string(bombNum)).append(" bombs, antique halls");
    for (int hall : halls) trace.append(1, ' ').append(std::to_string(hall));
    Debug(trace);
}

int TreasureRound::NextBoxValue() const {
    const int slot = boxTotal - 1;
    if (slot < 0 || slot >= static_cast<int>(boxCoinList.size())) return 0;
    return BracketValue(boxInfolist, boxCoinList[static_cast<size_t>(slot)]);
}

int TreasureRound::NextBombValue() const {
    const int slot = bombNum - clickBombNum - 1;
    if (slot < 0 || slot >= static_cast<int>(boxBombList.size())) return 0;
    return BracketValue(bombInfoList, boxBombList[static_cast<size_t>(slot)]);
}

// ---- Scoring -------------------------------------------------------------------------------------------

void TreasureRound::CoinBoxOpened() {
    const int value = NextBoxValue();
    ++boxNum;
    Hint(TreasureCounter::Box, 1, true);
    coinNum += value;
    Hint(TreasureCounter::Coin, value, true);
    --boxTotal;
    Sound("Sound/findcoins");
}

void TreasureRound::BombBoxOpened() {
    const int loss = NextBombValue();
    ++clickBombNum;
    coinNum -= loss;
    Hint(TreasureCounter::Coin, loss, false);
    Sound("Sound/bomb");
}

void TreasureRound::FindRelic() {
    ++relicNum;
    Hint(TreasureCounter::Relic, 1, true);
    Sound("Sound/findrelic");
    --relicTotal;
    EndCheck();
}

bool TreasureRound::HasAntiques() const {
    const TreasureHuntDetailRule* rule = RoundRule();
    return rule && rule->totalBoxAntiqueNum != 0;
}

BoxAntiqueInfo* TreasureRound::AntiqueInPlace(const std::string& placeId) {
    std::vector<BoxAntiqueInfo>* antiques = RoundAntiques();
    if (!antiques) return nullptr;
    for (BoxAntiqueInfo& antique : *antiques)
        if (antique.currentPlaceId && *antique.currentPlaceId == placeId) return &antique;
    return nullptr;
}

std::vector<BoxAntiqueInfo> TreasureRound::FoundUnexchanged() const {
    std::vector<BoxAntiqueInfo> out;
    const TreasureHuntDetailRule* rule = RoundRule();
    if (!rule || !rule->boxAntiqueInfo) return out;
    for (const BoxAntiqueInfo& antique : *rule->boxAntiqueInfo)
        if (antique.isFound && !antique.isExchanged) out.push_back(antique);
    return out;
}

// ---- Exchanges -----------------------------------------------------------------------------------------

void TreasureRound::ExchangeRelicToCoin() {
    std::vector<BoxAntiqueInfo>* antiques = RoundAntiques();
    if (!antiques) return;
    int sum = 0;
    for (BoxAntiqueInfo& antique : *antiques) {
        if (!antique.isFound || antique.isExchanged) continue;
        antique.isExchanged = true;
        sum += static_cast<int32_t>(antique.goldCoinNum);
    }
    coinNum += sum;
    Hint(TreasureCounter::Coin, sum, true);
    Sound("Sound/findcoins");
}

// ---- End and upload ------------------------------------------------------------------------------------

void TreasureRound::EndCheck() {
    if (roundEnd != RoundEnd::Playing || !dealt) return;
    if (boxTotal == 0 && relicTotal == 0) EndTheGameAction();
}

void TreasureRound::EndTheGameAction() {
    // A round that the gateway has ended but whose ranking did not come goes to the settlement
    // again; an end under way is not begun again; a round is ended on the gateway once.
    if (roundEnd == RoundEnd::Ended) {
        RequestRanking();
        return;
    }
    if (roundEnd != RoundEnd::Playing || !currentStartBean) return;
    if (HasAntiques() && events.offerExchange) {
        std::vector<BoxAntiqueInfo>* antiques = RoundAntiques();
        std::vector<size_t> listed;
        std::vector<BoxAntiqueInfo> offered;
        int sum = 0;
        for (size_t i = 0; antiques && i < antiques->size(); ++i) {
            const BoxAntiqueInfo& antique = (*antiques)[i];
            if (!antique.isFound || antique.isExchanged) continue;
            listed.push_back(i);
            offered.push_back(antique);
            sum += static_cast<int32_t>(antique.goldCoinNum);
        }
        if (!offered.empty()) {
            const RoundEnd before = roundEnd;
            roundEnd = RoundEnd::Offering;
            auto accept = [this, listed, sum] {
                if (roundEnd != RoundEnd::Offering) return;
                if (std::vector<BoxAntiqueInfo>* list = RoundAntiques())
                    for (size_t i : listed)
                        if (i < list->size()) (*list)[i].isExchanged = true;
                coinNum += sum;
                UploadGameInfoData();
            };
            auto dismiss = [this] {
                if (roundEnd == RoundEnd::Offering) roundEnd = RoundEnd::Playing;
            };
            if (events.offerExchange(offered, std::move(accept), std::move(dismiss))) return;
            roundEnd = before;
        }
    }
    UploadGameInfoData();
}

void TreasureRound::UploadGameInfoData() {
    if (!currentStartBean || !currentStartBean->gameRound) return;
    roundEnd = RoundEnd::Uploading;
    gameEnd = static_cast<float>(clock());
    GameEndRequestBean detail;
    detail.collectBombBoxNum = clickBombNum;
    detail.collectBoxNum = boxNum;
    detail.collectGoldCoinNum = coinNum;
    detail.duration = gameEnd - gameBegin;
    detail.collectAntiqueList = std::vector<int32_t>{};
    CommonRequestBody body;
    body.roundId = currentStartBean->gameRound->roundId;
    body.detail = EncodeJson(detail);
    gateway.RequestGameEndDetail(
        body,
        [this](const std::optional<GameStartDetaiBean>& answer) {
            roundEnd = RoundEnd::Ended;
            if (gameDetailBean && answer && answer->gameUserInfo) {
                GameUserInfoBean& kept = gameDetailBean->gameUserInfo.emplace(gameDetailBean->gameUserInfo.value_or(GameUserInfoBean{}));
                kept.gameDailyQuota = answer->gameUserInfo->gameDailyQuota;
                kept.gameDailyShare = answer->gameUserInfo->gameDailyShare;
            }
            RefreshGameNum();
            RequestRanking();
        },
        [this](const BaseErrorResponseBean&) {
            // The round goes on; the leave pop-up or the end check can begin the end again.
            roundEnd = RoundEnd::Playing;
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
            Debug(ToText(*rank));
            if (events.ranked) events.ranked(*rank, PlaysLeft(), coinNum);
        },
        [](const BaseErrorResponseBean&) {});
}

void TreasureRound::Reset() {
    boxNum = relicNum = coinNum = boxTotal = relicTotal = bombNum = clickBombNum = 0;
    roundEnd = RoundEnd::Playing;
    dealt = false;
}

// ---- Events --------------------------------------------------------------------------------------------

void TreasureRound::Debug(const std::string& text) const {
    if (events.debug) events.debug(text);
}

void TreasureRound::Warn(const std::string& text) const {
    if (events.warning) events.warning(text);
}

void TreasureRound::Sound(const char* name) const {
    if (events.sound) events.sound(name);
}

void TreasureRound::Hint(TreasureCounter counter, int amount, bool plus) const {
    if (events.hint) events.hint(counter, amount, plus);
}

}  // namespace orvex
