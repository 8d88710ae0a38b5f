#pragma once
// The AR session: a simulated AR runtime that stands in for the phone's camera tracking and plane
// detection, so that AR scenes run the same in the desktop app, the headless player and tests.
//
// The simulation has a room (the real planes that could be detected) and a device (the phone's
// camera pose). The module's scenes see what a phone's AR runtime would give them:
//   - ARPlaneManager: while enabled, detects the room's planes a moment after they come into view
//     and keeps them as scene objects (one ARPlane each) that can be shown or hidden;
//   - ARRaycastManager: ray casts from a screen point against the detected planes, within their
//     outlines, giving poses on the planes;
//   - ARCamera: the camera object that follows the device pose every frame.
// Scenarios set the room up and move the device through the session (engine.System<ARSession>()).
//
// Defaults (a person standing in an empty room holding the phone):
//   - the room has one floor plane: id FLOOR_PLANE_ID, centred on the origin at y = 0, level, a
//     square of FLOOR_SIZE metres;
//   - the device stands at (0, 1.5, 0) and looks forward and 45 degrees down, so the centre of the
//     screen looks at the floor 1.5 m in front of it, at (0, 0, 1.5);
//   - a plane is detected DEFAULT_DETECTION_DELAY (0.5 s) of game time after detection is switched
//     on (or after the plane was added to the room while detection is on).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"

namespace engine {

using TrackableId = uint64_t;

struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 Up() const { return rotation * VEC_UP; }
    Vec3 Forward() const { return rotation * VEC_FORWARD; }
};

// A real plane of the simulated room.
struct ARPlaneDesc {
    Vec3 center{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // the plane's up is rotation * +y
    Vec2 size{1.0f, 1.0f};                  // x and z extents of a rectangular plane
    // The outline in the plane's own x-z coordinates around its centre; empty: the rectangle of size.
    std::vector<Vec2> polygon;
};

class ARPlane;
class ARPlaneManager;

// The simulated AR runtime of an engine (an engine system: engine.System<ARSession>()).
class ARSession : public EngineSystem {
public:
    static constexpr TrackableId FLOOR_PLANE_ID = 1;
    static constexpr float FLOOR_SIZE = 8.0f;
    static constexpr float DEFAULT_DETECTION_DELAY = 0.5f;
    static Pose DefaultDevicePose();

    explicit ARSession(Engine& engine);

    // --- The room ---
    TrackableId AddPlane(ARPlaneDesc plane);
    // False for an unknown id.
    bool MovePlane(TrackableId id, const Vec3& center);
    // Sets the plane's rotation from Euler degrees (x and z tilt it, y turns it about its up).
    bool TiltPlane(TrackableId id, const Vec3& eulerDegrees);
    bool SetPlaneOutline(TrackableId id, const std::vector<Vec2>& polygon);
    bool RemovePlane(TrackableId id);
    const ARPlaneDesc* FindPlane(TrackableId id) const;
    std::vector<TrackableId> PlaneIds() const;

    // --- The device ---
    const Pose& DevicePose() const { return devicePose; }
    void SetDevicePose(const Pose& pose) { devicePose = pose; }

    // Game seconds between a plane coming into view and its detection.
    float detectionDelay = DEFAULT_DETECTION_DELAY;

    void OnFrame(FramePhase phase) override;

private:
    struct RoomPlane {
        ARPlaneDesc desc;
        uint64_t version = 0;  // bumped on every change, so trackers see updates
    };
    Engine& engine;
    std::map<TrackableId, RoomPlane> room;
    TrackableId nextId = FLOOR_PLANE_ID + 1;
    Pose devicePose;
    // The frame's cameras and plane managers; storage kept between frames.
    std::vector<class ARCamera*> cameras;
    std::vector<class ARPlaneManager*> planeManagers;
    friend class ARPlaneManager;
};

// A detected plane as the scene sees it: a child object of its plane manager, posed at the plane's
// centre, with a MeshRenderer showing its outline.
class ARPlane : public Component {
public:
    TrackableId Id() const { return id; }
    Vec3 Center() const { return Owner().Position(); }
    Vec3 Normal() const { return Owner().Up(); }
    // Shown (the plane's object is active); hidden planes are still tracked and still hit by ray casts.
    bool Visible() const { return Owner().ActiveSelf(); }
    const std::vector<Vec2>& Boundary() const { return boundary; }
    // Whether a point of the plane's x-z coordinates lies inside its outline.
    bool ContainsLocal(Vec2 point) const;

private:
    friend class ARPlaneManager;
    TrackableId id = 0;
    std::vector<Vec2> boundary;
    uint64_t version = 0;
};

struct ARRaycastHit {
    Pose pose;                // on the plane, with the plane's rotation (its up is the plane's normal)
    float distance = 0;       // from the camera
    TrackableId trackableId = 0;
    Handle<Object> plane;     // the plane's scene object
};

// Plane detection. Enabled (the component's enabled flag) it detects and updates planes; disabled,
// it keeps the planes it has without updating them.
class ARPlaneManager : public Component {
public:
    // Shows or hides every tracked plane's object. Planes detected later are shown.
    void SetTrackablesActive(bool active);
    std::vector<ARPlane*> Trackables() const;
    size_t TrackableCount() const { return Trackables().size(); }
    ARPlane* GetPlane(TrackableId id) const;

    // Ray cast from a screen point (pixels, origin bottom-left) through the camera against the
    // tracked planes (shown or hidden), hits within their outlines only, nearest first.
    std::vector<ARRaycastHit> Raycast(Vec2 screenPoint, const Camera& camera) const;

    Vec4 planeColor{1.0f, 1.0f, 1.0f, 0.35f};

protected:
    void Awake() override;

private:
    friend class ARSession;
    void Track(ARSession& session, double now);
    std::map<TrackableId, double> seenSince;  // room planes in view, not yet detected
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
// device pose at the start of every frame.
class ARCamera : public Component {
protected:
    void Awake() override;
};

}  // namespace engine
