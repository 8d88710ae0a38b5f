/*
 * Generates box, sphere, plane and polygon meshes, completes the derived data of a mesh, and
 * reports a mesh renderer's world box and dump. Each generator fills the vertex and index arrays,
 * adds one part covering all the indices and calls FinishMesh last, because that step reads the
 * finished arrays. A triangle a, b, c faces the way (b - a) x (c - a) points, and the winding and
 * the computed normals both rest on this.
 */
#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/core/SceneDump.h"

namespace engine {

Bounds MeshRenderer::WorldBounds() const {
    if (!mesh) return Bounds{Owner().Position(), Vec3(0.0f)};
    // The stored box is transformed rather than each vertex, so the result is only as current as
    // the last FinishMesh.
    return mesh->bounds.Transformed(Owner().WorldMatrix());
}

// What the mesh holds, so that a package read wrongly shows in the dump: its vertex and triangle
// counts and the box around its vertices in the object's own space (and in the world's).
void MeshRenderer::Describe(nlohmann::ordered_json& out) const {
    out["mesh"] = mesh ? nlohmann::ordered_json(mesh->name) : nlohmann::ordered_json();
    out["vertexCount"] = mesh ? mesh->positions.size() : 0;
    out["triangleCount"] = mesh ? mesh->indices.size() / 3 : 0;
    const Bounds local = LocalBounds();
    out["bounds"] = {{"min", DumpVec(local.Min())}, {"max", DumpVec(local.Max())}};
    const Bounds world = WorldBounds();
    out["worldBounds"] = {{"min", DumpVec(world.Min())}, {"max", DumpVec(world.Max())}};
    out["visible"] = visible;
}

namespace {

// Makes every triangle face the way its vertices' normals point.
void OrientToNormals(Mesh& mesh) {
    // Needs one normal per vertex and indices within range, as neither is checked here. One or two
    // indices left over at the end are ignored.
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& a = mesh.positions[mesh.indices[t]];
        const Vec3& b = mesh.positions[mesh.indices[t + 1]];
        const Vec3& c = mesh.positions[mesh.indices[t + 2]];
        const Vec3 n = mesh.normals[mesh.indices[t]] + mesh.normals[mesh.indices[t + 1]] + mesh.normals[mesh.indices[t + 2]];
        // Only the sign matters, so the summed normals need no normalising. Swapping two corners
        // reverses the cross product; a triangle without area gives 0 and stays as it is.
        if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

// `u` and `v` are half edges, and u x v must point along `normal`, since the winding follows from
// them: the box's right face passes y and z, and y x z = x.
void AddQuad(Mesh& mesh, const Vec3& centre, const Vec3& u, const Vec3& v, const Vec3& normal) {
    // Taken before the vertices are added, so the second quad of a box uses vertices 4 to 7. Quads
    // share no vertices, which keeps the normals of neighbouring faces apart.
    const uint32_t base = static_cast<uint32_t>(mesh.positions.size());
    const Vec3 corners[4] = {centre - u - v, centre + u - v, centre + u + v, centre - u + v};
    const Vec2 uvs[4] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        mesh.positions.push_back(corners[i]);
        mesh.normals.push_back(normal);
        mesh.uvs.push_back(uvs[i]);
    }
    for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) mesh.indices.push_back(base + i);
}

}  // namespace

void FinishMesh(Mesh& mesh) {
    // Normals that match the vertex count are kept; any other count makes all of them be computed
    // anew.
    if (mesh.normals.size() != mesh.positions.size()) {
        mesh.normals.assign(mesh.positions.size(), Vec3(0.0f));
        for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
            const uint32_t i0 = mesh.indices[t], i1 = mesh.indices[t + 1], i2 = mesh.indices[t + 2];
            if (i0 >= mesh.positions.size() || i1 >= mesh.positions.size() || i2 >= mesh.positions.size()) continue;
            // Left unnormalised on purpose: its length is twice the triangle's area, so large
            // triangles weigh more in a shared vertex's normal.
            const Vec3 n = glm::cross(mesh.positions[i1] - mesh.positions[i0], mesh.positions[i2] - mesh.positions[i0]);
            mesh.normals[i0] += n;
            mesh.normals[i1] += n;
            mesh.normals[i2] += n;
        }
        // The sum is zero for a vertex that no triangle uses or whose triangles cancel out, and
        // normalising it would divide by zero.
        for (Vec3& n : mesh.normals) n = glm::length(n) > 0 ? glm::normalize(n) : VEC_UP;
    }
    if (!mesh.uvs.empty() && mesh.uvs.size() != mesh.positions.size()) mesh.uvs.clear();
    if (mesh.parts.empty()) mesh.parts.push_back(MeshPart{0, static_cast<uint32_t>(mesh.indices.size()), Material{}});
    // Has to come before the box is computed, which starts from the first vertex.
    if (mesh.positions.empty()) {
        mesh.bounds = Bounds{};
        return;
    }
    Vec3 lo = mesh.positions.front(), hi = lo;
    for (const Vec3& p : mesh.positions) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    mesh.bounds = Bounds::FromMinMax(lo, hi);
}

