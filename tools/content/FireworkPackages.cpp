// Firework shows: a launcher rack, shells that rise from its tubes and bursts that open in the
// sky, all driven by one clip, "Fire", the show's default clip. Shells and bursts rest at a
// vanishing scale, so a placed show that has not been fired shows only its rack.

#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <map>

#include "tools/common/Math.h"
#include "tools/content/Packages.h"
#include "tools/content/Shapes.h"

namespace contentgen {

using engine::NodeIndex;
using engine::PackageBuilder;
using engine::PackageClip;
using engine::Vec3Curve;
using engine::WrapMode;

namespace {

// Scale of the parts that are not to be seen; zero would make their pose singular.
constexpr float HIDDEN = 0.001f;

struct BurstPlan {
    float launch;  // seconds after firing
    Vec3 at;       // where it opens
    std::uint32_t colour;
    float radius;
};

struct ShowPlan {
    std::string rootName;
    std::vector<BurstPlan> bursts;
};

ShowPlan PlanOf(ShowLook look) {
    switch (look) {
        case ShowLook::GoldenDragon:
            // A golden dragon: bursts rising along a winding line, then a double finale.
            return {"GoldenDragonShow",
                    {{0.2f, {-3.0f, 8.0f, 0.0f}, 0xFFD24A, 2.2f},
                     {0.8f, {-1.5f, 9.5f, 1.0f}, 0xFFB300, 2.4f},
                     {1.4f, {0.0f, 11.0f, 0.0f}, 0xFFE8A0, 2.6f},
                     {2.0f, {1.5f, 12.0f, -1.0f}, 0xFF8A3D, 2.8f},
                     {2.6f, {3.0f, 13.0f, 0.0f}, 0xFFD24A, 3.0f},
                     {3.6f, {-2.0f, 12.5f, 0.5f}, 0xFFF3C0, 3.4f},
                     {3.6f, {2.0f, 12.5f, -0.5f}, 0xFFC107, 3.4f}}};
        case ShowLook::Countdown:
            // Fired after the 3-2-1 countdown: the first shells leave as it ends.
            return {"DJS_CountdownShow",
                    {{2.6f, {0.0f, 11.0f, 0.0f}, 0xFFFFFF, 3.0f},
                     {3.4f, {-3.0f, 10.0f, 1.0f}, 0x6CE0FF, 2.6f},
                     {3.4f, {3.0f, 10.0f, -1.0f}, 0xFF6FD8, 2.6f},
                     {4.4f, {-1.5f, 12.5f, 0.0f}, 0x8C7CFF, 2.8f},
                     {4.4f, {1.5f, 12.5f, 0.0f}, 0x5CFFB0, 2.8f},
                     {5.6f, {-3.5f, 13.0f, 0.0f}, 0xFF6FD8, 3.2f},
                     {5.6f, {0.0f, 14.0f, 0.0f}, 0xFFFFFF, 3.6f},
                     {5.6f, {3.5f, 13.0f, 0.0f}, 0x6CE0FF, 3.2f}}};
        case ShowLook::Blossom:
            return {"BlossomShow",
                    {{0.2f, {-2.5f, 9.0f, 0.0f}, 0xFF8FC0, 2.4f},
                     {0.2f, {2.5f, 9.0f, 0.0f}, 0xC58BFF, 2.4f},
                     {1.2f, {0.0f, 11.0f, 1.5f}, 0xFFB3D9, 2.8f},
                     {2.2f, {-3.5f, 12.0f, -1.0f}, 0x9AE5FF, 2.6f},
                     {2.2f, {3.5f, 12.0f, 1.0f}, 0xFF8FC0, 2.6f},
                     {3.4f, {0.0f, 13.5f, 0.0f}, 0xF8BBD0, 3.4f}}};
    }
    return {};
}

// A burst of radius 1: a bright core, streaks and stars on a sphere.
std::shared_ptr<const engine::Mesh> BurstMesh(std::uint32_t rgb) {
    const auto colour = Colour("Burst", rgb);
    const auto core = Colour("BurstCore", 0xFFFFFF);
    MeshBuilder b;
    b.Add(Ball(0.18f, core, 10, 6));
    const int stars = 20;
    for (int i = 0; i < stars; ++i) {
        // Evenly spread directions (a golden-angle spiral over the sphere).
        const float y = 1.0f - 2.0f * (static_cast<float>(i) + 0.5f) / static_cast<float>(stars);
        const float r = std::sqrt(1.0f - y * y);
        const float a = static_cast<float>(i) * 2.39996323f;
        const Vec3 dir(tools::Cos(a) * r, y, tools::Sin(a) * r);
        b.Add(Gem(0.1f, 0.2f, colour), dir);
        // A streak from the core towards the star: a thin box turned onto the direction.
        const Quat turn = glm::rotation(Vec3(0, 1, 0), dir);
        b.Add(Box({0.03f, 0.7f, 0.03f}, colour), dir * 0.55f, turn);
    }
    return Share(b.Build("Burst"));
}

}  // namespace

PackageBuilder FireworkShow(ShowLook look) {
    const ShowPlan plan = PlanOf(look);
    PackageBuilder b;
    const NodeIndex root =
        b.AddNode({.name = plan.rootName,
                   .animation = engine::PackageAnimation{.clips = {"Fire"}, .defaultClip = "Fire", .playAutomatically = false}});

    // The rack: a crate with one tube per burst, laid out in a grid.
    const size_t n = plan.bursts.size();
    std::vector<Vec3> tubes;
    {
        const auto crate = Colour("Crate", 0x7A2E1E);
        const auto tube = Colour("Tube", 0xC0392B);
        const auto band = Colour("TubeBand", 0xF7C948);
        MeshBuilder rack;
        rack.Add(Box({3.2f, 0.4f, 2.0f}, crate), {0, 0.2f, 0});
        const size_t columns = (n + 1) / 2;
        for (size_t i = 0; i < n; ++i) {
            const float x = (static_cast<float>(i % columns) - (static_cast<float>(columns) - 1) * 0.5f) * 0.7f;
            const float z = (i < columns ? -0.45f : 0.45f);
            tubes.push_back({x, 1.1f, z});
            rack.Add(Frustum(0.22f, 0.22f, 0.7f, tube, 12), {x, 0.4f, z});
            rack.Add(Frustum(0.23f, 0.23f, 0.08f, band, 12), {x, 0.8f, z});
        }
        b.AddNode({.name = "Base", .parent = root, .mesh = Share(rack.Build("Rack"))});
    }
    // A still burst over the rack for the show's preview; switched off when the show is placed.
    b.AddNode({.name = "Fireworks_Preview",
               .parent = root,
               .position = {0, 5.0f, 0},
               .scale = Vec3(1.5f),
               .mesh = BurstMesh(plan.bursts.front().colour)});

    std::map<std::uint32_t, std::shared_ptr<const engine::Mesh>> bursts;
    const auto shell = Share(Ball(0.15f, Colour("Shell", 0xFFF3C0), 8, 6));
    PackageClip fire{.name = "Fire", .wrapMode = WrapMode::Once};
    for (size_t i = 0; i < n; ++i) {
        const BurstPlan& p = plan.bursts[i];
        auto& mesh = bursts[p.colour];
        if (!mesh) mesh = BurstMesh(p.colour);
        const std::string number = std::to_string(i + 1);
        const NodeIndex s =
            b.AddNode({.name = "Shell_" + number, .parent = root, .position = tubes[i], .scale = Vec3(HIDDEN), .mesh = shell});
        const NodeIndex burst =
            b.AddNode({.name = "Burst_" + number, .parent = root, .position = p.at, .scale = Vec3(HIDDEN), .mesh = mesh});

        const float open = p.launch + 1.0f;
        Vec3Curve rise;
        rise.times = {0.0f, p.launch, open};
        rise.values = {tubes[i], tubes[i], p.at};
        Vec3Curve shellScale;
        shellScale.times = {0.0f, p.launch, p.launch + 0.02f, open, open + 0.02f};
        shellScale.values = {Vec3(HIDDEN), Vec3(HIDDEN), Vec3(1.0f), Vec3(1.0f), Vec3(HIDDEN)};
        fire.channels.push_back({.node = s, .position = rise, .scale = shellScale});

        Vec3Curve burstScale;
        burstScale.times = {0.0f, open, open + 0.25f, open + 1.0f, open + 1.4f};
        burstScale.values = {Vec3(HIDDEN), Vec3(HIDDEN), Vec3(p.radius), Vec3(p.radius * 1.15f), Vec3(HIDDEN)};
        Vec3Curve fall;
        fall.times = {0.0f, open, open + 1.4f};
        fall.values = {p.at, p.at, p.at - Vec3(0, 1.0f, 0)};
        fire.channels.push_back({.node = burst, .position = fall, .scale = burstScale});
    }
    b.AddClip(std::move(fire));
    return b;
}

}  // namespace contentgen
