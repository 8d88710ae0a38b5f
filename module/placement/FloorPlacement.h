#pragma once
// The floor-placed AR controller: what the showcase (`ARPlacement`) and fireworks (`FWARPlacement`)
// controllers have in common (the treasure hunt's controller uses only the floor helpers of
// FloorParts.h, which this holds too). An experience's controller derives from it, sets the scene references, and overrides the steps where it differs:
//
//     class FWARPlacement : public orvex::FloorPlacement {
//     public:
//         FWARPlacement() : FloorPlacement({.downloadReport = DownloadReport::None}) {
//             hiddenChildParts.push_back("Fireworks");
//         }
//     protected:
//         void ShowScreenToast(const std::string& text) override;   // its screen's toast
//         void OnPlaced(engine::Object& show) override;              // the fire button
//         void OnPinchStart(float distance) override;                // a debug line
//         ...
//     };
//
// What it does:
// - finds the plane manager (on `ARSessionObj`) and the AR ray caster (`floor`), the option popup, the
//   countdown overlay and its own audio source when it wakes;
// - fetches packages through its `AssetFetcher` (`RealLoad`), which keeps the loading state
//   (`hadAB`, `hadLoadInfo`, `beiginTime`), and while `hadAB` is set shows the elapsed-time
//   loading bar for 5 s, then the screen's load-finished step;
// - places the template (`arObjectToSpawn`) at the floor where the middle of the screen looks,
//   when the pose is horizontal, inside a copy of the pivot `outer`, and records its initial pose
//   (`placedPose`);
// - every frame: nothing while a package loads; placement at the first touch; nothing more while
//   the option popup is open; one finger (not over the UI) turns the pivot by dragging; two
//   fingers pinch-scale the model with its tray and wish;
// - trays, wishes and actions from the model description (`NewChangeTray`, `NewChangeWish`,
//   `NewChangeAction`, the built-in `ChangeTray` and `ChangeAction`) and camera angles
//   (`ChangeVisualAngle`), the background music, photos, scale buttons, reset and back, and
//   firing a show with its countdown.
//
// The option strip and popup reach it as a `ModelOptionTarget`, whatever the experience.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/EngineMath.h"
#include "module/content/AssetFetcher.h"
#include "module/content/PhotoCapture.h"
#include "module/placement/FloorParts.h"
#include "module/overlays/ModelOptionTarget.h"
#include "module/records/ShowcaseRecords.h"

namespace engine {
class Object;
class Animation;
class AudioSource;
struct Pose;
struct Touch;
}  // namespace engine

namespace orvex {

class PopupWindow;
class GameCountDownScreen;

class FloorPlacement : public ModelOptionTarget {
public:
    // Drag turn: degrees of yaw per pixel of horizontal finger movement.
    static constexpr float DRAG_DEGREES_PER_PIXEL = 0.5f;
    // Templates arrive at ten times the size they are shown at.
    static constexpr float TEMPLATE_SCALE = 0.1f;
    // Zoom, turn and scale-button animations.
    static constexpr float TWEEN_SECONDS = 1.0f;
    // The elapsed-time loading bar runs this long before the load-finished step.
    static constexpr double ELAPSED_BAR_SECONDS = 5.0;
    // A "DJS" show starts its fireworks sound this long after the countdown.
    static constexpr double COUNTDOWN_SECONDS = 3.0;

    explicit FloorPlacement(FloorPlacementSetup setup = {});

    // --- References and settings set in the scene ---
    engine::Handle<engine::Object> ARSessionObj;
    engine::Handle<engine::Object> ScanUIObj;
    engine::Handle<engine::Object> canvansForUI;
    engine::Handle<engine::Object> currentCamera;
    // The diagnostic status line: an object with a text.
    engine::Handle<engine::Object> statueText;
    bool isTest = false;
    // Streamed as looping background sound when a show is fired: a "DJS" show 3 s after its
    // countdown, any other show at once.
    std::string fireworksSoundUrl;
    std::string burnFireworksSoundUrl;

