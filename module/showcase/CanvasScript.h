#pragma once
// The screen of the AR model showcase, built in code when the scene starts and laid out every frame
// for the current orientation: the back button, the four option buttons, the photo and reset
// buttons, the scale bar, the effect strip, the loading screen, the option popup and toasts. The
// controls, popup, toast and load-finished step it shares with the other AR screens come from
// module/overlays. The screen is a façade over its panels, which own the elements and the state.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/overlays/ScreenPieces.h"
#include "module/showcase/ShowcasePanels.h"

namespace orvex {

class ARPlacement;
class OnlineAudioPlayer;

class CanvasScript : public engine::Component {
public:
    CanvasScript();

    // --- References set in the scene ---
    engine::Handle<engine::Object> objParent;
    engine::ui::FontPtr textFont;

    // --- Panels (module/showcase/ShowcasePanels.h), in drawing order, and the elements of the
    // screen itself (valid once the screen is built, when the scene starts) ---
    ShowcaseButtons buttons{*this};
    ScaleBar scaleBar;
    ShowcaseEffectStrip strip{*this};
    ShowcaseLoadScreen loading{*this};
    engine::Handle<engine::Object> backBtn;

    // --- Called by the scene controller and the package fetch ---
    void getSliderValue(float _value) { loading.sliderValue = _value; }
    void HiddenLoadScreen();
    void ShowToast(const std::string& toastText);
    void AddButtons(const std::vector<engine::Handle<engine::Object>>& _childrenList) { strip.AddButtons(_childrenList); }
    void RemoveEffectButtons() { strip.RemoveEffectButtons(); }
    void ChangeCavansStatu(bool value);
    void AddFireworksButton() { strip.AddFireworksButton(); }

    // --- Host entry point ---
    void editText(const std::string& value);

    // --- The screen's own steps ---
    // Builds a new option popup under the UI root and opens it with the strip of `type`.
    void showPopInfo(const std::string& titleName, const std::string& titleImage, const std::string& type) {
        buttons.showPopInfo(titleName, titleImage, type);
    }
    // Colours the tapped scale label and scales the model by scaleFactor.
    void ScaleBtOnClick(engine::Object& obj, float scaleFactor);
    // All four scale labels back to white.
    void ScaleBtReset();
    // The effect switch: shows the effect of the button named tag, or hides it when it is shown;
    // every other effect is hidden.
    void func(const std::string& tag) { strip.func(tag); }
    // Lays every element out for the current orientation (nothing in an unknown orientation).
    void UpdateCanvas();
    // The progress bar and its percentage text follow sliderValue.
    void UpdateSlider() { loading.UpdateSlider(); }

    // "#FFFFFF" and "#006EE0": a scale label at rest and the tapped one.
    static constexpr const char* SCALE_LABEL_COLOR = orvex::SCALE_LABEL_COLOR;
    static constexpr const char* SCALE_LABEL_SELECTED_COLOR = orvex::SCALE_LABEL_SELECTED_COLOR;
    // How long Android keeps the loading screen after the host's holding page was hidden.
    static constexpr double ANDROID_LOAD_SCREEN_DELAY = orvex::ANDROID_LOAD_SCREEN_DELAY;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // The screen is built in parts, in this order (later parts lie on top).
    void Build();
    void BuildBackButton(engine::Object& root);
    void PlayClick();

    engine::Handle<ARPlacement> arPlacement;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
    bool built = false;
};

}  // namespace orvex
