#pragma once
// The scene controller of the palace treasure hunt. It tells the host the scene is ready, takes the
// host's session, keeps the game description with the player's daily quota, starts a round on the
// gateway, fetches the palace package (kept in the persistent data folder), places the palace on a
// detected floor at the next touch, deals the round's coin boxes, bomb boxes and antiques, turns
// taps and the camera's approach into score events, and ends the round on the gateway before the
// settlement with the coin ranking.
//
// Every frame, in this order: the quota countdown; the loading progress; then, once the package
// is loaded: placement at the first touch while no palace is placed (nothing more on that frame);
// the hall labels and the approach test while the palace stands; unless a pop-up is open, one
// finger (tap a box, the mascot or a gate; drag the palace over the floor) or two fingers (turn
// and scale once they have been more than 100 px apart). The round itself (quota, deal, score,
// end) is its `TreasureRound`, whose counters the HUD reads.
//
// It places on the detected floor with the floor helpers of module/placement (`FloorSurface`,
// `PlacedPose`, `FloorFetchOptions`) but is no `FloorPlacement`: the palace is made directly at the
// floor's pose (no pivot, no vibration), one finger moves it over the floor instead of turning it,
// two fingers turn and scale it, its frame is its own, its packages are kept in the persistent data
// folder for the whole round, and it offers no option strip.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/math/EngineMath.h"
#include "engine/core/Component.h"
#include "module/content/AssetFetcher.h"
#include "module/placement/FloorParts.h"
#include "module/records/TreasureRecords.h"
#include "module/treasure/TreasureRound.h"

namespace engine {
class Object;
class AudioSource;
class Collider;
struct Pose;
struct Touch;
}  // namespace engine

namespace orvex {

class GameScript;
class GameLoadScreen;
class OnlineAudioPlayer;
class GameCountDownScreen;
class GameBackPop;
class ToviNoArtifactPop;
class ToviArtifactPop;

class TSARPlacement : public engine::Component {
public:
    TSARPlacement();

    static constexpr const char* READY_MESSAGE = "TreasureSceneIsOk";
    // The scene object that holds this controller, and the entry point the host hands the scene over to.
    static constexpr const char* OBJECT_NAME = "TSARPlacement";
    static constexpr const char* HAND_OVER_ENTRY = "TreasurSceneAboutInfo";
    // The placed palace is a tenth of the life-size copy.
    static constexpr float TABLE_TOP_SCALE = 0.1f;
    // Simulated loading progress on a cache hit runs this long.
    static constexpr double SIMULATED_LOAD_SECONDS = 5.0;
    static constexpr double COUNTDOWN_SECONDS = 3.0;
    // A box opens when the camera looks at it from within this many palace units.
    static constexpr float APPROACH_DISTANCE = 0.5f;
    // Two fingers turn and scale only after once being more than this far apart (pixels).
    static constexpr float TWO_FINGER_START_PIXELS = 100.0f;
    static constexpr float TURN_DEGREES_PER_PIXEL = 0.25f;
    static constexpr float MIN_SCALE = 0.05f;
    static constexpr int AREA_COUNT = 12;

    // --- References and settings set in the scene ---
    // The AR session object, whose plane manager finds the floor.
    engine::Handle<engine::Object> ARSessionObj;
    // The scan hint, shown while planes are searched.
    engine::Handle<engine::Object> ScanUIObj;
    engine::Handle<engine::Object> currentCamera;
    bool isTest = false;
    // Its audio source plays the background sound.
    engine::Handle<engine::Object> controller;
    float touchObjMoveSpeed = 0.1f;
    // The test switch's session and sample description (JSON text of a ModelDetailBean).
    std::string testToken;
    std::string testUserId;
    std::string sampleDescription;

    // --- Found when the controller is created ---
    FloorSurface floor;
    engine::Handle<GameCountDownScreen> gameCountDownScreen;
    engine::Handle<engine::AudioSource> audioSource;
    engine::Handle<GameScript> gameScript;
    engine::Handle<GameLoadScreen> gameLoadScreen;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
    engine::Handle<GameBackPop> gameBackPop;
    engine::Handle<ToviNoArtifactPop> toviNoArtifactPop;
    engine::Handle<ToviArtifactPop> toviArtifactPop;

