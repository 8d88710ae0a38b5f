#pragma once
// The world screen of the world window tour, built in code on the scene's canvas when the scene
// starts. From bottom to top: the corner buttons (back, sound, settings), the landmark name bar,
// the introduction panel, the view-mode panel, the quiz panel, the settings layer, the exit
// dialog, the load screen and the park selection screen; the map markers sit right above the big
// map. The selection screen and the load
// screen are up from the start; the user picks a park, the load screen shows its progress, and the
// scene controller hides it when the exploration begins. Leaving a park through the exit dialog
// brings the selection back with the park last shown.

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/records/Records.h"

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

    // --- Landmarks: name bar, introduction, view modes, markers ---
    engine::Handle<engine::Object> BuildingName, BuildingNameText, introBtn, introBtnImage, modeBtn, modeBtnImage;
    engine::Handle<engine::Object> Introduce, IntroTitle, IntroDetail, IntroImage;
    engine::Handle<engine::Object> AniButtons, Ani1, Ani2, Ani3;
    // The explorer is inside a building's area (the name bar belongs on screen).
    bool isTrigger = false;
    bool isIntro = false;
    bool isMode = false;
    // A camera view animation runs: the view-mode buttons ignore presses, the big map stays shut
    // and the map markers are hidden.
    bool isAni = false;
    std::vector<engine::Handle<engine::Object>> m_labelmodels;
    std::vector<engine::Handle<engine::Object>> m_labelquests;
    std::vector<engine::Handle<engine::Object>> m_labels;
    engine::Handle<engine::Object> label_character;
    // Set in the scene.
    engine::Handle<engine::Object> m_character, m_mainCamera, m_maxMapCamera;
    // Quest and transmit markers are shown in the normal view.
    bool showLabel = true;
    // The markers of the current park have been built (the first start after a load).
    bool finishSet = false;

    // --- Quiz ---
    engine::Handle<engine::Object> QuestModel;
    NullableString QuestModelId;
    std::vector<LandmarkQuestionBean> QuestList;
    int nowQuestion = 0;
    engine::Handle<engine::Object> Quests, QuestionDetail, OptionA, OptionB, OptionC, OptionD;
    engine::Handle<engine::Object> OptionDetailA, OptionDetailB, OptionDetailC, OptionDetailD;
    engine::Handle<engine::Object> nowQuest, totalQuest, QuestClose, CorrectOption;
    // Set in the scene: plays the answer and unlock sounds.
    engine::Handle<engine::AudioSource> m_audioSource;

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
    // --- Landmarks ---
    void ShowBuildingName(engine::Object& target);
    void CloseBuildingName();
    void ShowIntro(engine::Object& target);
    void CloseIntro();
    void ShowAniButton(engine::Object& target);
    void CloseAniButton();
    // The fixed-point and tour buttons of the view-mode panel get their normal look back.
    void ResetAniButton();
    void SetAni(bool Boolean) { isAni = Boolean; }
    void SetLabels();
    void InitialLabel(engine::Object& tagLabel, const std::string& type);

    // --- Quiz ---
    void ShowBuilding(const std::string& name);
    void ShowQuest(engine::Object& Target);
    void SetOptions();
    void CheckQuest(engine::Object& Option);
    void clearOptions();
    void nextQuest();
    void UnlockLandmark();
    void CloseQuest();

    // Shows a short message over the world screen.
    void ShowToast(const std::string& text);

protected:
    void Start() override;
    void Update() override;

    static constexpr const char* NO_QUESTIONS_TOAST = "暂无数据";
    static constexpr const char* CORRECT_SOUND = "Sound/Correct";
    static constexpr const char* ERROR_SOUND = "Sound/Error";
    static constexpr const char* UNLOCK_SOUND = "Sound/Unlock";
    // A building's marker on the big map stands this many pixels above the building.
    static constexpr float BUILDING_MARKER_RAISE = 200.0f;

private:
    void InitialName(engine::Object& canvas);
    void InitialIntroduce(engine::Object& canvas);
    void InitialAniButton(engine::Object& canvas);
    void InitialQuest(engine::Object& canvas);
    void PlaceMarkers();
    const Landmark* FindLandmark(const std::string& landmarkKey, bool lastMatch) const;
    engine::Object* MarkerOf(const engine::Object& object) const;
    // Each marked object of the park with its marker, recorded when the marker is made, so that
    // placing the markers every frame looks them up without building their names.
    std::vector<std::pair<engine::Handle<engine::Object>, engine::Handle<engine::Object>>> markers;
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
