#pragma once
// The screen of the treasure hunt, built in code when the scene starts. Two faces on one UI root:
// the start screen (background, game title, start button with the rounds used today and the
// countdown to the quota reset, side buttons for gifts, ranking, another start and the rules) and,
// under it, the in-game layer (title strip with the three counters and the leave button, the
// remaining-items panel, the hint line, the reset button and the eight floating hall labels).
// Hiding the start background reveals the game.

#include <array>
#include <functional>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/ui/Ui.h"

namespace orvex {

class TreasureRound;
class TreasureRuleScript;
class CoinRankScript;
class ToviNoArtifactPop;
class GameBackPop;
class PalaceIntroducePop;
class OnlineAudioPlayer;

class GameScript : public engine::Component {
public:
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
    static constexpr float HINT_SECONDS = 1.0f;

    // Set by the scene.
    engine::Handle<engine::Object> parentObj;
    engine::ui::FontPtr textFont;

    // Found when the component is created.
    engine::Handle<TreasureRuleScript> treasureRuleScript;
    engine::Handle<CoinRankScript> coinRankScript;
    engine::Handle<ToviNoArtifactPop> toviNoArtifactPop;
    engine::Handle<GameBackPop> gameBackPop;
    engine::Handle<PalaceIntroducePop> palaceIntroducePop;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;

    // What the scene connects: the round the HUD shows (null when there is none), whether the palace
    // has loaded (the counters show the round's only from then on), and what its buttons do.
    std::function<const TreasureRound*()> round;
    std::function<bool()> palaceLoaded;
    std::function<void()> onStartRound;
    std::function<void()> onLeaveRound;
    std::function<void()> onResetPalace;

    // The counters as shown, read from the round every frame once the palace has loaded.
    int boxNum = 0;
    int coinNum = 0;
    int relicNum = 0;
    int boxTotal = 99;
    int relicTotal = 99;
    // Hall indexes that hold an antique this round.
    std::set<int> relicNums;

    // Elements the scene controller and the quota display write.
    engine::Handle<engine::Object> background;
    engine::Handle<engine::ui::Text> txt_start;
    engine::Handle<engine::ui::Text> txt_resetTime;

    void SetLabels(const std::set<int>& halls);
    void DestoryLabels();
    // Moves each hall label over its anchor's screen point.
    void UpdateLabels(const std::vector<engine::Handle<engine::Object>>& anchors);
    void BoxHint(int num);
    void CoinHint(int num, bool plus);
    void relicHint(int num, bool plus);
    void ShowToast(const std::string& toastText);
    void SetBoxNum(const std::string& value);
    void SetRelicNum(const std::string& value);
    void SetCoinNum(const std::string& value);
    // Opens the hall pop-up of hall `index` (0 to 7) when the game lists that hall.
    void OpenHall(int index);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    struct Chip {
        engine::Handle<engine::ui::Text> number;
        engine::Handle<engine::Object> hint;
    };
    void Build();
    Chip BuildChip(engine::Object* strip, const char* name, float x, const char* icon, const char* initial);
    void ShowHint(Chip& chip, const std::string& text);
    engine::Routine HideAfter(engine::Handle<engine::Object> hint, double seconds);
    void ApplyPortraitLayout();
    void OpenRanking();
    // The counters and the start button's texts from the round; a text is written only when what
    // it shows has changed.
    void ReadRound();
    void ShowCounters();
    int shownRevision = 0;
    int64_t shownResetSeconds = -1;
    // boxNum, coinNum, relicNum, boxTotal, relicTotal as last written; nothing written yet.
    std::array<int, 5> shownCounters{};
    bool countersWritten = false;

    std::array<engine::Handle<engine::Object>, 8> tagLabels;
    Chip boxChip, coinChip, relicChip;
    engine::Handle<engine::ui::Text> info1, info2;
    engine::Handle<engine::Object> title, btnLine, btn_gift, btn_rank, btn_more, btn_introduction, btn_start;
    engine::Handle<engine::Object> titleLabel, infoLabel, hintLabel;
};

}  // namespace orvex
