#pragma once
// The showcase scene of a real module on a real engine, run at a fixed step, with small asset
// packages written into the engine's cache folder (so the fetch finds them there) or served by a
// loopback HTTP server, and a host app that records what it is told.

#include <gtest/gtest.h>
#include <httplib.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/ar/AR.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/scenes/ShowcaseScene.h"
#include "module/showcase/ARPlacement.h"
#include "support/FixedStep.h"
#include "support/Fingers.h"
#include "support/ModuleFixture.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

namespace showcase_test {

namespace fs = std::filesystem;
using namespace engine;

// A host app with every activity method the module uses.
struct RecordingHost : testsupport::RecordingHost {
    RecordingHost() : testsupport::RecordingHost({.withKind = false, .withLogs = false}) {}
};

// The module's cache and data folders inside a fresh temporary folder.
inline fs::path MakeModuleFolders(const testsupport::TempDir& temp) {
    const fs::path& dir = temp.Path();
    fs::create_directories(dir / "cache");
    fs::create_directories(dir / "persistent");
    return dir;
}

inline std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A short app sound, for sounds inside packages and streamed ones.
inline std::vector<uint8_t> ClickMp3() { return ReadFile(fs::path(ORVEX_SOURCE_DIR) / "module/resources/Sound/click.mp3"); }

// The model of the tests, at its shown size once the controller has scaled it by 0.1: a 0.4 x 0.2
// x 0.6 m body with two effects, two built-in trays, a camera point turned (15, 30, 0), two planets
// with hidden "Text" parts (the second one with a sound), and the clips "Spin" (default, looping) and "Run" (moves the model
// 1 m forward in 1 s).
inline std::vector<uint8_t> ModelPackage(const std::string& rootName = "Carriage") {
    PackageBuilder b;
    auto box = [](Vec3 size) { return std::make_shared<const Mesh>(MakeBoxMesh(size)); };
    // Templates come at ten times their shown size; the children are in the root's units.
    const NodeIndex root = b.AddNode({.name = rootName,
                                      .scale = Vec3(10.0f),
                                      .mesh = box({0.4f, 0.2f, 0.6f}),
                                      .animation = PackageAnimation{.clips = {"Spin", "Run"}, .defaultClip = "Spin"}});
    b.AddNode({.name = "Effect_fire", .parent = root, .mesh = box(Vec3(0.1f))});
    b.AddNode({.name = "Effect_snow", .parent = root, .mesh = box(Vec3(0.1f))});
    b.AddNode({.name = "Tray_red", .parent = root, .mesh = box({0.5f, 0.05f, 0.7f})});
    b.AddNode({.name = "Tray_blue", .parent = root, .mesh = box({0.5f, 0.05f, 0.7f})});
    b.AddNode({.name = "point_front", .parent = root, .rotation = EulerToQuat({15, 30, 0})});
    const NodeIndex planet = b.AddNode({.name = "Planet",
                                        .parent = root,
                                        .position = {0.2f, 0.5f, 0.0f},
                                        .mesh = std::make_shared<const Mesh>(MakeSphereMesh(0.1f)),
                                        .colliders = {{.shape = ColliderShape::Sphere, .radius = 0.1f}}});
    b.AddNode({.name = "Text", .parent = planet, .mesh = box(Vec3(0.05f)), .active = false});
    const NodeIndex second = b.AddNode({.name = "Planet_b",
                                        .parent = root,
                                        .position = {-0.2f, 0.5f, 0.0f},
                                        .mesh = std::make_shared<const Mesh>(MakeSphereMesh(0.1f)),
                                        .colliders = {{.shape = ColliderShape::Sphere, .radius = 0.1f}}});
    // This part's text goes with its sound.
    b.AddNode(
        {.name = "Text_hint", .parent = second, .active = false, .audioSource = PackageAudioSource{.clip = "hint", .playOnAwake = true}});
    b.AddAudioClip("hint", ClickMp3());
    b.AddClip({.name = "Spin",
               .wrapMode = WrapMode::Loop,
               .channels = {{.node = planet,
                             .rotation = QuatCurve{Interpolation::Linear, {0, 2}, {EulerToQuat({0, 0, 0}), EulerToQuat({0, 180, 0})}}}}});
    b.AddClip({.name = "Run",
               .wrapMode = WrapMode::Once,
               .channels = {{.node = root, .position = Vec3Curve{Interpolation::Linear, {0, 1}, {Vec3(0.0f), Vec3(0, 0, 1)}}}}});
    auto glb = b.ToGlb();
    EXPECT_TRUE(glb.Ok()) << (glb.Ok() ? "" : glb.ErrorMessage());
    return glb.Ok() ? glb.Value() : std::vector<uint8_t>{};
}

// A tray or wish package: one template at ten times its size, standing `height` above its origin.
inline std::vector<uint8_t> TrayPackage(const std::string& name, float height) {
    PackageBuilder b;
    b.AddNode({.name = name,
               .position = {0, height, 0},
               .scale = Vec3(10.0f),
               .mesh = std::make_shared<const Mesh>(MakeBoxMesh({0.6f, 0.1f, 0.8f}))});
    auto glb = b.ToGlb();
    EXPECT_TRUE(glb.Ok());
    return glb.Ok() ? glb.Value() : std::vector<uint8_t>{};
}

// A plain HTTP server on 127.0.0.1 serving byte blobs by path, on its own thread.
class ContentServer {
public:
    ContentServer() {
        server.Get(R"(/(.*))", [this](const httplib::Request& req, httplib::Response& res) {
            auto it = files.find(req.path);
            if (it == files.end()) {
                res.status = 404;
                return;
            }
            res.set_content(std::string(it->second.begin(), it->second.end()), "application/octet-stream");
        });
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // stop() only takes effect on a running server: wait for it to run.
        while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~ContentServer() {
        server.stop();
        thread.join();
    }
    // Files must be added before the first request for them.
    void Add(const std::string& path, std::vector<uint8_t> bytes) { files[path] = std::move(bytes); }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    httplib::Server server;
    std::map<std::string, std::vector<uint8_t>> files;
    std::thread thread;
    int port = 0;
};

constexpr double STEP = 1.0 / 60;

struct ShowcaseFixture : testsupport::FixedStepFrames<ShowcaseFixture>, testsupport::FingerGestures<ShowcaseFixture> {
    explicit ShowcaseFixture(PlatformKind kind = PlatformKind::IOS, nlohmann::json config = nlohmann::json::object())
        : dir(MakeModuleFolders(temp)),
          engine(EngineSettings{
              .platform = {.kind = kind, .cacheDir = (dir / "cache").string(), .persistentDir = (dir / "persistent").string()}}) {
        engine.GetPlatform().SetHost(&host);
        orvex::ModuleSettings settings;
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        settings.deployment.raw = std::move(config);
        testsupport::CreateModuleWith(engine, std::move(settings), orvex::scenes::SHOWCASE_SCENE);
        Frame();
        controller = engine.FindObjectOfType<orvex::ARPlacement>();
    }
    orvex::Consts& Consts() { return orvex::Mod(engine).consts; }

