#pragma once
// The treasure hunt's pop-ups. Each is a component of the scene that builds its panel in code on
// the game's UI root when opened and destroys it when closed; opening one that is open builds a
// second panel over the first, and closing destroys the panel built last.
//
// While the hall introduction, the antique detail, any of the three mascot pop-ups or the leave
// confirmation is open, `Consts.popupIsShowing` is raised: the scene then ignores touch play (the
// approach of the camera to a box still counts). The rule panel and the restart notice leave the
// flag alone.

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/records/TreasureRecords.h"

namespace orvex {

class TreasureRound;
class GameInfoScript;

// What every pop-up shares: its references from the scene and its stack of open panels.
class TreasurePop : public engine::Component {
public:
    // Set by the scene.
    engine::Handle<engine::Object> parentObj;
    engine::ui::FontPtr textFont;

    // Open panels, the last built last.
    std::vector<engine::Handle<engine::Object>> panels;
    bool IsOpen() const;

protected:
    enum class PopupFlag { Raise, Leave };
    explicit TreasurePop(PopupFlag flag) : flag(flag) {}
    // The dim layer of a new panel under the UI root; a button that closes the pop-up when
    // `closesOnTap`. Raises the flag for the pop-ups that raise it.
    engine::Object* Open(const std::string& dimName, bool closesOnTap);
    // Destroys the panel built last and clears the flag (only when a panel was open).
    void Close();

private:
    PopupFlag flag;
};

// Picture pager of a horizontal banner: stops at each picture, settles on the nearest one when a
// drag ends, and writes "page/pages" into its page text.
class PageView : public engine::Component, public engine::ui::BeginDragHandler, public engine::ui::EndDragHandler {
public:
    static constexpr float SPEED = 4.0f;

    engine::Handle<engine::ui::ScrollRect> scrollRect;
    engine::Handle<engine::ui::Text> pageText;
    std::vector<float> posList;
    int currentPageIndex = 0;
    float targethorizontal = 0;
    bool isDrag = false;
    bool stopMove = true;
    float startTime = 0;

    void pageTo(int index);
    void OnBeginDrag(const engine::ui::PointerEventData& event) override;
    void OnEndDrag(const engine::ui::PointerEventData& event) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void SetTarget(int index);
};

// The palace hall introduction: name, picture banner, description, and the antique offer.
class PalaceIntroducePop : public TreasurePop {
public:
    PalaceIntroducePop() : TreasurePop(PopupFlag::Raise) {}
    engine::Handle<GameInfoScript> gameInfoScript;
    PlaceListBean palaceintroducte;
    bool haveRelic = false;

    void ShowPop(const PlaceListBean& place, bool hasRelic);
    void HiddenPop();

protected:
    void Awake() override;
};

// The antique of a hall: picture, description, and "收下宝物" / "我知道了".
class GameInfoScript : public TreasurePop {
public:
    GameInfoScript() : TreasurePop(PopupFlag::Raise) {}
    // The round whose antiques it shows and takes (null when there is none), set by the scene.
    std::function<TreasureRound*()> round;

    void ShowTreasureInfoView(const std::string& placeId);
    void HiddenTreasureInfoView();
};

// The mascot's exchange of found antiques ("立即兑换").
class ToviArtifactPop : public TreasurePop {
public:
    ToviArtifactPop() : TreasurePop(PopupFlag::Raise) {}
    // What "立即兑换" does, set by the scene: the round exchanges its found antiques.
    std::function<void()> onExchange;
    std::vector<BoxAntiqueInfo> artifactList;

    void ShowPop(const std::vector<BoxAntiqueInfo>& list);
    void HiddenPop() { Close(); }
};

// The exchange offered when a round ends with found, unexchanged antiques ("兑换并结算").
class ToviAllArtifactPop : public TreasurePop {
public:
    ToviAllArtifactPop() : TreasurePop(PopupFlag::Raise) {}
    std::vector<BoxAntiqueInfo> artifactList;
    std::function<void()> exchangeOnClik;
    // Runs when the pop-up is dismissed without exchanging.
    std::function<void()> onDismiss;

    void ShowPop(const std::vector<BoxAntiqueInfo>& list, std::function<void()> onExchange);
    void HiddenPop() { Close(); }
};

// The mascot with nothing to exchange.
class ToviNoArtifactPop : public TreasurePop {
public:
    ToviNoArtifactPop() : TreasurePop(PopupFlag::Raise) {}
    void ShowPop();
    void HiddenPop() { Close(); }
};

// The leave confirmation ("退出" / "继续游戏").
class GameBackPop : public TreasurePop {
public:
    GameBackPop() : TreasurePop(PopupFlag::Raise) {}
    std::function<void()> backOnClik;
    std::function<void()> continueOnClick;

    void ShowPop(std::function<void()> onBack, std::function<void()> onContinue);
    void HiddenPop();
};

// The restart notice ("重新开始"); nothing in the round flow opens it.
class GameRestartPop : public TreasurePop {
public:
    GameRestartPop() : TreasurePop(PopupFlag::Leave) {}
    std::function<void()> onClick;

    void ShowPop(std::function<void()> onRestart);
    void HiddenPop() { Close(); }
};

// The rule panel: eight texts in a scroll area.
class TreasureRuleScript : public TreasurePop {
public:
    TreasureRuleScript() : TreasurePop(PopupFlag::Leave) {}
    // The operator's support address, named in the last rule (a deployment setting).
    std::string supportEmail;

    void ShowTreasureRuleView();
    void HiddenTreasureRuleView() { Close(); }
};

}  // namespace orvex
