#pragma once
// The panels of the world screen. Each owns its elements and its state and builds itself on the
// canvas it is given; `WWCanvasController` holds one of each, builds them in drawing order and
// passes the scene's calls on. A panel lives as long as the component that holds it (its host):
// its buttons, timers and gateway answers do nothing once the host is gone.

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/host/ScreenPanel.h"
#include "module/records/Records.h"

namespace engine {
class AudioSource;
}

namespace orvex {

class MapCameraController;
class OnlineAudioPlayer;
class WWLandmarkPanel;
class WWPlacement;
class WWSettingsPanel;

class WWPanel : public ScreenPanel {
public:
    using ScreenPanel::ScreenPanel;

    // Set before building: the screen's canvas and its font.
    engine::Handle<engine::Object> m_canvas;
    engine::ui::FontPtr textFont;
};

// The big and mini maps and the markers of the park's buildings, quest markers, transmit points
// and the explorer.
class WWMapPanel : public WWPanel {
public:
    using WWPanel::WWPanel;

    // --- Set in the scene ---
    engine::Handle<engine::Object> m_maxMap;
    engine::Handle<engine::Object> m_miniMap;
    engine::Handle<engine::Object> m_character, m_mainCamera, m_maxMapCamera;

    bool isMaxMap = false;
    std::vector<engine::Handle<engine::Object>> m_labelmodels;
    std::vector<engine::Handle<engine::Object>> m_labelquests;
    std::vector<engine::Handle<engine::Object>> m_labels;
    engine::Handle<engine::Object> label_character;
    // The markers of the current park have been built (the first start after a load).
    bool finishSet = false;
    // The landmark panel: while its camera view animation runs the big map stays shut and the
    // markers are hidden; the name bar steps aside on the big map.
    WWLandmarkPanel* landmarks = nullptr;
    // The settings, whose switch shows the quest and transmit markers in the normal view.
    const WWSettingsPanel* settings = nullptr;

    // Binds the two maps' taps; the big map starts shut.
    void Build();
    void OpenMap();
    void CloseMap();
    void SetLabels();
    void InitialLabel(engine::Object& tagLabel, const std::string& type);
    // The markers go with the park they marked.
    void ClearLabels();
    void Update();

    // A building's marker on the big map stands this many pixels above the building.
    static constexpr float BUILDING_MARKER_RAISE = 200.0f;

private:
    void PlaceMarkers();
    engine::Object* MarkerOf(const engine::Object& object) const;
    // Each marked object of the park with its marker, recorded when the marker is made, so that
    // placing the markers every frame looks them up without building their names.
    std::vector<std::pair<engine::Handle<engine::Object>, engine::Handle<engine::Object>>> markers;
};

// The park selection screen and the load screen.
class WWSelectionPanel : public WWPanel {
public:
    using WWPanel::WWPanel;

    engine::Handle<engine::Object> SelectingScreen;
    engine::Handle<engine::Object> SceneImage;
    engine::Handle<engine::Object> LeftBtn;
    engine::Handle<engine::Object> RightBtn;
    int nowSelect = 0;
    int maxSelect = 0;

    engine::Handle<engine::Object> loadScreen;
    engine::Handle<engine::ui::Slider> slider;
    engine::Handle<engine::ui::Text> sliderText;
    engine::Handle<engine::ui::Text> waitText;
    float sliderValue = 0.0f;
    engine::Handle<WWPlacement> m_WWPlacement;

    void BuildLoadScreen(engine::Object& canvas);
    void BuildSelectingScreen(engine::Object& canvas);
    void SetSelecting();
    void SetSelectImage();
    void ChooseScene();
    void ShowSelecting();
    void GetSliderValue(float _value);
    void HiddenLoadScreen();
    void Update();

private:
    void SetArrowPictures();
};

// The corner buttons (back, sound, settings), the settings layer and the exit dialog.
class WWSettingsPanel : public WWPanel {
public:
    using WWPanel::WWPanel;

