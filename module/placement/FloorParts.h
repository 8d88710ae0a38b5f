#pragma once
// The floor helpers every floor-placed experience uses, whether it is a `FloorPlacement` (the
// showcase, the fireworks) or a controller of its own (the treasure hunt's `TSARPlacement`). Each
// controller holds them as members:
//
//     FloorSurface floor;           // the AR session and scan hint of the scene; planes and ray
//                                   // caster, found when the controller wakes
//     PlacedPose placedPose;        // the model's pose as placed, for reset and the scale buttons
//     FloorPackage package{*this, FloorFetchOptions(setup, &scene.statueText, {...})};
//
//     if (const std::optional<engine::Pose> pose = floor.CentreFloorHit(GetEngine())) {
//         engine::Object* placed = engine::Instantiate(*tmp, pose->position, pose->rotation);
//         floor.AnchorOnFloor(GetEngine(), *placed);
//         placedPose.RecordInitStatus(*placed);
//     }

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/math/EngineMath.h"
#include "module/content/AssetFetcher.h"
#include "module/content/PhotoCapture.h"

namespace engine {
class Engine;
class Object;
class ARPlaneManager;
class ARRaycastManager;
struct Pose;
}  // namespace engine

namespace orvex {

// Whether the package download passes its progress to the screen and runs the screen's
// load-finished step when it ends (the showcase), or leaves both to the elapsed-time bar.
// EndOnly passes no progress but runs the load-finished step when a download ends.
enum class DownloadReport { ProgressAndEnd, EndOnly, None };

// What a controller chooses once, when it is made.
struct FloorPlacementSetup {
    DownloadReport downloadReport = DownloadReport::ProgressAndEnd;
    CacheFolder cacheFolder = CacheFolder::TemporaryCache;
    // The status line and the host's "开始加载" of a fetch, or neither.
    FetchDiagnostics diagnostics = FetchDiagnostics::StatusAndHostLog;
    FlagAfterLoad flagAfterLoad = FlagAfterLoad::Lower;
    // The module's shared in-flight flag, or the fetcher's own.
    InFlightFlag inFlight = InFlightFlag::Shared;
    // Where photos are written.
    PhotoFolder photoFolder = PhotoFolder::TemporaryCache;
};

// The controller's steps a fetch reports to: the download's progress (0 to 1) and end, and a
// failure with its toast text.
struct FloorFetchSteps {
    std::function<void(float progress)> progress;
    std::function<void()> downloadEnd;
    std::function<void(const std::string& toastText)> failure;
};

// The fetcher's options for a setup: progress and end pass through as `downloadReport` says.
AssetFetchOptions FloorFetchOptions(const FloorPlacementSetup& setup, const engine::Handle<engine::Object>* statueText,
                                    FloorFetchSteps steps);

// The detected floor: the plane manager (on the AR session object) and the AR ray caster, the
// floor where the middle of the screen looks, and anchoring content on the plane it hit.
class FloorSurface {
public:
    // A plane pose counts as horizontal when its x and z Euler angles are at most this.
    static constexpr float HORIZONTAL_LIMIT_DEGREES = 20.0f;

    // Set in the scene: the AR session object, whose plane manager finds the floor, and the scan
    // hint, shown while planes are searched.
    engine::Handle<engine::Object> ARSessionObj;
    engine::Handle<engine::Object> ScanUIObj;
    // Found when the controller wakes.
    engine::Handle<engine::ARPlaneManager> planeManager;
    engine::Handle<engine::ARRaycastManager> raycastManager;

    // The plane manager on `ARSessionObj` (when it has one) and the scene's AR ray caster.
    void Find(engine::Engine& engine);
    // Plane detection and the detected planes on or off, and the scan hint shown with them.
    void SetAllPlaneActive(bool value);
    // The pose of the floor where the middle of the screen looks, when there is one and it is
    // horizontal (none while the AR runtime is not tracking).
    std::optional<engine::Pose> CentreFloorHit(const engine::Engine& engine);
    // Anchors content just placed at CentreFloorHit's pose on the plane it hit: the content keeps
    // its place when that plane merges into another or goes.
    void AnchorOnFloor(engine::Engine& engine, engine::Object& placed) const;
    // x and z Euler angles (in [0, 360)) both at most 20 degrees.
    static bool JudgeIsHorizontal(const engine::Pose& pose);

private:
    // The plane of the last CentreFloorHit.
    uint64_t centreHitPlane = 0;
};

// The pose of a model as it was placed.
struct PlacedPose {
    engine::Vec3 InitObjPosition{0.0f};
    engine::Vec3 InitObjLocalScale{0.0f};
    engine::Quat InitObjLocalRotation{1.0f, 0.0f, 0.0f, 0.0f};

    void RecordInitStatus(const engine::Object& model);
};

}  // namespace orvex
