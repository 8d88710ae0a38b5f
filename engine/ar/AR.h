#pragma once
// The AR session: what the phone's AR runtime tells the module, frame by frame, and how AR scenes
// see it.
//
// The host owns the AR runtime (camera tracking, plane finding, light estimation) and feeds its
// results to the session every frame (the C interface api/orvex_ar.h; the session's Feed calls
// underneath). A host without a runtime (the desktop host, the headless player, tests) lets the
// session's simulated room feed it instead (ARSimulation): the same calls, from a room of planes
// and a device pose. The scenes see one session whoever feeds it:
//   - ARPlaneManager: while enabled, keeps the fed planes as scene objects (one ARPlane each) that
//     can be shown or hidden; a plane exists from the frame it is fed;
//   - ARRaycastManager: ray casts from a screen point against those planes, within their outlines,
//     giving poses on the planes; nothing is hit while tracking is not "tracking";
//   - ARCamera: the camera object that follows the fed camera pose (and projection) every frame.
//
// Everything here is in the engine's frame: metres, y up, left-handed, +z forward (a camera looks
// along +z). The runtimes' frame (right-handed, y up, the camera looking down -z) is converted at
// the boundary (ARConventions.h).

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Result.h"
#include "engine/physics/Physics.h"

namespace engine {

using TrackableId = uint64_t;

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 Up() const { return rotation * VEC_UP; }
    Vec3 Forward() const { return rotation * VEC_FORWARD; }
};

enum class TrackingState { Tracking, Limited, NotTracking };
// Why tracking is limited (as the runtimes report it).
enum class TrackingReason { None, Initializing, ExcessiveMotion, InsufficientFeatures, InsufficientLight, Relocalizing };

// One frame of the runtime, in the engine's frame.
struct ARFrameFeed {
    double timestamp = 0;  // the runtime's own clock, seconds (kept for traces and the log)
    TrackingState tracking = TrackingState::Tracking;
    TrackingReason reason = TrackingReason::None;
    Pose camera;
    // View → clip of the engine's camera (OpenGL depth); none: the camera keeps its own field of view.
    std::optional<Mat4> projection;
    int displayRotation = 0;  // 0, 90, 180 or 270 degrees
};

enum class PlaneAlignment { HorizontalUp, HorizontalDown, Vertical };

// A plane as the runtime reports it: its pose (the plane's up is rotation * +y), the extents of
// its rectangle around the pose along the plane's x and z, and its outline in the plane's own x-z
// coordinates (empty: the rectangle).
struct ARPlaneFeed {
    TrackableId id = 0;
    Pose pose;
    Vec2 extents{1.0f, 1.0f};
    std::vector<Vec2> outline;
    PlaneAlignment alignment = PlaneAlignment::HorizontalUp;
};

// The light of the camera picture: the scene's lighting is scaled by intensity and tinted by the
// colour correction (linear RGB). 1 and white leave it as it is.
struct ARLightEstimate {
    float ambientIntensity = 1.0f;
    Vec3 colorCorrection{1.0f};
};

// How the camera picture gets behind AR scenes.
enum class CameraPicture {
    Simulated,    // the renderer draws the simulated room (hosts without a runtime)
    HostDraws,    // the host draws it before the module draws: the colour buffer is left as found
    None,         // nothing: the clear colour
    HostTexture,  // the host hands a GL texture of its context: the renderer draws it as the background
};

// The camera picture as a GL texture of the host's context, and where it goes on the screen.
enum class CameraTextureKind { Texture2D, External };
struct CameraTextureFeed {
    unsigned id = 0;  // the GL texture name, not 0
    CameraTextureKind kind = CameraTextureKind::Texture2D;
    // Screen UV (origin bottom-left, [0, 1]^2) -> texture UV: (s, t, q) = M (u, v, 1), sampled at
    // (s / q, t / q); column-major. The identity shows the texture as it is.
    std::array<float, 9> uvTransform{1, 0, 0, 0, 1, 0, 0, 0, 1};
};

class ARPlane;
class ARPlaneManager;
class ARSimulation;

// The AR session of an engine (an engine system: engine.System<ARSession>()).
class ARSession : public EngineSystem {
public:
    // The simulated room's defaults, which every scene without a runtime sees.
    static constexpr TrackableId FLOOR_PLANE_ID = 1;
    static Pose DefaultDevicePose();

    explicit ARSession(Engine& engine);
    ~ARSession() override;

    // --- The feed. Each call takes effect in the next frame (or the current one, when made
    // before its AR step). A malformed feed changes nothing and says why. ---
    Result<void> FeedFrame(const ARFrameFeed& frame);
    // Adds the plane, or updates the one with its id.
    Result<void> FeedPlane(const ARPlaneFeed& plane);
    Result<void> FeedPlaneRemoved(TrackableId id);
    // The runtime made one plane of two: `id` is gone, what was anchored on it is on `into` now.
    Result<void> FeedPlaneMerged(TrackableId id, TrackableId into);
    Result<void> FeedLight(const ARLightEstimate& light);
    // Fails (changing nothing) for HostTexture before a texture was handed over.
    Result<void> SetCameraPicture(CameraPicture picture);
    // Takes the host's texture (a name not 0, a finite transform) and makes it the camera picture.
    Result<void> SetCameraTexture(const CameraTextureFeed& texture);
    // What SetCameraTexture refuses, without taking it.
    static Result<void> CheckCameraTexture(const CameraTextureFeed& texture);