    // The volume of the screen's own sound with the sound on.
    static constexpr float VOICE_ON_VOLUME = 0.5f;

    // Set in the scene: the screen's own sound (the park's music while roaming).
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<engine::Object> m_sound, m_setting, m_back;
    bool hasVoice = true;
    engine::Handle<engine::Object> SettingScreen, LabelSwitch, LabelSwitchDot, FirstPersonDot, ThirdPersonDot;
    bool isThree = true;
    // Quest and transmit markers are shown in the normal view.
    bool showLabel = true;
    engine::Handle<engine::Object> ExitScreen;
    engine::Handle<MapCameraController> m_MapCameraController;

    // The maps whose markers the switch shows, and whose big map the back button shuts.
    WWMapPanel* maps = nullptr;
    // The exit dialog's confirm button.
    std::function<void()> onExit;

    void BuildCornerButtons(engine::Object& canvas);
    void BuildSettingScreen(engine::Object& canvas);
    void BuildExitScreen(engine::Object& canvas);
    void BackAction();
    void ChangeVoice();
    void ShowSetting();
    void CloseSetting();
    void ChangeLabelShow();
    void SetThree(bool Boolean);
    void ShowExitScreen();
    void CloseExitScreen();
};

// The landmark name bar, the introduction panel and the view-mode panel.
class WWLandmarkPanel : public WWPanel {
public:
    using WWPanel::WWPanel;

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
    engine::Handle<MapCameraController> m_MapCameraController;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;

    void InitialName(engine::Object& canvas);
    void InitialIntroduce(engine::Object& canvas);
    void InitialAniButton(engine::Object& canvas);
    void ShowBuildingName(engine::Object& target);
    void CloseBuildingName();
    void ShowIntro(engine::Object& target);
    void CloseIntro();
    void ShowAniButton(engine::Object& target);
    void CloseAniButton();
    // The fixed-point and tour buttons of the view-mode panel get their normal look back.
    void ResetAniButton();
};

// The landmark quiz.
class WWQuizPanel : public WWPanel {
public:
    using WWPanel::WWPanel;

    engine::Handle<engine::Object> QuestModel;
    NullableString QuestModelId;
    std::vector<LandmarkQuestionBean> QuestList;
    int nowQuestion = 0;
    engine::Handle<engine::Object> Quests, QuestionDetail, OptionA, OptionB, OptionC, OptionD;
    engine::Handle<engine::Object> OptionDetailA, OptionDetailB, OptionDetailC, OptionDetailD;
    engine::Handle<engine::Object> nowQuest, totalQuest, QuestClose, CorrectOption;
    // Set in the scene: plays the answer and unlock sounds.
    engine::Handle<engine::AudioSource> m_audioSource;
    engine::Handle<MapCameraController> m_MapCameraController;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
    // The park's buildings and quest markers (the maps' lists).
    WWMapPanel* maps = nullptr;

    void InitialQuest(engine::Object& canvas);
    void ShowBuilding(const std::string& name);
    void ShowQuest(engine::Object& Target);
    void SetOptions();
    void CheckQuest(engine::Object& Option);
    void clearOptions();
    void nextQuest();
    void UnlockLandmark();
    void CloseQuest();

    static constexpr const char* NO_QUESTIONS_TOAST = "暂无数据";
    static constexpr const char* CORRECT_SOUND = "Sound/Correct";
    static constexpr const char* ERROR_SOUND = "Sound/Error";
    static constexpr const char* UNLOCK_SOUND = "Sound/Unlock";
};

// The landmark of the current park with this key (the first or the last that has it).
const Landmark* FindLandmark(const engine::Component& host, const std::string& landmarkKey, bool lastMatch);
// Shows a short message over the world screen.
void ShowScreenToast(const WWPanel& panel, const std::string& text);

}  // namespace orvex