    // --- Found when the controller is created ---
    // The plane manager (on `ARSessionObj`) and the AR ray caster.
    FloorSurface floor;
    engine::Handle<PopupWindow> popupWindow;
    engine::Handle<GameCountDownScreen> gameCountDownScreen;
    engine::Handle<engine::AudioSource> audioSource;

    // --- Model state ---
    engine::Handle<engine::Object> arObjectToSpawn;
    engine::Handle<engine::Object> outer;
    engine::Handle<engine::Object> spawnedObject;
    std::vector<engine::Handle<engine::Object>> children;
    engine::Handle<engine::Animation> _animation;
    engine::Vec2 mouseLook{0.0f};
    float initialDistance = 0;
    engine::Vec3 initialScale{1.0f};
    engine::Vec3 initalTrayScale{1.0f};
    float initalTrayY = 0;
    PlacedPose placedPose;
    engine::Vec3 InitTrayScale{1.0f};
    float InitalY = 0;
    engine::Handle<engine::Object> newTray;
    engine::Handle<engine::Object> newWish;

    // --- Package fetch: what is fetched, and the fetcher with its loading state (`hadAB`,
    // `hadLoadInfo`, `beiginTime`, the in-flight flag) ---
    NullableString currentBundleURL;
    std::string bundleName;
    AssetFetcher fetcher;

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
    void PlayBackgroundMusic();
    // Streams url and plays it looping on the controller's audio source in place of the music.
    void PlayOnlineBackground(const std::string& url);

    // Hides the direct children whose names contain one of `hiddenChildParts` and collects the
    // "Effect" ones; then takes the first animation component in or below parentObj.
    void GetChildren(engine::Object& parentObj, std::vector<engine::Handle<engine::Object>>& children);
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

    // ---- Pieces of the frame, for an experience that composes its own ----
    // The elapsed-time loading bar while `hadAB` is set.
    void UpdateLoadingBar();
    virtual void OneFinger(const engine::Touch& touch);
    virtual void TwoFingers(const engine::Touch& first, const engine::Touch& second);

    // ---- Helpers ----
    // The template as it arrives: kept, scaled to a tenth, planes shown and the music started.
    void loaded(engine::Object& tmp);
    void RealLoad(const NullableString& url, const std::string& name, std::function<void(engine::Object&)> callBack);
    void RecordInitStatus();
    void SetStatus(const std::string& text);
    // Attaches a copy of a tray or wish template under the pivot, at the model's current size.
    engine::Object* AttachUnderPivot(engine::Object& tmp);
    // Plays an action clip, or rewinds and stops it when it is the applied one.
    bool ToggleAction(const std::string& key);
    void StopAction(const std::string& key);
    std::string PlatformPackageUrl(const ConfigBean& bean) const;
    void CloseOptionPopup();
    engine::Routine FireworksAfterCountdown();
    // Stops a firework sound still waiting for its countdown and a sound still being streamed by
    // PlayOnlineBackground, so that neither replaces what plays next.
    void StopFiringSounds();
    // Stops the background music still being streamed, so that it does not replace a sound that
    // started meanwhile.
    void StopPendingMusic();
    // Destroys the placed model, tray and wish and clears their handles at once.
    void DestroyPlaced();
    // A number as the status line shows it: the shortest text that reads back as the same float.
    static std::string NumberText(float value);

    PhotoFolder photoFolder;
    // Parts of a child's name that hide it when the model is placed.
    std::vector<std::string> hiddenChildParts{"Effect", "Tray", "point"};

    // The routine of the last countdown (until its firework sound starts) and of the last
    // PlayOnlineBackground; StopFiringSounds stops them.
    std::optional<engine::RoutineId> countdownRoutine;
    std::optional<engine::RoutineId> onlineBackgroundRoutine;
    // The routine of the last PlayBackgroundMusic that streams; StopPendingMusic stops it.
    std::optional<engine::RoutineId> musicRoutine;
};

}  // namespace orvex