    // --- The round (quota, start, deal, scoring, exchanges, end, upload); made when the controller
    // wakes, over the module's gateway ---
    std::unique_ptr<TreasureGateway> gateway;
    std::unique_ptr<TreasureRound> round;
    // What the round's steps show on the screens (hints, sounds, toasts, the deal's labels, the
    // last exchange, the settlement), set by the scene; the controller adds its own (the debug
    // lines and the palace's fetch) when it wakes.
    TreasureRoundEvents screenEvents;
    std::optional<UserInfoBean> userInfoBean;

    // --- The palace package: what is fetched, and the fetcher with its loading state ---
    NullableString currentBundleURL;
    std::string bundleName;
    AssetFetcher fetcher;

    // --- Scene state ---
    // The palace template (a tenth of life size) and its placed copy, with the pose it was placed at.
    engine::Handle<engine::Object> arObjectToSpawn;
    engine::Handle<engine::Object> spawnedObject;
    PlacedPose placedPose;
    // The palace's parts that are neither labels nor cameras.
    std::vector<engine::Handle<engine::Object>> children;
    engine::Handle<engine::Object> cameraCar;
    bool loadFinished = false;
    std::string savePath;
    std::vector<engine::Handle<engine::Object>> labels;
    std::vector<engine::Handle<engine::Object>> treasure;
    std::vector<engine::Handle<engine::Object>> bomb;
    std::vector<int> treasures;
    std::vector<int> bombs;
    std::vector<engine::Handle<engine::Object>> chestCollected;
    bool isDragging = false;
    bool isScaling = false;
    float previousTouchDistance = 0;
    // The two-finger turn (x: degrees of yaw) and the scale when the fingers came apart.
    engine::Vec2 mouseLook{0.0f};
    engine::Vec3 initialScale{1.0f};

    // --- Host entry points ---
    void TreasurSceneAboutInfo(const std::string& jsonStr);
    void TreasurSceneErrorMessage(const std::string& str);
    void ShowAlertViewWithMessage(const std::string& message);

    // --- The round's end on the screen (settlement) ---
    // Clears the palace, the labels and the round, back to the start screen.
    void Reset();

    // --- The palace (HUD buttons, host, scene controls) ---
    void ResetSpawn();
    void ScaleObj(float scaleFactor);
    void ChangeVisualAngle(const std::string& tag);
    void ShowCameraCar(const std::string& tag);
    void ShowWorldCar();
    void ChangeTray(const std::string& key);
    void DealTreasureClickEvent(const std::string& treasureName);
    static engine::Vec3 RotateRound(engine::Vec3 position, engine::Vec3 center, engine::Vec3 axis, float angle);

    // --- Steps, public for tests ---
    void GetGameDetail();
    void LoadPalace();
    void ARPlaceObject();
    void GetChildren();
    void CheckAction(engine::Object& hit);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // The fetch's download progress and its end, and its failure toast.
    void ShowLoadProgress(float progress);
    void LoadFinished();
    void ShowScreenToast(const std::string& text);
    // Plane search and the scan hint on or off.
    void SetAllPlaneActive(bool value);
    void OneFinger(const engine::Touch& touch);
    // The palace description of a game description: its package name and this platform's URL.
    void OnGameDetail(const GameDetailBean& detail);
    void Loaded(const std::vector<engine::Object*>& templates);
    // Whether this platform's palace package is known; tells the user as a failed load does when not.
    bool PalaceAvailable();
    static PalaceCapacity CapacityOf(const engine::Object& palace);
    void ShowSimulatedProgress();
    void ApproachTest();
    // False when a finger has lifted: the frame then ends without publishing the counters.
    bool TwoFingerGesture(const engine::Touch& first, const engine::Touch& second);
    void RaycastFrom(engine::Vec2 screenPoint);
    void OpenBox(engine::Object& hit, bool isBomb);
    void GoThroughGate(engine::Object& gate);
    void HideStartBackground();
    bool StartBackgroundShown() const;
    void ShowToast(const std::string& text);
    void PlaySound(const char* name);
    engine::Routine BackgroundAfterCountdown();

    void BackToStartScreen();
};

// A trigger that opens the coin boxes running into it, for show: it writes "碰撞" and the box's
// name into its hint text and plays the box's opening, without any score.
class BoxTriggerController : public engine::Component {
public:
    engine::Handle<engine::Object> hintText;

    void OnTriggerEnter(engine::Collider& other) override;
};

}  // namespace orvex
