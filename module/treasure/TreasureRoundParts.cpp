/*
 * Keeps the state of a round as plain data that the round reads and changes step by step. The
 * gateway's records are chains of optionals, and a missing link reads as empty, zero or null
 * instead of failing. The deal draws entry numbers first and turns them into coins only on lookup.
 * Antiques stay inside the kept round answer: hiding writes hall ids into it, finding matches
 * those ids, and exchanging collects positions that are later marked.
 */
#include "module/treasure/TreasureRoundParts.h"

#include "module/treasure/TreasureRules.h"

namespace orvex {

// ---- Counters ------------------------------------------------------------------------------------------

void TreasureRoundState::Reset() {
    boxNum = relicNum = coinNum = boxTotal = relicTotal = bombNum = clickBombNum = 0;
    roundEnd = RoundEnd::Playing;
    dealt = false;
}

// ---- Quota ---------------------------------------------------------------------------------------------

std::optional<std::string> TreasureQuota::RefreshGameNum() {
    if (!gameDetailBean) return std::nullopt;
    const GameDetailBean& detail = *gameDetailBean;
    // A description without a game or rule counts as 0 seconds, which stops the countdown and
    // gives no warning.
    const int64_t resetSec = detail.game && detail.game->rule ? detail.game->rule->resetSec : 0;
    timeLeft = ClampResetSeconds(resetSec);
    // Raised before the early return, so a screen redraws whether or not a warning follows.
    ++detailRevision;
    // Compared before clamping: 86399 passes quietly, while 90000 is shown as 23:59:59 and returns
    // the warning.
    if (resetSec <= static_cast<int64_t>(MAX_RESET_SECONDS)) return std::nullopt;
    return "TSARPlacement: the quota resets in " + std::to_string(resetSec) + " s, more than a day; the countdown shows " +
           ResetTimeText(timeLeft);
}

void TreasureQuota::CountDown(float deltaSeconds) {
    if (timeLeft > 0) timeLeft -= deltaSeconds;
    // Also NaN, which fails every comparison.
    if (!(timeLeft > 0)) timeLeft = 0;
}

std::string TreasureQuota::CountText() const {
    return GameCountText(gameDetailBean ? gameDetailBean->gameUserInfo.value_or(GameUserInfoBean{}) : GameUserInfoBean{});
}

std::string TreasureQuota::ResetText() const { return ResetTimeText(timeLeft); }

bool TreasureQuota::Known() const { return gameDetailBean && gameDetailBean->gameUserInfo; }

// Known comes first because it guards both dereferences; until the quota has arrived the answer is
// false.
bool TreasureQuota::PlaysLeft() const { return Known() && gameDetailBean->gameUserInfo->gameDailyQuota > 0; }

void TreasureQuota::KeepRoundEnd(const GameStartDetaiBean& answer) {
    if (!gameDetailBean || !answer.gameUserInfo) return;
    // The old info is copied before emplace replaces it, so fields the answer does not update,
    // such as gameDailyTotal, survive.
    GameUserInfoBean& kept = gameDetailBean->gameUserInfo.emplace(gameDetailBean->gameUserInfo.value_or(GameUserInfoBean{}));
    kept.gameDailyQuota = answer.gameUserInfo->gameDailyQuota;
    kept.gameDailyShare = answer.gameUserInfo->gameDailyShare;
}

std::vector<PlaceListBean> TreasureQuota::Places() const {
    if (!gameDetailBean || !gameDetailBean->game || !gameDetailBean->game->config) return {};
    return gameDetailBean->game->config->placeList.value_or(std::vector<PlaceListBean>{});
}

// ---- Deal ----------------------------------------------------------------------------------------------

void TreasureDeal::Draw(engine::Random& random, const TreasureHuntDetailRule& rule, int askedBoxes, int boxes, int askedBombs, int bombs) {
    // The brackets are copied, so lookups do not depend on the round record staying unchanged. A
    // rule without brackets makes every box worth 0.
    boxInfolist = rule.boxInfo.value_or(std::vector<BoxInfoBean>{});
    bombInfoList = rule.boxBombInfo.value_or(std::vector<BoxBombInfoBean>{});
    // Each box takes a distinct entry of the round's whole deal; drawing stops at the boxes dealt.
    boxCoinList = DrawDistinct(random, askedBoxes, boxes);
    boxBombList = DrawDistinct(random, askedBombs, bombs);
}

// Goes from slot to drawn entry to bracket. With boxCoinList {7, 2} and brackets of 5 boxes at 10
// coins and 5 at 20, slot 0 holds entry 7 and gives 20, slot 1 holds entry 2 and gives 10.
int TreasureDeal::BoxValue(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(boxCoinList.size())) return 0;
    return BracketValue(boxInfolist, boxCoinList[static_cast<size_t>(slot)]);
}