    void Cache(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::ofstream out(dir / "cache" / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The description of the test model "m1" (cache name "m17"), with its option lists.
    static nlohmann::json Description(const std::string& modelUrl = "https://127.0.0.1:9/m1.glb") {
        nlohmann::json d = nlohmann::json::parse(R"json({
            "modelId": "m1", "updatedAtStamp": 7,
            "config": {
                "cameraList": [{"key": "point_front", "name": "正面"}, {"key": "no_such_point", "name": "无"}],
                "trayList": [{"key": "Tray_red"}, {"key": "Tray_blue"}],
                "trayv2List": [],
                "actionList": [{"key": "Run", "name": "奔跑"}],
                "wishList": []
            }})json");
        d["config"]["modelUrl"] = modelUrl;
        d["config"]["modelUrlForAndroid"] = modelUrl;
        return d;
    }

    // Hands the test model over (from the cache) and lets the floor be detected.
    void LoadModel(const std::vector<uint8_t>& package = ModelPackage()) {
        Cache("m17", package);
        engine.PostHostMessage("ARPlacement", "ShowModelUrl", Description().dump());
        Run(1.0);
    }
    // ...and waits for the loading screen to go (the elapsed-time bar runs 5 s on a cache hit).
    void LoadModelAndWait(const std::vector<uint8_t>& package = ModelPackage()) {
        LoadModel(package);
        Run(4.5);
    }

    // A point of the screen that no UI element covers once the loading screen is gone.
    Vec2 Empty() const { return {300.0f, 1500.0f}; }
    Vec2 ScreenPointOf(const Object& obj) {
        const Vec3 p = Camera::Main(engine)->WorldToScreenPoint(obj.Position());
        return {p.x, p.y};
    }
    void Place() { Tap(Empty()); }

    Object* Model() { return controller->placed.spawnedObject.Get(); }
    Object* Pivot() { return controller->placed.outer.Get(); }
    std::string Status() {
        Object* line = controller->scene.statueText.Get();
        return line ? line->GetComponent<ui::Text>()->text : "";
    }

    testsupport::TempDir temp{"orvex-showcase"};
    fs::path dir;
    RecordingHost host;
    Engine engine;
    orvex::ARPlacement* controller = nullptr;
};

inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vec3(tolerance)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

}  // namespace showcase_test
