/*
 * Keeps the latest state reported by an AR runtime and applies it to the scene once per frame.
 * Each feed call checks its input before it stores anything, then queues a trace line if a
 * recorder is set. Before the update, OnFrame lets the simulated room feed, writes the queued
 * lines, poses the AR cameras and has each plane manager bring its child objects in line with the
 * session's planes, using version numbers to spot changes. Ray casts work on those child objects
 * rather than on the fed data, so they see a plane only after a manager has tracked it.
 */
#include <algorithm>
#include <cmath>

#include "engine/ar/AR.h"
#include "engine/ar/ARSimulation.h"
#include "engine/ar/ARTrace.h"
#include "engine/assets/Assets.h"

namespace engine {

namespace {

// How far from 1 a rotation quaternion's length may be (the runtimes' float rounding is far less).
constexpr float UNIT_TOLERANCE = 1e-3f;

bool Finite(float v) { return std::isfinite(v); }
bool Finite(const Vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

Result<void> Fail(std::string text) { return Error{std::move(text)}; }

Result<void> CheckPose(const Pose& pose, const char* what) {
    const Quat& q = pose.rotation;
    // Finiteness comes first because a NaN length would slip through the comparison below, which
    // is false for NaN.
    if (!Finite(pose.position) || !Finite(q.x) || !Finite(q.y) || !Finite(q.z) || !Finite(q.w))
        return Fail(std::string(what) + ": a number that is not finite");
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A length of 1.0005 passes and 1.002 is refused; the quaternion is stored as given, not
    // normalized.
    if (std::abs(length - 1.0f) > UNIT_TOLERANCE)
        return Fail(std::string(what) + ": the rotation is not a unit quaternion (length " + std::to_string(length) + ")");
    return {};
}

// Whether segments ab and cd cross or touch.
bool SegmentsMeet(Vec2 a, Vec2 b, Vec2 c, Vec2 d) {
    // The sign tells on which side of the line op the point q lies; zero means the three are in
    // line.
    auto cross = [](Vec2 o, Vec2 p, Vec2 q) { return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x); };
    auto within = [](Vec2 p, Vec2 q, Vec2 r) {
        return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y && r.y <= std::max(p.y, q.y);
    };
    const float d1 = cross(c, d, a), d2 = cross(c, d, b), d3 = cross(a, b, c), d4 = cross(a, b, d);
    // A true crossing has the ends of each segment on opposite sides of the other. For (0,0)-(2,2)
    // and (0,2)-(2,0) the values are -4, 4, 4, -4.
    if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
    // A zero means an end lies on the other's line; it touches the segment only if it is also
    // within that segment's bounds. This also catches overlapping segments on one line.
    return (d1 == 0 && within(c, d, a)) || (d2 == 0 && within(c, d, b)) || (d3 == 0 && within(a, b, c)) || (d4 == 0 && within(a, b, d));
}

Result<void> CheckOutline(const std::vector<Vec2>& outline) {
    // An empty outline is valid and stands for the rectangle, which OutlineOf builds later.
    if (outline.empty()) return {};
    if (outline.size() < 3) return Fail("plane outline: fewer than three points");
    for (const Vec2& p : outline)
        if (!Finite(p.x) || !Finite(p.y)) return Fail("plane outline: a number that is not finite");
    const size_t n = outline.size();
    for (size_t i = 0; i < n; ++i) {
        // Compares each pair of edges once. Four points leave two pairs to test, edges 0 and 2 and
        // edges 1 and 3; a triangle leaves none.
        for (size_t j = i + 1; j < n; ++j) {
            // Neighbouring edges share a corner; every other pair must stay apart.
            if (j == i + 1 || (i == 0 && j == n - 1)) continue;
            if (SegmentsMeet(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
                return Fail("plane outline: the outline crosses itself");
        }
    }
    return {};
}

std::vector<Vec2> OutlineOf(const ARPlaneFeed& plane) {
    if (!plane.outline.empty()) return plane.outline;
    // Extents are full sizes, so 2 by 1 gives corners at x = ±1 and z = ±0.5. The corners go
    // around the rectangle in order, as an outline must.
    const Vec2 h = plane.extents * 0.5f;
    return {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
}

}  // namespace

// ---- ARSession ----

Pose ARSession::DefaultDevicePose() { return Pose{Vec3(0.0f, 1.5f, 0.0f), EulerToQuat(Vec3(45.0f, 0.0f, 0.0f))}; }

// Starting from the default device pose gives cameras a usable pose before the first frame is fed.
ARSession::ARSession(Engine& e) : engine(e), simulation(std::make_unique<ARSimulation>()), cameraPose(DefaultDevicePose()) {}

// Defined here because the header only declares ARSimulation, and unique_ptr needs the full type
// to delete it.
ARSession::~ARSession() = default;

void ARSession::EndSimulation() { simulation.reset(); }

CameraPicture ARSession::Picture() const {
    // An explicit choice wins. Without one the answer follows the simulation, so EndSimulation
    // turns Simulated into HostDraws.
    if (cameraPicture) return *cameraPicture;
    return simulation ? CameraPicture::Simulated : CameraPicture::HostDraws;
}

Result<void> ARSession::SetCameraPicture(CameraPicture picture) {
    if (picture == CameraPicture::HostTexture && !cameraTexture) return Fail("camera picture: no host texture has been handed over");
    cameraPicture = picture;
    return {};
}

Result<void> ARSession::CheckCameraTexture(const CameraTextureFeed& texture) {
    if (texture.id == 0) return Fail("camera texture: 0 is not a texture");
    for (float v : texture.uvTransform)
        if (!Finite(v)) return Fail("camera texture: a number of the UV transform that is not finite");
    return {};
}

Result<void> ARSession::SetCameraTexture(const CameraTextureFeed& texture) {
    // Checked before anything is stored, so a refused texture leaves the previous texture and
    // picture in use.
    if (auto checked = CheckCameraTexture(texture); !checked) return checked;
    cameraTexture = texture;
    cameraPicture = CameraPicture::HostTexture;
    return {};
}

void ARSession::SetRecorder(std::function<void(const std::string&)> r) {
    recorder = std::move(r);
    // Lines still waiting were queued for the previous recorder; the new one gets only feeds
    // accepted from here on.
    pendingLines.clear();
}

Result<void> ARSession::FeedFrame(const ARFrameFeed& frame) {
    // All checks come before the first assignment, so a refused frame leaves the session as it
    // was.
    if (!std::isfinite(frame.timestamp)) return Fail("frame: the time stamp is not finite");
    if (auto checked = CheckPose(frame.camera, "frame camera"); !checked) return checked;
    if (frame.displayRotation % 90 != 0 || frame.displayRotation < 0 || frame.displayRotation > 270)
        return Fail("frame: the display rotation is 0, 90, 180 or 270");
    if (frame.projection) {
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                if (!Finite((*frame.projection)[c][r])) return Fail("frame projection: a number that is not finite");
        const float det = glm::determinant(*frame.projection);
        // Written as a negated "greater than" so that a NaN determinant is refused too.
        if (!(std::abs(det) > 1e-12f)) return Fail("frame projection: the matrix cannot be inverted");
    }
    tracking = frame.tracking;
    // A reason is kept only for limited tracking; in the other states whatever the frame carries
    // is dropped.
    reason = frame.tracking == TrackingState::Limited ? frame.reason : TrackingReason::None;
    // Without tracking the runtime's pose means nothing: the camera stays where it was last seen.
    if (frame.tracking != TrackingState::NotTracking) cameraPose = frame.camera;
    // A frame without a projection leaves the last fed one in place.
    if (frame.projection) projection = frame.projection;
    ARFrameFeed recorded = frame;
    // The trace gets the pose the session holds, so a frame without tracking records the kept pose
    // and not the ignored one.
    recorded.camera = cameraPose;
    // Captured by value: the line is made later in OnFrame, when the caller's frame may be gone.
    Record([recorded](double t) { return artrace::FrameLine(t, recorded); });
    return {};
}

Result<void> ARSession::FeedPlane(const ARPlaneFeed& plane) {
    if (plane.id == 0) return Fail("plane: 0 is not a plane id");
    if (auto checked = CheckPose(plane.pose, "plane pose"); !checked) return checked;
    if (!Finite(plane.extents.x) || !Finite(plane.extents.y)) return Fail("plane extents: a number that is not finite");
    if (!(plane.extents.x > 0) || !(plane.extents.y > 0)) return Fail("plane extents: both above zero");
    if (auto checked = CheckOutline(plane.outline); !checked) return checked;
    // Adds the plane or finds the existing one; either way the feed is replaced as a whole, not
    // merged with the old values.
    FedPlane& fed = planes[plane.id];
    fed.feed = plane;
    // The counter is shared by all planes and never restarts. A plane removed and fed again under
    // the same id between two frames thus gets a new version, and managers still notice the
    // change.
    fed.version = nextVersion++;
    Record([plane](double t) { return artrace::PlaneLine(t, plane); });
    return {};
}

Result<void> ARSession::FeedPlaneRemoved(TrackableId id) {
    if (!planes.erase(id)) return Fail("plane removed: no plane " + std::to_string(id));
    // What stood on it stays where it is, on no plane.
    std::erase_if(anchors, [id](const AnchorEntry& a) { return a.plane == id || !a.content; });
    Record([id](double t) { return artrace::RemovedLine(t, id); });
    return {};
}

Result<void> ARSession::FeedPlaneMerged(TrackableId id, TrackableId into) {
    // Both ids are checked before the erase, so a failed merge loses neither plane nor anchors.
    if (id == into) return Fail("plane merged: plane " + std::to_string(id) + " cannot merge into itself");
    if (!planes.count(id)) return Fail("plane merged: no plane " + std::to_string(id));
    if (!planes.count(into)) return Fail("plane merged: no plane " + std::to_string(into) + " to merge into");
    // Only the absorbed plane goes; the surviving one keeps its pose and outline until it is fed
    // again. Content anchored on 7 reports 3 after 7 merges into 3.
    planes.erase(id);
    for (AnchorEntry& a : anchors)
        if (a.plane == id) a.plane = into;
    Record([id, into](double t) { return artrace::MergedLine(t, id, into); });
    return {};
}

Result<void> ARSession::FeedLight(const ARLightEstimate& estimate) {
    if (!Finite(estimate.ambientIntensity) || !Finite(estimate.colorCorrection)) return Fail("light: a number that is not finite");
    if (estimate.ambientIntensity < 0 || estimate.colorCorrection.x < 0 || estimate.colorCorrection.y < 0 || estimate.colorCorrection.z < 0)
        return Fail("light: intensity and colour correction are not negative");
    light = estimate;
    Record([estimate](double t) { return artrace::LightLine(t, estimate); });
    return {};
}

// The pointer leads into the map, whose entries do not move when others come or go. It stays valid
// until this plane is removed or merged away, and later feeds of the plane change what it shows.
const ARPlaneFeed* ARSession::FindPlane(TrackableId id) const {
    auto it = planes.find(id);
    return it == planes.end() ? nullptr : &it->second.feed;
}

std::vector<TrackableId> ARSession::PlaneIds() const {
    std::vector<TrackableId> ids;
    // Ids come out in ascending order, as the map keeps them.
    for (const auto& [id, plane] : planes) ids.push_back(id);
    return ids;
}

bool ARSession::PlaneDetectionWanted() const {
    return engine.FindObjectOfType<ARPlaneManager>([](const ARPlaneManager& m) { return m.IsActiveAndEnabled(); }) != nullptr;
}

void ARSession::Anchor(Object& content, TrackableId plane) {
    // Content has at most one anchor, so its old entry goes first, together with entries whose
    // object no longer exists.
    std::erase_if(anchors, [&](const AnchorEntry& a) { return !a.content || a.content.Get() == &content; });
    // With an unknown plane the content ends up on none. Since 0 is refused as a plane id,
    // anchoring to 0 releases the content.
    if (planes.count(plane)) anchors.push_back({content.GetHandle(), plane});
}

std::optional<TrackableId> ARSession::AnchorPlane(const Object& content) const {
    for (const AnchorEntry& a : anchors)
        if (a.content.Get() == &content) return a.plane;
    return std::nullopt;
}

void ARSession::OnFrame(FramePhase phase) {
    if (phase != FramePhase::BeforeUpdate) return;
    // The simulation feeds first, so its results reach the recorder, cameras and planes in this
    // same frame.
    if (simulation) simulation->Feed(*this, engine.Time());
    if (recorder) {
        // The lines of the calls made since the last frame, stamped with the frame they act in.
        for (const auto& line : pendingLines) recorder(line(engine.Time()));
        pendingLines.clear();
    }
    // Collected anew each frame, so cameras and managers that come or go need no registration.
    engine.CollectObjectsOfType(cameras);
    for (ARCamera* camera : cameras) {
        if (!camera->IsActiveAndEnabled()) continue;
        camera->Owner().SetPosition(cameraPose.position);
        camera->Owner().SetRotation(cameraPose.rotation);
        // Assigned even when empty, so the camera always mirrors the session and no older
        // projection lingers.
        if (Camera* view = camera->Owner().GetComponent<Camera>()) view->fedProjection = projection;
    }
    engine.CollectObjectsOfType(planeManagers);
    for (ARPlaneManager* manager : planeManagers) manager->Track(*this);
}

// ---- ARPlane ----

bool ARPlane::ContainsLocal(Vec2 p) const {
    // Even-odd rule: a point is inside when a ray from it crosses the outline an odd number of times.
    bool inside = false;
    const size_t n = boundary.size();
    // j trails i by one, so the first edge tested joins the last point to the first. With no
    // points the loop does not run and nothing is inside.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
        const Vec2& a = boundary[i];
        const Vec2& b = boundary[j];
        // True only when one end is above p.y and the other is not. Horizontal edges are skipped,
        // which keeps the division below from being by zero, and a corner shared by two edges is
        // not counted twice as the ray passes it.
        if ((a.y > p.y) != (b.y > p.y)) {
            const float x = a.x + (p.y - a.y) * (b.x - a.x) / (b.y - a.y);
            // Only crossings to the right count. From the middle of a square with sides at x =
            // ±0.5, the right side toggles and the left does not, so the point is inside.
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
        // A destroyed object can still be among the children for a while; it no longer counts as a
        // plane.
        if (child->IsPendingDestroy()) continue;
        if (ARPlane* p = child->GetComponent<ARPlane>()) planes.push_back(p);
    }
    return planes;
}

ARPlane* ARPlaneManager::GetPlane(TrackableId id) const {
    // Asked every frame for every fed plane: a walk of the children, without a list.
    for (const auto& child : Owner().Children()) {
        // Skipping dying objects matters when an id comes back: Track then makes a new object
        // instead of updating one about to vanish.
        if (child->IsPendingDestroy()) continue;
        if (ARPlane* p = child->GetComponent<ARPlane>(); p && p->id == id) return p;
    }
    return nullptr;
}

void ARPlaneManager::SetTrackablesActive(bool active) {
    // Track does not touch the active flag of existing planes, so a hidden plane stays hidden
    // through later updates.
    for (ARPlane* p : Trackables()) p->Owner().SetActive(active);
}

// Matches the children to the session in two passes: first destroy objects whose plane is gone,
// then update or create the rest. Changes missed while disabled are caught up on the next enabled
// frame, because the stored versions no longer match.
void ARPlaneManager::Track(const ARSession& session) {
    if (!IsActiveAndEnabled()) return;
    Engine& engine = GetEngine();
    for (const auto& child : Owner().Children()) {
        if (child->IsPendingDestroy()) continue;
        // A merged plane is handled here as well, since the merge erased its id from the session.
        if (ARPlane* p = child->GetComponent<ARPlane>(); p && !session.planes.count(p->id)) engine.Destroy(&p->Owner());
    }

    auto show = [&](ARPlane& plane, const ARSession::FedPlane& source) {
        Object& o = plane.Owner();
        o.SetPosition(source.feed.pose.position);
        o.SetRotation(source.feed.pose.rotation);
        plane.alignment = source.feed.alignment;
        plane.version = source.version;
        std::vector<Vec2> outline = OutlineOf(source.feed);
        // With the same outline only the pose, alignment and version change and the mesh is kept.
        // A new planeColor therefore shows only on meshes built after it was set.
        if (outline == plane.boundary && o.GetComponent<MeshRenderer>()) return;
        plane.boundary = std::move(outline);
        // A new mesh replaces the old one instead of being edited in place, since meshes are
        // shared as const.
        auto mesh = std::make_shared<const Mesh>(MakePolygonMesh(plane.boundary, Material{.name = "ARPlane", .baseColor = planeColor}));
        if (auto* renderer = o.GetComponent<MeshRenderer>())
            renderer->mesh = mesh;
        else
            o.AddComponent<MeshRenderer>(MeshRendererDef{.mesh = mesh});
    };

    for (const auto& [id, source] : session.planes) {
        if (ARPlane* tracked = GetPlane(id)) {
            if (tracked->version != source.version) show(*tracked, source);
            continue;
        }
        Object* o = engine.CreateObject("ARPlane " + std::to_string(id), &Owner());
        ARPlane* plane = o->AddComponent<ARPlane>();
        // The id must be set here, or GetPlane would not find this object next frame and a second
        // one would be made.
        plane->id = id;
        show(*plane, source);
    }
}

std::vector<ARRaycastHit> ARPlaneManager::Raycast(Vec2 screenPoint, const Camera& camera) const {
    // Without tracking the camera's pose is a guess: nothing is hit until tracking is back.
    const ARSession* session = GetEngine().FindSystem<ARSession>();
    // Limited tracking also gives no hits; a missing session does not block the cast.
    if (session && session->Tracking() != TrackingState::Tracking) return {};
    const Ray ray = camera.ScreenPointToRay(screenPoint);
    std::vector<ARRaycastHit> hits;
    for (ARPlane* p : Trackables()) {
        const Object& o = p->Owner();
        const Vec3 normal = o.Up();
        const float facing = glm::dot(normal, ray.direction);
        // The ray runs along the plane, and dividing by this value would blow up. The sign is not
        // tested, so planes are hit from both sides.
        if (std::abs(facing) < 1e-6f) continue;
        // Distance along the ray to the plane. From 1.5 above a floor, looking 45 degrees down,
        // facing is about -0.707 and t is -1.5 / -0.707, about 2.12.
        const float t = glm::dot(o.Position() - ray.origin, normal) / facing;
        // The plane lies behind the ray's origin, or the origin is on it.
        if (t <= 0) continue;
        const Vec3 point = ray.GetPoint(t);
        // Brings the point into the plane's own frame, where y is about 0 and x and z compare with
        // the outline.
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
    // The first active AR camera whose object has a Camera wins; AR cameras without one are passed
    // over.
    for (ARCamera* ar : engine.FindObjectsOfType<ARCamera>())
        if (ar->IsActiveAndEnabled())
            if ((camera = ar->Owner().GetComponent<Camera>())) break;
    if (!camera) camera = Camera::Main(engine);
    if (!camera) return {};
    std::vector<ARRaycastHit> hits;
    for (ARPlaneManager* m : engine.FindObjectsOfType<ARPlaneManager>())
        for (ARRaycastHit& h : m->Raycast(screenPoint, *camera)) hits.push_back(std::move(h));
    // Each manager sorts only its own hits, so the joined list needs sorting again. Every manager
    // keeps its own object for a plane, so one plane can appear once per manager.
    std::sort(hits.begin(), hits.end(), [](const ARRaycastHit& a, const ARRaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool ARRaycastManager::Raycast(Vec2 screenPoint, std::vector<ARRaycastHit>& hits) const {
    // The assignment drops whatever the caller's list held, also when nothing is hit.
    hits = Raycast(screenPoint);
    return !hits.empty();
}

// ---- ARCamera ----

void ARCamera::Awake() {
    // Takes over the session's state at once, so a camera created after this frame's AR step does
    // not wait for the next one to be posed.
    const ARSession& session = GetEngine().System<ARSession>();
    Owner().SetPosition(session.CameraPose().position);
    Owner().SetRotation(session.CameraPose().rotation);
    if (Camera* view = Owner().GetComponent<Camera>()) view->fedProjection = session.Projection();
}

}  // namespace engine
