/*
 * Keeps a simulated room of planes and a device pose, and carries both into the scene once per
 * frame. Before the update phase, OnFrame moves the active AR cameras to the device pose and then
 * lets the plane managers compare their child planes with the session's room map. A room edit
 * bumps the plane's version, and a manager rebuilds a tracked plane when its copy of that number
 * differs. Ray casts look only at those child objects, so an edit reaches the hits after the next
 * tracking pass.
 */
#include <algorithm>
#include <cmath>

#include "engine/ar/AR.h"
#include "engine/assets/Assets.h"

namespace engine {

namespace {

// Fewer than three points cannot enclose an area, so they fall back to the rectangle. A size of 2
// by 4 gives corners from (-1, -2) to (1, 2); a Vec2's y is the plane's z.
std::vector<Vec2> OutlineOf(const ARPlaneDesc& d) {
    if (d.polygon.size() >= 3) return d.polygon;
    const Vec2 h = d.size * 0.5f;
    return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

}  // namespace

// ---- ARSession ----

Pose ARSession::DefaultDevicePose() { return Pose{Vec3(0.0f, 1.5f, 0.0f), EulerToQuat(Vec3(45.0f, 0.0f, 0.0f))}; }

ARSession::ARSession(Engine& e) : engine(e), devicePose(DefaultDevicePose()) {
    room[FLOOR_PLANE_ID] = RoomPlane{ARPlaneDesc{.size = Vec2(FLOOR_SIZE, FLOOR_SIZE)}, 1};
}

TrackableId ARSession::AddPlane(ARPlaneDesc plane) {
    // Ids count up from 2 and are not reused after RemovePlane, so an old id cannot come to mean a
    // new plane.
    const TrackableId id = nextId++;
    room[id] = RoomPlane{std::move(plane), 1};
    return id;
}

bool ARSession::MovePlane(TrackableId id, const Vec3& center) {
    auto it = room.find(id);
    if (it == room.end()) return false;
    it->second.desc.center = center;
    ++it->second.version;
    return true;
}

bool ARSession::TiltPlane(TrackableId id, const Vec3& eulerDegrees) {
    auto it = room.find(id);
    if (it == room.end()) return false;
    it->second.desc.rotation = EulerToQuat(eulerDegrees);
    ++it->second.version;
    return true;
}

bool ARSession::SetPlaneOutline(TrackableId id, const std::vector<Vec2>& polygon) {
    auto it = room.find(id);
    if (it == room.end()) return false;
    it->second.desc.polygon = polygon;
    ++it->second.version;
    return true;
}

bool ARSession::RemovePlane(TrackableId id) { return room.erase(id) != 0; }

const ARPlaneDesc* ARSession::FindPlane(TrackableId id) const {
    auto it = room.find(id);
    return it == room.end() ? nullptr : &it->second.desc;
}

std::vector<TrackableId> ARSession::PlaneIds() const {
    std::vector<TrackableId> ids;
    for (const auto& [id, plane] : room) ids.push_back(id);
    return ids;
}

void ARSession::OnFrame(FramePhase phase) {
    if (phase != FramePhase::BeforeUpdate) return;
    engine.CollectObjectsOfType(cameras);
    for (ARCamera* camera : cameras) {
        if (!camera->IsActiveAndEnabled()) continue;
        camera->Owner().SetPosition(devicePose.position);
        camera->Owner().SetRotation(devicePose.rotation);
    }
    engine.CollectObjectsOfType(planeManagers);
    for (ARPlaneManager* manager : planeManagers) manager->Track(*this, engine.Time());
}

// ---- ARPlane ----

bool ARPlane::ContainsLocal(Vec2 p) const {
    // Even-odd rule: a point is inside when a ray from it crosses the outline an odd number of times.
    bool inside = false;
    const size_t n = boundary.size();
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = boundary[i];
        const Vec2& b = boundary[j];
        if ((a.y > p.y) != (b.y > p.y)) {
            // The test above guarantees a.y != b.y, so this cannot divide by zero. For the 8 m
            // floor and the point (0, 1.5), the right edge gives x = 4 and toggles, the left gives
            // -4 and does not: one crossing, so inside.
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            if (p.x < x) inside = !inside;
        }
    }
    return inside;
}

// ---- ARPlaneManager ----

void ARPlaneManager::Awake() { GetEngine().System<ARSession>(); }

std::vector<ARPlane*> ARPlaneManager::Trackables() const {
    std::vector<ARPlane*> planes;
    for (const auto& child : Owner().Children()) {
        if (child->IsPendingDestroy()) continue;
        if (ARPlane* p = child->GetComponent<ARPlane>()) planes.push_back(p);
    }
    return planes;
}

ARPlane* ARPlaneManager::GetPlane(TrackableId id) const {
    // Asked every frame for every plane of the room: a walk of the children, without a list.
    for (const auto& child : Owner().Children()) {
        if (child->IsPendingDestroy()) continue;
        if (ARPlane* p = child->GetComponent<ARPlane>(); p && p->id == id) return p;
    }
    return nullptr;
}

void ARPlaneManager::SetTrackablesActive(bool active) {
    for (ARPlane* p : Trackables()) p->Owner().SetActive(active);
}

void ARPlaneManager::Track(ARSession& session, double now) {
    if (!IsActiveAndEnabled()) {
        // Dropping the start times makes undetected planes wait the full delay again once the
        // manager is switched back on.
        seenSince.clear();
        return;
    }
    Engine& engine = GetEngine();
    for (const auto& child : Owner().Children()) {
        if (child->IsPendingDestroy()) continue;
        if (ARPlane* p = child->GetComponent<ARPlane>(); p && !session.room.count(p->id)) engine.Destroy(&p->Owner());
    }

    // Copies one room plane into its scene object and remembers its version, so it is not rebuilt
    // until the next edit. planeColor is read only here, so a new colour reaches a tracked plane
    // at its next rebuild.
    auto show = [&](ARPlane& plane, const ARSession::RoomPlane& source) {
        Object& o = plane.Owner();
        o.SetPosition(source.desc.center);
        o.SetRotation(source.desc.rotation);
        plane.boundary = OutlineOf(source.desc);
        plane.version = source.version;
        auto mesh = std::make_shared<const Mesh>(MakePolygonMesh(plane.boundary, Material{.name = "ARPlane", .baseColor = planeColor}));
        if (auto* renderer = o.GetComponent<MeshRenderer>())
            renderer->mesh = mesh;
        else
            o.AddComponent<MeshRenderer>(MeshRendererDef{.mesh = mesh});
    };

    for (const auto& [id, source] : session.room) {
        if (ARPlane* tracked = GetPlane(id)) {
            if (tracked->version != source.version) show(*tracked, source);
            continue;
        }
        // emplace keeps an existing entry, so this is the time of the first pass that met the
        // plane. With a delay of 0.5 and a start at 10.0, a pass at 10.4 skips and one at 10.5
        // detects; the 1e-9 absorbs rounding in the subtraction.
        const double since = seenSince.emplace(id, now).first->second;
        if (now - since + 1e-9 < session.detectionDelay) continue;
        seenSince.erase(id);
        Object* o = engine.CreateObject("ARPlane " + std::to_string(id), &Owner());
        ARPlane* plane = o->AddComponent<ARPlane>();
        plane->id = id;
        show(*plane, source);
    }
    // Forget planes that left the room before their delay ran out; detected ones were erased
    // above.
    for (auto it = seenSince.begin(); it != seenSince.end();)
        it = session.room.count(it->first) ? std::next(it) : seenSince.erase(it);
}

std::vector<ARRaycastHit> ARPlaneManager::Raycast(Vec2 screenPoint, const Camera& camera) const {
    const Ray ray = camera.ScreenPointToRay(screenPoint);
    std::vector<ARRaycastHit> hits;
    for (ARPlane* p : Trackables()) {
        const Object& o = p->Owner();
        const Vec3 normal = o.Up();
        const float facing = glm::dot(normal, ray.direction);
        // A ray almost parallel to the plane would make the division below blow up.
        if (std::abs(facing) < 1e-6f) continue;
        // For a camera 1.5 m above a level floor, looking 45 degrees down with a unit direction,
        // facing is -0.707 and t is -1.5 / -0.707, about 2.12. A t of zero or less lies at or
        // behind the ray's origin.
        const float t = glm::dot(o.Position() - ray.origin, normal) / facing;
        if (t <= 0) continue;
        const Vec3 point = ray.GetPoint(t);
        // Undoing the plane's rotation brings the hit into the x-z coordinates the outline is
        // stored in; local.y is close to zero.
        const Vec3 local = glm::inverse(o.Rotation()) * (point - o.Position());
        if (!p->ContainsLocal(Vec2(local.x, local.z))) continue;
        hits.push_back(ARRaycastHit{Pose{point, o.Rotation()}, t, p->id, p->Owner().GetHandle()});
    }
    std::sort(hits.begin(), hits.end(), [](const ARRaycastHit& a, const ARRaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

// ---- ARRaycastManager ----

void ARRaycastManager::Awake() { GetEngine().System<ARSession>(); }

std::vector<ARRaycastHit> ARRaycastManager::Raycast(Vec2 screenPoint) const {
    const Engine& engine = GetEngine();
    const Camera* camera = nullptr;
    for (ARCamera* ar : engine.FindObjectsOfType<ARCamera>())
        if (ar->IsActiveAndEnabled())
            if ((camera = ar->Owner().GetComponent<Camera>())) break;
    if (!camera) camera = Camera::Main(engine);
    if (!camera) return {};
    std::vector<ARRaycastHit> hits;
    for (ARPlaneManager* m : engine.FindObjectsOfType<ARPlaneManager>())
        for (ARRaycastHit& h : m->Raycast(screenPoint, *camera)) hits.push_back(std::move(h));
    // Each manager's hits arrive sorted, but the joined list is not.
    std::sort(hits.begin(), hits.end(), [](const ARRaycastHit& a, const ARRaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool ARRaycastManager::Raycast(Vec2 screenPoint, std::vector<ARRaycastHit>& hits) const {
    hits = Raycast(screenPoint);
    return !hits.empty();
}

// ---- ARCamera ----

void ARCamera::Awake() {
    // Taking the pose here too puts the camera in place before the session's next frame pass.
    const Pose& pose = GetEngine().System<ARSession>().DevicePose();
    Owner().SetPosition(pose.position);
    Owner().SetRotation(pose.rotation);
}

}  // namespace engine
