#pragma once
// The floor-placed AR controller: what the showcase (`ARPlacement`) and fireworks (`FWARPlacement`)
// controllers have in common (the treasure hunt's controller uses only the floor helpers, the
// gestures and the package part, which this holds too). An experience's controller derives from it, sets the scene references (`scene`), and overrides the steps where it differs:
//
//     class FWARPlacement : public orvex::FloorPlacement {
//     public:
//         FWARPlacement() : FloorPlacement({.downloadReport = DownloadReport::None}) {
//             placed.hiddenChildParts.push_back("Fireworks");
//         }
//     protected:
//         void ShowScreenToast(const std::string& text) override;   // its screen's toast
//         void OnPlaced(engine::Object& show) override;              // the fire button
//         void OnPinchStart(float distance) override;                // a debug line
//         ...
//     };
//
// What it does:
// - finds the plane manager (on `floor.ARSessionObj`) and the AR ray caster (`floor`), the option
//   popup and the countdown overlay (`scene`) and its own audio source (`sounds`) when it wakes;
// - fetches packages through its `AssetFetcher` (`package.fetcher.RealLoad`), which keeps the
//   loading state (`hadAB`, `hadLoadInfo`, `beiginTime`), and while `hadAB` is set shows the
//   elapsed-time loading bar for 5 s, then the screen's load-finished step;
// - places the template (`placed.arObjectToSpawn`) at the floor where the middle of the screen
//   looks, when the pose is horizontal, inside a copy of the pivot `placed.outer`, and records its
//   initial pose (`placed.placedPose`);
// - every frame: nothing while a package loads; placement at the first touch; nothing more while
//   the option popup is open; one finger (not over the UI) turns the pivot by dragging; two
//   fingers pinch-scale the model with its tray and wish (`gestures`);
// - trays, wishes and actions from the model description (`NewChangeTray`, `NewChangeWish`,
//   `NewChangeAction`, the built-in `ChangeTray` and `ChangeAction`) and camera angles
//   (`ChangeVisualAngle`), the background music (`sounds`), photos, scale buttons, reset and back,
//   and firing a show with its countdown.
//
// The option strip and popup reach it as a `ModelOptionTarget`, whatever the experience.

#include <string>

#include "engine/math/EngineMath.h"
#include "module/placement/FloorGestures.h"
#include "module/placement/FloorPackage.h"
#include "module/placement/FloorParts.h"
#include "module/placement/FloorScene.h"
#include "module/placement/FloorSounds.h"
#include "module/placement/PlacedModel.h"
#include "module/overlays/ModelOptionTarget.h"
#include "module/records/ShowcaseRecords.h"

namespace engine {
class Object;
struct Touch;
}  // namespace engine

namespace orvex {

class FloorPlacement : public ModelOptionTarget {
public:
    // Zoom, turn and scale-button animations.
    static constexpr float TWEEN_SECONDS = 1.0f;

    explicit FloorPlacement(FloorPlacementSetup setup = {});

    // --- The scene's references and settings (the canvas, the status line, the test switch, where
    // photos go) and the overlays found when the controller is created (the option popup, the
    // countdown); the AR session and scan hint are the floor's, the firing sounds' addresses the
    // sounds' ---
    FloorSceneRefs scene;
    // The plane manager and the AR ray caster, found when the controller is created.
    FloorSurface floor;

    // --- The parts that own their state ---
    // The template, the pivot, the placed model with its tray and wish.
    PlacedModel placed;
    // Drag turn and pinch.
    FloorGestures gestures;
    // The music and a show's sounds, on the audio source of the controller's object.
    FloorSounds sounds;
    // What is fetched, and the fetcher with its loading state.
    FloorPackage package;

    // --- Host entry points ---
    void ShowAlertViewWithMessage(const std::string& message);
    // A built-in tray of the model (a child listed in `trayList`) by name.
    void ChangeTray(const std::string& key);
    // An action clip by name, without sound.
    void ChangeAction(const std::string& tag);

    // --- The screen's buttons ---
    virtual void CallNativeGoBack();
    virtual void Reset();
    virtual void ScaleObj(float scaleFactor);
    void OnCaptureButtonClicked();
    virtual void PlayFireworks();

    // --- Options (the option popup) ---
    void ChangeVisualAngle(const std::string& tag) override;
    void NewChangeTray(const ConfigBean& bean) override;
    void NewChangeAction(const ConfigBean& bean) override;
    void NewChangeWish(const ConfigBean& bean) override;

    // --- Steps, public for the screens and for tests ---
    void SetAllPlaneActive(bool value);
    virtual void ARPlaceObject();
    void SetTray(const std::string& url, const std::string& name);
    void SetWish(const std::string& url, const std::string& name);
    void DeleteTray();
    void DeleteWish();

    // The signed angle in degrees from first - cen to second - cen about the vertical axis.
    static float Angle(engine::Vec3 cen, engine::Vec3 first, engine::Vec3 second);

protected:
    void Awake() override;
    void Update() override;

    // ---- Steps an experience overrides ----
    // The screen's toast.
    virtual void ShowScreenToast(const std::string& text) { (void)text; }
    // The screen's loading progress (0 to 1) and its load-finished step.
    virtual void ShowLoadProgress(float progress) { (void)progress; }
    virtual void LoadFinished() {}
    // A copy of the template has just been placed and its children scanned.
    virtual void OnPlaced(engine::Object& model) { (void)model; }
    // A single touch has begun over the scene (not over the UI) while a model is placed or not.
    virtual void OnTouchBegan(const engine::Touch& touch) { (void)touch; }
    // Two fingers have just come down on a placed model, `distance` pixels apart.
    virtual void OnPinchStart(float distance) { (void)distance; }
    // Reset has removed the placed objects and cleared the applied options.
    virtual void OnReset() {}
    // Firing plays the show's animation.
    virtual void PlayShowAnimation();
    // A package fetch failed; `toastText` is "加载失败，请重试". The default shows it as the toast.
    virtual void OnFetchFailed(const std::string& toastText) { ShowScreenToast(toastText); }

    // ---- Helpers ----
    // The elapsed-time loading bar while `hadAB` is set (for `FloorPackage::ELAPSED_BAR_SECONDS`).
    void UpdateLoadingBar();
    // The template as it arrives: kept, scaled to a tenth, planes shown and the music started.
    void loaded(engine::Object& tmp);
};

}  // namespace orvex
