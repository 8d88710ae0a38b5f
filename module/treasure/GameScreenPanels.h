#pragma once
// The panels of the treasure hunt's HUD (`GameScript`): the hall labels over the palace, the title
// strip with the round's counters and what is left to find, and the start screen with the quota.
// Each owns its elements and its state; `GameScript` builds them in drawing order and passes the
// scene's calls on.

#include <array>
#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "module/host/ScreenPanel.h"

namespace orvex {

class CoinRankScript;
class GameBackPop;
class PalaceIntroducePop;
class TreasureRound;
class TreasureRuleScript;
struct TreasureQuota;
struct TreasureRoundState;

// The eight hall labels that follow their halls on the placed palace; a tap opens the hall's pop-up.
class TreasureHallLabels : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    struct Hall {
        const char* label;   // the HUD element
        const char* name;    // the hall name shown, and looked up in the game's place list
        const char* anchor;  // the model's anchor the label follows
    };
    // The eight halls in hall order (index 0 to 7).
    static constexpr std::array<Hall, 8> HALLS = {{
        {"tagLabel_1", "神武门", "label_shenwumen"},
        {"tagLabel_2", "乾清宫", "label_qianqinggong"},
        {"tagLabel_3", "乾清门", "label_qianqingmen"},
        {"tagLabel_4", "保和殿", "label_baohedian"},
        {"tagLabel_5", "太和殿", "label_taihedian"},
        {"tagLabel_6", "午门", "label_wumen"},
        {"tagLabel_7", "慈宁宫", "label_cininggong"},
        {"tagLabel_8", "宁寿宫", "label_ningshougong"},
    }};

    // Found when the HUD is created.
    engine::Handle<PalaceIntroducePop> palaceIntroducePop;
    // Hall indexes that hold an antique this round.
    std::set<int> relicNums;
    // What a tap on the label of hall `index` does.
    std::function<void(int index)> onOpen;

    // The labels, hidden until the palace is placed.
    void Build(engine::Object& root, const engine::ui::FontPtr& font);
    void SetLabels(const std::set<int>& halls);
    void DestoryLabels();
    // Moves each hall label over its anchor's screen point.
    void UpdateLabels(const std::vector<engine::Handle<engine::Object>>& anchors);
    // Opens the pop-up of hall `index` (0 to 7) when the round's game lists that hall.
    void OpenHall(int index, const TreasureRound* round);

private:
    std::array<engine::Handle<engine::Object>, 8> tagLabels;
};

// The title strip with the three counters (boxes, coins, antiques) and their hints, the leave
// button, the panel of what is left to find and the hint line.
class TreasureCounterPanel : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    static constexpr float HINT_SECONDS = 1.0f;

    // Found when the HUD is created: the leave pop-up the back button opens.
    engine::Handle<GameBackPop> gameBackPop;
    // What "退出" in the leave pop-up does.
    std::function<void()> onLeave;

    // The counters as shown, read from the round every frame once the palace has loaded.
    int boxNum = 0;
    int coinNum = 0;
    int relicNum = 0;
    int boxTotal = 99;
    int relicTotal = 99;

    void Build(engine::Object& root, const engine::ui::FontPtr& font);
    // The five counters from the round's.
    void Read(const TreasureRoundState& state);
    // Writes the counters' texts when what they show has changed.
    void ShowCounters();
    void BoxHint(int num);
    void CoinHint(int num, bool plus);
    void relicHint(int num, bool plus);
    void SetBoxNum(const std::string& value);
    void SetRelicNum(const std::string& value);
    void SetCoinNum(const std::string& value);
    void ApplyPortraitLayout();

private:
    struct Chip {
        engine::Handle<engine::ui::Text> number;
        engine::Handle<engine::Object> hint;
    };
    Chip BuildChip(engine::Object* strip, const char* name, float x, const char* icon, const char* initial,
                   const engine::ui::FontPtr& font);
    void ShowHint(Chip& chip, const std::string& text);

    Chip boxChip, coinChip, relicChip;
    engine::Handle<engine::ui::Text> info1, info2;
    engine::Handle<engine::Object> titleLabel, infoLabel, hintLabel;
    // boxNum, coinNum, relicNum, boxTotal, relicTotal as last written; nothing written yet.
    std::array<int, 5> shownCounters{};
    bool countersWritten = false;
};

// The start screen: background, game title, the start button with the rounds used today and the
// countdown to the quota reset, and the side buttons (gifts, ranking, another start, rules).
class TreasureStartPanel : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    // Found when the HUD is created: the rule panel and the ranking panel its buttons open.
    engine::Handle<TreasureRuleScript> treasureRuleScript;
    engine::Handle<CoinRankScript> coinRankScript;
    // What the two start buttons do.
    std::function<void()> onStart;

    engine::Handle<engine::ui::Text> txt_start;
    engine::Handle<engine::ui::Text> txt_resetTime;

    // Builds the start screen under root and returns its background.
    engine::Object* Build(engine::Object& root, const engine::ui::FontPtr& font);
    // The start button's texts from the quota; a text is written only when what it shows has
    // changed.
    void Read(const TreasureQuota& quota);
    void ApplyPortraitLayout(const engine::Handle<engine::Object>& background);
    void OpenRanking();

private:
    engine::Handle<engine::Object> title, btnLine, btn_gift, btn_rank, btn_more, btn_introduction, btn_start;
    int shownRevision = 0;
    int64_t shownResetSeconds = -1;
};

}  // namespace orvex
