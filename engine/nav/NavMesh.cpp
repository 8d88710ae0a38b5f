// Navigation meshes over Recast (voxelising the walkable geometry into polygons) and Detour
// (queries on those polygons). Recast and Detour types stay in this file.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include "engine/nav/Navigation.h"

namespace engine {

namespace {

// Turns the colliders of an object tree into triangles, the triangles into a navigation mesh, and
// answers nearest-point and path queries on it. CollectWalkableGeometry walks the tree and feeds
// NavGeometry::AddMesh; NavMesh::Build checks that geometry, runs the Recast stages in a fixed
// order, each consuming the result of earlier ones, and hands the polygons to Detour as a single
// tile. The Detour mesh, its query object and the polygon filter live together in Impl. Queries
// first snap their points to a polygon through Impl::Nearest and give an empty result when none is
// near.
constexpr unsigned short WALKABLE_FLAG = 1;
// Longest polygon corridor a path search can return. A longer one is cut here, so its last polygon
// is not the destination's and CalculatePath reports the path as partial.
constexpr int MAX_POLYS = 1024;
constexpr int MAX_CORNERS = 256;
// Also the most that Detour accepts per polygon; with a larger value dtCreateNavMeshData would
// refuse the mesh.
constexpr int VERTS_PER_POLY = 6;

// Deleter that carries the library's free function as a template argument, so the unique_ptr
// aliases below store no function pointer. Memory from the Recast and Detour allocators must go
// back through their own free functions, not delete.
template <class T, void (*Free)(T*)>
struct Freer {
    void operator()(T* p) const { Free(p); }
};
using Heightfield = std::unique_ptr<rcHeightfield, Freer<rcHeightfield, rcFreeHeightField>>;
using CompactHeightfield = std::unique_ptr<rcCompactHeightfield, Freer<rcCompactHeightfield, rcFreeCompactHeightfield>>;
using ContourSet = std::unique_ptr<rcContourSet, Freer<rcContourSet, rcFreeContourSet>>;
using PolyMesh = std::unique_ptr<rcPolyMesh, Freer<rcPolyMesh, rcFreePolyMesh>>;
using PolyMeshDetail = std::unique_ptr<rcPolyMeshDetail, Freer<rcPolyMeshDetail, rcFreePolyMeshDetail>>;
using DetourMesh = std::unique_ptr<dtNavMesh, Freer<dtNavMesh, dtFreeNavMesh>>;
using DetourQuery = std::unique_ptr<dtNavMeshQuery, Freer<dtNavMeshQuery, dtFreeNavMeshQuery>>;

// Relies on x, y and z lying next to each other. Build also uses it on the first vertex to read
// the whole vertex array as packed floats, three to a vertex.
const float* Floats(const Vec3& v) { return &v.x; }

}  // namespace

struct NavMesh::Impl {
    NavMeshBuildSettings settings;
    // Declared before query, which keeps a pointer to this mesh: members are destroyed in reverse
    // order, so the query goes first.
    DetourMesh mesh;
    // Queries keep search state between calls; a mesh is used on the main thread only.
    DetourQuery query;
    dtQueryFilter filter;
    size_t polygonCount = 0;
    Bounds bounds;

