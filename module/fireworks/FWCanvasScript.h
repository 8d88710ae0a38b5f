#pragma once
// The screen of the AR fireworks, built in code when the scene starts and laid out every frame for
// the current orientation: the back, photo, reset and wish buttons, the scale bar, the show list
// window (rebuilt for every list answer), the fire button while a show is placed, toasts and the
// wish popup. The loading overlay and its message line come with the scene.
//
// The list window lies over the whole screen; while it is shown the back button is moved into it,
// so that it stays on top and the user can leave from the list. The list window is a panel of its
// own (module/fireworks/FWScreenPanels.h) that owns the window and the selection.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/fireworks/FWScreenPanels.h"
#include "module/overlays/ScreenPieces.h"
#include "module/records/ShowcaseRecords.h"

namespace orvex {

class FWARPlacement;
class PopupWindow;
class GenerateSlidingList;
class OnlineAudioPlayer;

class FWCanvasScript : public engine::Component {
public:
    FWCanvasScript();

    // --- References set in the scene ---
    engine::Handle<engine::Object> objParent;
    engine::ui::FontPtr textFont;
    engine::Handle<engine::Object> loadScreen;
    engine::Handle<engine::ui::Text> waitText;

    // --- State ---
    // The last loading progress, 0 to 1 (this screen shows no bar).
    float sliderValue = 0.0f;
    // The one-time part of the load-finished step has run.
    bool flag = false;

    // --- The show list window (module/fireworks/FWScreenPanels.h) and the screen's own elements
    // (valid once the screen is built, when the scene starts) ---
    FWShowListPanel shows{*this};
    engine::Handle<engine::Object> backBtn;
    engine::Handle<engine::Object> photoBtn, photo_image, photo_text;
    engine::Handle<engine::Object> resetBtn, reset_image, reset_text;
    engine::Handle<engine::Object> textBtn, text_image, text_text;
    ScaleBar scaleBar;
    engine::Handle<engine::Object> FireworkButton;

    // --- Called by the scene controller ---
    // Replaces the list window with one for `list` (a toast "数据异常" when it is missing or empty).
    void SetFireworksList(const std::optional<std::vector<ModelDetailBean>>& list);
    // A show begins to load: the window goes, the back button back to the UI root.
    void HideFireworks() { shows.HideFireworks(objParent.Get(), backBtn.Get()); }
    // After a reset: the window again, with the back button in it.
    void ResetFireworks() { shows.ResetFireworks(backBtn.Get()); }
    // The fire button, once a show is placed.
    void AddFireworksButton();
    // Removes the fire button.
    void RemoveEffectButtons();
    // The wish button is shown exactly when the current show has wishes.
    void ReconfigureButtons();
    void getSliderValue(float _value);
    // The load-finished step: once, the host's holding page and the loading overlay go; on every
    // call the wish button is reconfigured.
    void HiddenLoadScreen();
    void ShowToast(const std::string& toastText);

    // --- Host entry point ---
    void editText(const std::string& value);

    // --- The screen's own steps ---
    // A tap on the list item of `show`: items are matched by their displayed name.
    void OnItemClick(const ModelDetailBean& show) { shows.OnItemClick(show); }
    // The start button: starts the selected show, or "请选择烟花" without one.
    void OnStartClick() { shows.OnStartClick(); }
    // Lays every element out for the current orientation (nothing in an unknown orientation).
    void UpdateCanvas();

    static constexpr const char* NO_WISHES_TOAST = "暂无数据";

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Build();
    void OnWishClick();

    engine::Handle<FWARPlacement> fwARPlacement;
    engine::Handle<PopupWindow> popupWindow;
    engine::Handle<GenerateSlidingList> generateSlidingList;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
    bool built = false;
};

}  // namespace orvex
