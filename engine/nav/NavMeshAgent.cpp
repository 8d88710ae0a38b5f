/*
 * Builds the navigation mesh on a worker, computes the paths agents ask for and walks the agents
 * along them. A destination set on an agent puts its handle into the pending list; before a later
 * frame's updates, once no build is outstanding, OnFrame computes the path from the agent's feet
 * and gives it to TakePath. Update then spends each frame's walking distance on the corners.
 * Object positions sit baseOffset above the mesh, so the offset is taken off before path work and
 * put back when the object moves.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/core/SceneDump.h"
#include "engine/core/Worker.h"
#include "engine/nav/Navigation.h"

namespace engine {

// ---- the system ----------------------------------------------------------------------------------

// One build on a worker thread, with the world it is for and when it is handed over.
struct Navigation::Worker {
    std::string worldName;
    double handOverAt = 0;
    WorkerResult<Result<std::shared_ptr<const NavMesh>>> build;
};

Navigation::Navigation(Engine& engine) : engine(engine) {}

Navigation::~Navigation() = default;

Result<void> Navigation::BuildFrom(const Object& root, const NavMeshBuildSettings& settings) {
    // A build still on the worker belongs to a world that is being replaced: it is waited for and
    // dropped (Recast cannot be stopped half way).
    worker.reset();
    navMesh.reset();
    NavGeometry geometry = CollectWalkableGeometry(root);
    // A refusal returns with the old mesh and any running build already dropped, so the world has
    // no mesh afterwards.
    if (Result<void> fits = NavMesh::Check(geometry, settings); !fits) return fits;
    auto job = std::make_unique<Worker>();
    job->worldName = root.Name();
    job->handOverAt = engine.Time() + HAND_OVER_SECONDS;
    // The job owns its geometry and settings by value and holds no reference to root, which may
    // change while it runs.
    job->build = RunOnWorker(engine.Workers(), [geometry = std::move(geometry), settings] { return NavMesh::Build(geometry, settings); });
    worker = std::move(job);
    return {};
}

void Navigation::WaitForBuild() {
    if (worker) HandOver();
}

void Navigation::HandOver() {
    // Emptying worker first makes Building() read false from here on, whether the build succeeded
    // or failed.
    std::unique_ptr<Worker> finished = std::move(worker);
    Result<std::shared_ptr<const NavMesh>> built = finished->build.Take();
    if (built) {
        navMesh = std::move(built).Value();
    } else {
        engine.GetLog().Warning("Navigation: no navigation mesh for \"" + finished->worldName + "\": " + built.ErrorMessage());
    }
}

void Navigation::RequestPath(NavMeshAgent& agent) {
    // An agent is queued once; a second destination before the path is computed only overwrites
    // the first, since OnFrame reads Destination() late.
    for (const Handle<NavMeshAgent>& h : pending)
        if (h.Get() == &agent) return;
    pending.push_back(agent.HandleAs<NavMeshAgent>());
}

void Navigation::OnFrame(FramePhase phase) {
    if (phase != FramePhase::BeforeUpdate) return;
    // The mesh of a build comes back at a set engine time, not when the worker happens to end.
    if (worker && engine.Time() >= worker->handOverAt) HandOver();
    // Paths asked for during the last frame are computed before this frame's updates, so an agent
    // sees its path in the frame after it set the destination (or after its mesh arrived).
    if (pending.empty() || worker) return;
    std::vector<Handle<NavMeshAgent>> requests;
    requests.swap(pending);
    for (const Handle<NavMeshAgent>& h : requests) {
        NavMeshAgent* agent = h.Get();
        // The agent may be gone by now, or ResetPath may have cleared its flag while its handle
        // stayed queued.
        if (!agent || !agent->pathPending) continue;
        const Vec3 feet = agent->Owner().Position() - Vec3(0.0f, agent->baseOffset, 0.0f);
        // Without a mesh the agent gets an empty, Invalid path, which ends its pending state
        // instead of leaving it waiting.
        agent->TakePath(navMesh ? navMesh->CalculatePath(feet, agent->Destination()) : NavPath{});
    }
}

void Navigation::OnSceneUnload() {
    worker.reset();
    navMesh.reset();
    pending.clear();
}

// ---- the agent -----------------------------------------------------------------------------------

bool NavMeshAgent::SetDestination(const Vec3& target) {
    Navigation& nav = GetEngine().System<Navigation>();
    if (!nav.CurrentNavMesh() && !nav.Building()) {
        GetEngine().GetLog().Warning("NavMeshAgent.SetDestination on \"" + Owner().Name() + "\": there is no navigation mesh");
        return false;
    }
    destination = target;
    pathPending = true;
    nav.RequestPath(*this);
    return true;
}

Vec3 NavMeshAgent::Destination() const { return destination ? *destination : Owner().Position() - Vec3(0.0f, baseOffset, 0.0f); }

void NavMeshAgent::TakePath(NavPath computed) {
    pathPending = false;
    path = std::move(computed);
    // The first corner is where the agent stands.
    nextCorner = path.corners.size() > 1 ? 1 : path.corners.size();
    arrived = path.corners.empty();
}

void NavMeshAgent::ResetPath() {
    pathPending = false;
    path = NavPath{};
    nextCorner = 0;
    // Destination() still returns the last target, as only the path and the request are dropped.
    arrived = true;
}

float NavMeshAgent::RemainingDistance() const {
    if (!HasPath() || nextCorner >= path.corners.size()) return 0.0f;
    const Vec3 feet = Owner().Position() - Vec3(0.0f, baseOffset, 0.0f);
    // The leg being walked counts from the feet, later legs in full: 2 units to the next corner
    // and a 4 unit leg after it give 6.
    float total = glm::length(path.corners[nextCorner] - feet);
    for (size_t i = nextCorner + 1; i < path.corners.size(); ++i) total += glm::length(path.corners[i] - path.corners[i - 1]);
    return total;
}

void NavMeshAgent::Update() {
    if (isStopped || !HasPath() || speed <= 0.0f) return;
    Object& o = Owner();
    const Vec3 offset(0.0f, baseOffset, 0.0f);
    Vec3 feet = o.Position() - offset;
    float budget = speed * GetEngine().DeltaTime();
    Vec3 heading(0.0f);
    // Distance left over at a corner carries into the next leg, so corners cost no speed: with a
    // budget of 0.35 and a corner 0.2 away, 0.15 goes to the leg after it.
    while (budget > 0.0f && nextCorner < path.corners.size()) {
        const bool last = nextCorner + 1 == path.corners.size();
        const Vec3 corner = path.corners[nextCorner];
        const float toCorner = glm::length(corner - feet);
        // Only the last corner is stopped short of. The clamp keeps an agent already inside
        // stoppingDistance where it is rather than walking it backwards.
        const float stopShort = last ? std::clamp(stoppingDistance, 0.0f, toCorner) : 0.0f;
        // On top of a corner there is no direction to divide out, so the previous heading stays.
        if (toCorner > 1e-6f) heading = (corner - feet) / toCorner;
        if (toCorner - stopShort <= budget) {
            feet += heading * std::max(toCorner - stopShort, 0.0f);
            budget -= std::max(toCorner - stopShort, 0.0f);
            if (last) {
                arrived = true;
                break;
            }
            ++nextCorner;
        } else {
            feet += heading * budget;
            budget = 0;
        }
    }
    o.SetPosition(feet + offset);
    // Yaw 0 faces +Z and 90 faces +X. A heading without a horizontal part leaves the rotation
    // alone.
    const Vec2 flat(heading.x, heading.z);
    if (updateRotation && glm::length(flat) > 1e-5f) o.SetEulerAngles(Vec3(0.0f, std::atan2(flat.x, flat.y) * RAD2DEG, 0.0f));
}

void NavMeshAgent::Describe(nlohmann::ordered_json& out) const {
    // Indexed by NavPathStatus, so the order must match the enum.
    static constexpr const char* STATUS[] = {"Complete", "Partial", "Invalid"};
    out["destination"] = DumpVec(Destination());
    out["pathPending"] = pathPending;
    out["hasPath"] = HasPath();
    out["pathStatus"] = STATUS[static_cast<int>(path.status)];
    nlohmann::ordered_json corners = nlohmann::ordered_json::array();
    for (const Vec3& c : path.corners) corners.push_back(DumpVec(c));
    out["corners"] = std::move(corners);
    out["isStopped"] = isStopped;
    out["speed"] = DumpNumber(speed);
}

}  // namespace engine
