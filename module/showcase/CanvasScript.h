#pragma once
// The screen of the AR model showcase, built in code when the scene starts and laid out every frame
// for the current orientation: the back button, the four option buttons, the photo and reset
// buttons, the scale bar, the effect strip, the loading screen, the option popup and toasts. The
// controls, popup, toast and load-finished step it shares with the other AR screens come from
// module/overlays.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/overlays/ScreenPieces.h"

namespace orvex {

class ARPlacement;
class PopupWindow;
class GenerateSlidingList;
class OnlineAudioPlayer;

class CanvasScript : public engine::Component {
public:
    // --- References set in the scene ---
    engine::Handle<engine::Object> objParent;
    engine::ui::FontPtr textFont;

    // --- State ---
    // The camera, tray, action and wish buttons take a slot in the top row while their flag is
    // set; the load-finished step clears the flags of the lists the model does not have.
    bool haveImage = true;
    bool haveTray = true;
    bool haveAction = true;
    bool haveWish = true;
    // The load-finished step has run once.
    bool flag = false;
    // Loading progress, 0 to 1.
    float sliderValue = 0.0f;
    // The placed model's effect children and their buttons, index for index.
    std::vector<engine::Handle<engine::Object>> effectList;
    std::vector<engine::Handle<engine::Object>> buttonList;

    // --- Elements (valid once the screen is built, when the scene starts) ---
    engine::Handle<engine::Object> imageBtn, image_image, image_text;
    engine::Handle<engine::Object> photoBtn, photo_image, photo_text;
    engine::Handle<engine::Object> resetBtn, reset_image, reset_text;
    engine::Handle<engine::Object> baseBtn, base_image, base_text;
    engine::Handle<engine::Object> actionBtn, action_image, action_text;
    engine::Handle<engine::Object> wishBtn, text_image, text_text;
    engine::Handle<engine::Object> mutiplyLine;
    engine::Handle<engine::ui::Image> img_muti;
    engine::Handle<engine::Object> mutiply_1x, mutiply_2x, mutiply_3x, mutiply_4x;
    engine::Handle<engine::ui::Text> mutiply_1x_text, mutiply_2x_text, mutiply_3x_text, mutiply_4x_text;
    engine::Handle<engine::Object> effectButtons;
    engine::Handle<engine::Object> content_eff;
    engine::Handle<engine::Object> loadScreen;
    engine::Handle<engine::ui::Slider> slider;
    engine::Handle<engine::ui::Text> waitText;
    engine::Handle<engine::ui::Text> sliderText;
    engine::Handle<engine::Object> backBtn;

    // --- Called by the scene controller and the package fetch ---
    void getSliderValue(float _value);
    void HiddenLoadScreen();
    void ShowToast(const std::string& toastText);
    void AddButtons(const std::vector<engine::Handle<engine::Object>>& _childrenList);
    void RemoveEffectButtons();
    void ChangeCavansStatu(bool value);
    void AddFireworksButton();

    // --- Host entry point ---
    void editText(const std::string& value);

    // --- The screen's own steps ---
    // Builds a new option popup under the UI root and opens it with the strip of `type`.
    void showPopInfo(const std::string& titleName, const std::string& titleImage, const std::string& type);
    // Colours the tapped scale label and scales the model by scaleFactor.
    void ScaleBtOnClick(engine::Object& obj, float scaleFactor);
    // All four scale labels back to white.
    void ScaleBtReset();
    // The effect switch: shows the effect of the button named tag, or hides it when it is shown;
    // every other effect is hidden.
    void func(const std::string& tag);
    // Lays every element out for the current orientation (nothing in an unknown orientation).
    void UpdateCanvas();
    // The progress bar and its percentage text follow sliderValue.
    void UpdateSlider();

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
    void BuildButtons(engine::Object& root);
    void BuildEffectStrip(engine::Object& root);
    void BuildLoadScreen(engine::Object& root);
    void BuildBackButton(engine::Object& root);
    ScaleBarParts ScaleBar();
    void OnOptionButton(const std::string& type);
    void PlayClick();

    engine::Handle<ARPlacement> arPlacement;
    engine::Handle<PopupWindow> popupWindow;
    engine::Handle<GenerateSlidingList> generateSlidingList;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
    bool built = false;
};

}  // namespace orvex
