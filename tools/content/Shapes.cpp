/*
 * Generates simple solid and flat meshes procedurally, together with the materials and rotations
 * needed to place them, and merges many such pieces into one mesh. The shapes built here append
 * vertices with chosen normals and write triangles without caring about their winding; a shared
 * last step then turns each triangle to agree with its normals and wraps the whole mesh in a
 * single material part. The builder copies finished pieces, transformed, into one group per
 * material name, and building joins those groups into a mesh with one part per group.
 */
#include "tools/content/Shapes.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cmath>

#include "tools/common/Math.h"

namespace contentgen {

using engine::Material;
using engine::Mesh;
using engine::MeshPart;

namespace {

// Approximates the sRGB curve with a plain 2.2 power on a 0..255 channel: 0 stays 0, 255 gives 1,
// and 128 gives about 0.22.
float Linear(std::uint32_t channel) { return tools::Pow(static_cast<float>(channel) / 255.0f, 2.2f); }

// Turns every triangle so that its front faces the way its corners' normals point.
void Orient(Mesh& mesh) {
    for (size_t t = 0; t + 2 < mesh.indices.size(); t += 3) {
        const Vec3& a = mesh.positions[mesh.indices[t]];
        const Vec3& b = mesh.positions[mesh.indices[t + 1]];
        const Vec3& c = mesh.positions[mesh.indices[t + 2]];
        const Vec3 n = mesh.normals[mesh.indices[t]] + mesh.normals[mesh.indices[t + 1]] + mesh.normals[mesh.indices[t + 2]];
        // Only the sign matters, so the summed normals need no normalizing. A zero-area triangle
        // gives a dot product of 0 and keeps its order.
        if (glm::dot(glm::cross(b - a, c - a), n) < 0) std::swap(mesh.indices[t + 1], mesh.indices[t + 2]);
    }
}

// The single part spans the index count at this moment, so all geometry must be in the mesh before
// the call. The normals must be right too, since Orient trusts them over the winding.
void Finish(Mesh& mesh, const std::string& name, const Material& material) {
    mesh.name = name;
    Orient(mesh);
    mesh.parts = {MeshPart{0, static_cast<std::uint32_t>(mesh.indices.size()), material}};
    engine::FinishMesh(mesh);
}

std::uint32_t AddVertex(Mesh& mesh, const Vec3& p, const Vec3& n, const Vec2& uv) {
    mesh.positions.push_back(p);
    mesh.normals.push_back(n);
    mesh.uvs.push_back(uv);
    return static_cast<std::uint32_t>(mesh.positions.size() - 1);
}

// A flat triangle with its own normal.
void AddFlatTriangle(Mesh& mesh, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& outward) {
    Vec3 n = glm::cross(b - a, c - a);
    // Collinear or coincident corners have no normal, and normalizing a zero vector would put NaNs
    // in the mesh, so the triangle is dropped.
    if (glm::length(n) == 0.0f) return;
    n = glm::normalize(n);
    // The outward hint only picks the side, so any length will do. The corner order is left alone
    // here; Orient settles it later.
    if (glm::dot(n, outward) < 0) n = -n;
    // Three new vertices for each triangle, never shared with a neighbour, keep the facets' edges
    // hard.
    const std::uint32_t i = AddVertex(mesh, a, n, {0, 1});
    AddVertex(mesh, b, n, {1, 1});
    AddVertex(mesh, c, n, {0.5f, 0});
    mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2});
}

}  // namespace

// Takes 0xRRGGBB and converts the channels to linear; alpha passes through unchanged. For example,
// 0xFF8000 becomes about (1, 0.22, 0). The name matters beyond display, because MeshBuilder groups
// parts by it.
Material Colour(const std::string& name, std::uint32_t rgb, float alpha) {
    Material m;
    m.name = name;
    m.baseColor = Vec4(Linear((rgb >> 16) & 0xFF), Linear((rgb >> 8) & 0xFF), Linear(rgb & 0xFF), alpha);
    return m;
}

Material Textured(const std::string& name, std::shared_ptr<const engine::Texture> texture, std::uint32_t rgb, float alpha) {
    Material m = Colour(name, rgb, alpha);
    m.baseColorTexture = std::move(texture);
    return m;
}

