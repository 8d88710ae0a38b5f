// The palace of the treasure hunt: a walled palace on a north-south axis with its eight halls,
// coin boxes in twelve areas of the courtyards, bomb boxes, the mascot, seven pass-through gates
// and camera points.
//
// The hunt hides every direct child of the palace when it deals the boxes and shows only the
// dealt boxes, the mascot and the gates again, so the architecture is drawn by the palace object
// itself (one merged mesh) and every child is a named part of the game.

#include <glm/gtx/quaternion.hpp>

#include <cmath>
#include <cstdio>
#include <map>

#include "tools/common/Math.h"
#include "tools/content/Packages.h"
#include "tools/content/Shapes.h"

namespace contentgen {

using engine::ColliderShape;
using engine::NodeIndex;
using engine::PackageBuilder;
using engine::PackageClip;
using engine::QuatCurve;
using engine::WrapMode;

namespace {

struct Hall {
    const char* anchor;  // the hall label's anchor
    float x, z, width, depth, height;
    bool gate;
};

// South (-z) to north, then the west and east palaces.
constexpr Hall HALLS[] = {
    {"label_wumen", 0.0f, -21.0f, 10.0f, 3.0f, 3.0f, true},       {"label_taihedian", 0.0f, -9.0f, 12.0f, 6.0f, 4.0f, false},
    {"label_baohedian", 0.0f, 0.0f, 9.0f, 4.5f, 3.2f, false},     {"label_qianqingmen", 0.0f, 7.0f, 6.0f, 2.5f, 2.4f, true},
    {"label_qianqinggong", 0.0f, 13.0f, 9.0f, 4.5f, 3.4f, false}, {"label_shenwumen", 0.0f, 21.5f, 7.0f, 2.5f, 2.8f, true},
    {"label_cininggong", -10.0f, 4.0f, 6.0f, 4.0f, 2.6f, false},  {"label_ningshougong", 10.0f, 10.0f, 6.0f, 4.0f, 2.6f, false},
};

// The centre of each of the twelve areas, and where its slots stand around it.
constexpr engine::Vec2 AREAS[12] = {{-6, -17}, {6, -17}, {-7, -4}, {7, -4}, {-5, 4},    {5, 4},
                                    {-10, 9},  {10, 15}, {-5, 17}, {5, 17}, {-12, -10}, {12, -10}};
constexpr engine::Vec2 SLOT_OFFSETS[] = {{-1.2f, 0.0f}, {1.2f, 0.0f}, {0.0f, 1.4f}};
constexpr int SLOTS_PER_AREA = 3;

struct Gate {
    float x, z, yaw;
};
constexpr Gate GATES[7] = {{0, -18, 0}, {-13, -2, 90}, {13, -2, 90}, {-13, 14, 90}, {13, 4, 90}, {1.5f, 17.8f, 0}, {-9, -14, 0}};

constexpr float ROOF_RATIO = 0.45f;  // roof height per hall height

engine::Mesh UnitRoof(const engine::Material& tile, const engine::Material& tileRow) {
    // A hip roof: a four-sided frustum turned so that its base is the square -0.5..0.5, its top a
    // small square where the ridge sits, laid in rows of tiles of two shades, so that a roof seen
    // from close by still reads as a sloping roof and not as a flat plane.
    constexpr int ROWS = 6;
    constexpr float BASE = 0.70710678f, TOP = 0.70710678f * 0.18f;
    MeshBuilder b;
    for (int row = 0; row < ROWS; ++row) {
        const float t0 = static_cast<float>(row) / ROWS, t1 = static_cast<float>(row + 1) / ROWS;
        b.Add(Frustum(BASE + (TOP - BASE) * t0, BASE + (TOP - BASE) * t1, 1.0f / ROWS, row % 2 == 0 ? tile : tileRow, 4), Vec3(0, t0, 0),
              Euler(0, 45));
    }
    return b.Build("Roof");
}

// The palace seen from a person's height, as a player looks at it when it is set down: yellow roofs
// of the halls on the axis with dark ridges and painted green eaves, green roofs on the west and
// east palaces, red walls on white terraces, and every courtyard a paved field of its own between
// its halls, the side palaces in gardens.
std::shared_ptr<const engine::Mesh> Architecture() {
    const auto stone = Colour("Paving", 0xA39B8E);
    const auto joint = Colour("PavingJoint", 0x8A8276);
    const auto courtLight = Colour("CourtPaving", 0xCFC6B4);
    const auto courtDark = Colour("InnerCourtPaving", 0xBDB3A0);
    const auto garden = Colour("Garden", 0x6F9E58);
    const auto path = Colour("ImperialWay", 0xE6DDCB);
    const auto marble = Colour("Terrace", 0xF2EEE6);
    const auto wall = Colour("PalaceWall", 0xA8231C);
    const auto dark = Colour("Doorway", 0x2A120E);
    const auto tile = Colour("GlazedTile", 0xF0B429);
    const auto greenTile = Colour("GreenGlazedTile", 0x3C8D5A);
    const auto ridge = Colour("RoofRidge", 0x8C4E10);
    const auto eaves = Colour("PaintedEaves", 0x1E6F6A);
    const engine::Mesh roof = UnitRoof(tile, Colour("GlazedTileRow", 0xC98A14));
    const engine::Mesh greenRoof = UnitRoof(greenTile, Colour("GreenGlazedTileRow", 0x2B6B43));
    MeshBuilder b;
    b.Add(Box({32.0f, 0.4f, 46.0f}, stone), {0, -0.2f, 0});
    // Paving joints every two metres, so the ground reads as a paved court from close by.
    for (float x = -14.0f; x <= 14.0f; x += 2.0f) b.Add(Box({0.06f, 0.01f, 45.0f}, joint), {x, 0.005f, 0});
    for (float z = -22.0f; z <= 22.0f; z += 2.0f) b.Add(Box({31.0f, 0.01f, 0.06f}, joint), {0, 0.005f, z});
    // The courtyards on the axis, each between two halls, in alternating paving; the side
    // palaces stand in gardens.
    const float courts[][2] = {{-19.0f, -12.5f}, {-5.5f, -2.5f}, {2.5f, 5.5f}, {8.5f, 10.5f}, {15.5f, 20.0f}};
    for (size_t i = 0; i < std::size(courts); ++i) {
        const float z0 = courts[i][0], z1 = courts[i][1];
        b.Add(Box({18.0f, 0.02f, z1 - z0}, i % 2 == 0 ? courtLight : courtDark), {0, 0.012f, (z0 + z1) * 0.5f});
    }
    for (const Hall& h : HALLS)
        if (h.x != 0.0f) b.Add(Box({h.width + 4.0f, 0.02f, h.depth + 5.0f}, garden), {h.x, 0.016f, h.z});
    b.Add(Box({3.0f, 0.04f, 44.0f}, path), {0, 0.025f, 0});
    // The outer wall with a tiled top.
    for (float side : {-1.0f, 1.0f}) {
        b.Add(Box({0.6f, 2.0f, 46.0f}, wall), {side * 15.7f, 1.0f, 0});
        b.Add(Box({32.0f, 2.0f, 0.6f}, wall), {0, 1.0f, side * 22.7f});
        b.Add(Box({0.9f, 0.2f, 46.0f}, tile), {side * 15.7f, 2.1f, 0});
        b.Add(Box({32.0f, 0.2f, 0.9f}, tile), {0, 2.1f, side * 22.7f});
    }
    for (const Hall& h : HALLS) {
        const Vec3 at(h.x, 0, h.z);
        const float top = 0.6f + h.height;
        b.Add(Box({h.width + 1.5f, 0.6f, h.depth + 1.5f}, marble), at + Vec3(0, 0.3f, 0));
        b.Add(Box({h.width, h.height, h.depth}, wall), at + Vec3(0, 0.6f + h.height * 0.5f, 0));
        // Painted eaves under the roof, then the roof with its ridge.
        b.Add(Box({h.width + 0.3f, 0.35f, h.depth + 0.3f}, eaves), at + Vec3(0, top - 0.17f, 0));
        const float roofHeight = h.height * ROOF_RATIO;
        b.Add(h.x == 0.0f ? roof : greenRoof, at + Vec3(0, top, 0), Quat(1, 0, 0, 0), {h.width + 1.2f, roofHeight, h.depth + 1.2f});
        b.Add(Box({(h.width + 1.2f) * 0.2f + 0.4f, 0.3f, 0.35f}, ridge), at + Vec3(0, top + roofHeight, 0));
        // Doorways on the south face (and through the gates).
        const int doors = h.gate ? 3 : 1;
        for (int d = 0; d < doors; ++d) {
            const float dx = (static_cast<float>(d) - static_cast<float>(doors - 1) * 0.5f) * h.width * 0.3f;
            const float doorHeight = h.height * (h.gate ? 0.6f : 0.45f);
            for (float face : {-1.0f, 1.0f}) {
                if (!h.gate && face > 0) continue;
                b.Add(Box({1.0f, doorHeight, 0.05f}, dark), at + Vec3(dx, 0.6f + doorHeight * 0.5f, face * (h.depth * 0.5f + 0.03f)));
            }
        }
    }
    return Share(b.Build("Palace"));
}

std::shared_ptr<const engine::Texture> NumberTexture(const std::string& text, std::uint32_t rgb) {
    const engine::io::Image image = NumberPicture(text, rgb);
    auto t = std::make_shared<engine::Texture>();
    t->name = "GoldExchange" + text;
    t->width = image.width;
    t->height = image.height;
    t->rgba = image.pixels;
    return t;
}

struct ChestLook {
    std::shared_ptr<const engine::Mesh> body;
    std::shared_ptr<const engine::Mesh> lid;
};

ChestLook Chest(std::uint32_t woodRgb, std::uint32_t bandRgb, const std::string& name) {
    const auto wood = Colour(name + "Wood", woodRgb);
    const auto band = Colour(name + "Band", bandRgb);
    MeshBuilder body;
    body.Add(Box({1.0f, 0.5f, 0.7f}, wood), {0, 0.45f, 0});
    body.Add(Box({1.04f, 0.08f, 0.74f}, band), {0, 0.66f, 0});
    body.Add(Box({0.1f, 0.52f, 0.74f}, band), {-0.3f, 0.45f, 0});
    body.Add(Box({0.1f, 0.52f, 0.74f}, band), {0.3f, 0.45f, 0});
    body.Add(Box({0.16f, 0.16f, 0.04f}, band), {0, 0.6f, 0.37f});
    // The chest stands on four short feet so it is seen above the paving.
    for (float x : {-0.42f, 0.42f})
        for (float z : {-0.27f, 0.27f}) body.Add(Box({0.12f, 0.2f, 0.12f}, band), {x, 0.1f, z});
    MeshBuilder lid;
    lid.Add(Box({1.0f, 0.2f, 0.7f}, wood), {0, 0.1f, 0.35f});
    lid.Add(Box({1.04f, 0.06f, 0.74f}, band), {0, 0.21f, 0.35f});
    return {Share(body.Build(name + "Body")), Share(lid.Build(name + "Lid"))};
}

}  // namespace

PackageBuilder Palace(const PalaceValues& values) {
    PackageBuilder b;
    const NodeIndex root = b.AddNode({.name = "Palace", .mesh = Architecture()});

    // Hall anchors, above each hall's roof; the game keeps its hall labels over them.
    for (const Hall& h : HALLS)
        b.AddNode(
            {.name = h.anchor, .parent = root, .position = {h.x, 0.6f + h.height * (1.0f + ROOF_RATIO) + 1.5f, h.z}, .active = false});
    // Camera points for the walk-in view.
    b.AddNode({.name = "Camera_overview", .parent = root, .position = {0, 30.0f, -40.0f}, .rotation = Euler(35, 0), .active = false});
    b.AddNode({.name = "Camera_wumen", .parent = root, .position = {0, 1.7f, -26.0f}, .active = false});
    b.AddNode({.name = "Camera_taihedian", .parent = root, .position = {0, 1.7f, -14.0f}, .rotation = Euler(-5, 0), .active = false});

    const ChestLook coinChest = Chest(0x8B4A1C, 0xE8B93A, "CoinChest");
    const ChestLook bombChest = Chest(0x3A1850, 0xD0302E, "BombChest");
    const auto coinGlow = [] {
        MeshBuilder m;
        m.Add(Ball(0.6f, Colour("ChestGlow", 0xFFD54F, 0.5f), 14, 8));
        for (int i = 0; i < 6; ++i) {
            const float a = static_cast<float>(i) * engine::PI / 3.0f;
            m.Add(Frustum(0.14f, 0.14f, 0.04f, Colour("Coin", 0xF7C948), 12),
                  {tools::Cos(a) * 0.5f, 0.3f + 0.1f * static_cast<float>(i % 3), tools::Sin(a) * 0.5f},
                  Euler(70, static_cast<float>(i) * 60.0f));
        }
        return Share(m.Build("ChestOpenEffect"));
    }();
    const auto bombBlast = [] {
        MeshBuilder m;
        m.Add(Ball(0.7f, Colour("PurpleBuff", 0x9C27B0, 0.55f), 14, 8));
        for (int i = 0; i < 8; ++i) {
            const float a = static_cast<float>(i) * engine::PI / 4.0f;
            const Vec3 dir(tools::Cos(a), 0.15f * static_cast<float>(i % 2), tools::Sin(a));
            m.Add(Gem(0.12f, 0.5f, Colour("PurpleSpark", 0xE040FB)), dir * 0.8f, glm::rotation(Vec3(0, 1, 0), glm::normalize(dir)));
        }
        return Share(m.Build("PurpleBuffV2"));
    }();
    std::map<std::string, std::shared_ptr<const engine::Mesh>> numbers;
    auto numberCard = [&](const std::string& text, std::uint32_t rgb) {
        auto& mesh = numbers[text];
        if (!mesh) mesh = Share(Card({1.2f, 0.6f}, Textured("GoldExchange" + text, NumberTexture(text, rgb))));
        return mesh;
    };

    PackageClip open{.name = "OpenAnimation", .wrapMode = WrapMode::Once};
    QuatCurve lift;
    lift.times = {0.0f, 0.3f, 0.6f};
    lift.values = {Euler(0, 0), Euler(-50, 0), Euler(-100, 0)};

    // A box: the slot carries the collider that taps and the approach ray hit; its open
    // animation is found under the second child of "NewBlueprint".
    auto addBox = [&](const std::string& name, const Vec2& at, const ChestLook& chest, const char* effectName,
                      const std::shared_ptr<const engine::Mesh>& effect, const std::vector<std::string>& numberNames,
                      std::uint32_t numberRgb) {
        const NodeIndex slot =
            b.AddNode({.name = name,
                       .parent = root,
                       .position = {at.x, 0, at.y},
                       .colliders = {{.shape = ColliderShape::Box, .center = {0, 0.45f, 0}, .size = {1.1f, 0.9f, 0.8f}}}});
        const NodeIndex blueprint = b.AddNode({.name = "NewBlueprint", .parent = slot});
        b.AddNode({.name = "ChestBody", .parent = blueprint, .mesh = chest.body});
        const NodeIndex hinge = b.AddNode({.name = "ChestLid", .parent = blueprint, .position = {0, 0.7f, -0.35f}});
        const NodeIndex pivot = b.AddNode({.name = "LidPivot",
                                           .parent = hinge,
                                           .animation = engine::PackageAnimation{
                                               .clips = {"OpenAnimation"}, .defaultClip = "OpenAnimation", .playAutomatically = false}});
        b.AddNode({.name = "LidMesh", .parent = pivot, .mesh = chest.lid});
        open.channels.push_back({.node = pivot, .rotation = lift});
        b.AddNode({.name = effectName, .parent = slot, .position = {0, 0.9f, 0}, .mesh = effect, .active = false});
        for (const std::string& number : numberNames)
            b.AddNode({.name = "GoldExchange" + number,
                       .parent = slot,
                       .position = {0, 1.9f, 0},
                       .mesh = numberCard(number, numberRgb),
                       .active = false});
    };

    std::vector<std::string> coinNumbers, bombNumbers;
    for (int v : values.coinValues) coinNumbers.push_back("+" + std::to_string(v));
    for (int w : values.bombLosses) bombNumbers.push_back("-" + std::to_string(w));

    // Coin slots in child order: the first slot of every area, then the second of every area,
    // then the third; so the first twelve slots are one per area.
    std::vector<Vec2> coinSpots;
    for (int k = 0; k < SLOTS_PER_AREA; ++k)
        for (int area = 0; area < 12; ++area) {
            const Vec2 at = AREAS[area] + SLOT_OFFSETS[k];
            coinSpots.push_back(at);
            addBox("GoldCoin_Area" + std::to_string(area + 1) + "_" + std::to_string(k + 1), at, coinChest, "ChestOpenEffect", coinGlow,
                   coinNumbers, 0xFFD54F);
        }
    // Bomb slot k stands on coin slot k: it is only dealt where that coin box is not shown.
    for (int k = 0; k < 12; ++k) {
        char name[16];
        std::snprintf(name, sizeof name, "BombBox_%02d", k + 1);
        addBox(name, coinSpots[static_cast<size_t>(k)], bombChest, "PurpleBuffV2", bombBlast, bombNumbers, 0xFF4D4D);
    }
    b.AddClip(std::move(open));

    // The mascot by the imperial way, facing the entrance; tapping it opens the antique exchange.
    {
        const auto fur = Colour("MascotFur", 0x8FD3F4);
        const auto belly = Colour("MascotBelly", 0xF4FBFF);
        const auto eye = Colour("MascotEye", 0x1B1B1B);
        const auto crown = Colour("MascotCrown", 0xF7C948);
        MeshBuilder m;
        m.Add(Ball(0.8f, fur, 18, 12));
        m.Add(Ball(0.5f, belly, 14, 8), {0, -0.15f, 0.45f}, Quat(1, 0, 0, 0), {1, 1, 0.6f});
        m.Add(Ball(0.09f, eye, 8, 6), {-0.25f, 0.25f, 0.72f});
        m.Add(Ball(0.09f, eye, 8, 6), {0.25f, 0.25f, 0.72f});
        m.Add(Frustum(0.18f, 0.0f, 0.35f, fur, 8), {-0.45f, 0.6f, 0}, Euler(0, 0, 25));
        m.Add(Frustum(0.18f, 0.0f, 0.35f, fur, 8), {0.45f, 0.6f, 0}, Euler(0, 0, -25));
        m.Add(Frustum(0.3f, 0.36f, 0.2f, crown, 10), {0, 0.72f, 0});
        const NodeIndex lumo = b.AddNode({.name = "Lumo",
                                          .parent = root,
                                          .position = {3.5f, 0, -15.0f},
                                          .rotation = Euler(0, 180),
                                          .colliders = {{.shape = ColliderShape::Sphere, .center = {0, 0.9f, 0}, .radius = 0.9f}},
                                          .animation = engine::PackageAnimation{.clips = {"MascotIdle"}, .defaultClip = "MascotIdle"}});
        const NodeIndex body =
            b.AddNode({.name = "MascotBody", .parent = lumo, .position = {0, 0.9f, 0}, .mesh = Share(m.Build("Mascot"))});
        PackageClip idle{.name = "MascotIdle", .wrapMode = WrapMode::Loop};
        idle.channels.push_back({.node = body, .position = Vec3Keys(2.0f, 0.25f, [](float t) {
                                                   return Vec3(0, 0.9f + 0.12f * tools::Sin(t * engine::PI), 0);
                                               })});
        b.AddClip(std::move(idle));
    }

    // Pass-through gates: tapping one takes the palace to another.
    {
        MeshBuilder m;
        const auto red = Colour("GateRed", 0xB71C1C);
        const auto green = Colour("GateBeam", 0x1E6F6A);
        m.Add(Box({0.25f, 2.2f, 0.25f}, red), {-0.9f, 1.1f, 0});
        m.Add(Box({0.25f, 2.2f, 0.25f}, red), {0.9f, 1.1f, 0});
        m.Add(Box({2.6f, 0.25f, 0.35f}, green), {0, 2.3f, 0});
        m.Add(Box({2.2f, 0.15f, 0.25f}, red), {0, 1.95f, 0});
        m.Add(Card({1.55f, 1.8f}, Colour("GatePortal", 0x4DD0E1, 0.4f)), {0, 0.95f, 0});
        const auto gate = Share(m.Build("Gate"));
        for (int i = 0; i < 7; ++i)
            b.AddNode({.name = "Pass-throughGate_" + std::to_string(i + 1),
                       .parent = root,
                       .position = {GATES[i].x, 0, GATES[i].z},
                       .rotation = Euler(0, GATES[i].yaw),
                       .mesh = gate,
                       .colliders = {{.shape = ColliderShape::Box, .center = {0, 1.2f, 0}, .size = {2.6f, 2.5f, 0.5f}}}});
    }
    return b;
}

}  // namespace contentgen