    // Searches a box reaching halfExtents to each side of the point. Returns 0 both when the
    // search fails and when the box holds no polygon; onMesh is meaningful only for a non-zero
    // result.
    dtPolyRef Nearest(const Vec3& point, const Vec3& halfExtents, Vec3& onMesh) const {
        dtPolyRef ref = 0;
        if (dtStatusFailed(query->findNearestPoly(Floats(point), Floats(halfExtents), &filter, &ref, &onMesh.x))) return 0;
        return ref;
    }
};

NavMesh::NavMesh(std::unique_ptr<Impl> impl) : impl(std::move(impl)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header does
// not have.
NavMesh::~NavMesh() = default;

size_t NavMesh::PolygonCount() const { return impl->polygonCount; }
Bounds NavMesh::GetBounds() const { return impl->bounds; }
const NavMeshBuildSettings& NavMesh::Settings() const { return impl->settings; }

namespace {

// Six significant digits for error texts: 16777216 prints as 1.67772e+07.
std::string Units(double value) {
    char text[32];
    std::snprintf(text, sizeof(text), "%.6g", value);
    return text;
}

// The distance between a float and the next one up: how finely positions that far from the
// origin can be told apart.
float Spacing(float magnitude) { return std::nextafter(magnitude, std::numeric_limits<float>::infinity()) - magnitude; }

// Everything Recast is not asked to cope with is refused here, before it sees the geometry: a
// position that is no number, a park so far from the origin that its positions are coarser than
// the cells (Recast's clipping then writes past its buffers), and a grid larger than the limits.
Result<void> CheckGrid(const NavGeometry& geometry, const NavMeshBuildSettings& s, Vec3& bmin, Vec3& bmax) {
    // Written as a negated condition so that NaN, for which each comparison is false, is refused
    // as well.
    if (!(s.cellSize > 0 && s.cellHeight > 0 && std::isfinite(s.cellSize) && std::isfinite(s.cellHeight)))
        return MakeError("navigation mesh: cell sizes must be positive");
    // The bounds start inside out, so the first vertex sets both. lowest() is the most negative
    // float; min() would be the smallest positive one and break parks with only negative
    // coordinates.
    bmin = Vec3(std::numeric_limits<float>::max());
    bmax = Vec3(std::numeric_limits<float>::lowest());
    for (const Vec3& v : geometry.vertices) {
        // Tested before the vertex enters the bounds, because comparisons with NaN are false and
        // min or max could hide it.
        if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
            return MakeError("navigation mesh: the geometry has a point that is not a finite number");
        bmin = glm::min(bmin, v);
        bmax = glm::max(bmax, v);
    }
    const float across = std::max({std::fabs(bmin.x), std::fabs(bmax.x), std::fabs(bmin.z), std::fabs(bmax.z)});
    const float up = std::max(std::fabs(bmin.y), std::fabs(bmax.y));
    // With cells of 0.3, a park reaching 2097152 units passes, as floats there are 0.25 apart,
    // while one reaching 4194304 is refused at 0.5. Height is compared with cellHeight on its own,
    // since cells need not be cubes.
    if (Spacing(across) > s.cellSize || Spacing(up) > s.cellHeight)
        return MakeError("navigation mesh: the park lies too far from the origin (" + Units(std::max(across, up)) +
                         " units), where positions are no finer than " + Units(std::max(Spacing(across), Spacing(up))) +
                         " units, coarser than its cells");
    // Computed in double so that neither a huge extent nor the product of both sides overflows
    // before it is compared. Rounding up counts a started cell: 10 units at 0.3 make 33.3, so 34.
    const double width = std::ceil((static_cast<double>(bmax.x) - bmin.x) / s.cellSize);
    const double depth = std::ceil((static_cast<double>(bmax.z) - bmin.z) / s.cellSize);
    if (width > NavMeshLimits::MAX_CELLS_PER_SIDE || depth > NavMeshLimits::MAX_CELLS_PER_SIDE ||
        width * depth > static_cast<double>(NavMeshLimits::MAX_CELLS))
        return MakeError("navigation mesh: the park's walkable bounds (" + Units(bmax.x - bmin.x) + " x " + Units(bmax.z - bmin.z) +
                         " units) need " + Units(width) + " x " + Units(depth) + " cells of " + Units(s.cellSize) + ", more than " +
                         std::to_string(NavMeshLimits::MAX_CELLS_PER_SIDE) + " a side or " + std::to_string(NavMeshLimits::MAX_CELLS) +
                         " in all");
    return {};
}

Result<void> CheckGeometry(const NavGeometry& geometry, const NavMeshBuildSettings& s, Vec3& low, Vec3& high) {
    if (geometry.Empty()) return MakeError("navigation mesh: no walkable geometry");
    // Recast takes its vertex and triangle counts as int, so larger counts could not be passed on.
    if (geometry.vertices.size() > static_cast<size_t>(std::numeric_limits<int>::max()) ||
        geometry.indices.size() / 3 > static_cast<size_t>(std::numeric_limits<int>::max()))
        return MakeError("navigation mesh: too many triangles");
    // Must hold before Recast follows the indices into the vertex array. Together with the check
    // above it also means that each index fits the int array made in Build.
    for (uint32_t i : geometry.indices)
        if (i >= geometry.vertices.size()) return MakeError("navigation mesh: a triangle points past the vertices");
    return CheckGrid(geometry, s, low, high);
}

}  // namespace

// Runs the same checks as the start of Build without building anything. Passing does not promise
// that Build succeeds: flat geometry, for example, or ground too narrow for the agent only shows
// up there.
Result<void> NavMesh::Check(const NavGeometry& geometry, const NavMeshBuildSettings& settings) {
    Vec3 low(0.0f), high(0.0f);
    return CheckGeometry(geometry, settings, low, high);
}

// Runs the whole chain from triangles to a ready query object. The first stage that fails returns
// an error, and the owning pointers release what was built so far.
Result<std::shared_ptr<const NavMesh>> NavMesh::Build(const NavGeometry& geometry, const NavMeshBuildSettings& s) {
    Vec3 low(0.0f), high(0.0f);
    if (Result<void> fits = CheckGeometry(geometry, s, low, high); !fits) return fits.GetError();
    const int nv = static_cast<int>(geometry.vertices.size());
    const int nt = static_cast<int>(geometry.indices.size() / 3);
    const float* verts = Floats(geometry.vertices.front());
    // Only whole triangles are copied: with 8 indices, nt is 2 and the last two indices are left
    // out.
    std::vector<int> tris(geometry.indices.begin(), geometry.indices.begin() + nt * 3);

    rcConfig cfg{};
    cfg.cs = s.cellSize;
    cfg.ch = s.cellHeight;
    cfg.walkableSlopeAngle = s.agentMaxSlope;
    // Agent sizes become whole cells, rounded against the agent so that the mesh does not promise
    // room it lacks. At a cell height of 0.2, a height of 1.5 needs 8 cells and a climb of 0.5
    // allows 2; at a cell size of 0.3, a radius of 0.5 takes 2.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Twelve world units expressed in cells: 48 at a cell size of 0.25.
    cfg.maxEdgeLen = static_cast<int>(12.0f / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Areas are counted in cells, so their real size follows the cell size: 64 cells of 0.25 cover
    // 4 square units. Isolated regions below this are dropped, and regions below mergeRegionArea
    // are joined to a neighbour where possible.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = VERTS_PER_POLY;
    cfg.detailSampleDist = cfg.cs * 6.0f;
    cfg.detailSampleMaxError = cfg.ch;
    rcVcopy(cfg.bmin, Floats(low));
    rcVcopy(cfg.bmax, Floats(high));
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &cfg.width, &cfg.height);
    // Recast rounds to the nearest cell, so a side shorter than half a cell gives 0 here although
    // it passed the grid check.
    if (cfg.width <= 0 || cfg.height <= 0) return MakeError("navigation mesh: the walkable geometry has no area");

    // False turns off Recast's logging and timers.
    rcContext ctx(false);
    Heightfield solid(rcAllocHeightfield());
    if (!solid || !rcCreateHeightfield(&ctx, *solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch))
        return MakeError("navigation mesh: out of memory for the height field");
    // Zero is Recast's unwalkable area. The marking call changes only triangles whose upward
    // normal is within the slope limit, so winding decides which side counts as ground.
    std::vector<unsigned char> areas(static_cast<size_t>(nt), 0);
    rcMarkWalkableTriangles(&ctx, cfg.walkableSlopeAngle, verts, nv, tris.data(), nt, areas.data());
    if (!rcRasterizeTriangles(&ctx, verts, nv, tris.data(), areas.data(), nt, *solid, cfg.walkableClimb))
        return MakeError("navigation mesh: the geometry could not be rasterised");
    // The filters edit the spans in place and their order matters: this one can make low obstacles
    // walkable, and the next two must still remove ledges and spots with too little headroom from
    // the result.
    rcFilterLowHangingWalkableObstacles(&ctx, cfg.walkableClimb, *solid);
    rcFilterLedgeSpans(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(&ctx, cfg.walkableHeight, *solid);

    CompactHeightfield chf(rcAllocCompactHeightfield());
    if (!chf || !rcBuildCompactHeightfield(&ctx, cfg.walkableHeight, cfg.walkableClimb, *solid, *chf))
        return MakeError("navigation mesh: the compact height field could not be built");
    // The compact field replaces the solid one, so it is freed before the next stages allocate
    // more.
    solid.reset();
    // Eroding by the agent's radius comes before the regions are made, so that an agent's centre
    // may follow the mesh edge without its body overlapping a wall. The region step reads the
    // distance field, so that has to be built first.
    if (!rcErodeWalkableArea(&ctx, cfg.walkableRadius, *chf) || !rcBuildDistanceField(&ctx, *chf) ||
        !rcBuildRegions(&ctx, *chf, 0, cfg.minRegionArea, cfg.mergeRegionArea))
        return MakeError("navigation mesh: the walkable regions could not be built");
    ContourSet contours(rcAllocContourSet());
    if (!contours || !rcBuildContours(&ctx, *chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *contours))
        return MakeError("navigation mesh: the region outlines could not be built");
    PolyMesh polys(rcAllocPolyMesh());
    if (!polys || !rcBuildPolyMesh(&ctx, *contours, cfg.maxVertsPerPoly, *polys))
        return MakeError("navigation mesh: the polygons could not be built");
    PolyMeshDetail detail(rcAllocPolyMeshDetail());
    // Heights are sampled from the compact field, which is why it has to outlive the contour and
    // polygon steps.
    if (!detail || !rcBuildPolyMeshDetail(&ctx, *polys, *chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *detail))
        return MakeError("navigation mesh: the polygon heights could not be built");
    if (polys->npolys == 0) return MakeError("navigation mesh: no walkable ground where an agent fits");
    // Recast leaves the flags for the caller to fill. The query filter accepts only polygons
    // sharing a bit with WALKABLE_FLAG, so without this each search would come back empty.
    for (int i = 0; i < polys->npolys; ++i) polys->flags[i] = polys->areas[i] == RC_WALKABLE_AREA ? WALKABLE_FLAG : 0;

    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // Detour takes these in world units, unlike the cell counts in cfg.
    params.walkableHeight = s.agentHeight;
    params.walkableRadius = s.agentRadius;
    params.walkableClimb = s.agentMaxClimb;
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cfg.cs;
    params.ch = cfg.ch;
    // The bounding volume tree lets box searches such as the one in Nearest skip most polygons.
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int dataSize = 0;
    if (!dtCreateNavMeshData(&params, &data, &dataSize))
        return MakeError("navigation mesh: too many vertices for one mesh (make the cells larger)");

    auto impl = std::make_unique<Impl>();
    impl->settings = s;
    impl->mesh.reset(dtAllocNavMesh());
    // DT_TILE_FREE_DATA makes the mesh own the data, but only once init succeeds; until then it
    // belongs to this function and is freed here with dtFree.
    if (!impl->mesh || dtStatusFailed(impl->mesh->init(data, dataSize, DT_TILE_FREE_DATA))) {
        dtFree(data);
        return MakeError("navigation mesh: the mesh data could not be loaded");
    }
    impl->query.reset(dtAllocNavMeshQuery());
    // The number is the size of the search node pool. A search that uses it up ends with the best
    // corridor found so far, which CalculatePath reports as partial.
    if (!impl->query || dtStatusFailed(impl->query->init(impl->mesh.get(), 2048)))
        return MakeError("navigation mesh: the path search could not be set up");
    impl->filter.setIncludeFlags(WALKABLE_FLAG);
    impl->filter.setExcludeFlags(0);
    impl->polygonCount = static_cast<size_t>(polys->npolys);
    impl->bounds =
        Bounds::FromMinMax(Vec3(polys->bmin[0], polys->bmin[1], polys->bmin[2]), Vec3(polys->bmax[0], polys->bmax[1], polys->bmax[2]));
    return std::shared_ptr<const NavMesh>(std::make_shared<NavMesh>(std::move(impl)));
}

// The search covers a box, so its corners lie farther away than maxDistance and the real distance
// is tested afterwards. With a distance of 1, a hit 0.8 off in x and 0.8 off in z is inside the
// box but 1.13 away, and is rejected. A negative distance counts as 0.
std::optional<Vec3> NavMesh::SamplePosition(const Vec3& point, float maxDistance) const {
    Vec3 onMesh(0.0f);
    const float d = std::max(maxDistance, 0.0f);
    if (!impl->Nearest(point, Vec3(d), onMesh)) return std::nullopt;
    if (glm::length(onMesh - point) > d) return std::nullopt;
    return onMesh;
}

// Works in two steps: findPath gives a corridor of neighbouring polygons, then findStraightPath
// pulls a line tight through it and returns its corners. The status is set only after both
// succeed; earlier returns hand back the path without corners.
NavPath NavMesh::CalculatePath(const Vec3& from, const Vec3& to) const {
    NavPath out;
    // Endpoints may lie up to 2 units off the mesh sideways, and up or down by the agent's height
    // or 1 unit, whichever is larger.
    const Vec3 extents(2.0f, std::max(impl->settings.agentHeight, 1.0f), 2.0f);
    Vec3 start(0.0f), end(0.0f);
    const dtPolyRef startRef = impl->Nearest(from, extents, start);
    const dtPolyRef endRef = impl->Nearest(to, extents, end);
    if (!startRef || !endRef) return out;

    dtPolyRef corridor[MAX_POLYS];
    int corridorSize = 0;
    const dtStatus status = impl->query->findPath(startRef, endRef, &start.x, &end.x, &impl->filter, corridor, &corridorSize, MAX_POLYS);
    if (dtStatusFailed(status) || corridorSize == 0) return out;
    // A corridor that ends short of the destination's polygon reaches only the nearest point.
    Vec3 goal = end;
    const bool partial = corridor[corridorSize - 1] != endRef || dtStatusDetail(status, DT_PARTIAL_RESULT);
    // The real end lies outside the last polygon reached, so the line is aimed at the point of
    // that polygon closest to it.
    if (corridor[corridorSize - 1] != endRef) impl->query->closestPointOnPoly(corridor[corridorSize - 1], &end.x, &goal.x, nullptr);

    float points[MAX_CORNERS * 3];
    int count = 0;
    if (dtStatusFailed(
            impl->query->findStraightPath(&start.x, &goal.x, corridor, corridorSize, points, nullptr, nullptr, &count, MAX_CORNERS)))
        return out;
    for (int i = 0; i < count; ++i) out.corners.emplace_back(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
    out.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return out;
}

float NavPath::Length() const {
    float total = 0;
    // Starts at the second corner, so a path with no corner or one has length 0. Corners (0,0,0),
    // (3,0,0), (3,0,4) give 3 + 4 = 7.
    for (size_t i = 1; i < corners.size(); ++i) total += glm::length(corners[i] - corners[i - 1]);
    return total;
}

// ---- geometry ------------------------------------------------------------------------------------

void NavGeometry::AddMesh(const Mesh& mesh, const Mat4& toWorld) {
    // Taken before the new vertices are added, as the mesh's own indices count from 0. With 8
    // vertices already present, triangle 0, 1, 2 is stored as 8, 9, 10, or as 8, 10, 9 under a
    // mirroring transform.
    const uint32_t base = static_cast<uint32_t>(vertices.size());
    for (const Vec3& p : mesh.positions) vertices.push_back(Vec3(toWorld * Vec4(p, 1.0f)));
    // A mirroring transform turns the triangles' sides over; keep their tops up.
    const bool mirrored = glm::determinant(Mat4(toWorld)) < 0;
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const uint32_t a = mesh.indices[t], b = mesh.indices[t + 1], c = mesh.indices[t + 2];
        // Compared with this mesh's own vertex count before the base is added; afterwards a bad
        // index could point at a vertex of another mesh and go unnoticed.
        if (a >= mesh.positions.size() || b >= mesh.positions.size() || c >= mesh.positions.size()) continue;
        indices.insert(indices.end(), {base + a, mirrored ? base + c : base + b, mirrored ? base + b : base + c});
    }
}

namespace {

void CollectTree(const Object& o, NavGeometry& out) {
    // Returning here leaves out the whole subtree, not just this object.
    if (o.IsPendingDestroy() || !o.ActiveSelf()) return;
    for (const Collider* c : o.GetComponents<Collider>()) {
        // Triggers do not block or carry anything, and a collider attached to a rigid body can
        // move, so neither belongs in a mesh that is built once.
        if (!c->IsEnabled() || c->isTrigger || c->AttachedRigidbody()) continue;
        const Mat4 world = o.WorldMatrix();
        switch (c->shape) {
            // The centre offset is applied first, in the object's own space, so the object's
            // rotation and scale act on it too.
            case ColliderShape::Box: out.AddMesh(MakeBoxMesh(c->size), world * glm::translate(Mat4(1.0f), c->center)); break;
            case ColliderShape::Sphere:
                // A sphere counts as the cube around it: radius 0.5 gives a box of side 1, whose
                // flat top lies at the height of the sphere's top.
                out.AddMesh(MakeBoxMesh(Vec3(c->radius * 2.0f)), world * glm::translate(Mat4(1.0f), c->center));
                break;
            case ColliderShape::Mesh:
                if (c->mesh) out.AddMesh(*c->mesh, world);
                break;
        }
    }
    for (const auto& child : o.Children()) CollectTree(*child, out);
}

}  // namespace

NavGeometry CollectWalkableGeometry(const Object& root) {
    NavGeometry out;
    // CollectTree looks only at the root and what lies below it, so an inactive ancestor has to be
    // caught here. The result is then empty, which Build refuses as having no walkable geometry.
    if (root.ActiveInHierarchy()) CollectTree(root, out);
    return out;
}

}  // namespace engine
