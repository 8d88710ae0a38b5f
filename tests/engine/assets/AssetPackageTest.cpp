/*
 * Builds asset packages in memory, reads them back and checks what the reader makes of good and
 * damaged bytes. Sample fills a PackageBuilder with two root objects, clips and a sound; its GLB
 * goes through OpenAssetPackage, and Instantiate turns a template into live engine objects that
 * are compared with the input. Refusal tests start from a small good package, change its bytes or
 * its JSON and look for a fragment of the error message. They rely on the GLB layout: a 12-byte
 * header, an 8-byte chunk header, the JSON from byte 20, then the binary chunk.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "support/GlbJson.h"
#include "support/TestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

using testsupport::EditJson;
using testsupport::JsonChunk;
using testsupport::TempDir;

// A 660 Hz tone encoded to MP3 at lame's default bit rate.
std::vector<uint8_t> MakeMp3(const TempDir& dir, double seconds) {
    return testsupport::MakeMp3(dir.Path(), {.seconds = seconds, .frequency = 660, .name = "s"});
}

bool Near(const Vec3& a, const Vec3& b, float eps = 1e-4f) { return glm::length(a - b) < eps; }
// A quaternion and its negative are the same rotation, so the dot product may be near 1 or near
// -1.
bool Near(const Quat& a, const Quat& b, float eps = 1e-4f) { return std::abs(std::abs(glm::dot(a, b)) - 1.0f) < eps; }

std::shared_ptr<const Texture> Checker() {
    auto t = std::make_shared<Texture>();
    t->name = "checker";
    t->width = 2;
    t->height = 2;
    // Four RGBA texels, 2 * 2 * 4 = 16 bytes. The colours all differ, so swapped rows or columns
    // would show, and the last alpha of 128 shows whether transparency survives.
    t->rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
    return t;
}

// A showcase-like model and a tray, in the shape the content generator makes them.
struct Sample {
    // Body and mesh sizes differ on each axis, so a swapped axis would show when the bounds are
    // read back.
    std::shared_ptr<const Mesh> body = std::make_shared<const Mesh>(
        MakeBoxMesh({2, 1, 4}, Material{.name = "paint", .baseColor = {0.8f, 0.1f, 0.1f, 1}, .baseColorTexture = Checker()}));
    std::shared_ptr<const Mesh> planet = std::make_shared<const Mesh>(MakeSphereMesh(0.5f, Material{.baseColor = {0, 0, 1, 1}}));
    PackageBuilder builder;
    // Kept as a member so that a test can compare the rotation it reads back with the very value
    // that was written.
    Quat pointTurn = EulerToQuat({0, 135, 0});

    // Parents are added before their children because a child names its parent by the index
    // AddNode returned. Clips come last for the same reason: their channels refer to node indices.
    // The nodes name clips and sounds by string, so those may be added afterwards.
    explicit Sample(std::vector<uint8_t> mp3) {
        // The clips named here are added further down. The first node added becomes template 0,
        // which the tests instantiate by that number.
        const NodeIndex model = builder.AddNode({.name = "Car",
                                                 .position = {1, 2, 3},
                                                 .rotation = EulerToQuat({0, 30, 0}),
                                                 .mesh = body,
                                                 .colliders = {{.shape = ColliderShape::Box, .center = {0.5f, 0, 0}, .size = {2, 1, 4}}},
                                                 .animation = PackageAnimation{.clips = {"Spin", "OpenAnimation"}, .defaultClip = "Spin"},
                                                 .animator = AnimatorDef{.bools = {{.name = "Move", .clipWhenTrue = "OpenAnimation"}}},
                                                 .body = PackageBody{.useGravity = false}});
        builder.AddNode({.name = "Effect_fire", .parent = model, .active = false});
        const NodeIndex planetNode = builder.AddNode({.name = "Planet",
                                                      .parent = model,
                                                      .position = {0, 1, 0},
                                                      .scale = {2, 2, 2},
                                                      .mesh = planet,
                                                      .tag = "planet",
                                                      .layer = 3,
                                                      .colliders = {{.shape = ColliderShape::Sphere, .radius = 0.5f, .isTrigger = true}}});
        // An inactive node with a sound: it lets the tests see that a source on a hidden object
        // neither plays nor decodes its clip.
        builder.AddNode({.name = "Text",
                         .parent = planetNode,
                         .active = false,
                         .audioSource = PackageAudioSource{.clip = "Sound/intro", .volume = 0.7f}});
        // No sound of this name is put in the package, so the clip has to come from the
        // resolveClip callback given to Instantiate.
        builder.AddNode({.name = "Bell", .parent = planetNode, .audioSource = PackageAudioSource{.clip = "Sound/app_bell", .loop = true}});
        builder.AddNode({.name = "point_front", .parent = model, .position = {0, 0, -3}, .rotation = pointTurn});
        // With no parent this node is a second root, and so a second template.
        builder.AddNode(
            {.name = "Tray", .mesh = std::make_shared<const Mesh>(MakePlaneMesh({3, 3})), .colliders = {{.shape = ColliderShape::Mesh}}});
        // The channel turns the planet, not the node that owns the animation. Halfway through its
        // 2 s the yaw is 45.
        builder.AddClip(
            {.name = "Spin",
             .wrapMode = WrapMode::Loop,
             .channels = {{.node = planetNode,
                           .rotation = QuatCurve{Interpolation::Linear, {0, 2}, {EulerToQuat({0, 0, 0}), EulerToQuat({0, 90, 0})}}}}});
        // Starts from the node's own position and raises y from 2 to 4 over one second, leaving x
        // and z alone.
        builder.AddClip(
            {.name = "OpenAnimation",
             .channels = {{.node = model, .position = Vec3Curve{Interpolation::Linear, {0, 1}, {Vec3(1, 2, 3), Vec3(1, 4, 3)}}}}});
        // The one sound stored in the package itself. The bytes are moved in, so the builder owns
        // them from here on.
        builder.AddAudioClip("Sound/intro", std::move(mp3));
    }
};

}  // namespace

TEST(AssetPackage, RoundTripKeepsTemplatesHierarchyPosesExtrasAndClips) {
    TempDir dir;
    auto mp3 = MakeMp3(dir, 1.0);
    ASSERT_FALSE(mp3.empty());
    Sample sample(mp3);
    const fs::path file = dir.Path() / "A71688707412000";  // cache files carry no extension
    ASSERT_TRUE(sample.builder.WriteGlb(file));

    auto opened = OpenAssetPackage(file);
    ASSERT_TRUE(opened) << opened.ErrorMessage();
    std::shared_ptr<const AssetPackage> package = opened.Value();
    // Only nodes without a parent are templates, listed in the order they were added; the children
    // of Car do not appear.
    EXPECT_EQ(package->Templates(), (std::vector<std::string>{"Car", "Tray"}));
    EXPECT_EQ(package->ClipNames(), (std::vector<std::string>{"Spin", "OpenAnimation"}));
    EXPECT_TRUE(package->Warnings().empty()) << package->Warnings().front();
    fs::remove(file);  // the templates live on without the file

    Engine engine;
    // Supplies a silent clip under the requested name, so a source whose sound is not in the
    // package can still be given one.
    Object* car = package->Instantiate(engine, 0, {.resolveClip = [](const std::string& name) {
                                           auto clip = std::make_shared<AudioClip>();
                                           clip->name = name;
                                           clip->samples.assign(4410, 0.0f);
                                           return std::shared_ptr<const AudioClip>(clip);
                                       }});
    ASSERT_NE(car, nullptr);
    EXPECT_TRUE(Near(car->LocalPosition(), {1, 2, 3}));
    EXPECT_TRUE(Near(car->LocalRotation(), EulerToQuat({0, 30, 0})));
    // Only direct children count: Text and Bell hang below Planet. Their order is the order in
    // which they were added.
    ASSERT_EQ(car->ChildCount(), 3u);
    EXPECT_EQ(car->GetChild(0)->Name(), "Effect_fire");
    EXPECT_FALSE(car->GetChild(0)->ActiveSelf());
    EXPECT_EQ(car->GetChild(1)->Name(), "Planet");
    EXPECT_EQ(car->GetChild(2)->Name(), "point_front");
    EXPECT_TRUE(Near(car->Find("point_front")->LocalRotation(), sample.pointTurn));
    EXPECT_NEAR(car->Find("point_front")->LocalEulerAngles().y, 135.0f, 1e-2);

    // Mesh, material and texture.
    auto* renderer = car->GetComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr);
    const Mesh& mesh = *renderer->mesh;
    EXPECT_TRUE(Near(mesh.bounds.size, {2, 1, 4}));
    EXPECT_TRUE(Near(Vec3(mesh.BaseColor()), {0.8f, 0.1f, 0.1f}));
    ASSERT_TRUE(mesh.parts.front().material.baseColorTexture);
    // The pixels are compared, not the pointers: the texture was encoded into the file and decoded
    // into a new object. Equality has to be exact, so the picture format must be lossless.
    EXPECT_EQ(mesh.parts.front().material.baseColorTexture->rgba, Checker()->rgba);
    ASSERT_EQ(mesh.positions.size(), sample.body->positions.size());
    // Positions are compared index by index, so the round trip must keep the vertex order as well
    // as undo the mirroring.
    for (size_t i = 0; i < mesh.positions.size(); ++i) EXPECT_TRUE(Near(mesh.positions[i], sample.body->positions[i]));
    for (size_t t = 0; t < mesh.indices.size(); t += 3) {  // every face still faces out
        // Mirroring an axis reverses the winding of a triangle. If the positions were mirrored
        // without swapping the index order, the cross product would point against the stored
        // normal and the dot product would be negative.
        const Vec3 a = mesh.positions[mesh.indices[t]], b = mesh.positions[mesh.indices[t + 1]], c = mesh.positions[mesh.indices[t + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), mesh.normals[mesh.indices[t]]), 0.0f);
    }

    // Extras.
    auto* box = car->GetComponent<Collider>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->shape, ColliderShape::Box);
    EXPECT_TRUE(Near(box->center, {0.5f, 0, 0}));
    EXPECT_TRUE(Near(box->size, {2, 1, 4}));
    EXPECT_FALSE(box->isTrigger);
    ASSERT_NE(car->GetComponent<Rigidbody>(), nullptr);
    // Written as false although a default PackageBody has gravity on, so a setting lost on the way
    // would show as true.
    EXPECT_FALSE(car->GetComponent<Rigidbody>()->useGravity);
    Object* planet = car->Find("Planet");
    EXPECT_EQ(planet->tag, "planet");
    EXPECT_EQ(planet->layer, 3);
    EXPECT_TRUE(Near(planet->LocalScale(), {2, 2, 2}));
    ASSERT_NE(planet->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(planet->GetComponent<Collider>()->shape, ColliderShape::Sphere);
    EXPECT_TRUE(planet->GetComponent<Collider>()->isTrigger);
    // Car was given no tag, and must come out with the engine's default rather than an empty one
    // or that of its child.
    EXPECT_EQ(car->tag, "Untagged");

    // Find takes a path with slashes to reach deeper objects, and finds this one although it is
    // inactive.
    auto* intro = car->Find("Planet/Text")->GetComponent<AudioSource>();
    ASSERT_NE(intro, nullptr);
    ASSERT_TRUE(intro->clip);
    // 0.005 s is about 220 samples at 44100 Hz, well under one MP3 frame of 1152 samples, so a
    // length rounded up by a whole frame would fail.
    EXPECT_NEAR(intro->clip->Length(), 1.0f, 0.005f);
    EXPECT_NEAR(intro->volume, 0.7f, 1e-6);
    // The builder was not told about playOnAwake; true is its default, carried through the file.
    EXPECT_TRUE(intro->playOnAwake);
    EXPECT_FALSE(intro->IsPlaying());  // its object is hidden
    auto* bell = car->Find("Planet/Bell")->GetComponent<AudioSource>();
    ASSERT_TRUE(bell->clip);  // resolved by the app
    EXPECT_EQ(bell->clip->name, "Sound/app_bell");
    EXPECT_TRUE(bell->loop);
    // No frame has run yet: on an active object a source with playOnAwake starts during
    // Instantiate.
    EXPECT_TRUE(bell->IsPlaying());

    auto* animation = car->GetComponent<Animation>();
    ASSERT_NE(animation, nullptr);
    EXPECT_EQ(animation->ClipNames(), (std::vector<std::string>{"Spin", "OpenAnimation"}));
    EXPECT_EQ(animation->defaultClip, "Spin");
    EXPECT_EQ(animation->GetClip("Spin")->wrapMode, WrapMode::Loop);
    EXPECT_NEAR(animation->GetClip("Spin")->length, 2.0f, 1e-5);
    animation->Play("Spin");
    // Posing by hand avoids frame time: 1 s is half of the 2 s clip, hence 45 of its 90 degrees.
    animation->State("Spin")->time = 1.0f;
    animation->Sample();
    EXPECT_NEAR(planet->LocalEulerAngles().y, 45.0f, 1e-2);
    animation->Play("OpenAnimation");
    // Halfway between y 2 and y 4 gives 3. Play has already stopped Spin, so this clip alone is
    // sampled.
    animation->State("OpenAnimation")->time = 0.5f;
    animation->Sample();
    EXPECT_TRUE(Near(car->LocalPosition(), {1, 3, 3}));
    ASSERT_NE(car->GetComponent<Animator>(), nullptr);
    EXPECT_TRUE(car->GetComponent<Animator>()->HasParameter("Move"));

    Object* tray = package->Instantiate(engine, "Tray");
    ASSERT_NE(tray, nullptr);
    ASSERT_NE(tray->GetComponent<Collider>(), nullptr);
    EXPECT_EQ(tray->GetComponent<Collider>()->shape, ColliderShape::Mesh);
    // The mesh collider and the renderer must point to the same mesh object, not to equal copies.
    EXPECT_EQ(tray->GetComponent<Collider>()->mesh, tray->GetComponent<MeshRenderer>()->mesh);
}

TEST(AssetPackage, TheFileIsGltfSpaceTheMirrorImageAlongX) {
    PackageBuilder builder;
    builder.AddNode({.name = "StartPoint",
                     .position = {1, 2, 3},
                     .rotation = EulerToQuat({0, 90, 0}),
                     .colliders = {{.center = {0.25f, 0, 0}, .isTrigger = true}},
                     .body = PackageBody{}});
    auto glb = builder.ToGlb();
    ASSERT_TRUE(glb);
    const auto json = nlohmann::json::parse(JsonChunk(glb.Value()));
    const auto& node = json["nodes"][0];
    EXPECT_EQ(node["name"], "StartPoint");
    // Only x changes sign: (1, 2, 3) is stored as (-1, 2, 3), so z must stay 3.
    EXPECT_NEAR(node["translation"][0].get<double>(), -1.0, 1e-6);
    EXPECT_NEAR(node["translation"][2].get<double>(), 3.0, 1e-6);
    // A quarter turn to the right about y is a quarter turn the other way in the mirror.
    EXPECT_NEAR(node["rotation"][1].get<double>(), -std::sin(glm::radians(45.0)), 1e-6);
    // Collider centres live in the extras, which standard glTF node transforms do not cover, so
    // they have to be mirrored separately.
    EXPECT_NEAR(node["extras"]["colliders"][0]["center"][0].get<double>(), -0.25, 1e-6);
    EXPECT_EQ(node["extras"]["colliders"][0]["isTrigger"], true);
    EXPECT_EQ(node["extras"]["body"]["useGravity"], true);
}

// The bytes come from a function so that a package is built when its test runs, not while the
// suite is being registered. The message is a fragment the error has to contain.
struct BadCase {
    const char* name;
    std::function<std::vector<uint8_t>()> bytes;
    const char* message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadPackage : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPackage, GivesAnErrorResult) {
    auto result = OpenAssetPackage(GetParam().bytes());
    ASSERT_FALSE(result);
    EXPECT_NE(result.ErrorMessage().find(GetParam().message), std::string::npos) << result.ErrorMessage();
}

// One box without texture or sound. Value is taken unchecked, so this relies on the builder
// succeeding.
std::vector<uint8_t> GoodGlb() {
    PackageBuilder b;
    b.AddNode({.name = "Box", .mesh = std::make_shared<const Mesh>(MakeBoxMesh(Vec3(1.0f)))});
    return b.ToGlb().Value();
}

INSTANTIATE_TEST_SUITE_P(AssetPackage, BadPackage,
                         ::testing::Values(BadCase{"NoBytes", [] { return std::vector<uint8_t>{}; }, "not an asset package"},
                                           BadCase{"AWebPage",
                                                   [] {
                                                       const std::string s = "<html><body>404 Not Found</body></html>";
                                                       return std::vector<uint8_t>(s.begin(), s.end());
                                                   },
                                                   "not an asset package"},
                                           BadCase{"NoObjects", [] { return PackageBuilder().ToGlb().Value(); }, "no objects"},
                                           BadCase{"Truncated",
                                                   [] {
                                                       // Half the bytes are gone, but the header still
                                                       // declares the full length and still marks the data
                                                       // as a GLB, hence "broken" rather than "not an asset
                                                       // package".
                                                       auto g = GoodGlb();
                                                       g.resize(g.size() / 2);
                                                       return g;
                                                   },
                                                   "broken asset package"},
                                           BadCase{"JsonGarbled",
                                                   [] {
                                                       auto g = GoodGlb();
                                                       // The JSON starts at byte 20, so this spoils its
                                                       // text from the fifth character on and leaves the
                                                       // header and the chunk length intact. The error must
                                                       // therefore come from parsing.
                                                       for (size_t i = 24; i < 60; ++i) g[i] = '#';
                                                       return g;
                                                   },
                                                   "broken asset package"},
                                           BadCase{"AccessorOutsideItsBuffer",
                                                   [] {
                                                       auto g = GoodGlb();
                                                       std::string json = JsonChunk(g);
                                                       // A box has 6 faces with 4 corners each, so its
                                                       // vertex accessors count 24. The first match is
                                                       // raised to 99, far more than the buffer holds.
                                                       const auto at = json.find("\"count\":24");
                                                       // If the builder ever wrote its JSON differently,
                                                       // the empty result would give the error "not an
                                                       // asset package" and fail this case, instead of
                                                       // letting it pass untested.
                                                       if (at == std::string::npos) return std::vector<uint8_t>{};
                                                       json.replace(at, 10, "\"count\":99");  // same length: the chunk layout stays
                                                       // Byte 20 is where the JSON begins. The chunk length
                                                       // before it needs no change because the text kept
                                                       // its size.
                                                       std::memcpy(g.data() + 20, json.data(), json.size());
                                                       return g;
                                                   },
                                                   "broken asset package"},
                                           BadCase{"ExternalFile",
                                                   [] {
                                                       auto g = GoodGlb();
                                                       std::string json = JsonChunk(g);
                                                       const auto at = json.find("\"buffers\":[{");
                                                       if (at == std::string::npos) return std::vector<uint8_t>{};
                                                       // Points the buffer at a file next to the package; the reader must not open it.
                                                       const std::string with = "\"buffers\":[{\"uri\":\"/etc/passwd\",";
                                                       // The 12 characters replaced are the key, the colon,
                                                       // the bracket and the opening brace. The new text
                                                       // ends in a comma, so the buffer's existing
                                                       // properties follow on as valid JSON.
                                                       json.replace(at, 12, with);
                                                       while (json.size() % 4) json += ' ';
                                                       // The JSON has grown, so the file is put together
                                                       // again: the old 12-byte header, a new chunk length
                                                       // and type, then the text. The binary chunk is left
                                                       // out, since the buffer now names a file.
                                                       std::vector<uint8_t> out(g.begin(), g.begin() + 12);
                                                       const uint32_t len = static_cast<uint32_t>(json.size());
                                                       // GLB lengths are little-endian. Copying the
                                                       // integer's bytes as they lie in memory gives that
                                                       // order on a little-endian machine.
                                                       out.insert(out.end(), reinterpret_cast<const uint8_t*>(&len),
                                                                  reinterpret_cast<const uint8_t*>(&len) + 4);
                                                       out.insert(out.end(), {'J', 'S', 'O', 'N'});
                                                       out.insert(out.end(), json.begin(), json.end());
                                                       // The header was copied with the old size, so the
                                                       // total at byte 8 has to be rewritten once the final
                                                       // length is known.
                                                       uint32_t total = static_cast<uint32_t>(out.size());
                                                       std::memcpy(out.data() + 8, &total, 4);
                                                       return out;
                                                   },
                                                   "broken asset package"}),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(AssetPackage, AMissingFileGivesAnError) {
    auto result = OpenAssetPackage(fs::path("/nonexistent/orvex/package"));
    ASSERT_FALSE(result);
    EXPECT_NE(result.ErrorMessage().find("cannot open"), std::string::npos);
}

TEST(AssetPackage, CopiesAreIndependentOfEachOtherAndOfTheTemplate) {
    TempDir dir;
    Sample sample(MakeMp3(dir, 0.5));
    auto package = OpenAssetPackage(sample.builder.ToGlb().Value());
    ASSERT_TRUE(package);
    Engine engine;

    // The template the controller keeps: inactive, scaled to a tenth.
    Object* held = package.Value()->Instantiate(engine, 0, {.active = false});
    // With active set to false the object is created hidden, and its default clip does not start.
    EXPECT_FALSE(held->ActiveSelf());
    EXPECT_FALSE(held->GetComponent<Animation>()->IsPlaying());
    held->SetLocalScale(held->LocalScale() * 0.1f);

    // The position and rotation given here replace those of the source object; the scale of a
    // tenth is still copied.
    Object* first = Instantiate(*held, Vec3(0, 0, 1.5f), Quat(1, 0, 0, 0));
    Object* second = Instantiate(*held);
    EXPECT_TRUE(first->ActiveSelf() == false && second->ActiveSelf() == false);  // copies of an inactive template
    first->SetActive(true);
    second->SetActive(true);
    EXPECT_TRUE(Near(first->Position(), {0, 0, 1.5f}));
    EXPECT_TRUE(Near(first->LocalScale(), Vec3(0.1f)));
    // The pointers are compared: copying an object must not duplicate its clip.
    EXPECT_EQ(first->Find("Planet/Text")->GetComponent<AudioSource>()->clip,
              held->Find("Planet/Text")->GetComponent<AudioSource>()->clip);  // shared sound data

    // Four kinds of change are made to the first copy: an active flag, a pose, a component's field
    // and a destroyed child. None of them may reach the second copy or the object both were copied
    // from.
    first->Find("Planet")->SetActive(false);
    first->Find("point_front")->SetLocalPosition({9, 9, 9});
    first->GetComponent<Collider>()->size = Vec3(7.0f);
    engine.DestroyImmediate(first->Find("Effect_fire"));
    EXPECT_TRUE(second->Find("Planet")->ActiveSelf());
    EXPECT_TRUE(Near(second->Find("point_front")->LocalPosition(), {0, 0, -3}));
    EXPECT_TRUE(Near(second->GetComponent<Collider>()->size, {2, 1, 4}));
    EXPECT_NE(second->Find("Effect_fire"), nullptr);
    EXPECT_NE(held->Find("Effect_fire"), nullptr);
    EXPECT_TRUE(Near(held->Find("point_front")->LocalPosition(), {0, 0, -3}));

    // The scale set on the held object must not have leaked into the package, so a new instance
    // comes out at scale 1.
    Object* fresh = package.Value()->Instantiate(engine, "Car");
    EXPECT_TRUE(Near(fresh->LocalScale(), Vec3(1.0f)));
    // Clips that play automatically start with a frame, so one has to run before IsPlaying is
    // asked.
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(fresh->GetComponent<Animation>()->IsPlaying("Spin"));  // plays its default clip
    EXPECT_TRUE(second->GetComponent<Animation>()->IsPlaying("Spin"));
}

TEST(AssetPackage, ACopiedColliderIsHitByARay) {
    auto package = OpenAssetPackage(GoodGlb());
    ASSERT_TRUE(package);
    Engine engine;
    PackageBuilder withCollider;
    withCollider.AddNode({.name = "Gold_Area1_1", .position = {0, 0, 4}, .colliders = {{.size = {1, 1, 1}}}});
    auto boxes = OpenAssetPackage(withCollider.ToGlb().Value());
    ASSERT_TRUE(boxes);
    boxes.Value()->Instantiate(engine, 0);
    // The ray is cast without a frame in between, so a new collider must count at once. The box is
    // 1 deep and centred at z 4, which puts its near face at 3.5.
    auto hit = engine.System<PhysicsWorld>().Raycast(Ray{Vec3(0.0f), VEC_FORWARD});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object->Name(), "Gold_Area1_1");
    EXPECT_NEAR(hit->distance, 3.5f, 1e-3);
}

TEST(AssetPackage, DamagedPackagesNeverCrashTheReaderOrTheCopies) {
    const std::vector<uint8_t> good = GoodGlb();
    // A fixed seed and unsigned arithmetic, which wraps at 2^32, give the same 1500 packages on
    // each run, so a failure can be repeated.
    uint32_t seed = 12345;
    auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
    int opened = 0;
    for (int i = 0; i < 1500; ++i) {
        std::vector<uint8_t> g = good;
        // One to four changes per package. The emptiness check matters: a cut at position 0 leaves
        // no bytes, and the next modulo would divide by zero.
        for (int k = 0, n = 1 + next() % 4; k < n && !g.empty(); ++k) {
            const size_t at = next() % g.size();
            switch (next() % 3) {
                // Takes the top byte because the low bits of such a generator repeat after few
                // steps.
                case 0: g[at] = static_cast<uint8_t>(next() >> 24); break;
                // Writes a character that means something in JSON, so that numbers and brackets
                // change while the text often stays parseable. The 18 matches the characters in
                // the string and leaves out its closing zero.
                case 1: g[at] = static_cast<uint8_t>("0123456789,[]{}\":-"[next() % 18]); break;
                default: g.resize(at); break;
            }
        }
        auto result = OpenAssetPackage(g);
        // A refusal is a fine outcome here. Packages that do open must also survive being
        // instantiated and running a frame.
        if (!result) continue;
        ++opened;
        Engine engine;
        result.Value()->Instantiate(engine, 0);
        engine.Frame(1.0 / 60);
    }
    EXPECT_GT(opened, 0);  // some damage (in padding, in numbers) leaves a readable package
}

namespace {

// A package's JSON changed by `edit` and written back around the same binary chunk, so that
// ranges can point anywhere.

std::vector<uint8_t> TexturedGlb() {
    // The texture matters: it gives the package an image stored in a buffer view, which the edited
    // cases below then point elsewhere.
    PackageBuilder b;
    b.AddNode({.name = "Box", .mesh = std::make_shared<const Mesh>(MakeBoxMesh(Vec3(1.0f), Material{.baseColorTexture = Checker()}))});
    return b.ToGlb().Value();
}

// One edit to a package's parsed JSON. The edit changes the document in place, the message is a
// fragment of the expected error, and the first field names the case when it fails.
struct CraftedCase {
    const char* what;
    std::function<void(nlohmann::json&)> edit;
    const char* message;
};

}  // namespace

// Ranges are checked before anything reads through them, pictures included: the picture of a
// package is decoded from its checked buffer view, never from what the range claims.
TEST(AssetPackage, CraftedRangesAndOutsidePicturesAreRefused) {
    const std::vector<uint8_t> good = TexturedGlb();
    // The unedited package has to open, otherwise the refusals below would prove nothing about the
    // edits.
    ASSERT_TRUE(OpenAssetPackage(good));
    // Follows the first image to its buffer view. The reference return type is needed: without it
    // the lambda would return a copy and the edits would be lost.
    auto imageView = [](nlohmann::json& doc) -> nlohmann::json& {
        return doc["bufferViews"][doc["images"][0]["bufferView"].get<size_t>()];
    };
    const CraftedCase cases[] = {
        {"image view past the end of its buffer",
         [&](nlohmann::json& d) { imageView(d)["byteLength"] = imageView(d)["byteLength"].get<size_t>() + 4096; },
         "lies outside its buffer"},
        {"image view starting past its buffer",
         [&](nlohmann::json& d) { imageView(d)["byteOffset"] = d["buffers"][0]["byteLength"].get<size_t>() + 64; },
         "lies outside its buffer"},
        {"image view at a far offset", [&](nlohmann::json& d) { imageView(d)["byteOffset"] = 1ull << 40; }, "lies outside its buffer"},
        {"unused view outside its buffer",
         [](nlohmann::json& d) {
             // No accessor or image uses this view, yet it must be refused: ranges are checked for
             // all views, not when something first reads them.
             d["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", 8}, {"byteLength", 1 << 30}});
         },
         "lies outside its buffer"},
        {"unused accessor past its view",
         [](nlohmann::json& d) {
             // A copy of a valid accessor with nothing but its count raised, so the only thing
             // wrong is that its view is too short.
             nlohmann::json a = d["accessors"][0];
             a["count"] = 100000;
             d["accessors"].push_back(a);
         },
         "reads past the end of its buffer view"},
        {"accessor without a view claiming 2^40 elements",
         [](nlohmann::json& d) {
             // glTF lets an accessor without a buffer view stand for zeros, so no view limits its
             // count. Three components of at least one byte each for 2^40 elements would ask for 3
             // TiB, so the count has to be refused before memory is reserved.
             d["accessors"].push_back({{"componentType", 5126}, {"count", 1ull << 40}, {"type", "VEC3"}});
         },
         "claims more elements than the package holds"},
        {"picture in an outside file",
         [](nlohmann::json& d) {
             // Assigning a new object also removes the image's bufferView, so the outside file is
             // its only source.
             d["images"][0] = {{"uri", "../../secret.png"}};
         },
         "names the outside file '../../secret.png'"},
    };
    for (const CraftedCase& c : cases) {
        auto result = OpenAssetPackage(EditJson(good, c.edit));
        ASSERT_FALSE(result) << c.what;
        EXPECT_NE(result.ErrorMessage().find(c.message), std::string::npos) << c.what << ": " << result.ErrorMessage();
    }
}

TEST(AssetPackage, APictureInADataUriIsDecodedLikeOneInTheBinaryChunk) {
    const std::vector<uint8_t> good = TexturedGlb();
    const std::vector<uint8_t> inUri = EditJson(good, [&](nlohmann::json& d) {
        // The view is read through a const reference, which does not create absent keys, so
        // byteOffset and byteLength must both be in the JSON.
        const nlohmann::json& view = d["bufferViews"][d["images"][0]["bufferView"].get<size_t>()];
        uint32_t jsonLength = 0;
        std::memcpy(&jsonLength, good.data() + 12, 4);
        // Steps over the 20 bytes before the JSON, the JSON itself and the binary chunk's 8-byte
        // header, then to the picture's offset within the buffer.
        const uint8_t* png = good.data() + 20 + jsonLength + 8 + view["byteOffset"].get<size_t>();
        static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        std::string text;
        const size_t n = view["byteLength"].get<size_t>();
        for (size_t i = 0; i < n; i += 3) {
            // Packs three bytes into 24 bits and cuts them into four digits of 6 bits. A PNG
            // starts with 89 50 4E in hexadecimal, which splits into 34, 21, 1 and 14 and gives
            // "iVBO". Bytes missing from the last group count as zero here and become '=' below.
            const uint32_t v = (png[i] << 16) | ((i + 1 < n ? png[i + 1] : 0) << 8) | (i + 2 < n ? png[i + 2] : 0);
            text += digits[(v >> 18) & 63];
            text += digits[(v >> 12) & 63];
            text += i + 1 < n ? digits[(v >> 6) & 63] : '=';
            text += i + 2 < n ? digits[v & 63] : '=';
        }
        // Replaces the whole image entry. The old buffer view stays in the file, but the image no
        // longer refers to it.
        d["images"][0] = {{"uri", "data:image/png;base64," + text}};
    });
    // The same checks run on both forms, so a difference between the two ways of storing the
    // picture would show as a failure of one.
    for (const auto* bytes : {&good, &inUri}) {
        auto package = OpenAssetPackage(*bytes);
        ASSERT_TRUE(package) << package.ErrorMessage();
        Engine engine;
        Object* box = package.Value()->Instantiate(engine, 0);
        const auto& texture = box->GetComponent<MeshRenderer>()->mesh->parts.front().material.baseColorTexture;
        ASSERT_TRUE(texture);
        EXPECT_EQ(texture->rgba, Checker()->rgba);
    }
}

// Crafted packages kept as files (ranges outside their buffers, an outside picture, an accessor of
// 2^40 zeros): each is refused, and neither the reader nor the picture decoder reads outside.
TEST(AssetPackage, RegressionInputsAreRefused) {
    // The build must define the source folder as a string; the test then finds its files whatever
    // directory it is run from.
    const fs::path folder = fs::path(ORVEX_SOURCE_DIR) / "tests/engine/assets/regressions";
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        auto result = OpenAssetPackage(entry.path());
        // A failed expectation does not end the loop, so one run reports all the files that open.
        // The message is read only after a refusal, since an opened package has no error to show.
        EXPECT_FALSE(result) << entry.path().filename() << " opened";
        if (!result) {
            const std::string& m = result.ErrorMessage();
            EXPECT_TRUE(m.find("broken asset package") != std::string::npos || m.find("unreadable asset package") != std::string::npos)
                << m;
        }
        ++seen;
    }
    // Guards against passing on an empty folder. When files are added the bound still holds;
    // removing some may break it.
    EXPECT_GE(seen, 9);
}

TEST(AssetPackage, ASoundIsDecodedWhenItsObjectFirstPlaysIt) {
    TempDir dir;
    Sample sample(MakeMp3(dir, 1.0));
    auto package = OpenAssetPackage(sample.builder.ToGlb().Value());
    ASSERT_TRUE(package) << package.ErrorMessage();
    // The clip object is held here and shared with the instance below, so its decoded state can be
    // watched from outside.
    std::shared_ptr<const AudioClip> intro = package.Value()->FindAudioClip("Sound/intro");
    ASSERT_TRUE(intro);
    EXPECT_FALSE(intro->IsDecoded()) << "opening the package decodes no sound";
    EXPECT_EQ(intro->sampleRate, 44100) << "the stream's format is read at once";

    Engine engine;
    Object* car = package.Value()->Instantiate(engine, 0);
    auto* source = car->Find("Planet/Text")->GetComponent<AudioSource>();
    // Gives the source a frame in which it could have played, so the check shows that being hidden
    // is what keeps the sound undecoded.
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(intro->IsDecoded()) << "a hidden object plays nothing";

    // Activating the object makes its source play, and playing is what triggers the decoding.
    car->Find("Planet/Text")->SetActive(true);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_TRUE(intro->IsDecoded());
    EXPECT_NEAR(intro->Length(), 1.0f, 0.005f);
    EXPECT_TRUE(intro->DecodeError().empty());
}

TEST(AssetPackage, ASoundThatIsNotMp3StopsThePackageFromOpening) {
    // An MP3 frame header starts with a run of set bits, which repeated 0x5a bytes never form. The
    // builder stores the bytes as given, so it is the reader that has to notice.
    Sample sample(std::vector<uint8_t>(2048, 0x5a));
    auto package = OpenAssetPackage(sample.builder.ToGlb().Value());
    ASSERT_FALSE(package);
    // The error must name the sound, so that the broken clip can be found among a package's
    // contents.
    EXPECT_NE(package.ErrorMessage().find("Sound/intro"), std::string::npos) << package.ErrorMessage();
}

namespace {

// Encodes groups of three bytes as four characters, padding the last group with '='. Empty input
// gives an empty string.
std::string Base64(std::span<const uint8_t> bytes) {
    static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // Counts the bytes left, not the size of the group. With 4 bytes the second round has n =
        // 1 and ends in two digits and "==".
        const size_t n = bytes.size() - i;
        const uint32_t v = (bytes[i] << 16) | ((n > 1 ? bytes[i + 1] : 0) << 8) | (n > 2 ? bytes[i + 2] : 0);
        text += digits[(v >> 18) & 63];
        text += digits[(v >> 12) & 63];
        text += n > 1 ? digits[(v >> 6) & 63] : '=';
        text += n > 2 ? digits[v & 63] : '=';
    }
    return text;
}

// The package with its binary chunk moved into a data URI of buffer 0: the file ends with its JSON.
std::vector<uint8_t> WithBufferInDataUri(const std::vector<uint8_t>& glb) {
    // The JSON length is at byte 12 and its text starts at 20. The binary chunk follows directly:
    // its length at 20 + jsonLength, its type 4 bytes later and its data at 28 + jsonLength. This
    // needs a GLB that has both chunks, in this order.
    uint32_t jsonLength = 0, binLength = 0;
    std::memcpy(&jsonLength, glb.data() + 12, 4);
    std::memcpy(&binLength, glb.data() + 20 + jsonLength, 4);
    const std::span<const uint8_t> bin(glb.data() + 28 + jsonLength, binLength);
    nlohmann::json doc = nlohmann::json::parse(JsonChunk(glb));
    // A GLB chunk is padded to a multiple of 4, so it can be longer than the buffer: a buffer of
    // 10 bytes sits in a chunk of 12. Encoding just byteLength bytes drops the padding, because
    // the URI must hold exactly the buffer's size.
    doc["buffers"][0]["uri"] = "data:application/octet-stream;base64," + Base64(bin.first(doc["buffers"][0]["byteLength"].get<size_t>()));
    std::string json = doc.dump();
    while (json.size() % 4) json += ' ';
    // The magic word, version 2 and four zero bytes that hold the place of the total length,
    // filled in once the size is known.
    std::vector<uint8_t> out = {'g', 'l', 'T', 'F', 2, 0, 0, 0, 0, 0, 0, 0};
    const uint32_t length = static_cast<uint32_t>(json.size());
    out.insert(out.end(), reinterpret_cast<const uint8_t*>(&length), reinterpret_cast<const uint8_t*>(&length) + 4);
    out.insert(out.end(), {'J', 'S', 'O', 'N'});
    out.insert(out.end(), json.begin(), json.end());
    const uint32_t total = static_cast<uint32_t>(out.size());
    // Overwrites the four zero bytes at offset 8. The total counts the header and the one JSON
    // chunk, as no binary chunk follows.
    std::memcpy(out.data() + 8, &total, 4);
    return out;
}

}  // namespace

TEST(AssetPackage, ABufferInADataUriReadsLikeTheBinaryChunk) {
    TempDir dir;
    Sample sample(MakeMp3(dir, 0.5));
    const std::vector<uint8_t> glb = sample.builder.ToGlb().Value();
    const std::vector<uint8_t> inUri = WithBufferInDataUri(glb);
    // Both packages come from the same bytes, so whatever differs between them is due to where the
    // buffer is stored.
    auto a = OpenAssetPackage(glb);
    auto b = OpenAssetPackage(inUri);
    ASSERT_TRUE(a) << a.ErrorMessage();
    ASSERT_TRUE(b) << b.ErrorMessage();
    EXPECT_EQ(b.Value()->Templates(), a.Value()->Templates());
    EXPECT_EQ(b.Value()->ClipNames(), a.Value()->ClipNames());
    ASSERT_TRUE(b.Value()->FindAudioClip("Sound/intro"));
    EXPECT_EQ(b.Value()->FindAudioClip("Sound/intro")->sampleRate, 44100);

    Engine engine;
    Object* x = a.Value()->Instantiate(engine, 0);
    Object* y = b.Value()->Instantiate(engine, 0);
    const Mesh& mx = *x->GetComponent<MeshRenderer>()->mesh;
    const Mesh& my = *y->GetComponent<MeshRenderer>()->mesh;
    // Exact equality is right here: both meshes are read from identical buffer bytes, so even
    // rounding must agree.
    EXPECT_EQ(my.positions, mx.positions);
    EXPECT_EQ(my.indices, mx.indices);
    EXPECT_EQ(my.parts.front().material.baseColorTexture->rgba, Checker()->rgba);
    EXPECT_NEAR(y->GetComponent<Animation>()->GetClip("Spin")->length, 2.0f, 1e-5);

    // The URI must hold exactly the buffer's bytes.
    auto shortened = OpenAssetPackage(EditJson(glb, [](nlohmann::json& d) {
        // "AAAA" decodes to 3 bytes while the buffer claims 8. The views left in the file no
        // longer fit either, but the expected message is about the URI, so the buffer must be
        // checked before the views.
        d["buffers"][0] = {{"byteLength", 8}, {"uri", "data:application/octet-stream;base64,AAAA"}};
    }));
    ASSERT_FALSE(shortened);
    EXPECT_NE(shortened.ErrorMessage().find("does not hold its 8 bytes"), std::string::npos) << shortened.ErrorMessage();
}

// What a glTF file must say, and indices that would wrap round to an object that exists when cut to
// 32 bits: each is refused with what is wrong.
TEST(AssetPackage, MissingRequiredPropertiesAndIndicesBeyondRangeAreRefused) {
    const std::vector<uint8_t> good = TexturedGlb();
    // In the mesh case, 2^32 has 32 low bits of zero, so cutting it would quietly select mesh 0,
    // which exists. The expected message names 2147483647, the largest signed 32-bit value, so an
    // oversized index is held at that limit. In the node case, the package has a single node 0, so
    // the number pushed after it is reported as node 1.
    const CraftedCase cases[] = {
        {"no glTF version", [](nlohmann::json& d) { d.erase("asset"); }, "glTF version"},
        {"accessor without a count", [](nlohmann::json& d) { d["accessors"][0].erase("count"); }, "accessor 0 lacks its \"count\""},
        {"accessor of an unknown type", [](nlohmann::json& d) { d["accessors"][0]["type"] = "VEC5"; }, "unknown element type"},
        {"view without a length", [](nlohmann::json& d) { d["bufferViews"][0].erase("byteLength"); },
         "buffer view 0 lacks its \"byteLength\""},
        {"view with an odd stride", [](nlohmann::json& d) { d["bufferViews"][0]["byteStride"] = 6; }, "stride"},
        {"buffer longer than the binary chunk",
         [](nlohmann::json& d) { d["buffers"][0]["byteLength"] = d["buffers"][0]["byteLength"].get<size_t>() + 4; },
         "longer than the binary chunk"},
        {"mesh 2^32", [](nlohmann::json& d) { d["nodes"][0]["mesh"] = 1ull << 32; }, "mesh 2147483647 does not exist"},
        {"child that is not an index", [](nlohmann::json& d) { d["nodes"][0]["children"] = {"Box"}; }, "not an index"},
        {"node that is not an object", [](nlohmann::json& d) { d["nodes"].push_back(7); }, "node 1 is not an object"},
        {"JSON that is not an object",
         [](nlohmann::json& d) {
             // Still valid JSON, so parsing succeeds and the refusal has to come from checking the
             // type of the root.
             d = nlohmann::json::array({1, 2});
         },
         "not an object"},
    };
    for (const CraftedCase& c : cases) {
        auto result = OpenAssetPackage(EditJson(good, c.edit));
        ASSERT_FALSE(result) << c.what;
        // The prefix shows that the refusal came as an ordinary package error, and the fragment
        // below that it came for the intended reason.
        EXPECT_NE(result.ErrorMessage().find("broken asset package: "), std::string::npos) << c.what;
        EXPECT_NE(result.ErrorMessage().find(c.message), std::string::npos) << c.what << ": " << result.ErrorMessage();
    }
}