Mesh MakeBoxMesh(const Vec3& size, Material material) {
    Mesh mesh;
    mesh.name = "Box";
    const Vec3 h = size * 0.5f;
    const Vec3 x(h.x, 0, 0), y(0, h.y, 0), z(0, 0, h.z);
    AddQuad(mesh, x, y, z, VEC_RIGHT);
    AddQuad(mesh, -x, z, y, -VEC_RIGHT);
    AddQuad(mesh, y, z, x, VEC_UP);
    AddQuad(mesh, -y, x, z, -VEC_UP);
    AddQuad(mesh, z, x, y, VEC_FORWARD);
    AddQuad(mesh, -z, y, x, -VEC_FORWARD);
    mesh.parts.push_back(MeshPart{0, static_cast<uint32_t>(mesh.indices.size()), std::move(material)});
    FinishMesh(mesh);
    return mesh;
}

Mesh MakeSphereMesh(float radius, Material material, int segments, int rings) {
    Mesh mesh;
    mesh.name = "Sphere";
    segments = std::max(segments, 3);
    rings = std::max(rings, 2);
    for (int r = 0; r <= rings; ++r) {
        const float theta = PI * static_cast<float>(r) / static_cast<float>(rings);
        // Runs to `segments` inclusive, so the first and last columns share positions but have u =
        // 0 and u = 1. With 8 segments and 4 rings that makes 9 * 5 = 45 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n(std::sin(theta) * std::cos(phi), std::cos(theta), std::sin(theta) * std::sin(phi));
            mesh.positions.push_back(n * radius);
            mesh.normals.push_back(n);
            mesh.uvs.push_back(Vec2(static_cast<float>(s) / segments, static_cast<float>(r) / rings));
        }
    }
    const uint32_t row = static_cast<uint32_t>(segments + 1);
    for (uint32_t r = 0; r < static_cast<uint32_t>(rings); ++r)
        for (uint32_t s = 0; s < static_cast<uint32_t>(segments); ++s) {
            // With 8 segments a row is 9 vertices, so r = 1, s = 2 gives a = 11, b = 20, c = 21, d
            // = 12.
            const uint32_t a = r * row + s, b = (r + 1) * row + s, c = (r + 1) * row + s + 1, d = r * row + s + 1;
            // At the first pole a and d coincide, at the last one b and c do; the triangle that
            // would have no area is left out.
            if (r != 0) mesh.indices.insert(mesh.indices.end(), {a, b, d});
            if (r + 1 != static_cast<uint32_t>(rings)) mesh.indices.insert(mesh.indices.end(), {b, c, d});
        }
    OrientToNormals(mesh);
    mesh.parts.push_back(MeshPart{0, static_cast<uint32_t>(mesh.indices.size()), std::move(material)});
    FinishMesh(mesh);
    return mesh;
}

Mesh MakePlaneMesh(const Vec2& size, Material material) {
    Mesh mesh;
    mesh.name = "Plane";
    // The y of `size` is measured along the z axis. The order z, then x, makes the quad face up.
    AddQuad(mesh, Vec3(0.0f), Vec3(0, 0, size.y * 0.5f), Vec3(size.x * 0.5f, 0, 0), VEC_UP);
    mesh.parts.push_back(MeshPart{0, static_cast<uint32_t>(mesh.indices.size()), std::move(material)});
    FinishMesh(mesh);
    return mesh;
}

Mesh MakePolygonMesh(const std::vector<Vec2>& outline, Material material) {
    Mesh mesh;
    mesh.name = "Polygon";
    // Fewer than three points give a mesh without vertices, whose single part is empty.
    if (outline.size() >= 3) {
        Vec2 centre(0.0f);
        for (const Vec2& p : outline) centre += p;
        // The triangles fan out from the average point, so the outline must be one whose edges are
        // all visible from there, as in a convex shape.
        centre /= static_cast<float>(outline.size());
        mesh.positions.push_back(Vec3(centre.x, 0, centre.y));
        for (const Vec2& p : outline) mesh.positions.push_back(Vec3(p.x, 0, p.y));
        mesh.normals.assign(mesh.positions.size(), VEC_UP);
        const uint32_t n = static_cast<uint32_t>(outline.size());
        // Vertex 0 is the centre and the modulo closes the fan: four points give (0,1,2), (0,2,3),
        // (0,3,4), (0,4,1).
        for (uint32_t i = 0; i < n; ++i) mesh.indices.insert(mesh.indices.end(), {0u, 1 + i, 1 + (i + 1) % n});
        // Lets the outline run in either direction and still face up.
        OrientToNormals(mesh);
    }
    mesh.parts.push_back(MeshPart{0, static_cast<uint32_t>(mesh.indices.size()), std::move(material)});
    FinishMesh(mesh);
    return mesh;
}

}  // namespace engine
