#pragma once
// The simulated room: the AR runtime of hosts without one (the desktop host, the headless player,
// tests). It feeds the session the way a phone's runtime would, through the session's feed: a
// device pose every frame, and the room's planes once they have been found.
//
// The room has the real planes that could be found and the device (the phone's camera pose).
// Defaults (a person standing in an empty room holding the phone):
//   - the room has one floor plane: id ARSession::FLOOR_PLANE_ID, centred on the origin at y = 0,
//     level, a square of FLOOR_SIZE metres;
//   - the device stands at (0, 1.5, 0) and looks forward and 45 degrees down, so the centre of the
//     screen looks at the floor 1.5 m in front of it, at (0, 0, 1.5);
//   - a plane is found `detectionDelay` (DEFAULT_DETECTION_DELAY, 0.5 s) of game time after the
//     scene starts wanting planes (or after the plane was added to the room while it does); once
//     found, its changes and its removal are fed at once.

#include <map>
#include <vector>

#include "engine/ar/AR.h"

namespace engine {

// A real plane of the simulated room.
struct ARPlaneDesc {
    Vec3 center{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // the plane's up is rotation * +y
    Vec2 size{1.0f, 1.0f};                  // x and z extents of a rectangular plane
    // The outline in the plane's own x-z coordinates around its centre; empty: the rectangle of size.
    std::vector<Vec2> polygon;
};

class ARSimulation {
public:
    static constexpr float FLOOR_SIZE = 8.0f;
    static constexpr float DEFAULT_DETECTION_DELAY = 0.5f;

    ARSimulation();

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

    // Game seconds between the scene wanting planes and a plane being found.
    float detectionDelay = DEFAULT_DETECTION_DELAY;

    // Feeds the session this frame's findings and the device pose (the session calls it at the
    // start of its frame, `now` being the frame's game time).
    void Feed(ARSession& session, double now);

private:
    struct RoomPlane {
        ARPlaneDesc desc;
        uint64_t version = 0;  // bumped on every change
    };
    std::map<TrackableId, RoomPlane> room;
    TrackableId nextId = ARSession::FLOOR_PLANE_ID + 1;
    Pose devicePose;
    std::map<TrackableId, double> seenSince;  // room planes in view, not yet found
    std::map<TrackableId, uint64_t> fed;      // found planes and the version fed last
};

}  // namespace engine
