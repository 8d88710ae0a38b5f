#pragma once
// Navigation: a navigation mesh built from a world's walkable geometry, paths over it, and agents
// that walk those paths.
//
//     auto& nav = engine.System<Navigation>();
//     if (auto built = nav.BuildFrom(*worldRoot); !built) log(built.ErrorMessage());
//     agent->SetDestination(hit.point);   // the path is ready from the next frame on
//
// The mesh covers the tops of the solid colliders under a world's root where an agent of the build
// settings' size fits and can climb. Paths are computed by the navigation system at the start of
// the frame after a destination is set (PathPending() reads true until then), so an agent that is
// sent somewhere starts walking one frame later. The mesh belongs to the current scene and goes
// with it.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/core/Result.h"

namespace engine {

// The size of the agents a mesh is made for, and how finely the geometry is sampled.
struct NavMeshBuildSettings {
    float agentRadius = 0.3f;     // the mesh keeps this far from walls and edges
    float agentHeight = 1.8f;     // free height needed above the ground
    float agentMaxClimb = 0.4f;   // highest step walked up
    float agentMaxSlope = 45.0f;  // steepest walkable ground, degrees
    float cellSize = 0.1f;        // horizontal sampling, world units
    float cellHeight = 0.05f;     // vertical sampling, world units
};

// The largest voxel grid a build asks for: 4096 cells a side, and 8 Mi cells in all (about 100 MB
// of height field at most). A park whose walkable bounds need more, at the build's cell size, is
// refused with one error line; the world then has no routes.
struct NavMeshLimits {
    static constexpr int MAX_CELLS_PER_SIDE = 4096;
    static constexpr long MAX_CELLS = 8L * 1024 * 1024;
};

// Triangles in world space; cross(b - a, c - a) points out of a triangle's top side.
struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;

    void AddMesh(const Mesh& mesh, const Mat4& toWorld);
    bool Empty() const { return indices.empty(); }
};

// The walkable geometry of a world: the solid (not trigger) colliders of the active objects under
// and including root that belong to no body (boxes as their six faces, meshes as they are, spheres
// as their enclosing box).
NavGeometry CollectWalkableGeometry(const Object& root);

enum class NavPathStatus {
    Complete,  // reaches the destination
    Partial,   // ends at the reachable point nearest to the destination
    Invalid,   // no path: start or destination off the mesh, or no mesh
};

// A route: its corners from the start point to the end point, where the route turns.
struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<Vec3> corners;
    // The sum of the straight legs between the corners.
    float Length() const;
};

// A navigation mesh. Immutable once built; shared by the agents of a world.
class NavMesh {
public:
    ~NavMesh();

    // Fails for geometry without triangles, or when no walkable ground comes out of it, and
    // refuses (before any voxel is made) geometry with a point that is no finite number, a park
    // so far from the origin that its positions are coarser than the cells, and walkable bounds
    // that need more cells than NavMeshLimits allows.
    static Result<std::shared_ptr<const NavMesh>> Build(const NavGeometry& geometry, const NavMeshBuildSettings& settings = {});
    // The checks Build makes before Recast sees the geometry (cheap: one pass over the points).
    static Result<void> Check(const NavGeometry& geometry, const NavMeshBuildSettings& settings = {});

    // The point of the mesh nearest to `point` within maxDistance (horizontally and vertically).
    std::optional<Vec3> SamplePosition(const Vec3& point, float maxDistance = 2.0f) const;
    // The route between the mesh points nearest to `from` and `to` (searched within 2 units
    // across and the agent height up and down).
    NavPath CalculatePath(const Vec3& from, const Vec3& to) const;

    size_t PolygonCount() const;
    Bounds GetBounds() const;
    const NavMeshBuildSettings& Settings() const;

    struct Impl;
    explicit NavMesh(std::unique_ptr<Impl> impl);

private:
    std::unique_ptr<Impl> impl;
};

class NavMeshAgent;

