// The showcase's palace carriage, its marble tray and the wish banners.

#include <cmath>
#include <tuple>

#include "tools/common/Math.h"
#include "tools/content/Packages.h"
#include "tools/content/Shapes.h"

namespace contentgen {

using engine::ColliderShape;
using engine::NO_NODE;
using engine::NodeIndex;
using engine::PackageBuilder;
using engine::PackageChannel;
using engine::PackageClip;
using engine::QuatCurve;
using engine::Vec3Curve;
using engine::WrapMode;

namespace {

std::shared_ptr<const engine::Mesh> CarriageBody() {
    const auto red = Colour("CarriageRed", 0xB22222);
    const auto gold = Colour("CarriageGold", 0xE8B93A);
    const auto cream = Colour("CarriageWindow", 0xF6E3B4);
    const auto wood = Colour("CarriageWood", 0x4A2A14);
    MeshBuilder b;
    // The layers stack without gaps: the floor fills 0 to 0.2, the cabin 0.2 to 1.6, and the upper
    // trim's top at 1.66 is where the roof starts. Moving one height means moving those above it.
    b.Add(Box({2.2f, 0.2f, 3.0f}, wood), {0, 0.1f, 0});
    b.Add(Box({2.0f, 1.4f, 2.4f}, red), {0, 0.9f, 0});
    b.Add(Box({2.1f, 0.12f, 2.5f}, gold), {0, 0.25f, 0});
    b.Add(Box({2.1f, 0.12f, 2.5f}, gold), {0, 1.6f, 0});
    // Square roof: a four-sided frustum turned so its faces line up with the cabin.
    b.Add(Frustum(1.75f, 0.25f, 0.7f, gold, 4), {0, 1.66f, 0}, Euler(0, 45));
    // The roof ends at 1.66 + 0.7 = 2.36 and the ball's underside is at 2.26, so the ball sits 0.1
    // deep in the roof and shows no gap.
    b.Add(Ball(0.16f, gold, 10, 6), {0, 2.42f, 0});
    for (float side : {-1.0f, 1.0f}) {
        // The cabin wall is at x = 1.0 and the pane spans 0.99 to 1.03, so it is rooted in the
        // wall but stands proud of it. Flush faces would flicker.
        b.Add(Box({0.04f, 0.6f, 0.8f}, cream), {side * 1.01f, 1.0f, 0.45f});
        b.Add(Box({0.04f, 0.6f, 0.8f}, cream), {side * 1.01f, 1.0f, -0.45f});
    }
    // Only the +z end gets a window, which marks the front; the pane straddles the wall at z = 1.2
    // in the same way as the side panes.
    b.Add(Box({1.2f, 0.6f, 0.04f}, cream), {0, 1.0f, 1.21f});
    return Share(b.Build("CarriageBody"));
}

// A wheel turning about the x axis.
std::shared_ptr<const engine::Mesh> Wheel() {
    const auto wood = Colour("WheelWood", 0x3B2412);
    const auto gold = Colour("WheelHub", 0xE8B93A);
    MeshBuilder b;
    const float thick = 0.12f;
    // Frustum stands along +y; a quarter turn about z lays it along -x, then it is centred.
    const engine::Quat alongX = Euler(0, 0, 90);
    // After the quarter turn the disc spans x = -0.12 to 0; the shift of half its thickness
    // centres it on the node's origin, so the wheel spins in place without wobbling.
    b.Add(Frustum(0.55f, 0.55f, thick, wood, 20), {thick * 0.5f, 0, 0}, alongX);
    // The hub is twice as thick, 0.24, so its centring shift is a whole `thick`.
    b.Add(Frustum(0.14f, 0.14f, thick * 2, gold, 10), {thick, 0, 0}, alongX);
    // Each bar runs right through the hub, so four bars at 45 degree steps make eight spokes. They
    // are a tenth thicker than the disc, to show on both faces, and their half length of 0.5 stays
    // inside the 0.55 rim.
    for (int i = 0; i < 4; ++i) b.Add(Box({thick * 1.1f, 1.0f, 0.06f}, gold), {0, 0, 0}, Euler(static_cast<float>(i) * 45.0f, 0));
    return Share(b.Build("Wheel"));
}

// The origin is the middle of the ball, so the Idle sway and any scaling of the node act about
// that point and not about the top of the cord.
std::shared_ptr<const engine::Mesh> Lantern() {
    const auto red = Colour("LanternRed", 0xE53935);
    const auto gold = Colour("LanternGold", 0xE8B93A);
    MeshBuilder b;
    b.Add(Ball(0.3f, red, 14, 10), {0, 0, 0}, engine::Quat(1, 0, 0, 0), {1, 0.85f, 1});
    // The ball is squashed to a half height of 0.255, so a cap starting at 0.23 bites into it. The
    // lower cap starts at -0.31 because a frustum grows upwards from its position, ending at
    // -0.23.
    b.Add(Frustum(0.14f, 0.14f, 0.08f, gold, 10), {0, 0.23f, 0});
    b.Add(Frustum(0.14f, 0.14f, 0.08f, gold, 10), {0, -0.31f, 0});
    b.Add(Box({0.03f, 0.25f, 0.03f}, gold), {0, -0.45f, 0});
    b.Add(Box({0.03f, 0.3f, 0.03f}, gold), {0, 0.45f, 0});
    return Share(b.Build("Lantern"));
}

std::shared_ptr<const engine::Mesh> Plaque(std::uint32_t rgb) {
    MeshBuilder b;
    b.Add(Card({1.6f, 0.5f}, Colour("Plaque", rgb)));
    // The card's edges are at y = ±0.25 and the bars are 0.06 thick around ±0.28, so they meet the
    // edges exactly. Both bars name the same material and therefore merge into one part.
    b.Add(Box({1.7f, 0.06f, 0.04f}, Colour("PlaqueFrame", 0x6B3A1E)), {0, 0.28f, 0});
    b.Add(Box({1.7f, 0.06f, 0.04f}, Colour("PlaqueFrame", 0x6B3A1E)), {0, -0.28f, 0});
    return Share(b.Build("Plaque"));
}

}  // namespace

// Nodes are added parents first, because each child needs the index its parent's AddNode returned.
// The clips come last, since their channels refer to the collected indices of the root, body,
// wheels and lanterns.
PackageBuilder ShowcaseModel(const ShowcaseSounds& sounds) {
    PackageBuilder b;
    b.AddAudioClip("carriage_intro", sounds.carriageIntro);
    b.AddAudioClip("lantern_chime", sounds.lanternChime);

    // The clip names listed here must match the names of the clips added at the end of this
    // function.
    const NodeIndex root = b.AddNode(
        {.name = "PalaceCarriage",
         .animation = engine::PackageAnimation{.clips = {"Idle", "Run", "Turn"}, .defaultClip = "Idle", .playAutomatically = true}});
    // Tapping the cabin shows its plaque and plays the carriage's introduction.
    const NodeIndex body = b.AddNode({.name = "Body",
                                      .parent = root,
                                      .position = {0, 0.45f, 0},
                                      .mesh = CarriageBody(),
                                      .colliders = {{.shape = ColliderShape::Box, .center = {0, 1.0f, 0}, .size = {2.1f, 2.4f, 3.0f}}}});
    // The plaque starts inactive with playOnAwake set, so showing it is what starts the sound. Its
    // clip name must match the one registered above. At 3.0 over the body it clears the roof ball,
    // whose top is at 2.58.
    b.AddNode({.name = "Text_Body",
               .parent = body,
               .position = {0, 3.0f, 0},
               .mesh = Plaque(0xF7C948),
               .active = false,
               .audioSource = engine::PackageAudioSource{.clip = "carriage_intro", .loop = false, .playOnAwake = true}});

    const auto wheel = Wheel();
    // The order matters: left wheels have even indices and right wheels odd ones, and the Turn
    // clip picks each wheel's direction from that. The height of 0.55 equals the wheel radius, so
    // the rims touch y = 0.
    const struct {
        const char* name;
        Vec3 at;
    } WHEELS[] = {{"Wheel_FL", {-1.2f, 0.55f, 0.95f}},
                  {"Wheel_FR", {1.2f, 0.55f, 0.95f}},
                  {"Wheel_RL", {-1.2f, 0.55f, -0.95f}},
                  {"Wheel_RR", {1.2f, 0.55f, -0.95f}}};
    std::vector<NodeIndex> wheels;
    // All four nodes share one mesh but stay separate nodes, because the clips turn each wheel by
    // itself.
    for (const auto& w : WHEELS) wheels.push_back(b.AddNode({.name = w.name, .parent = root, .position = w.at, .mesh = wheel}));

    {
        const auto wood = Colour("ShaftWood", 0x4A2A14);
        MeshBuilder shaft;
        // The poles are 2.2 long around z = 2.6, so they start at 1.5, exactly at the front edge
        // of the carriage floor.
        shaft.Add(Box({0.1f, 0.1f, 2.2f}, wood), {-0.5f, 0, 0});
        shaft.Add(Box({0.1f, 0.1f, 2.2f}, wood), {0.5f, 0, 0});
        shaft.Add(Box({1.1f, 0.08f, 0.08f}, wood), {0, 0, 1.0f});
        b.AddNode({.name = "Shaft", .parent = root, .position = {0, 0.6f, 2.6f}, .mesh = Share(shaft.Build("Shaft"))});
    }

    // Lanterns: tapping one zooms it ("Planet") and shows its plaque with a chime ("Text").
    const auto lantern = Lantern();
    const auto lanternPlaque = Plaque(0xFFD54F);
    std::vector<NodeIndex> lanterns;
    for (const auto& [name, text, x] :
         {std::tuple{"Planet_LanternL", "Text_LanternL", -1.45f}, std::tuple{"Planet_LanternR", "Text_LanternR", 1.45f}}) {
        // The touch sphere is a little larger than the 0.3 ball, which makes the lantern easier to
        // hit.
        const NodeIndex l = b.AddNode({.name = name,
                                       .parent = root,
                                       .position = {x, 2.3f, 1.35f},
                                       .mesh = lantern,
                                       .colliders = {{.shape = ColliderShape::Sphere, .radius = 0.35f}}});
        // As a child of the lantern the plaque follows its sway and zoom. At scale 0.6 its lower
        // edge is at about 0.61, just above the cord's end at 0.6.
        b.AddNode({.name = text,
                   .parent = l,
                   .position = {0, 0.8f, 0},
                   .scale = Vec3(0.6f),
                   .mesh = lanternPlaque,
                   .active = false,
                   .audioSource = engine::PackageAudioSource{.clip = "lantern_chime", .loop = false, .playOnAwake = true}});
        // Left is stored before right; the Idle clip chooses the sway direction by this index.
        lanterns.push_back(l);
    }

    // Effects, switched one at a time by the effect buttons.
    {
        MeshBuilder sparkle;
        const auto gold = Colour("SparkleGold", 0xFFE07A);
        for (int i = 0; i < 16; ++i) {
            const float a = static_cast<float>(i) * engine::PI / 8.0f;
            // Sixteen gems stand 22.5 degrees apart on one circle, their heights cycling through
            // 0.8, 1.7, 2.6 and 3.5, so the ring reads as a cloud and not as a flat band.
            sparkle.Add(Gem(0.12f, 0.3f, gold), {tools::Cos(a) * 2.6f, 0.8f + 0.9f * static_cast<float>(i % 4), tools::Sin(a) * 2.6f});
        }
        b.AddNode({.name = "Effect_Sparkle", .parent = root, .mesh = Share(sparkle.Build("Sparkle")), .active = false});
        b.AddNode({.name = "Effect_Glow",
                   .parent = root,
                   .position = {0, 1.6f, 0},
                   .mesh = Share(Ball(2.8f, Colour("Glow", 0xFFD54F, 0.25f), 20, 12)),
                   .active = false});
        MeshBuilder petals;
        const auto pink = Colour("Petal", 0xF8A5C2);
        for (int i = 0; i < 24; ++i) {
            // Steps of 2.4 radians, about 137.5 degrees, are close to the golden angle, so petals
            // never line up in spokes while the radius grows from 0.8 to 2.87.
            const float a = static_cast<float>(i) * 2.4f;
            const float r = 0.8f + 0.09f * static_cast<float>(i);
            // The remainders scatter the tilts without a random generator, so the mesh is the same
            // on every run. Petal 3, for example, has pitch 111 % 90 = 21 and yaw 159.
            petals.Add(Card({0.18f, 0.12f}, pink), {tools::Cos(a) * r, 3.0f + 0.07f * static_cast<float>(i % 9), tools::Sin(a) * r},
                       Euler(static_cast<float>(i * 37 % 90), static_cast<float>(i * 53 % 360)));
        }
        b.AddNode({.name = "Effect_Petals", .parent = root, .mesh = Share(petals.Build("Petals")), .active = false});
    }

    // The built-in tray (shown by its key) and the two camera angles.
    {
        MeshBuilder tray;
        // The frustum grows upwards from its position, so starting at -0.3 puts the tray's top at
        // y = 0, where the wheels stand.
        tray.Add(Frustum(2.6f, 2.6f, 0.3f, Colour("TrayRed", 0xB71C1C), 32), {0, -0.3f, 0});
        tray.Add(Frustum(2.7f, 2.7f, 0.08f, Colour("TrayGold", 0xE8B93A), 32), {0, -0.08f, 0});
        b.AddNode({.name = "Tray_red", .parent = root, .mesh = Share(tray.Build("TrayRed")), .active = false});
    }
    b.AddNode({.name = "point_front", .parent = root, .position = {0, 1.5f, 6.0f}, .rotation = Euler(0, 0)});
    b.AddNode({.name = "point_side", .parent = root, .position = {6.0f, 1.5f, 0}, .rotation = Euler(0, 90)});

    // Idle: the lanterns sway. Paused while a lantern is zoomed.
    {
        PackageClip idle{.name = "Idle", .wrapMode = WrapMode::Loop};
        for (size_t i = 0; i < lanterns.size(); ++i) {
            // Opposite signs make the lanterns mirror each other: at t = 1 the left one is at 8
            // degrees and the right one at -8.
            const float phase = i == 0 ? 1.0f : -1.0f;
            // The sine has a period of 4 s, the clip's length, so the first and last keys agree
            // and the loop has no jump. QuatKeys calls the lambda at once, so capturing the loop's
            // locals by reference is fine.
            idle.channels.push_back({.node = lanterns[i], .rotation = QuatKeys(4.0f, 0.5f, [&](float t) {
                                                              return Euler(0, 0, phase * 8.0f * tools::Sin(t * engine::PI / 2.0f));
                                                          })});
        }
        b.AddClip(std::move(idle));
    }
    // Run: rolls two of its own metres forward and back, wheels turning with the ground. The root
    // moves in the space of whatever holds it, which the showcase does not shrink with the model
    // (it shows the model at a tenth), so the root's path is authored at that tenth.
    {
        PackageClip run{.name = "Run", .wrapMode = WrapMode::Loop};
        // Distance in the model's own metres: it rises to 2 at t = 2 and is back to 0 at t = 4,
        // which closes the loop for both the root and the wheels.
        auto distance = [](float t) { return t <= 2.0f ? t : 4.0f - t; };
        constexpr float SHOWN_SCALE = 0.1f;
        run.channels.push_back(
            {.node = root, .position = Vec3Keys(4.0f, 0.5f, [&](float t) { return Vec3(0, 0, SHOWN_SCALE * distance(t)); })});
        // The body bobs by 0.05 on every odd quarter second. The key values include the rest
        // height of 0.45, which must follow the body node's position. The last key has index 16,
        // even like the first, so the loop closes.
        run.channels.push_back({.node = body, .position = Vec3Keys(4.0f, 0.25f, [&](float t) {
                                                  return Vec3(0, 0.45f + (static_cast<int>(std::lround(t * 4.0f)) % 2 ? 0.05f : 0.0f), 0);
                                              })});
        // Distance over radius is the rolling angle in radians: 1 m / 0.55 = 1.82, or about 104
        // degrees. The distance is unscaled because the wheels shrink with the model. The 0.55
        // must stay equal to the radius in Wheel().
        for (NodeIndex w : wheels)
            run.channels.push_back(
                {.node = w, .rotation = QuatKeys(4.0f, 0.25f, [&](float t) { return Euler(distance(t) / 0.55f * engine::RAD2DEG, 0); })});
        b.AddClip(std::move(run));
    }
    // Turn: one full turn on the spot, the wheels of each side turning opposite ways.
    {
        PackageClip turn{.name = "Turn", .wrapMode = WrapMode::Once};
        // Keys are 30 degrees apart and end at 360. Start and end are the same rotation, so
        // without the keys between them there would be no turn to see.
        turn.channels.push_back({.node = root, .rotation = QuatKeys(3.0f, 0.25f, [](float t) { return Euler(0, 120.0f * t); })});
        for (size_t i = 0; i < wheels.size(); ++i) {
            // Even indices, the left wheels, roll the way Run rolls forward, and the right ones
            // roll back. After 3 s they stand at ±450 degrees, a quarter turn from rest, where the
            // spokes look unchanged.
            const float side = (i % 2 == 0) ? 1.0f : -1.0f;
            turn.channels.push_back(
                {.node = wheels[i], .rotation = QuatKeys(3.0f, 0.25f, [&](float t) { return Euler(side * 150.0f * t, 0); })});
        }
        b.AddClip(std::move(turn));
    }
    return b;
}

PackageBuilder MarbleTray() {
    PackageBuilder b;
    MeshBuilder tray;
    // The slab's top is at y = 0, as on the built-in tray. Its base at -0.25 rests on the step,
    // which fills -0.43 to -0.25.
    tray.Add(Frustum(2.8f, 2.8f, 0.25f, Colour("Marble", 0xF4F4EF), 40), {0, -0.25f, 0});
    tray.Add(Frustum(3.1f, 3.0f, 0.18f, Colour("MarbleStep", 0xD7D7D0), 40), {0, -0.43f, 0});
    for (int i = 0; i < 12; ++i) {
        const float a = static_cast<float>(i) * engine::PI / 6.0f;
        // The blocks stand on the step, from -0.25 to -0.15, in a ring outside the slab's edge at
        // 2.8.
        tray.Add(Box({0.12f, 0.1f, 0.12f}, Colour("MarbleCarving", 0xBDBDB5)), {tools::Cos(a) * 2.95f, -0.2f, tools::Sin(a) * 2.95f});
    }
    b.AddNode({.name = "tray_marble", .mesh = Share(tray.Build("MarbleTray"))});
    return b;
}

PackageBuilder Wish(const std::string& key, WishLook look, float height) {
    PackageBuilder b;
    auto banner = std::make_shared<engine::Texture>();
    {
        const engine::io::Image image = BannerPicture(look);
        banner->name = key + "_banner";
        banner->width = image.width;
        banner->height = image.height;
        // The picture holds three bytes per pixel and the texture four, so each pixel gains an
        // opaque alpha of 255. The byte count must be a multiple of three, or the last read runs
        // past the end.
        for (size_t i = 0; i < image.pixels.size(); i += 3)
            banner->rgba.insert(banner->rgba.end(), {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], 255});
    }
    // The height sits on the root and the clip moves only its children, so the keys stay
    // independent of `height`.
    const NodeIndex root = b.AddNode(
        {.name = key, .position = {0, height, 0}, .animation = engine::PackageAnimation{.clips = {"Float"}, .defaultClip = "Float"}});
    MeshBuilder face;
    face.Add(Card({4.0f, 1.0f}, Textured(key + "_banner", banner)));
    face.Add(Box({4.3f, 0.08f, 0.08f}, Colour("BannerRod", 0x8B5A2B)), {0, 0.55f, 0});
    const NodeIndex flag = b.AddNode({.name = "Banner", .parent = root, .mesh = Share(face.Build("Banner"))});
    const auto gem = Share(Gem(0.25f, 0.6f, Colour("WishStar", look == WishLook::NewSpring ? 0xF7C948 : 0xE53935)));
    std::vector<NodeIndex> stars;
    for (int i = 0; i < 4; ++i) {
        // Four stars span 5.2 evenly: x = -2.6, -0.87, 0.87 and 2.6. The outer two stand beyond
        // the rod's ends at ±2.15.
        const float x = -2.6f + static_cast<float>(i) * (5.2f / 3.0f);
        stars.push_back(b.AddNode({.name = "Star_" + std::to_string(i + 1), .parent = root, .position = {x, 0.9f, 0}, .mesh = gem}));
    }
    PackageClip floatClip{.name = "Float", .wrapMode = WrapMode::Loop};
    // One sine period fills the 3 s clip, so it loops smoothly. Keys every half second fall 60
    // degrees apart and miss the crest, so the highest key is about 0.13, not 0.15.
    floatClip.channels.push_back({.node = flag, .position = Vec3Keys(3.0f, 0.5f, [](float t) {
                                                    return Vec3(0, 0.15f * tools::Sin(t * 2.0f * engine::PI / 3.0f), 0);
                                                })});
    // Each star makes one full turn in 3 s, so the loop's end meets its start.
    for (NodeIndex s : stars)
        floatClip.channels.push_back({.node = s, .rotation = QuatKeys(3.0f, 0.5f, [](float t) { return Euler(0, 120.0f * t); })});
    b.AddClip(std::move(floatClip));
    return b;
}

}  // namespace contentgen
