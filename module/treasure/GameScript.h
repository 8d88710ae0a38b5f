#pragma once
// The screen of the treasure hunt, built in code when the scene starts. Two faces on one UI root:
// the start screen (background, game title, start button with the rounds used today and the
// countdown to the quota reset, side buttons for gifts, ranking, another start and the rules) and,
// under it, the in-game layer (title strip with the three counters and the leave button, the
// remaining-items panel, the hint line, the reset button and the eight floating hall labels).
// Hiding the start background reveals the game. The HUD is a façade over its panels, which own the
// elements and the state; the round and the scene controller call the steps below.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/treasure/GameScreenPanels.h"

namespace orvex {

class TreasureRound;
class ToviNoArtifactPop;
class OnlineAudioPlayer;

class GameScript : public engine::Component {
public:
    GameScript();

    // Set by the scene.
    engine::Handle<engine::Object> parentObj;
    engine::ui::FontPtr textFont;

    // Found when the component is created (with the panels' own).
    engine::Handle<ToviNoArtifactPop> toviNoArtifactPop;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;

    // What the scene connects: the round the HUD shows (null when there is none), whether the palace
    // has loaded (the counters show the round's only from then on), and what its buttons do.
    std::function<const TreasureRound*()> round;
    std::function<bool()> palaceLoaded;
    std::function<void()> onStartRound;
    std::function<void()> onLeaveRound;
    std::function<void()> onResetPalace;

    // The panels, in drawing order (module/treasure/GameScreenPanels.h).
    TreasureHallLabels labels{*this};
    TreasureCounterPanel counters{*this};
    TreasureStartPanel start{*this};

    // The start screen, which the scene controller shows and hides.
    engine::Handle<engine::Object> background;

    void SetLabels(const std::set<int>& halls) { labels.SetLabels(halls); }
    void DestoryLabels() { labels.DestoryLabels(); }
    // Moves each hall label over its anchor's screen point.
    void UpdateLabels(const std::vector<engine::Handle<engine::Object>>& anchors) { labels.UpdateLabels(anchors); }
    void BoxHint(int num) { counters.BoxHint(num); }
    void CoinHint(int num, bool plus) { counters.CoinHint(num, plus); }
    void relicHint(int num, bool plus) { counters.relicHint(num, plus); }
    void ShowToast(const std::string& toastText);
    void SetBoxNum(const std::string& value) { counters.SetBoxNum(value); }
    void SetRelicNum(const std::string& value) { counters.SetRelicNum(value); }
    void SetCoinNum(const std::string& value) { counters.SetCoinNum(value); }
    // Opens the hall pop-up of hall `index` (0 to 7) when the game lists that hall.
    void OpenHall(int index) { labels.OpenHall(index, round ? round() : nullptr); }

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Build();
    void ApplyPortraitLayout();
    // The counters and the start button's texts from the round.
    void ReadRound();
};

}  // namespace orvex
