#pragma once
// The scene controller of the AR model showcase: it tells the host the scene is ready, takes the
// model description, fetches the model's asset package, places the model on a detected floor at
// the next touch, and turns, scales and taps it; it also applies the model options (camera angles,
// trays, actions, wishes, effects, the built-in firework show) and takes photos.
//
// Every frame, in this order: the elapsed-time loading bar; nothing more while a package is being
// fetched; placement at the first touch while no model is placed; nothing more while the option
// popup is open; one finger (tap rules for "Text" and "Planet" parts, drag turn); two fingers
// (pinch scale of model, tray and wish).

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/EngineMath.h"
#include "module/content/AssetFetcher.h"
#include "module/records/ShowcaseRecords.h"

namespace engine {
class Object;
class Animation;
class AudioSource;
class ARPlaneManager;
class ARRaycastManager;
struct Pose;
struct Touch;
}  // namespace engine

namespace orvex {

class CanvasScript;
class PopupWindow;
class GameCountDownScreen;

class ARPlacement : public engine::Component {
public:
    static constexpr const char* READY_MESSAGE = "CarOuterSceneIsOk";
    // Drag turn: degrees of yaw per pixel of horizontal finger movement.
    static constexpr float DRAG_DEGREES_PER_PIXEL = 0.5f;
    // Templates arrive at ten times the size they are shown at.
    static constexpr float TEMPLATE_SCALE = 0.1f;
    // A plane pose counts as horizontal when its x and z Euler angles are at most this.
    static constexpr float HORIZONTAL_LIMIT_DEGREES = 20.0f;
    // Zoom, turn and scale-button animations.
    static constexpr float TWEEN_SECONDS = 1.0f;
    // How long a "Text" part stays shown when its audio source has no clip.
    static constexpr float TEXT_DEFAULT_SECONDS = 5.0f;
    // The elapsed-time loading bar runs this long before the load-finished step.
    static constexpr double ELAPSED_BAR_SECONDS = 5.0;
    // A "DJS" show starts its fireworks sound this long after the countdown.
    static constexpr double COUNTDOWN_SECONDS = 3.0;

    // --- References and settings set in the scene ---
    engine::Handle<engine::Object> ARSessionObj;
    engine::Handle<engine::Object> ScanUIObj;
    engine::Handle<engine::Object> canvansForUI;
    engine::Handle<engine::Object> currentCamera;
    // The diagnostic status line: an object with a text.
    engine::Handle<engine::Object> statueText;
    bool isTest = false;
    // The built-in sample description the test switch loads (JSON text of a ModelDetailBean).
    std::string sampleDescription;
    // Streamed as looping background sound when a show is fired: a "DJS" show 3 s after its
    // countdown, any other show at once.
    std::string fireworksSoundUrl;
    std::string burnFireworksSoundUrl;

    // --- Found when the controller is created ---
    engine::Handle<engine::ARPlaneManager> planeManager;
    engine::Handle<engine::ARRaycastManager> raycastManager;
    engine::Handle<CanvasScript> canvasScript;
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
    engine::Vec3 InitObjPosition{0.0f};
    engine::Vec3 InitObjLocalScale{0.0f};
    engine::Quat InitObjLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};
    engine::Vec3 InitTrayScale{1.0f};
    float InitalY = 0;
    engine::Handle<engine::Object> newTray;
    engine::Handle<engine::Object> newWish;
    engine::Handle<engine::Object> nowBig;
    engine::Vec3 beforeBigTrans{1.0f};
    // Skinned-mesh baking runs only when the scene gives this object a skinned mesh; the engine's
    // content has none, so it stays off.
    bool havebone = false;

    // --- Package fetch state ---
    NullableString currentBundleURL;
    std::string bundleName;
    bool hadAB = false;
    bool hadLoadInfo = false;
    double beiginTime = 0;

    // --- Host entry points ---
    void ShowModelUrl(const std::string& jsonStr);
    void ShowAlertViewWithMessage(const std::string& message);
    void ChangeTray(const std::string& key);
    void ChangeAction(const std::string& tag);

    // --- The screen's buttons ---
    void CallNativeGoBack();
    void Reset();
    void ScaleObj(float scaleFactor);
    void OnCaptureButtonClicked();
    void PlayFireworks();

    // --- Options (the option popup) ---
    void ChangeVisualAngle(const std::string& tag);
    void NewChangeTray(const ConfigBean& bean);
    void NewChangeAction(const ConfigBean& bean);
    void NewChangeWish(const ConfigBean& bean);

    // --- Steps, public for the screen and for tests ---
    void SetJsonData();
    void SetAllPlaneActive(bool value);
    void ARPlaceObject();
    void SetTray(const std::string& url, const std::string& name);
    void SetWish(const std::string& url, const std::string& name);
    void DeleteTray();
    void DeleteWish();
    void PlayBackgroundMusic();
    // Streams url and plays it looping on the controller's audio source in place of the music.
    void PlayOnlineBackground(const std::string& url);

    // Hides the direct children named "Effect", "Tray" or "point" and collects the "Effect" ones;
    // then takes the first animation component in or below parentObj.
    void GetChildren(engine::Object& parentObj, std::vector<engine::Handle<engine::Object>>& children);
    // The signed angle in degrees from first - cen to second - cen about the vertical axis.
    static float Angle(engine::Vec3 cen, engine::Vec3 first, engine::Vec3 second);
    // x and z Euler angles (in [0, 360)) both at most 20 degrees.
    static bool JudgeIsHorizontal(const engine::Pose& pose);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void loaded(engine::Object& tmp);
    void RealLoad(const NullableString& url, const std::string& name, std::function<void(engine::Object&)> callBack);
    void RecordInitStatus();
    void SetStatus(const std::string& text);
    void OneFinger(const engine::Touch& touch);
    void TwoFingers(const engine::Touch& first, const engine::Touch& second);
    void TapRules(engine::Object& hit, float hitDistance);
    // Attaches a copy of a tray or wish template under the pivot, at the model's current size.
    engine::Object* AttachUnderPivot(engine::Object& tmp);
    // Plays an action clip, or rewinds and stops it when it is the applied one.
    bool ToggleAction(const std::string& key);
    void StopAction(const std::string& key);
    std::string PlatformPackageUrl(const ConfigBean& bean) const;
    void CloseOptionPopup();
    engine::Routine FireworksAfterCountdown();
    void ShowScreenToast(const std::string& text);

    // Declared after the fields it keeps up to date.
    AssetFetcher fetcher{*this,
                         {.hadAB = hadAB, .hadLoadInfo = hadLoadInfo, .beiginTime = beiginTime, .statueText = &statueText},
                         {.onProgress = [this](float progress) { ReportProgress(progress); },
                          .onDownloadEnd = [this] { ReportDownloadEnd(); },
                          .onFailure = [this](const std::string& text) { ShowScreenToast(text); }}};
    void ReportProgress(float progress);
    void ReportDownloadEnd();
};

}  // namespace orvex
