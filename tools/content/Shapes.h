#pragma once
// Geometry of the sample content: simple solids in the engine's space (left-handed, y up, z
// forward), colours, and a builder that merges many solids into one mesh with one part per
// material. Merging matters for the content contract: a landmark building's camera tours are
// sized by what its own object draws, and the palace's halls must not be children of the palace
// (the treasure hunt hides every direct child of it), so such objects carry one merged mesh.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/assets/Assets.h"

namespace contentgen {

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using engine::Vec4;

// A plain colour material from an sRGB hex value (0xRRGGBB); the engine's colours are linear.
engine::Material Colour(const std::string& name, std::uint32_t rgb, float alpha = 1.0f);
// The same with a texture (multiplied with the colour).
engine::Material Textured(const std::string& name, std::shared_ptr<const engine::Texture> texture, std::uint32_t rgb = 0xFFFFFF,
                          float alpha = 1.0f);

// Rotation from Euler degrees (the engine's convention: roll, then pitch, then yaw).
Quat Euler(float pitch, float yaw, float roll = 0.0f);

// A box whose centre is at `centre`.
engine::Mesh Box(const Vec3& size, const engine::Material& material);
// A round (or, with few segments, prismatic) solid standing on y = 0 around the y axis: a
// cylinder when both radii match, a cone when the top radius is 0.
engine::Mesh Frustum(float bottomRadius, float topRadius, float height, const engine::Material& material, int segments = 16);
// A square pyramid standing on y = 0, its base `base` wide.
engine::Mesh Pyramid(float base, float height, const engine::Material& material);
// A sphere centred on the origin.
engine::Mesh Ball(float radius, const engine::Material& material, int segments = 16, int rings = 10);
// A vertical rectangle in the x-y plane centred on the origin, seen from both sides; the texture
// reads the right way round from the front (-z) and from the back.
engine::Mesh Card(const Vec2& size, const engine::Material& material);
// An eight-faced gem centred on the origin.
engine::Mesh Gem(float radius, float height, const engine::Material& material);

// Merges solids, each placed by a pose, into one mesh. Parts with the same material name share
// one part of the result, in the order their material first appeared.
class MeshBuilder {
public:
    MeshBuilder& Add(const engine::Mesh& mesh, const Vec3& position = Vec3(0.0f), const Quat& rotation = Quat(1, 0, 0, 0),
                     const Vec3& scale = Vec3(1.0f));
    bool Empty() const { return groups.empty(); }
    engine::Mesh Build(const std::string& name) const;

private:
    struct Group {
        engine::Material material;
        std::vector<Vec3> positions;
        std::vector<Vec3> normals;
        std::vector<Vec2> uvs;
        std::vector<std::uint32_t> indices;
    };
    std::vector<Group> groups;
    std::map<std::string, size_t> byMaterial;
};

// Keyframes every `step` seconds from 0 to `length`, values from f(t).
template <class F>
engine::Vec3Curve Vec3Keys(float length, float step, F f) {
    engine::Vec3Curve c;
    for (int i = 0; static_cast<float>(i) * step <= length + 1e-4f; ++i) {
        const float t = static_cast<float>(i) * step;
        c.times.push_back(t);
        c.values.push_back(f(t));
    }
    return c;
}

template <class F>
engine::QuatCurve QuatKeys(float length, float step, F f) {
    engine::QuatCurve c;
    for (int i = 0; static_cast<float>(i) * step <= length + 1e-4f; ++i) {
        const float t = static_cast<float>(i) * step;
        c.times.push_back(t);
        c.values.push_back(f(t));
    }
    return c;
}

inline std::shared_ptr<const engine::Mesh> Share(engine::Mesh mesh) { return std::make_shared<const engine::Mesh>(std::move(mesh)); }

}  // namespace contentgen