// The engine's convention (yaw about +y, then pitch about +x, then roll about +z), with the
// generators' own sine and cosine so the written rotations are the same on every machine.
Quat Euler(float pitch, float yaw, float roll) {
    auto turn = [](float degrees, const Vec3& axis) {
        const float half = degrees * engine::DEG2RAD * 0.5f;
        const float s = tools::Sin(half);
        // A quaternion holds half the angle, with w first in this constructor: a 90 degree turn
        // about +y gives about (0.707, 0, 0.707, 0).
        return Quat(tools::Cos(half), axis.x * s, axis.y * s, axis.z * s);
    };
    // The rightmost factor acts on a vector first, so a point is rolled, then pitched, then yawed.
    // Reordering the factors changes every combined rotation.
    return glm::normalize(turn(yaw, engine::VEC_UP) * turn(pitch, engine::VEC_RIGHT) * turn(roll, engine::VEC_FORWARD));
}

Mesh Box(const Vec3& size, const Material& material) {
    Mesh mesh = engine::MakeBoxMesh(size, material);
    mesh.name = "Box";
    return mesh;
}

// Stands on y = 0 and rises to the given height, which must not be zero because the slope divides
// by it. A top radius of 0 makes a cone.
Mesh Frustum(float bottomRadius, float topRadius, float height, const Material& material, int segments) {
    Mesh mesh;
    segments = std::max(segments, 3);
    // Tilts the side normals by the taper: radii 2 and 1 over height 1 give slope 1, so the
    // normals lean up by 45 degrees. Equal radii give level normals.
    const float slope = (bottomRadius - topRadius) / height;
    // Runs one column past the last segment, repeating the first position with u = 1. Without that
    // seam column the last segment would run its texture backwards to u = 0.
    for (int s = 0; s <= segments; ++s) {
        const float a = 2.0f * engine::PI * static_cast<float>(s) / static_cast<float>(segments);
        const Vec3 dir(tools::Cos(a), 0, tools::Sin(a));
        const Vec3 n = glm::normalize(Vec3(dir.x, slope, dir.z));
        const float u = static_cast<float>(s) / static_cast<float>(segments);
        AddVertex(mesh, dir * bottomRadius, n, {u, 1});
        AddVertex(mesh, dir * topRadius + Vec3(0, height, 0), n, {u, 0});
    }
    for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
        // Columns are stored as bottom, top pairs, so a and b are this column and c and d the
        // next. Segment 1 uses vertices 2, 3, 4 and 5.
        const std::uint32_t a = 2 * s, b = a + 1, c = a + 2, d = a + 3;
        mesh.indices.insert(mesh.indices.end(), {a, c, b, b, c, d});
    }
    // Caps: fans around a centre vertex.
    auto cap = [&](float y, float radius, const Vec3& n) {
        if (radius <= 0) return;
        // The caps get their own vertices because their normals point straight up or down, unlike
        // those of the side at the same rim.
        const std::uint32_t centre = AddVertex(mesh, Vec3(0, y, 0), n, {0.5f, 0.5f});
        for (int s = 0; s <= segments; ++s) {
            const float a = 2.0f * engine::PI * static_cast<float>(s) / static_cast<float>(segments);
            AddVertex(mesh, Vec3(tools::Cos(a) * radius, y, tools::Sin(a) * radius), n,
                      {0.5f + 0.5f * tools::Cos(a), 0.5f + 0.5f * tools::Sin(a)});
        }
        // The rim also repeats its first point, so the last triangle needs no wrap-around. Both
        // caps are written in the same order, and Orient turns whichever faces inward.
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s)
            mesh.indices.insert(mesh.indices.end(), {centre, centre + 1 + s, centre + 2 + s});
    };
    cap(0, bottomRadius, -engine::VEC_UP);
    cap(height, topRadius, engine::VEC_UP);
    Finish(mesh, "Frustum", material);
    return mesh;
}

