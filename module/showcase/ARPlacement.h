#pragma once
// The scene controller of the AR model showcase: it tells the host the scene is ready, takes the
// model description, fetches the model's asset package, places the model on a detected floor at
// the next touch, and turns, scales and taps it; it also applies the model options (camera angles,
// trays, actions, wishes, effects, the built-in firework show) and takes photos. What it shares
// with the other floor-placed controllers lives in FloorPlacement (module/placement).
//
// Every frame, in this order: the elapsed-time loading bar; nothing more while a package is being
// fetched; placement at the first touch while no model is placed; nothing more while the option
// popup is open; one finger (tap rules for "Text" and "Planet" parts, drag turn); two fingers
// (pinch scale of model, tray and wish).

#include <string>

#include "module/placement/FloorPlacement.h"

namespace orvex {

class CanvasScript;

class ARPlacement : public FloorPlacement {
public:
    static constexpr const char* READY_MESSAGE = "CarOuterSceneIsOk";
    // The scene object that holds this controller, and the entry point the host hands the scene over to.
    static constexpr const char* OBJECT_NAME = "ARPlacement";
    static constexpr const char* HAND_OVER_ENTRY = "ShowModelUrl";
    // How long a "Text" part stays shown when its audio source has no clip.
    static constexpr float TEXT_DEFAULT_SECONDS = 5.0f;

    // --- Settings set in the scene ---
    // The built-in sample description the test switch loads (JSON text of a ModelDetailBean).
    std::string sampleDescription;

    // --- Found when the controller is created ---
    engine::Handle<CanvasScript> canvasScript;

    // --- Model state ---
    engine::Handle<engine::Object> nowBig;
    engine::Vec3 beforeBigTrans{1.0f};
    // Skinned-mesh baking runs only when the scene gives this object a skinned mesh; the engine's
    // content has none, so it stays off.
    bool havebone = false;

    // --- Host entry points ---
    void ShowModelUrl(const std::string& jsonStr);

    // --- Steps, public for the screen and for tests ---
    void SetJsonData();

protected:
    void Awake() override;
    void Start() override;

    void ShowScreenToast(const std::string& text) override;
    void ShowLoadProgress(float progress) override;
    void LoadFinished() override;
    void OnPlaced(engine::Object& model) override;
    void OnTouchBegan(const engine::Touch& touch) override;
    void OnReset() override;

private:
    void TapRules(engine::Object& hit, float hitDistance);
};

}  // namespace orvex
