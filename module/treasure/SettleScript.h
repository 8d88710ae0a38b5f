#pragma once
// The two panels that show the game's coin ranking: the settlement that closes a round (the
// round's coins, the first ten places and the player's own row, and the way back or into another
// round) and the ranking opened from the start screen (a podium for the first three, places 4 to
// 10 and the player's own row). Both are built on the game's UI root when opened and removed by
// their buttons; neither raises the pop-up flag.

#include <functional>
#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/records/TreasureRecords.h"

namespace orvex {

// A score as the panels write it: the shortest decimal text that reads back as the same number.
std::string ScoreText(double score);

class SettleScript : public engine::Component {
public:
    static constexpr int SETTLE_FRAMES = 38;
    static constexpr float SETTLE_FPS = 19;

    // Set by the scene.
    engine::Handle<engine::Object> parentObj;
    engine::ui::FontPtr textFont;
    // What its buttons do besides closing the panel, set by the scene: "再来一局" starts another
    // round, "返回" goes back to the start screen.
    std::function<void()> onAgain;
    std::function<void()> onBack;

    GameRankDetailBean rankDetailBean;
    int userRankIndex = 0;
    int coinNum = 0;
    bool hadChance = false;
    engine::Handle<engine::Object> settleView;

    void SetGameSettleDetailInfo(const GameRankDetailBean& detail, bool haveChange, int roundCoins);
    void HiddenSettleView();
    void AgainAction();
    void BackAction();

private:
    void Build();
};

class CoinRankScript : public engine::Component {
public:
    // Set by the scene.
    engine::Handle<engine::Object> parentObj;
    engine::ui::FontPtr textFont;

    GameRankDetailBean rankDetailBean;
    int userRankIndex = 0;
    engine::Handle<engine::Object> coinRankView;

    void SetGameRankDetailInfo(const GameRankDetailBean& detail);
    void HiddenCoinRankBgView();

private:
    void Build();
};

}  // namespace orvex
