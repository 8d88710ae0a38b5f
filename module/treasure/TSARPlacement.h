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
// Its parts own their state: the scene's references and test switch (`scene`), the floor (`floor`:
// planes, ray caster, scan hint), the palace package and its loading (`package`, shown on the
// loading overlay of `screens`), the palace in the scene with its slots, opened boxes and
// gates (`palace`), the touch gestures (`gestures`) and the screens it shows its steps on
// (`screens`). It places with the floor helpers of module/placement but is no `FloorPlacement`:
// the palace is made directly at the floor's pose (no pivot, no vibration), one finger moves it over
// the floor instead of turning it, two fingers turn and scale it, its frame is its own, its
// packages are kept in the persistent data folder for the whole round, and it offers no option
// strip.

#include <memory>
#include <optional>
#include <string>

#include "engine/core/Routine.h"
#include "engine/math/EngineMath.h"
#include "engine/core/Component.h"
#include "module/placement/FloorGestures.h"
#include "module/placement/FloorPackage.h"
#include "module/placement/FloorParts.h"
#include "module/records/TreasureRecords.h"
#include "module/treasure/TreasurePalace.h"
#include "module/treasure/TreasureRound.h"
#include "module/treasure/TreasureScreens.h"

namespace engine {
class Object;
class AudioSource;
}  // namespace engine

namespace orvex {

// What the scene sets on the controller.
struct TreasureSceneRefs {
    // The AR camera (placement, taps and the approach test use the main camera).
    engine::Handle<engine::Object> currentCamera;
    // Its audio source plays the background sound.
    engine::Handle<engine::Object> controller;
    // The test switch, with its session and sample description (JSON text of a ModelDetailBean).
    bool isTest = false;
    std::string testToken;
    std::string testUserId;
    std::string sampleDescription;
};

class TSARPlacement : public engine::Component {
public:
    TSARPlacement();

    static constexpr const char* READY_MESSAGE = "TreasureSceneIsOk";
    // The scene object that holds this controller, and the entry point the host hands the scene over to.
    static constexpr const char* OBJECT_NAME = "TSARPlacement";
    static constexpr const char* HAND_OVER_ENTRY = "TreasurSceneAboutInfo";
    static constexpr double COUNTDOWN_SECONDS = 3.0;
    // A box opens when the camera looks at it from within this many palace units.
    static constexpr float APPROACH_DISTANCE = 0.5f;

    // --- References and settings set in the scene (the AR session and the scan hint are the
    // floor's, the drag speed `touchObjMoveSpeed` the gestures') ---
    TreasureSceneRefs scene;

    // --- Found when the controller is created ---
    FloorSurface floor;
    TreasureScreens screens;
    engine::Handle<engine::AudioSource> audioSource;

    // --- The round (quota, start, deal, scoring, exchanges, end, upload); made when the controller
    // wakes, over the module's gateway ---
    std::unique_ptr<TreasureGateway> gateway;
    std::unique_ptr<TreasureRound> round;
    // What the round's steps show on the screens (hints, sounds, toasts, the deal's labels, the
    // last exchange, the settlement), set by the scene; the controller adds its own (the debug
    // lines and the palace's fetch) when it wakes.
    TreasureRoundEvents screenEvents;
    std::optional<UserInfoBean> userInfoBean;

    // --- The palace: its package (kept in the persistent data folder) and loading state, the palace
    // in the scene, the gestures on it ---
    FloorPackage package;
    TreasurePalace palace;
    // One finger moves the palace over the floor; two fingers turn and scale it once they have
    // been more than 100 px apart, never below a twentieth.
    FloorGestures gestures;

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
    void CheckAction(engine::Object& hit);

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Whether this platform's palace package is known; tells the user as a failed load does when not.
    bool PalaceAvailable();
    void ApproachTest();
    void RaycastFrom(engine::Vec2 screenPoint);
    engine::Routine BackgroundAfterCountdown();
};

}  // namespace orvex
