#pragma once
// The panels of the showcase screen (`CanvasScript`): the icon buttons (the option row with its
// popup, photo and reset), the effect strip and the loading screen. Each owns its elements and its
// state; `CanvasScript` builds them in drawing order and passes the scene's calls on.

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Ui.h"
#include "module/host/ScreenPanel.h"
#include "module/overlays/ScreenPieces.h"

namespace orvex {

class GenerateSlidingList;
class PopupWindow;

// The icon buttons: the option row (camera, tray, action, wish), each opening the option popup of
// its list, and the photo and reset buttons.
class ShowcaseButtons : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    // Found when the screen is created: the popup panel and the strip the option popup fills.
    engine::Handle<PopupWindow> popupWindow;
    engine::Handle<GenerateSlidingList> generateSlidingList;
    // What the photo and reset buttons do.
    std::function<void()> onPhoto;
    std::function<void()> onReset;

    // The camera, tray, action and wish buttons take a slot in the top row while their flag is
    // set; the load-finished step clears the flags of the lists the model does not have.
    bool haveImage = true;
    bool haveTray = true;
    bool haveAction = true;
    bool haveWish = true;

    engine::Handle<engine::Object> imageBtn, image_image, image_text;
    engine::Handle<engine::Object> photoBtn, photo_image, photo_text;
    engine::Handle<engine::Object> resetBtn, reset_image, reset_text;
    engine::Handle<engine::Object> baseBtn, base_image, base_text;
    engine::Handle<engine::Object> actionBtn, action_image, action_text;
    engine::Handle<engine::Object> wishBtn, text_image, text_text;

    // The six buttons under root, in row order; the option popups open under root too.
    void Build(engine::Object& root, const engine::ui::FontPtr& font);
    // The option row for the orientation: camera, tray and action take a slot while their flag is
    // set, the wish button always the next one; a button without a slot rests at (0, 0), hidden.
    void PlaceRow(const ControlsLayout& controls, engine::Vec2 slotStep);
    // Buttons of the lists the model lacks go; none comes back.
    void DropMissingOptions();
    // Opens the option popup of `type`, or the toast "暂无数据" when the model has no such list.
    void OnOptionButton(const std::string& type);
    // Builds a new option popup under the UI root and opens it with the strip of `type`.
    void showPopInfo(const std::string& titleName, const std::string& titleImage, const std::string& type);

private:
    engine::Handle<engine::Object> root;
    engine::ui::FontPtr font;
};

// The effect strip: a button for each effect child of the placed model, or the fire button of a
// fireworks model.
class ShowcaseEffectStrip : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    static constexpr engine::Vec2 STRIP_SIZE{250, 30};

    // The click sound of a strip button, and what the fire button does.
    std::function<void()> playClick;
    std::function<void()> onFire;

    // The placed model's effect children and their buttons, index for index.
    std::vector<engine::Handle<engine::Object>> effectList;
    std::vector<engine::Handle<engine::Object>> buttonList;

    engine::Handle<engine::Object> effectButtons;
    engine::Handle<engine::Object> content_eff;

    void Build(engine::Object& root, const engine::ui::FontPtr& font);
    void Place(const Placement& strip);
    void AddButtons(const std::vector<engine::Handle<engine::Object>>& _childrenList);
    // The effect switch: shows the effect of the button named tag, or hides it when it is shown;
    // every other effect is hidden.
    void func(const std::string& tag);
    void RemoveEffectButtons();
    void AddFireworksButton();

private:
    engine::ui::FontPtr font;
};

// The loading screen with its progress bar, percentage and message line.
class ShowcaseLoadScreen : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    // Loading progress, 0 to 1.
    float sliderValue = 0.0f;
    // The load-finished step has run once.
    bool flag = false;

    engine::Handle<engine::Object> loadScreen;
    engine::Handle<engine::ui::Slider> slider;
    engine::Handle<engine::ui::Text> waitText;
    engine::Handle<engine::ui::Text> sliderText;

    void Build(engine::Object& root, const engine::ui::FontPtr& font);
    // The progress bar and its percentage text follow sliderValue.
    void UpdateSlider();
    // The once-only part of the load-finished step.
    void Finish();
};

}  // namespace orvex
