// World scenes of the park tour: a lawn with paths inside a hedge wall, the start point, a
// terrace one step up, up to four landmark buildings beside the central path with their quest
// markers in front of them, transmit points on the path, a fountain and trees.
//
// The explorer walks at about a metre a second, so the park is small: every landmark is within
// twenty metres of the start point.

#include <glm/gtx/quaternion.hpp>

#include <cmath>

#include "tools/common/Math.h"
#include "tools/content/Packages.h"
#include "tools/content/Shapes.h"

namespace contentgen {

using engine::ColliderShape;
using engine::NodeIndex;
using engine::PackageBuilder;
using engine::PackageClip;
using engine::WrapMode;

namespace {

// A box from a to b (its long axis), `width` thick.
void Beam(MeshBuilder& b, const Vec3& from, const Vec3& to, float width, const engine::Material& m) {
    // The box is made with its length along y, then turned so that +y points from one end to the
    // other, and centred halfway between them. The two ends must differ, because a zero vector has
    // no direction to normalise.
    const Vec3 d = to - from;
    b.Add(Box({width, glm::length(d), width}, m), (from + to) * 0.5f, glm::rotation(Vec3(0, 1, 0), glm::normalize(d)));
}

// Builds a landmark around the origin with the ground at y = 0, so that WorldScene can set it on a
// Place without knowing its shape. Heights are chained by hand: changing one part means moving
// what stands on it. The mesh bounds also size the building's colliders and set the distance of
// its quest marker, so a wider mesh pushes the marker out too.
engine::Mesh BuildingMesh(LandmarkLook look) {
    MeshBuilder b;
    switch (look) {
        case LandmarkLook::Eiffel: {
            const auto iron = Colour("Iron", 0x5B4636);
            for (float x : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f}) {
                    // Four legs lean inwards from 2.2 at the ground to 0.7 at height 4.2, where
                    // the upper platform sits. For x = z = 1 the leg runs from (2.2, 0, 2.2) to
                    // (0.7, 4.2, 0.7).
                    Beam(b, {x * 2.2f, 0, z * 2.2f}, {x * 0.7f, 4.2f, z * 0.7f}, 0.45f, iron);
                    // The two braces with the same x meet at z = 0 and height 2.2, inside the
                    // lower platform, whose half width of 1.7 covers their ends at 1.6.
                    Beam(b, {x * 2.2f, 0, z * 2.2f}, {x * 1.6f, 2.2f, 0}, 0.18f, iron);
                }
            b.Add(Box({3.4f, 0.3f, 3.4f}, iron), {0, 2.2f, 0});
            b.Add(Box({1.8f, 0.25f, 1.8f}, iron), {0, 4.2f, 0});
            b.Add(Frustum(1.0f, 0.25f, 4.6f, iron, 4), {0, 4.3f, 0}, Euler(0, 45));
            b.Add(Box({0.7f, 0.3f, 0.7f}, iron), {0, 8.9f, 0});
            b.Add(Box({0.08f, 1.2f, 0.08f}, iron), {0, 9.6f, 0});
            break;
        }
        case LandmarkLook::Pisa: {
            const auto marble = Colour("PisaMarble", 0xEDE6D6);
            const auto gallery = Colour("PisaGallery", 0xC9BFA8);
            // The storeys are stacked upright in a builder of their own, so that the whole tower
            // can then be tilted by 4 degrees as one piece.
            MeshBuilder tower;
            tower.Add(Frustum(1.25f, 1.25f, 1.4f, marble, 20));
            for (int i = 0; i < 5; ++i) {
                // Storeys start at 1.4, 2.4 and so on up to 5.4, and the last ends at 6.4, where
                // the top chamber begins. A different storey count has to move the 6.4 and 7.2
                // below as well.
                const float y = 1.4f + static_cast<float>(i) * 1.0f;
                tower.Add(Frustum(1.38f, 1.38f, 0.12f, gallery, 20), {0, y, 0});
                tower.Add(Frustum(1.15f, 1.15f, 1.0f, marble, 20), {0, y, 0});
            }
            tower.Add(Frustum(0.95f, 0.95f, 0.8f, marble, 16), {0, 6.4f, 0});
            tower.Add(Frustum(1.0f, 0.0f, 0.3f, gallery, 16), {0, 7.2f, 0});
            b.Add(tower.Build("PisaTower"), Vec3(0.0f), Euler(0, 0, 4));
            break;
        }
        case LandmarkLook::Colosseum: {
            const auto stone = Colour("ColosseumStone", 0xC9A27A);
            const auto shade = Colour("ColosseumArch", 0x7A5A3C);
            const int segments = 28;
            for (int i = 0; i < segments; ++i) {
                const float a = 2.0f * engine::PI * static_cast<float>(i) / static_cast<float>(segments);
                const Vec3 at(tools::Cos(a) * 3.6f, 0, tools::Sin(a) * 2.9f);
                // Part of the outer ring has fallen: those segments are lower.
                const float height = (i > 3 && i < 10) ? 2.0f : 3.2f;
                // The ring runs from +x towards +z as a grows, which is a negative turn about y.
                // Hence the minus sign, which keeps the 0.5 deep side of a block pointing
                // outwards.
                const Quat facing = Euler(0, -a * engine::RAD2DEG);
                b.Add(Box({0.5f, height, 0.85f}, stone), at + Vec3(0, height * 0.5f, 0), facing);
                b.Add(Box({0.52f, 0.7f, 0.4f}, shade), at + Vec3(0, 0.6f, 0), facing);
                // This upper arch ends at 1.6 + 0.3 = 1.9, so it also fits the lowered segments of
                // height 2.0. The arches are 0.52 deep against 0.5 for the stone and therefore
                // show on both faces.
                b.Add(Box({0.52f, 0.6f, 0.4f}, shade), at + Vec3(0, 1.6f, 0), facing);
            }
            // The identity rotation is there to reach the scale argument, which squeezes the round
            // floor to about 2.8 by 2.18 so that it fits inside the oval ring.
            b.Add(Frustum(2.8f, 2.8f, 0.1f, Colour("Arena", 0xD9C39A), 24), Vec3(0.0f), Quat(1, 0, 0, 0), {1.0f, 1.0f, 0.78f});
            break;
        }
        case LandmarkLook::BigBen: {
            const auto stone = Colour("BigBenStone", 0xB89A68);
            const auto dark = Colour("BigBenSpire", 0x5E4A30);
            const auto face = Colour("ClockFace", 0xF4EFD8);
            b.Add(Box({1.8f, 7.0f, 1.8f}, stone), {0, 3.5f, 0});
            b.Add(Box({2.0f, 0.9f, 2.0f}, stone), {0, 7.4f, 0});
            b.Add(Pyramid(2.0f, 2.4f, dark), {0, 7.85f, 0});
            for (int side = 0; side < 4; ++side) {
                const Quat turn = Euler(0, 90.0f * static_cast<float>(side));
                // The disc is tipped to look along -z and set at 0.92, just outside the wall at
                // 0.9. The turn then carries both the offset and the tilt to one of the four
                // sides.
                b.Add(Frustum(0.6f, 0.6f, 0.05f, face, 20), turn * Vec3(0, 6.0f, -0.92f), turn * Euler(-90, 0));
            }
            b.Add(Box({3.0f, 2.4f, 1.8f}, stone), {-2.4f, 1.2f, 0});
            b.Add(Box({3.1f, 0.3f, 1.9f}, dark), {-2.4f, 2.5f, 0});
            break;
        }
        case LandmarkLook::TajMahal: {
            const auto marble = Colour("TajMarble", 0xF3F0EA);
            const auto shade = Colour("TajInlay", 0xC9C2B6);
            b.Add(Box({6.0f, 0.5f, 6.0f}, shade), {0, 0.25f, 0});
            b.Add(Box({3.6f, 2.8f, 3.6f}, marble), {0, 1.9f, 0});
            b.Add(Box({1.2f, 2.0f, 0.05f}, shade), {0, 1.5f, -1.82f});
            b.Add(Frustum(1.3f, 1.3f, 0.6f, marble, 20), {0, 3.3f, 0});
            // Stretched by 1.2, the ball reaches 1.45 * 1.2 = 1.74 above its centre, to 6.04, so
            // the finial that starts at 5.95 is rooted in the dome.
            b.Add(Ball(1.45f, marble, 20, 12), {0, 4.3f, 0}, Quat(1, 0, 0, 0), {1, 1.2f, 1});
            b.Add(Frustum(0.1f, 0.0f, 0.9f, Colour("TajFinial", 0xD4AF37), 8), {0, 5.95f, 0});
            for (float x : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f}) {
                    b.Add(Frustum(0.22f, 0.17f, 4.2f, marble, 10), {x * 2.6f, 0.5f, z * 2.6f});
                    b.Add(Ball(0.3f, marble, 10, 6), {x * 2.6f, 4.8f, z * 2.6f});
                }
            break;
        }
        case LandmarkLook::Pyramid: {
            b.Add(Pyramid(6.0f, 4.0f, Colour("Limestone", 0xD8B26A)));
            b.Add(Pyramid(0.6f, 0.4f, Colour("Capstone", 0xE8C547)), {0, 3.6f, 0});
            break;
        }
        case LandmarkLook::Angkor: {
            const auto stone = Colour("AngkorStone", 0x8C8470);
            const auto dark = Colour("AngkorShade", 0x5F5848);
            b.Add(Box({6.0f, 0.6f, 6.0f}, stone), {0, 0.3f, 0});
            b.Add(Box({4.8f, 0.6f, 4.8f}, dark), {0, 0.9f, 0});
            b.Add(Box({3.6f, 0.6f, 3.6f}, stone), {0, 1.5f, 0});
            // The three terraces of 0.6 end at 1.8, the height at which all five towers stand.
            b.Add(Frustum(0.9f, 0.2f, 3.4f, stone, 8), {0, 1.8f, 0});
            b.Add(Ball(0.25f, stone, 8, 6), {0, 5.25f, 0});
            for (float x : {-1.0f, 1.0f})
                for (float z : {-1.0f, 1.0f}) b.Add(Frustum(0.6f, 0.15f, 2.4f, stone, 8), {x * 1.45f, 1.8f, z * 1.45f});
            break;
        }
    }
    return b.Build("Landmark");
}