Mesh Pyramid(float base, float height, const Material& material) {
    Mesh mesh;
    const float h = base * 0.5f;
    const Vec3 apex(0, height, 0);
    const Vec3 corners[4] = {{-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}};
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = corners[i];
        const Vec3& b = corners[(i + 1) % 4];
        // The midpoint of a base edge, seen from the centre, points out through that side. With
        // base 2 the first edge gives (0, 0, -1).
        AddFlatTriangle(mesh, a, b, apex, (a + b) * 0.5f);
    }
    AddFlatTriangle(mesh, corners[0], corners[1], corners[2], -engine::VEC_UP);
    AddFlatTriangle(mesh, corners[0], corners[2], corners[3], -engine::VEC_UP);
    Finish(mesh, "Pyramid", material);
    return mesh;
}

// A UV sphere laid out as the engine's own: rings from the top down, segments around +y.
Mesh Ball(float radius, const Material& material, int segments, int rings) {
    Mesh mesh;
    segments = std::max(segments, 3);
    // At least two rings are needed: with one, both pole tests below would skip everything and
    // leave no triangles.
    rings = std::max(rings, 2);
    for (int r = 0; r <= rings; ++r) {
        const float theta = engine::PI * static_cast<float>(r) / static_cast<float>(rings);
        for (int s = 0; s <= segments; ++s) {
            const float phi = 2 * engine::PI * static_cast<float>(s) / static_cast<float>(segments);
            const Vec3 n(tools::Sin(theta) * tools::Cos(phi), tools::Cos(theta), tools::Sin(theta) * tools::Sin(phi));
            AddVertex(mesh, n * radius, n,
                      {static_cast<float>(s) / static_cast<float>(segments), static_cast<float>(r) / static_cast<float>(rings)});
        }
    }
    const auto row = static_cast<std::uint32_t>(segments + 1);
    for (std::uint32_t r = 0; r < static_cast<std::uint32_t>(rings); ++r)
        for (std::uint32_t s = 0; s < static_cast<std::uint32_t>(segments); ++s) {
            const std::uint32_t a = r * row + s, b = (r + 1) * row + s, c = (r + 1) * row + s + 1, d = r * row + s + 1;
            // All vertices of a pole ring coincide, so the triangle with two corners there has no
            // area. It is left out at each pole, which gives segments * (2 * rings - 2) triangles:
            // 48 for 8 segments and 4 rings.
            if (r != 0) mesh.indices.insert(mesh.indices.end(), {a, b, d});
            if (r + 1 != static_cast<std::uint32_t>(rings)) mesh.indices.insert(mesh.indices.end(), {b, c, d});
        }
    Finish(mesh, "Ball", material);
    return mesh;
}

