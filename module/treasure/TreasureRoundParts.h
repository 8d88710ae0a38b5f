#pragma once
// The parts a treasure round (module/treasure/TreasureRound.h) keeps its state in, each plain data
// with the steps that read and change only that data:
//
// - `TreasureRoundState`: the round's counters and where its end stands;
// - `TreasureQuota`: the game description, the daily quota and the countdown to its reset;
// - `TreasureDeal`: the coin and bomb values dealt to the round's boxes, with their brackets;
// - `TreasureRoundRecord`: the round the gateway started, with its rule and its antiques.
//
// None of them knows the gateway, the scene or the others; the round runs their steps in order.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "module/records/TreasureRecords.h"

namespace engine {
class Random;
}

namespace orvex {

// The counters of one round, as the HUD and the round-end upload read them.
struct TreasureRoundState {
    // Where the end of a round stands. Hits keep coming while the end is under way (the approach
    // test runs under pop-ups and the settlement); only a round that is playing begins its end.
    enum class RoundEnd { Playing, Offering, Uploading, Ended };

    int boxNum = 0;      // coin boxes opened
    int relicNum = 0;    // antiques taken
    int coinNum = 0;     // the round's coins; may go below 0
    int boxTotal = 0;    // coin boxes still to find
    int relicTotal = 0;  // antiques still to take
    int bombNum = 0;     // bomb boxes dealt
    int clickBombNum = 0;
    // Engine time in seconds at the deal and at the round-end upload.
    float gameBegin = 0;
    float gameEnd = 0;
    RoundEnd roundEnd = RoundEnd::Playing;
    // Set by the deal, cleared by Reset: only a dealt round ends by itself.
    bool dealt = false;

    // Back to no round: counters and end state (the times stay).
    void Reset();
};

// The kept game description with the player's daily quota, and the countdown to the quota's reset.
struct TreasureQuota {
    static constexpr const char* QUOTA_USED_UP_TOAST = "今日寻宝次数已用完";
    // The gateway's answer to a round start beyond the quota.
    static constexpr const char* QUOTA_USED_UP_CODE = "110501";

    std::optional<GameDetailBean> gameDetailBean;
    // Seconds to the quota's reset.
    float timeLeft = 0;
    // Counts the changes of the game description and the quota, for a screen that redraws them.
    int detailRevision = 0;

    // The countdown from the game description, and the start button's texts with it. Returns a
    // line for the warning log when the description's reset lies beyond what the countdown shows.
    std::optional<std::string> RefreshGameNum();
    // The reset countdown one frame on.
    void CountDown(float deltaSeconds);
    // "u/t" of the start button, and the countdown under it.
    std::string CountText() const;
    std::string ResetText() const;
    // Whether the description has arrived with the player's quota, and whether rounds are left.
    bool Known() const;
    bool PlaysLeft() const;
    // The quota the round-end answer reports, into the kept description.
    void KeepRoundEnd(const GameStartDetaiBean& answer);
    // The halls of the game in hall order (empty before the description).
    std::vector<PlaceListBean> Places() const;
};

// The deal of a round: which bracket entry each coin box and bomb box gets, read from the end.
struct TreasureDeal {
    std::vector<int> boxCoinList;
    std::vector<int> boxBombList;
    std::vector<BoxInfoBean> boxInfolist;
    std::vector<BoxBombInfoBean> bombInfoList;

    // The brackets of `rule`, and distinct entries for `boxes` of its `askedBoxes` coin boxes and
    // `bombs` of its `askedBombs` bombs (the entries are drawn over the round's whole count).
    void Draw(engine::Random& random, const TreasureHuntDetailRule& rule, int askedBoxes, int boxes, int askedBombs, int bombs);
    // The coins of the coin box (or bomb box) that takes deal entry `slot`; 0 outside the deal.
    int BoxValue(int slot) const;
    int BombValue(int slot) const;
};

// The round the gateway started, with the deal rule and the antiques hidden in the palace.
struct TreasureRoundRecord {
    // Antiques are hidden in the first seven halls only.
    static constexpr int ANTIQUE_HALLS = 7;

    // The found antiques not exchanged yet: their places in the round's list, and their coins.
    struct Unexchanged {
        std::vector<size_t> listed;
        std::vector<BoxAntiqueInfo> antiques;
        int coins = 0;
    };

    std::optional<GameStartDetaiBean> currentStartBean;

    // The round's deal rule and antiques, or null before a round (or when the round has none).
    const TreasureHuntDetailRule* RoundRule() const;
    std::vector<BoxAntiqueInfo>* RoundAntiques();
    // Whether this round hides antiques at all.
    bool HasAntiques() const;
    // The antique of the round hidden in that hall, or null.
    BoxAntiqueInfo* AntiqueInPlace(const std::string& placeId);
    Unexchanged FoundUnexchanged() const;
    // Marks those antiques exchanged (places past the list's end are left out).
    void MarkExchanged(const std::vector<size_t>& listed);
    // The antiques go to `halls` (indexes 0 to 6), one each, in list order and hall order.
    void HideAntiques(const std::set<int>& halls, const std::vector<PlaceListBean>& places);
};

}  // namespace orvex
