#pragma once
// The world screen of the world window tour, built in code on the scene's canvas when the scene
// starts. From bottom to top: the corner buttons (back, sound, settings), the landmark name bar,
// the introduction panel, the view-mode panel, the quiz panel, the settings layer, the exit
// dialog, the load screen and the park selection screen; the map markers sit right above the big
// map. The selection screen and the load
// screen are up from the start; the user picks a park, the load screen shows its progress, and the
// scene controller hides it when the exploration begins. Leaving a park through the exit dialog
// brings the selection back with the park last shown.
//
// The screen is a façade over its panels (module/world/WWScreenPanels.h), which own the elements
// and the state; the scene's other parts call the steps below.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/world/WWScreenPanels.h"

namespace orvex {

class WWCanvasController : public engine::Component {
public:
    static constexpr const char* ROAMING_SOUND = "Sound/ar_background";
    static constexpr float VOICE_ON_VOLUME = WWSettingsPanel::VOICE_ON_VOLUME;

    WWCanvasController();

    // --- Set in the scene (with the panels' own scene parts) ---
    engine::Handle<engine::Object> m_canvas;
    engine::ui::FontPtr textFont;

    WWMapPanel maps{*this};
    WWSelectionPanel selection{*this};
    WWSettingsPanel settings{*this};
    WWLandmarkPanel landmarks{*this};
    WWQuizPanel quiz{*this};

    // --- Selection and loading (called by the scene controller) ---
    void SetSelecting() { selection.SetSelecting(); }
    void GetSliderValue(float _value) { selection.GetSliderValue(_value); }
    void HiddenLoadScreen();
    // The selection screen again, showing the park last shown.
    void ShowSelecting() { selection.ShowSelecting(); }

    // --- Buttons ---
    void SetThree(bool Boolean) { settings.SetThree(Boolean); }
    void ExitAction();

    // --- Landmarks (called by the explorer's triggers and the camera) ---
    void ShowBuildingName(engine::Object& target) { landmarks.ShowBuildingName(target); }
    void CloseBuildingName() { landmarks.CloseBuildingName(); }
    void CloseIntro() { landmarks.CloseIntro(); }
    void CloseAniButton() { landmarks.CloseAniButton(); }
    void ResetAniButton() { landmarks.ResetAniButton(); }
    void SetAni(bool Boolean) { landmarks.isAni = Boolean; }
    void ShowBuilding(const std::string& name) { quiz.ShowBuilding(name); }

    // Shows a short message over the world screen.
    void ShowToast(const std::string& text);

protected:
    void Start() override;
    void Update() override;
};

}  // namespace orvex
