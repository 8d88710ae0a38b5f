/*
 * Keeps a simulated room of planes in a map and reports it to an AR session. Edits to the room
 * touch the map alone and raise the plane's version; Feed, called once per frame, compares those
 * versions with the ones the session last accepted and sends the differences. A plane moves from
 * the room through seenSince, where it waits out the detection delay, into fed, which holds the
 * version the session took.
 */
#include "engine/ar/ARSimulation.h"

namespace engine {

ARSimulation::ARSimulation() : devicePose(ARSession::DefaultDevicePose()) {
    room[ARSession::FLOOR_PLANE_ID] = RoomPlane{ARPlaneDesc{.size = Vec2(FLOOR_SIZE, FLOOR_SIZE)}, 1};
}

TrackableId ARSimulation::AddPlane(ARPlaneDesc plane) {
    const TrackableId id = nextId++;
    room[id] = RoomPlane{std::move(plane), 1};
    return id;
}

bool ARSimulation::MovePlane(TrackableId id, const Vec3& center) {
    auto it = room.find(id);
    if (it == room.end()) return false;
    it->second.desc.center = center;
    ++it->second.version;
    return true;
}

bool ARSimulation::TiltPlane(TrackableId id, const Vec3& eulerDegrees) {
    auto it = room.find(id);
    if (it == room.end()) return false;
    it->second.desc.rotation = EulerToQuat(eulerDegrees);
    ++it->second.version;
    return true;
}

bool ARSimulation::SetPlaneOutline(TrackableId id, const std::vector<Vec2>& polygon) {
    auto it = room.find(id);
    if (it == room.end()) return false;
    it->second.desc.polygon = polygon;
    ++it->second.version;
    return true;
}

bool ARSimulation::RemovePlane(TrackableId id) { return room.erase(id) != 0; }

const ARPlaneDesc* ARSimulation::FindPlane(TrackableId id) const {
    auto it = room.find(id);
    return it == room.end() ? nullptr : &it->second.desc;
}

std::vector<TrackableId> ARSimulation::PlaneIds() const {
    std::vector<TrackableId> ids;
    for (const auto& [id, plane] : room) ids.push_back(id);
    return ids;
}

void ARSimulation::Feed(ARSession& session, double now) {
    // Sends one plane and records its version only if the session accepts it. An outline of fewer
    // than three points goes as an empty one, so the extents stand for the shape.
    auto feed = [&](TrackableId id, const RoomPlane& source) {
        const ARPlaneDesc& d = source.desc;
        const Result<void> fedOk = session.FeedPlane(ARPlaneFeed{.id = id,
                                                                 .pose = Pose{d.center, d.rotation},
                                                                 .extents = d.size,
                                                                 .outline = d.polygon.size() >= 3 ? d.polygon : std::vector<Vec2>{},
                                                                 .alignment = PlaneAlignment::HorizontalUp});
        // A room plane the session refuses (a malformed outline) is not found.
        if (fedOk) fed[id] = source.version;
    };

    // Found planes: their removals and changes reach the session at once.
    for (auto it = fed.begin(); it != fed.end();) {
        // A plane gone from the room leaves fed here, before the next loop, whose room.at would
        // throw on a missing id.
        if (!room.count(it->first)) {
            (void)session.FeedPlaneRemoved(it->first);
            it = fed.erase(it);
        } else {
            ++it;
        }
    }
    for (auto& [id, version] : fed) {
        const RoomPlane& source = room.at(id);
        // A refused change leaves the old version in fed, so it is sent again next frame.
        if (source.version != version) feed(id, source);
    }

    // The others are found a moment after the scene starts looking for planes.
    if (!session.PlaneDetectionWanted()) {
        seenSince.clear();
    } else {
        for (const auto& [id, source] : room) {
            if (fed.count(id)) continue;
            const double since = seenSince.emplace(id, now).first->second;
            // The emplace above keeps the first time seen. The 1e-9 absorbs rounding: with since 0
            // and a delay of 0.5, a now of 0.4999999999 counts as found.
            if (now - since + 1e-9 < detectionDelay) continue;
            seenSince.erase(id);
            feed(id, source);
        }
        std::erase_if(seenSince, [&](const auto& entry) { return !room.count(entry.first); });
    }

    (void)session.FeedFrame(ARFrameFeed{.timestamp = now, .tracking = TrackingState::Tracking, .camera = devicePose});
}

}  // namespace engine