// The engine system that holds the current scene's navigation mesh and computes the paths agents
// asked for. Created on first use (engine.System<Navigation>()).
//
// Meshes are built on one of the engine's worker threads: BuildFrom collects the geometry and checks
// it on the main thread, the Recast build runs on the worker, and the finished mesh is handed back
// on the main thread at the start of the first frame whose time is HAND_OVER_SECONDS past the
// call (the frame loop waits there for the worker if it is not done yet). The hand-over therefore
// falls on the same frame whatever the machine's speed, so runs at a fixed step stay repeatable,
// while a park's start step in real time never waits for a build that is shorter than that.
// Until then destinations wait (PathPending reads true). Nothing of the worker is seen outside the
// main thread: every result, log line and path comes from the frame loop.
class Navigation : public EngineSystem {
public:
    // Engine time from BuildFrom to the hand-over of its mesh.
    static constexpr double HAND_OVER_SECONDS = 0.25;

    explicit Navigation(Engine& engine);
    ~Navigation() override;

    // Starts building the mesh from the walkable geometry under root, which replaces the current
    // mesh when it is handed over; the current mesh is dropped now. Geometry NavMesh::Build would
    // refuse before voxelising it is refused here at once (the error line); a build that fails on
    // the worker is logged as one warning line at the hand-over and leaves no mesh.
    Result<void> BuildFrom(const Object& root, const NavMeshBuildSettings& settings = {});
    // A build is on the worker (or finished and not handed over yet).
    bool Building() const { return worker != nullptr; }
    // Waits for the build on the worker, if any, and hands its mesh over now (tests and tools).
    void WaitForBuild();
    void SetNavMesh(std::shared_ptr<const NavMesh> mesh) { navMesh = std::move(mesh); }
    const std::shared_ptr<const NavMesh>& CurrentNavMesh() const { return navMesh; }

    void OnFrame(FramePhase phase) override;
    void OnSceneUnload() override;

private:
    friend class NavMeshAgent;
    struct Worker;
    void RequestPath(NavMeshAgent& agent);
    void HandOver();

    Engine& engine;
    std::shared_ptr<const NavMesh> navMesh;
    std::vector<Handle<NavMeshAgent>> pending;
    std::unique_ptr<Worker> worker;
};

struct NavMeshAgentDef {
    float speed = 3.5f;             // units per second along the path
    float stoppingDistance = 0.0f;  // stops this far before the destination
    float baseOffset = 0.0f;        // height of the object above the mesh it stands on
    bool updateRotation = true;     // turns its object (yaw) the way it walks
};

// Walks its object along a path of the current navigation mesh at a constant speed, from corner to
// corner, in its Update. A destination set while no mesh exists and none is being built is refused
// (false, logged); while one is being built, it waits for it.
class NavMeshAgent : public Component, public NavMeshAgentDef {
public:
    explicit NavMeshAgent(NavMeshAgentDef def = {}) : NavMeshAgentDef(def) {}

    // Asks for a path from where the object stands to `target`; the current path is kept until
    // the new one is ready.
    bool SetDestination(const Vec3& target);
    // The last destination set, or where the object stands when none was.
    Vec3 Destination() const;
    // A path has been asked for and is not computed yet.
    bool PathPending() const { return pathPending; }
    // The path walked now (its corners stay until a new path replaces it or ResetPath).
    const NavPath& Path() const { return path; }
    bool HasPath() const { return !path.corners.empty() && !arrived; }
    // What is left of the path from the object's position, or 0 without a path.
    float RemainingDistance() const;
    // Drops the path and any pending request; the agent stands.
    void ResetPath();

    // A stopped agent keeps its path but does not walk.
    bool isStopped = false;

    void Describe(nlohmann::ordered_json& out) const override;

protected:
    void Update() override;

private:
    friend class Navigation;
    void TakePath(NavPath computed);

    std::optional<Vec3> destination;
    bool pathPending = false;
    NavPath path;
    size_t nextCorner = 0;
    bool arrived = false;
};

}  // namespace engine