// Centred on the origin with no thickness. The two faces share positions but not vertices, as
// their normals and u directions differ; v is 0 along the top edge of both.
Mesh Card(const Vec2& size, const Material& material) {
    Mesh mesh;
    const float w = size.x * 0.5f, h = size.y * 0.5f;
    // Front, facing -z (towards a viewer standing in front): x grows to the viewer's right.
    {
        const Vec3 n(0, 0, -1);
        const std::uint32_t i = AddVertex(mesh, {-w, -h, 0}, n, {0, 1});
        AddVertex(mesh, {w, -h, 0}, n, {1, 1});
        AddVertex(mesh, {w, h, 0}, n, {1, 0});
        AddVertex(mesh, {-w, h, 0}, n, {0, 0});
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
    // Back, facing +z: seen from behind, +x is on the viewer's left, so u runs the other way.
    {
        const Vec3 n(0, 0, 1);
        const std::uint32_t i = AddVertex(mesh, {w, -h, 0}, n, {0, 1});
        AddVertex(mesh, {-w, -h, 0}, n, {1, 1});
        AddVertex(mesh, {-w, h, 0}, n, {1, 0});
        AddVertex(mesh, {w, h, 0}, n, {0, 0});
        mesh.indices.insert(mesh.indices.end(), {i, i + 1, i + 2, i, i + 2, i + 3});
    }
    Finish(mesh, "Card", material);
    return mesh;
}

// An eight-sided double pyramid centred on the origin; the height is measured from tip to tip.
Mesh Gem(float radius, float height, const Material& material) {
    Mesh mesh;
    const Vec3 top(0, height * 0.5f, 0), bottom(0, -height * 0.5f, 0);
    const Vec3 ring[4] = {{radius, 0, 0}, {0, 0, radius}, {-radius, 0, 0}, {0, 0, -radius}};
    for (int i = 0; i < 4; ++i) {
        const Vec3& a = ring[i];
        const Vec3& b = ring[(i + 1) % 4];
        // The hint lies between the ring edge and the tip. With radius 1 and height 2 the first
        // one is (0.5, 0.5, 0.5), straight out of the facet.
        AddFlatTriangle(mesh, a, b, top, (a + b) * 0.5f + top * 0.5f);
        AddFlatTriangle(mesh, a, b, bottom, (a + b) * 0.5f + bottom * 0.5f);
    }
    Finish(mesh, "Gem", material);
    return mesh;
}

MeshBuilder& MeshBuilder::Add(const Mesh& mesh, const Vec3& position, const Quat& rotation, const Vec3& scale) {
    // A point is scaled, then rotated, then moved.
    const engine::Mat4 m = glm::translate(engine::Mat4(1.0f), position) * glm::mat4_cast(rotation) * glm::scale(engine::Mat4(1.0f), scale);
    // The inverse transpose keeps normals perpendicular under uneven scale; doubling x halves a
    // normal's x before it is normalized again. No scale component may be zero, as the matrix
    // would then have no inverse.
    const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(m)));
    // A mirroring scale turns the winding over.
    const bool flips = scale.x * scale.y * scale.z < 0;
    for (const MeshPart& part : mesh.parts) {
        // The name alone is the key. The first part seen under a name supplies the group's
        // material, and later parts with that name join it even if their other settings differ.
        auto [it, added] = byMaterial.try_emplace(part.material.name, groups.size());
        if (added) groups.push_back(Group{.material = part.material});
        Group& g = groups[it->second];
        std::map<std::uint32_t, std::uint32_t> remap;
        for (std::uint32_t k = 0; k < part.indexCount; ++k) {
            const std::uint32_t source = mesh.indices[part.firstIndex + k];
            // Maps a source vertex to its place in the group, so shared corners are copied once
            // per part. With 10 vertices already there, source indices 5, 6, 7, 5 become 10, 11,
            // 12, 10.
            auto [r, fresh] = remap.try_emplace(source, static_cast<std::uint32_t>(g.positions.size()));
            if (fresh) {
                g.positions.push_back(Vec3(m * Vec4(mesh.positions[source], 1.0f)));
                Vec3 n = normalMatrix * mesh.normals[source];
                g.normals.push_back(glm::length(n) > 0 ? glm::normalize(n) : engine::VEC_UP);
                // A missing uv is filled with zero so that the group's three vertex arrays stay
                // the same length.
                g.uvs.push_back(source < mesh.uvs.size() ? mesh.uvs[source] : Vec2(0.0f));
            }
            g.indices.push_back(r->second);
        }
        // Only the indices just appended are turned; earlier pieces in the group keep their
        // winding.
        if (flips)
            for (size_t t = g.indices.size() - part.indexCount; t + 2 < g.indices.size(); t += 3)
                std::swap(g.indices[t + 1], g.indices[t + 2]);
    }
    return *this;
}

// Leaves the groups untouched, so more pieces can be added and the mesh built again. Parts follow
// the order in which material names were first added.
Mesh MeshBuilder::Build(const std::string& name) const {
    Mesh mesh;
    mesh.name = name;
    for (const Group& g : groups) {
        // Group indices start at 0, so the offset must be read before this group's vertices go in:
        // after 24 vertices, index 3 becomes 27.
        const std::uint32_t base = static_cast<std::uint32_t>(mesh.positions.size());
        const std::uint32_t first = static_cast<std::uint32_t>(mesh.indices.size());
        mesh.positions.insert(mesh.positions.end(), g.positions.begin(), g.positions.end());
        mesh.normals.insert(mesh.normals.end(), g.normals.begin(), g.normals.end());
        mesh.uvs.insert(mesh.uvs.end(), g.uvs.begin(), g.uvs.end());
        for (std::uint32_t i : g.indices) mesh.indices.push_back(base + i);
        mesh.parts.push_back(MeshPart{first, static_cast<std::uint32_t>(g.indices.size()), g.material});
    }
    // Orient is not run here, so the winding is the one the pieces came with, as adjusted by Add.
    engine::FinishMesh(mesh);
    return mesh;
}

}  // namespace contentgen