// Four landmark places beside the central path; each building faces the path.
struct Place {
    Vec3 at;
    float yaw;
    float towardPath;  // +1: the path lies towards +x
};
// Entry i receives plan.landmarks[i]. The z values -2 and 10 match the two cross paths in
// GroundMesh, and towardPath has the opposite sign of x, so moving a place means keeping these in
// step.
constexpr Place PLACES[4] = {{{-8, 0, -2}, 90, 1}, {{8, 0, -2}, -90, -1}, {{-8, 0, 10}, 90, 1}, {{8, 0, 10}, -90, -1}};

std::shared_ptr<const engine::Mesh> GroundMesh(std::uint32_t grass) {
    const auto lawn = Colour("Lawn", grass);
    const auto path = Colour("Path", 0xD8CBB0);
    MeshBuilder b;
    // The lawn's top lies at y = 0, the level the rest of the scene stands on. The other layers
    // end at different heights so that their surfaces do not flicker through one another: the
    // outer lawn at -0.02, the paths at 0.04 and the round place at 0.05.
    b.Add(Box({44.0f, 0.5f, 44.0f}, lawn), {0, -0.25f, 0});
    // Lawn beyond the park's edge, seen only from above: the map camera follows the explorer and
    // looks 22 m each way, so near the edge the mini map shows lawn there instead of an empty band.
    // It has no collider, so nobody walks on it.
    b.Add(Box({88.0f, 0.5f, 88.0f}, lawn), {0, -0.27f, 0});
    b.Add(Box({3.0f, 0.04f, 40.0f}, path), {0, 0.02f, 0});
    for (float z : {-2.0f, 10.0f}) b.Add(Box({14.0f, 0.04f, 2.0f}, path), {0, 0.02f, z});
    b.Add(Frustum(4.0f, 4.0f, 0.05f, path, 32), {0, 0, 4});
    return Share(b.Build("Ground"));
}

}  // namespace

