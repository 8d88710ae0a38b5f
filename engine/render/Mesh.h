#pragma once
// Triangle geometry and what it is drawn with: bounds, decoded textures, materials, mesh parts and
// meshes. Plain immutable data shared by the renderer, the colliders (engine/physics) and the
// asset packages (engine/assets), so it sits below all three.

#include <cstdint>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/PageMemory.h"
#include "engine/math/EngineMath.h"

namespace engine {

// An axis-aligned box.
struct Bounds {
    Vec3 center{0.0f};
    Vec3 size{0.0f};
    Vec3 Min() const { return center - size * 0.5f; }
    Vec3 Max() const { return center + size * 0.5f; }
    Vec3 Extents() const { return size * 0.5f; }
    bool Contains(const Vec3& p) const {
        const Vec3 lo = Min(), hi = Max();
        return p.x >= lo.x && p.y >= lo.y && p.z >= lo.z && p.x <= hi.x && p.y <= hi.y && p.z <= hi.z;
    }
    static Bounds FromMinMax(const Vec3& min, const Vec3& max) { return {(min + max) * 0.5f, max - min}; }
    // The world-space box around this box carried by a transform.
    Bounds Transformed(const Mat4& m) const {
        const Vec3 lo = Min(), hi = Max();
        Vec3 outLo(std::numeric_limits<float>::max()), outHi(std::numeric_limits<float>::lowest());
        for (int i = 0; i < 8; ++i) {
            const Vec3 corner((i & 1) ? hi.x : lo.x, (i & 2) ? hi.y : lo.y, (i & 4) ? hi.z : lo.z);
            const Vec3 p = Vec3(m * Vec4(corner, 1.0f));
            outLo = glm::min(outLo, p);
            outHi = glm::max(outHi, p);
        }
        return FromMinMax(outLo, outHi);
    }
};

// Decoded pixels, rows from the top of the picture down, four bytes per pixel (RGBA); a large
// texture's are pages of their own (engine/core/PageMemory.h).
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    PageBytes rgba;
};

struct Material {
    std::string name;
    Vec4 baseColor{1.0f};  // linear RGBA, multiplied with the texture
    std::shared_ptr<const Texture> baseColorTexture;
    // Named numbers the material's shading reads, set by code (a route line's "_ScrollXMul": how
    // many times its texture repeats along the line).
    std::map<std::string, float> floats;

    void SetFloat(const std::string& property, float value) { floats[property] = value; }
    // The property's value, or `fallback` when it was never set.
    float GetFloat(const std::string& property, float fallback = 0.0f) const {
        auto it = floats.find(property);
        return it == floats.end() ? fallback : it->second;
    }
    bool HasFloat(const std::string& property) const { return floats.count(property) != 0; }
};

// A run of triangles drawn with one material.
struct MeshPart {
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    Material material;
};

// Immutable triangle geometry in the engine's space (left-handed, y up, z forward), shared by every
// renderer and collider that uses it. For each triangle (a, b, c), cross(b - a, c - a) points out
// of its front face. uv (0, 0) is the top-left corner of the texture.
struct Mesh {
    std::string name;
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position
    std::vector<Vec2> uvs;      // one per position, or none
    std::vector<uint32_t> indices;
    std::vector<MeshPart> parts;  // covering the indices; at least one
    Bounds bounds;                // of the positions

    // The colour of the first part (the common case of one material).
    Vec4 BaseColor() const { return parts.empty() ? Vec4(1.0f) : parts.front().material.baseColor; }
};

}  // namespace engine