    // --- What the session holds ---
    TrackingState Tracking() const { return tracking; }
    TrackingReason Reason() const { return reason; }
    // The last pose fed while tracking or limited (kept while not tracking).
    const Pose& CameraPose() const { return cameraPose; }
    const std::optional<Mat4>& Projection() const { return projection; }
    const ARLightEstimate& Light() const { return light; }
    CameraPicture Picture() const;
    // The host's texture, once handed over (kept when the picture changes to another kind).
    const std::optional<CameraTextureFeed>& CameraTexture() const { return cameraTexture; }
    const ARPlaneFeed* FindPlane(TrackableId id) const;
    std::vector<TrackableId> PlaneIds() const;
    // Whether the current scene wants planes (a plane manager is enabled): a host may turn its
    // runtime's plane finding on and off with it.
    bool PlaneDetectionWanted() const;

    // --- Anchors: placed content and the plane it stands on ---
    // Content keeps its place in the world whatever happens to the plane; a merged plane hands its
    // content to the plane it merged into, a removed one lets it go.
    void Anchor(Object& content, TrackableId plane);
    std::optional<TrackableId> AnchorPlane(const Object& content) const;

    // --- The simulated room, feeding the session until a host feeds it (null afterwards) ---
    ARSimulation* Simulation() { return simulation.get(); }
    const ARSimulation* Simulation() const { return simulation.get(); }
    // A host's runtime feeds the session from now on: the simulated room stops for good.
    void EndSimulation();

    // --- Traces: every accepted feed as one JSON line (docs/scenarios.md), written at the frame
    // it takes effect in. Null stops recording. ---
    void SetRecorder(std::function<void(const std::string& line)> recorder);

    void OnFrame(FramePhase phase) override;

private:
    struct FedPlane {
        ARPlaneFeed feed;
        uint64_t version = 0;  // bumped on every change, so plane managers see updates
    };
    // Keeps the line for the frame's end while a recorder listens; without one nothing is made
    // (a session fed every frame allocates nothing).
    template <class Line>
    void Record(Line&& line) {
        if (recorder) pendingLines.emplace_back(std::forward<Line>(line));
    }

    Engine& engine;
    std::unique_ptr<ARSimulation> simulation;
    TrackingState tracking = TrackingState::Tracking;
    TrackingReason reason = TrackingReason::None;
    Pose cameraPose;
    std::optional<Mat4> projection;
    ARLightEstimate light;
    std::optional<CameraPicture> cameraPicture;
    std::optional<CameraTextureFeed> cameraTexture;
    std::map<TrackableId, FedPlane> planes;
    uint64_t nextVersion = 1;
    struct AnchorEntry {
        Handle<Object> content;
        TrackableId plane;
    };
    std::vector<AnchorEntry> anchors;
    std::function<void(const std::string&)> recorder;
    std::vector<std::function<std::string(double)>> pendingLines;
    // The frame's cameras and plane managers; storage kept between frames.
    std::vector<class ARCamera*> cameras;
    std::vector<class ARPlaneManager*> planeManagers;
    friend class ARPlaneManager;
};

// A plane as the scene sees it: a child object of its plane manager, posed at the plane's pose,
// with a MeshRenderer showing its outline.
class ARPlane : public Component {
public:
    TrackableId Id() const { return id; }
    Vec3 Center() const { return Owner().Position(); }
    Vec3 Normal() const { return Owner().Up(); }
    PlaneAlignment Alignment() const { return alignment; }
    // Shown (the plane's object is active); hidden planes are still tracked and still hit by ray casts.
    bool Visible() const { return Owner().ActiveSelf(); }
    const std::vector<Vec2>& Boundary() const { return boundary; }
    // Whether a point of the plane's x-z coordinates lies inside its outline.
    bool ContainsLocal(Vec2 point) const;

private:
    friend class ARPlaneManager;
    TrackableId id = 0;
    PlaneAlignment alignment = PlaneAlignment::HorizontalUp;
    std::vector<Vec2> boundary;
    uint64_t version = 0;
};

struct ARRaycastHit {
    Pose pose;           // on the plane, with the plane's rotation (its up is the plane's normal)
    float distance = 0;  // from the camera
    TrackableId trackableId = 0;
    Handle<Object> plane;  // the plane's scene object
};

// The session's planes in the scene. Enabled (the component's enabled flag) it keeps up with the
// fed planes; disabled, it keeps the planes it has without updating them.
class ARPlaneManager : public Component {
public:
    // Shows or hides every tracked plane's object. Planes added later are shown.
    void SetTrackablesActive(bool active);
    std::vector<ARPlane*> Trackables() const;
    size_t TrackableCount() const { return Trackables().size(); }
    ARPlane* GetPlane(TrackableId id) const;

    // Ray cast from a screen point (pixels, origin bottom-left) through the camera against the
    // tracked planes (shown or hidden), hits within their outlines only, nearest first; none while
    // the session is not tracking.
    std::vector<ARRaycastHit> Raycast(Vec2 screenPoint, const Camera& camera) const;

    Vec4 planeColor{1.0f, 1.0f, 1.0f, 0.35f};

protected:
    void Awake() override;

private:
    friend class ARSession;
    void Track(const ARSession& session);
};

// The ray-cast service of an AR scene: casts against the planes of every plane manager in the scene
// through the AR camera (or the main camera when the scene has no AR camera).
class ARRaycastManager : public Component {
public:
    std::vector<ARRaycastHit> Raycast(Vec2 screenPoint) const;
    // The AR-style call: fills hits (cleared first) and says whether there was any.
    bool Raycast(Vec2 screenPoint, std::vector<ARRaycastHit>& hits) const;

protected:
    void Awake() override;
};

// Put on the AR scene's camera object (next to its Camera): the session moves the object to the
// fed camera pose at the start of every frame and gives the camera the fed projection.
class ARCamera : public Component {
protected:
    void Awake() override;
};

}  // namespace engine