// Hangs the whole park under one root node: first the fixed ground, start point, hedge and
// terrace, then the landmarks and transmit points that the plan names, then the fountain and
// trees. The plan's suffixes become part of node and clip names, so they should be distinct.
// Entries beyond four landmarks or two transmit points are dropped without an error.
PackageBuilder WorldScene(const WorldPlan& plan) {
    PackageBuilder b;
    const NodeIndex root = b.AddNode({.name = plan.rootName});
    // The collider repeats the inner lawn box of GroundMesh. Change the two together, or the
    // explorer walks on air or sinks into the lawn.
    b.AddNode({.name = "Ground",
               .parent = root,
               .mesh = GroundMesh(plan.groundColour),
               .colliders = {{.shape = ColliderShape::Box, .center = {0, -0.25f, 0}, .size = {44.0f, 0.5f, 44.0f}}}});
    b.AddNode({.name = "StartPoint", .parent = root, .position = {0, 0, -14.0f}, .rotation = Euler(0, 0)});

    // A low hedge wall around the lawn keeps the explorer in the park.
    {
        const auto hedge = Colour("Hedge", 0x33691E);
        // The hedge is 0.5 thick, so a centre line at 21.75 puts its outer face at 22.0, exactly
        // the edge of the 44 m lawn. All four walls run the full 44 m and overlap at the corners,
        // which leaves no gap.
        const float half = 21.75f;
        const float height = 1.2f;
        const Vec3 alongX(44.0f, height, 0.5f);
        const Vec3 alongZ(0.5f, height, 44.0f);
        const struct {
            const char* name;
            Vec3 at;
            Vec3 size;
        } walls[] = {{"Wall_north", {0, height * 0.5f, half}, alongX},
                     {"Wall_south", {0, height * 0.5f, -half}, alongX},
                     {"Wall_east", {half, height * 0.5f, 0}, alongZ},
                     {"Wall_west", {-half, height * 0.5f, 0}, alongZ}};
        for (const auto& wall : walls)
            b.AddNode({.name = wall.name,
                       .parent = root,
                       .position = wall.at,
                       .mesh = Share(Box(wall.size, hedge)),
                       .colliders = {{.shape = ColliderShape::Box, .size = wall.size}}});
    }
    // A terrace one small step up beside the start point.
    {
        const Vec3 size(4.0f, 0.2f, 4.0f);
        // Centred at 0.1 with a height of 0.2, the terrace stands on the lawn. It covers x from 3
        // to 7, clear of the central path, whose edge is at 1.5.
        b.AddNode({.name = "Terrace",
                   .parent = root,
                   .position = {5.0f, 0.1f, -12.0f},
                   .mesh = Share(Box(size, Colour("Terrace", 0xBCAAA4))),
                   .colliders = {{.shape = ColliderShape::Box, .size = size}}});
    }

    // Built once and shared by all quest nodes, so that further markers cost no further mesh.
    const auto questMesh = [] {
        MeshBuilder m;
        m.Add(Frustum(0.6f, 0.6f, 0.08f, Colour("QuestBase", 0x3949AB), 16));
        m.Add(Frustum(0.06f, 0.06f, 1.3f, Colour("QuestPost", 0xB0BEC5), 8));
        m.Add(Gem(0.4f, 0.9f, Colour("QuestGem", 0xFFC107)), {0, 1.75f, 0});
        return Share(m.Build("QuestMarker"));
    }();

    for (size_t i = 0; i < plan.landmarks.size() && i < 4; ++i) {
        const auto& [suffix, look] = plan.landmarks[i];
        const Place& place = PLACES[i];
        auto mesh = Share(BuildingMesh(look));
        // These are the bounds of the mesh before the node turns it. The colliders sit on the same
        // node, so they take the unturned size and centre. The 5.0 added to the trigger is shared
        // by two sides, 2.5 m each.
        const engine::Bounds body = mesh->bounds;
        // The trigger area reaches a few metres beyond the building on every side.
        const Vec3 area(body.size.x + 5.0f, body.size.y + 1.0f, body.size.z + 5.0f);
        b.AddNode({.name = "building_" + suffix,
                   .parent = root,
                   .position = place.at,
                   .rotation = Euler(0, place.yaw),
                   .mesh = mesh,
                   .tag = "building",
                   .colliders = {{.shape = ColliderShape::Box, .center = body.center, .size = body.size},
                                 {.shape = ColliderShape::Box, .center = body.center, .size = area, .isTrigger = true}}});
        // The quest marker stands between the building and the path.
        const float front = std::max(body.size.x, body.size.z) * 0.5f + 1.2f;
        // At a yaw of 90 degrees the building's z extent lies along x, so the larger of the two
        // extents is used to clear the walls. A building 6 wide gives 3.0 + 1.2 = 4.2, and from x
        // = -8 the marker stands at -3.8.
        b.AddNode({.name = "quest_" + suffix,
                   .parent = root,
                   .position = place.at + Vec3(place.towardPath * front, 0, 0),
                   .mesh = questMesh,
                   .tag = "quest",
                   .colliders = {{.shape = ColliderShape::Sphere, .center = {0, 1.0f, 0}, .radius = 1.5f, .isTrigger = true}}});
    }

    // Transmit points on the central path: a pad with a ring that spins while the explorer is on it.
    const auto pad = Share(Frustum(1.2f, 1.2f, 0.1f, Colour("TransPad", 0x26C6DA, 0.9f), 24));
    const auto ring = [] {
        MeshBuilder m;
        for (int i = 0; i < 12; ++i) {
            const float a = static_cast<float>(i) * engine::PI / 6.0f;
            m.Add(Gem(0.12f, 0.3f, Colour("TransRing", 0x80DEEA)), {tools::Cos(a) * 1.0f, 0, tools::Sin(a) * 1.0f});
        }
        return Share(m.Build("TransRing"));
    }();
    // Paired by index with plan.transmitPoints. Both places lie on the central path, which runs
    // from z = -20 to 20, and clear of the fountain at z = 4.
    const float transZ[] = {-6.0f, 17.0f};
    for (size_t i = 0; i < plan.transmitPoints.size() && i < 2; ++i) {
        const std::string& suffix = plan.transmitPoints[i];
        const std::string clip = "Spin_" + suffix;
        // The clip name has to be the same here and in the PackageClip below. The clip does not
        // start by itself; whoever handles the trigger has to play it.
        const NodeIndex t =
            b.AddNode({.name = "trans_" + suffix,
                       .parent = root,
                       .position = {0, 0, transZ[i]},
                       .mesh = pad,
                       .tag = "trans",
                       .colliders = {{.shape = ColliderShape::Sphere, .center = {0, 1.0f, 0}, .radius = 1.3f, .isTrigger = true}},
                       .animation = engine::PackageAnimation{.clips = {clip}, .defaultClip = clip, .playAutomatically = false}});
        // The ring is a child node of its own, so the clip moves it while the pad and the trigger
        // sphere stay still.
        const NodeIndex r = b.AddNode({.name = "Ring", .parent = t, .position = {0, 1.2f, 0}, .mesh = ring});
        PackageClip spin{.name = clip, .wrapMode = WrapMode::Loop};
        // Both channels end where they begin, so the loop has no jump: over 2 s the sine makes one
        // full wave around height 1.2 and the turn reaches 180 * 2 = 360 degrees. The 1.2 repeats
        // the ring node's own height, because the keys replace its position.
        spin.channels.push_back(
            {.node = r,
             .position = Vec3Keys(2.0f, 0.25f, [](float s) { return Vec3(0, 1.2f + 0.3f * tools::Sin(s * engine::PI), 0); }),
             .rotation = QuatKeys(2.0f, 0.25f, [](float s) { return Euler(0, 180.0f * s); })});
        b.AddClip(std::move(spin));
    }

    // The fountain in the middle of the park, and trees along its edges.
    {
        MeshBuilder m;
        m.Add(Frustum(2.0f, 2.0f, 0.5f, Colour("FountainStone", 0xCFD8DC), 24));
        m.Add(Frustum(1.8f, 1.8f, 0.05f, Colour("FountainWater", 0x4FC3F7, 0.85f), 24), {0, 0.45f, 0});
        m.Add(Frustum(0.3f, 0.2f, 1.4f, Colour("FountainStone", 0xCFD8DC), 12));
        m.Add(Frustum(0.8f, 0.8f, 0.2f, Colour("FountainStone", 0xCFD8DC), 16), {0, 1.4f, 0});
        // One box stands for the round basin and the column, so the corners of its 4 by 4 base
        // block a little more than the basin of radius 2 shows. Its height of 1.6 is the top of
        // the upper bowl, 1.4 + 0.2.
        b.AddNode({.name = "Fountain",
                   .parent = root,
                   .position = {0, 0, 4},
                   .mesh = Share(m.Build("Fountain")),
                   .colliders = {{.shape = ColliderShape::Box, .center = {0, 0.8f, 0}, .size = {4.0f, 1.6f, 4.0f}}}});
    }
    {
        MeshBuilder m;
        const auto trunk = Colour("Trunk", 0x6D4C41);
        const auto leaves = Colour("Leaves", 0x2E7D32);
        for (int i = 0; i < 16; ++i) {
            // Eight trees a side: i % 8 gives z from -18 to 17 in steps of 5, and the first eight
            // go to x = -18, the rest to +18, inside the hedge.
            const float along = -18.0f + static_cast<float>(i % 8) * 5.0f;
            const float side = i < 8 ? -1.0f : 1.0f;
            const Vec3 at(side * 18.0f, 0, along);
            m.Add(Frustum(0.2f, 0.15f, 1.2f, trunk, 8), at);
            m.Add(Frustum(1.2f, 0.0f, 2.8f, leaves, 10), at + Vec3(0, 1.0f, 0));
        }
        // All trees are one mesh on one node without a collider, so the explorer is not stopped by
        // a trunk.
        b.AddNode({.name = "Trees", .parent = root, .mesh = Share(m.Build("Trees"))});
    }
    return b;
}

}  // namespace contentgen