int TreasureDeal::BombValue(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(boxBombList.size())) return 0;
    return BracketValue(bombInfoList, boxBombList[static_cast<size_t>(slot)]);
}

// ---- Round record and antiques -------------------------------------------------------------------------

const TreasureHuntDetailRule* TreasureRoundRecord::RoundRule() const {
    // The returned pointer leads into currentStartBean and must not be kept once that is replaced.
    if (!currentStartBean || !currentStartBean->gameRound || !currentStartBean->gameRound->treasureHuntDetail) return nullptr;
    const auto& rule = currentStartBean->gameRound->treasureHuntDetail->rule;
    return rule ? &*rule : nullptr;
}

std::vector<BoxAntiqueInfo>* TreasureRoundRecord::RoundAntiques() {
    if (!currentStartBean || !currentStartBean->gameRound || !currentStartBean->gameRound->treasureHuntDetail) return nullptr;
    auto& rule = currentStartBean->gameRound->treasureHuntDetail->rule;
    if (!rule || !rule->boxAntiqueInfo) return nullptr;
    return &*rule->boxAntiqueInfo;
}

bool TreasureRoundRecord::HasAntiques() const {
    const TreasureHuntDetailRule* rule = RoundRule();
    // Goes by the rule's stated total, not the list, so RoundAntiques may still be null or empty
    // when this is true.
    return rule && rule->totalBoxAntiqueNum != 0;
}

// The first match wins, and antiques without a hall are skipped. Found and exchanged ones are
// returned too, so the caller has to look at those flags.
BoxAntiqueInfo* TreasureRoundRecord::AntiqueInPlace(const std::string& placeId) {
    std::vector<BoxAntiqueInfo>* antiques = RoundAntiques();
    if (!antiques) return nullptr;
    for (BoxAntiqueInfo& antique : *antiques)
        if (antique.currentPlaceId && *antique.currentPlaceId == placeId) return &antique;
    return nullptr;
}

// If antiques 1 and 3 are found and unexchanged, worth 30 and 50, listed is {1, 3} and coins is
// 80. The antiques are copies; changes to the round go through the positions in listed.
TreasureRoundRecord::Unexchanged TreasureRoundRecord::FoundUnexchanged() const {
    Unexchanged out;
    const TreasureHuntDetailRule* rule = RoundRule();
    if (!rule || !rule->boxAntiqueInfo) return out;
    const std::vector<BoxAntiqueInfo>& antiques = *rule->boxAntiqueInfo;
    for (size_t i = 0; i < antiques.size(); ++i) {
        if (!antiques[i].isFound || antiques[i].isExchanged) continue;
        out.listed.push_back(i);
        out.antiques.push_back(antiques[i]);
        out.coins += static_cast<int32_t>(antiques[i].goldCoinNum);
    }
    return out;
}

// The positions must come from FoundUnexchanged on the same round, as in another round's list they
// would name other antiques.
void TreasureRoundRecord::MarkExchanged(const std::vector<size_t>& listed) {
    std::vector<BoxAntiqueInfo>* antiques = RoundAntiques();
    if (!antiques) return;
    for (size_t i : listed)
        if (i < antiques->size()) (*antiques)[i].isExchanged = true;
}

// With halls {1, 4}, antique 0 gets the id of places[1] and antique 1 that of places[4]. A chosen
// hall beyond the end of places still uses up an antique, which is left without an id and so
// cannot be matched by AntiqueInPlace.
void TreasureRoundRecord::HideAntiques(const std::set<int>& halls, const std::vector<PlaceListBean>& places) {
    std::vector<BoxAntiqueInfo>* antiques = RoundAntiques();
    size_t next = 0;
    for (int index = 0; index < ANTIQUE_HALLS; ++index) {
        if (!halls.count(index) || !antiques || next >= antiques->size()) continue;
        (*antiques)[next++].currentPlaceId =
            static_cast<size_t>(index) < places.size() ? places[static_cast<size_t>(index)].id : std::nullopt;
    }
}

}  // namespace orvex
