#pragma once
// The world screen of the world window tour, built in code on the scene's canvas when the scene
// starts. From bottom to top: the corner buttons (back, sound, settings), the settings layer, the
// exit dialog, the load screen and the park selection screen. The selection screen and the load
// screen are up from the start; the user picks a park, the load screen shows its progress, and the
// scene controller hides it when the exploration begins. Leaving a park through the exit dialog
// brings the selection back with the park last shown.

#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace engine {
class AudioSource;
}

namespace orvex {

class MapCameraController;
class OnlineAudioPlayer;
class WWPlacement;

class WWCanvasController : public engine::Component {
public:
    static constexpr const char* ROAMING_SOUND = "Sound/ar_background";
    static constexpr float VOICE_ON_VOLUME = 0.5f;

    // --- Set in the scene ---
    engine::Handle<engine::Object> m_canvas;
    engine::Handle<engine::Object> m_maxMap;
    engine::Handle<engine::Object> m_miniMap;
    engine::ui::FontPtr textFont;
    // The screen's own sound (the park's music while roaming).
    engine::Handle<engine::AudioSource> audioSource;

    // --- Selection screen ---
    engine::Handle<engine::Object> SelectingScreen;
    engine::Handle<engine::Object> SceneImage;
    engine::Handle<engine::Object> LeftBtn;
    engine::Handle<engine::Object> RightBtn;
    int nowSelect = 0;
    int maxSelect = 0;

    // --- Corner buttons, maps ---
    engine::Handle<engine::Object> m_sound, m_setting, m_back;
    bool hasVoice = true;
    bool isMaxMap = false;
    engine::Handle<MapCameraController> m_MapCameraController;

    // --- Load screen ---
    engine::Handle<engine::Object> loadScreen;
    engine::Handle<engine::ui::Slider> slider;
    engine::Handle<engine::ui::Text> sliderText;
    engine::Handle<engine::ui::Text> waitText;
    float sliderValue = 0.0f;

    // --- Settings and exit ---
    engine::Handle<engine::Object> SettingScreen, LabelSwitch, LabelSwitchDot, FirstPersonDot, ThirdPersonDot;
    bool isThree = true;
    engine::Handle<engine::Object> ExitScreen;
    engine::Handle<WWPlacement> m_WWPlacement;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;

    // --- Shared with the landmark parts ---
    // A camera view animation runs: the view-mode buttons ignore presses, the big map stays shut
    // and the map markers are hidden.
    bool isAni = false;
    // The markers of the current park have been built (the first start after a load).
    bool finishSet = false;
    bool showLabel = true;

    // --- Selection (the list answer) ---
    void SetSelecting();
    void SetSelectImage();

    // --- Loading (called by the scene controller) ---
    void GetSliderValue(float _value);
    void HiddenLoadScreen();
    // The selection screen again, showing the park last shown.
    void ShowSelecting();

    // --- Buttons ---
    void BackAction();
    void ChangeVoice();
    void OpenMap();
    void CloseMap();
    void ShowSetting();
    void CloseSetting();
    void ChangeLabelShow();
    void SetThree(bool Boolean);
    void ShowExitScreen();
    void CloseExitScreen();
    void ExitAction();
    // The fixed-point and tour buttons of the view-mode panel get their normal look back.
    void ResetAniButton();

    // Shows a short message over the world screen.
    void ShowToast(const std::string& text);

protected:
    void Start() override;
    void Update() override;

private:
    void BuildCornerButtons(engine::Object& canvas);
    void BuildSettingScreen(engine::Object& canvas);
    void BuildExitScreen(engine::Object& canvas);
    void BuildLoadScreen(engine::Object& canvas);
    void BuildSelectingScreen(engine::Object& canvas);
    void SetArrowPictures();
    void ChooseScene();
    engine::Object* Canvas() const { return m_canvas.Get(); }
};

}  // namespace orvex
