#pragma once
// One palace treasure round, apart from the scene: the game description with the player's daily
// quota and its reset countdown, the round's start on the gateway, the deal (coin boxes, bomb
// boxes, antique halls), the score of each box, antique and exchange, the end of the round with
// its last exchange offer, and the upload of the result followed by the coin ranking.
//
// It holds no scene object and makes no request itself: the gateway operations go through a
// `TreasureGateway`, and what the scene shows of a step (a hint on the HUD, a sound, a toast, the
// exchange pop-up, the settlement) goes out through `TreasureRoundEvents`. Its state lives in four
// parts (the counters, the quota, the deal and the round record) that the round owns and the
// screens read. The scene controller (`TSARPlacement`) owns one round; the HUD reads the counters
// from it.
//
//     TreasureRound round(gateway, random);
//     round.events.started = [&] { /* fetch and place the palace */ };
//     round.GetGameDetail();          // the quota, from the gateway
//     round.StartGameAction();        // a round within the quota
//     round.DealRound(now);           // once the palace stands
//     round.CoinBoxOpened();          // ... scoring ...
//     round.EndCheck();               // the last box and antique end the round

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "module/records/EnvelopeRecords.h"
#include "module/records/RequestBodies.h"
#include "module/records/TreasureRecords.h"
#include "module/treasure/TreasureRoundParts.h"

namespace engine {
class Random;
}

namespace orvex {

// The four gateway operations of a round. Each answer arrives later through exactly one of its
// callbacks, or neither (no answer); an implementation calls them only while the round lives.
class TreasureGateway {
public:
    template <class T>
    using Answer = std::function<void(const EnvelopeData<T>&)>;
    using Failure = std::function<void(const BaseErrorResponseBean&)>;

    virtual ~TreasureGateway() = default;
    virtual void GetGameDetail(Answer<GameDetailBean> onSuccess, Failure onError) = 0;
    virtual void RequestGameStartDetail(Answer<GameStartDetaiBean> onSuccess, Failure onError) = 0;
    // `body` carries `roundId` and `detail`.
    virtual void RequestGameEndDetail(CommonRequestBody body, Answer<GameStartDetaiBean> onSuccess, Failure onError) = 0;
    // `body` carries the page (`pn`, `ps`).
    virtual void GetGameRankDetail(CommonRequestBody body, Answer<GameRankDetailBean> onSuccess, Failure onError) = 0;
};

// What the placed palace can show: its coin-box slots and the bomb slots a deal may use.
struct PalaceCapacity {
    int coinSlots = 0;
    int bombSlots = 0;
};

// The HUD counters a hint goes with.
enum class TreasureCounter { Box, Coin, Relic };

// What a round tells the scene around it. Any of them may be left empty.
struct TreasureRoundEvents {
    // A line for the host's debug log, and one for the engine's warnings.
    std::function<void(const std::string&)> debug;
    std::function<void(const std::string&)> warning;
    // A toast on the HUD, and the debug toast of the host.
    std::function<void(const std::string&)> toast;
    std::function<void(const std::string&)> debugToast;
    // A sound resource of the app, played once.
    std::function<void(const char*)> sound;
    // A counter moved by `amount` (up when `plus`): its hint on the HUD.
    std::function<void(TreasureCounter, int amount, bool plus)> hint;
    // The game description has arrived (before the quota's texts change with it).
    std::function<void(const GameDetailBean&)> described;
    // Whether what the round needs is there (the palace of this platform); asked before a round
    // is started on the gateway, so that the quota is not spent on a round that cannot load.
    std::function<bool()> canStart;
    // The gateway has started a round: the palace loads.
    std::function<void()> started;
    // The deal has hidden antiques in these halls (indexes 0 to 6).
    std::function<void(const std::set<int>& halls)> dealt;
    // The end of the round offers the found antiques not yet exchanged. Returns false when it
    // cannot be shown (the round then uploads at once); otherwise `accept` or `dismiss` follows.
    std::function<bool(const std::vector<BoxAntiqueInfo>& offered, std::function<void()> accept, std::function<void()> dismiss)>
        offerExchange;
    // The first ranking page after the round ended, with whether rounds are left today and the
    // round's coins.
    std::function<void(const GameRankDetailBean& rank, bool playsLeft, int coins)> ranked;

    // The calls above that do nothing when left empty.
    void Debug(const std::string& text) const;
    void Warn(const std::string& text) const;
    void Sound(const char* name) const;
    void Hint(TreasureCounter counter, int amount, bool plus) const;
};

class TreasureRound {
public:
    static constexpr int RANKING_PAGE_SIZE = 10;

    // The gateway and the random source are borrowed for the round's life; `clock` reads the
    // engine's time in seconds.
    TreasureRound(TreasureGateway& gateway, engine::Random& random, std::function<double()> clock)
        : gateway(gateway), random(random), clock(std::move(clock)) {}
    TreasureRound(const TreasureRound&) = delete;
    TreasureRound& operator=(const TreasureRound&) = delete;

    TreasureRoundEvents events;

    // --- Round state, by part (module/treasure/TreasureRoundParts.h) ---
    TreasureRoundState state;
    TreasureQuota quota;
    TreasureDeal deal;
    TreasureRoundRecord record;

    // --- Quota ---
    void GetGameDetail();
    void OnGameDetail(const GameDetailBean& detail);
    // The reset countdown one frame on.
    void CountDown(float deltaSeconds) { quota.CountDown(deltaSeconds); }

    // --- Start ---
    // Starts a round on the gateway when the quota allows one and none is being started.
    void StartGameAction();
    void OnRoundStart(const GameStartDetaiBean& round);

    // --- Deal (when the palace has been placed) ---
    // Deals at most what `palace` holds, whatever the round's counts say (one line is logged
    // when they ask for more); the bracket values are drawn over the round's whole count.
    void DealRound(PalaceCapacity palace);
    // The coins the next coin box and the next bomb box get from the deal.
    int NextBoxValue() const;
    int NextBombValue() const;

    // --- Scoring ---
    void CoinBoxOpened();
    void BombBoxOpened();
    void FindRelic();
    // Whether this round hides antiques at all, and those found but not exchanged yet.
    bool HasAntiques() const { return record.HasAntiques(); }
    std::vector<BoxAntiqueInfo> FoundUnexchanged() const { return record.FoundUnexchanged().antiques; }

    // --- Exchanges ---
    // Every found antique not exchanged yet, for its coins.
    void ExchangeRelicToCoin();

    // --- End and upload ---
    // Ends a dealt, playing round once every box and antique is found.
    void EndCheck();
    void EndTheGameAction();
    // The round's result to the gateway, then the ranking.
    void UploadGameInfoData();
    // The first ranking page, to `events.ranked`.
    void RequestRanking();

    // Back to no round: counters, deal and end state (the game description stays).
    void Reset() { state.Reset(); }

private:
    // Offers the found antiques at the end of the round; false when there is nothing to offer or
    // the offer cannot be shown.
    bool OfferExchange();

    TreasureGateway& gateway;
    engine::Random& random;
    std::function<double()> clock;
    bool roundStartInFlight = false;
};

}  // namespace orvex
