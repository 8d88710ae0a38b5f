#pragma once
// The world window scene of a real module on a real engine at a fixed step, in landscape, against
// the development gateway on loopback. The gateway serves its seeded parks; their packages are
// small test parks written into the gateway's content folder (or into the module's cache), so a
// test chooses which park downloads, which comes from the cache and which fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Assets.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/scenes/WorldWindowScene.h"
#include "module/world/MapCameraController.h"
#include "module/world/MovementJoystick.h"
#include "module/world/WWCanvasController.h"
#include "module/world/WWPlacement.h"
#include "support/FixedStep.h"
#include "support/Fingers.h"
#include "support/ModuleFixture.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"
#include "support/UiElements.h"

namespace world_test {

namespace fs = std::filesystem;
using namespace engine;

struct RecordingHost : testsupport::RecordingHost {
    RecordingHost() : testsupport::RecordingHost({.withKind = false, .withLogs = false}) {}
};

inline void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A small park: a 40 x 40 floor whose top is at y = 0, the start point 1 above the floor's
// centre, the landmark "building_eiffel" (a tower 2 wide, 4 high and 2 deep standing at (0, 0, 10),
// its trigger area 6 x 4 x 6 around it), its quest marker at (-8, 0, 8), the transmit point
// "trans_plaza" at (8, 0, 8), a wall at z = -5 and a ledge 0.2 high and one 0.6 high beside the
// start.
inline std::vector<uint8_t> ParkPackage(const std::string& rootName = "TestPark") {
    PackageBuilder b;
    auto box = [](Vec3 size) { return std::make_shared<const Mesh>(MakeBoxMesh(size)); };
    const NodeIndex root = b.AddNode({.name = rootName});
    b.AddNode({.name = "Ground",
               .parent = root,
               .position = {0, -0.5f, 0},
               .mesh = box({40, 1, 40}),
               .colliders = {{.shape = ColliderShape::Box, .size = {40, 1, 40}}}});
    b.AddNode({.name = "StartPoint", .parent = root, .position = {0, 1, 0}});
    b.AddNode({.name = "building_eiffel",
               .parent = root,
               .position = {0, 2, 10},
               .mesh = box({2, 4, 2}),
               .tag = "building",
               .colliders = {{.shape = ColliderShape::Box, .size = {2, 4, 2}},
                             {.shape = ColliderShape::Box, .size = {6, 4, 6}, .isTrigger = true}}});
    b.AddNode({.name = "quest_eiffel",
               .parent = root,
               .position = {-8, 0, 8},
               .mesh = box({0.5f, 2, 0.5f}),
               .tag = "quest",
               .colliders = {{.shape = ColliderShape::Sphere, .center = {0, 1, 0}, .radius = 1.0f, .isTrigger = true}}});
    const NodeIndex trans =
        b.AddNode({.name = "trans_plaza",
                   .parent = root,
                   .position = {8, 0, 8},
                   .mesh = box({2, 0.1f, 2}),
                   .tag = "trans",
                   .colliders = {{.shape = ColliderShape::Sphere, .center = {0, 1, 0}, .radius = 1.0f, .isTrigger = true}},
                   .animation = PackageAnimation{.clips = {"Spin"}, .defaultClip = "Spin", .playAutomatically = false}});
    b.AddClip({.name = "Spin",
               .wrapMode = WrapMode::Loop,
               .channels = {{.node = trans,
                             .rotation = QuatCurve{Interpolation::Linear, {0, 2}, {EulerToQuat({0, 0, 0}), EulerToQuat({0, 180, 0})}}}}});
    b.AddNode({.name = "Wall",
               .parent = root,
               .position = {0, 1, -5},
               .mesh = box({10, 2, 0.5f}),
               .colliders = {{.shape = ColliderShape::Box, .size = {10, 2, 0.5f}}}});
    b.AddNode({.name = "Step",
               .parent = root,
               .position = {5, 0.1f, 0},
               .mesh = box({2, 0.2f, 8}),
               .colliders = {{.shape = ColliderShape::Box, .size = {2, 0.2f, 8}}}});
    b.AddNode({.name = "Ledge",
               .parent = root,
               .position = {-5, 0.3f, 0},
               .mesh = box({2, 0.6f, 8}),
               .colliders = {{.shape = ColliderShape::Box, .size = {2, 0.6f, 8}}}});
    auto glb = b.ToGlb();
    EXPECT_TRUE(glb.Ok());
    return glb.Ok() ? glb.Value() : std::vector<uint8_t>{};
}

constexpr double STEP = 1.0 / 60;

struct WorldFixture : testsupport::FixedStepFrames<WorldFixture>, testsupport::FingerGestures<WorldFixture> {
    explicit WorldFixture(PlatformKind kind = PlatformKind::IOS)
        : gateway({ORVEX_DEVGATEWAY_BIN, temp.Path() / "gateway", temp.Path() / "content", testsupport::TestCertificate::Get().certFile,
                   testsupport::TestCertificate::Get().keyFile}),
          engine(EngineSettings{.platform = {.kind = kind,
                                             .screenWidth = 2532,
                                             .screenHeight = 1170,
                                             .orientation = ScreenOrientation::LandscapeLeft,
                                             .cacheDir = (temp.Path() / "cache").string(),
                                             .persistentDir = (temp.Path() / "persistent").string()}}) {
        EXPECT_FALSE(gateway.Origin().empty()) << gateway.ErrorLog();
        engine.GetPlatform().SetHost(&host);
        auto deployment = orvex::LoadDeploymentSettings(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
        EXPECT_TRUE(deployment) << deployment.ErrorMessage();
        deployment->gateway.debugUrl = gateway.Origin() + "/gateway/api";
        deployment->gateway.releaseUrl = gateway.Origin() + "/gateway/api";
        deployment->gateway.caFile = testsupport::TestCertificate::Get().certFile;
        wwToken = deployment->wwconst.token;
        wwUser = deployment->wwconst.userId;
        orvex::ModuleSettings settings;
        settings.deployment = std::move(*deployment);
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        testsupport::CreateModuleWith(engine, std::move(settings), orvex::scenes::WORLD_WINDOW_SCENE);
        Frame();
        controller = engine.FindObjectOfType<orvex::WWPlacement>();
        screen = engine.FindObjectOfType<orvex::WWCanvasController>();
        camera = engine.FindObjectOfType<orvex::MapCameraController>();
        joystick = engine.FindObjectOfType<orvex::MovementJoystick>();
    }

    orvex::WWConst& State() { return orvex::Mod(engine).wwconst; }

    // The package the gateway serves for a seeded park (iOS and other platforms).
    void Serve(const std::string& sceneId, const std::vector<uint8_t>& bytes = ParkPackage()) {
        WriteFile(temp.Path() / "content" / "world" / (sceneId + "_ios.glb"), bytes);
        WriteFile(temp.Path() / "content" / "world" / (sceneId + "_android.glb"), bytes);
    }
    fs::path CacheFile(const std::string& name) const { return temp.Path() / "cache" / name; }

    // The host hands the session over; the park list arrives.
    void HandOver() {
        nlohmann::json session = {{"userId", wwUser}, {"token", wwToken}, {"isDebug", true}};
        engine.PostHostMessage("WWPlacement", "WorldWindowSceneAboutInfo", session.dump());
        ASSERT_TRUE(RunUntil([&] { return !State().worldSceneBeans.empty(); })) << "no park list";
    }
    // The cache name of park `index` of the list.
    std::string CacheName(size_t index) {
        const orvex::WorldSceneBean& bean = State().worldSceneBeans.at(index);
        return bean.sceneId.value_or("") + std::to_string(bean.updatedAt);
    }
    void Click(const std::string& element) {
        auto centre = ui::ElementScreenCenter(engine, element);
        ASSERT_TRUE(centre.has_value()) << "no element " << element;
        Touch(0, TouchPhase::Began, *centre);
        Touch(0, TouchPhase::Ended, *centre);
    }
    // Picks the park shown and waits until its world exists.
    void ChooseAndWaitForWorld() {
        Click("SceneImage");
        ASSERT_TRUE(RunUntil([&] { return State().WWmodel.Get() != nullptr; })) << "no world was created";
    }
    // Hands over, picks the first park from the cache and runs until the explorer follows.
    void EnterFirstPark() {
        HandOver();
        WriteFile(CacheFile(CacheName(0)), ParkPackage());
        ChooseAndWaitForWorld();
        Run(orvex::WWPlacement::START_DELAY_SECONDS + 1.0 + 2 * orvex::MapCameraController::FLIGHT_SECONDS + 0.1);
    }
    bool Shown(const std::string& element) { return testing_support::ElementShown(engine, element); }
    std::string Picture(const std::string& element) { return testing_support::ElementPicture(engine, element); }
    Object* Explorer() { return camera->m_Character.Get(); }
    Object* InWorld(const std::string& name) { return State().WWmodel ? State().WWmodel->Find(name) : nullptr; }
    // Puts the explorer at a point of the park (feet on the floor) and lets the physics step run.
    void PutExplorer(Vec3 at) {
        Explorer()->SetPosition(at);
        Run(0.1);
    }
    // Runs a statement on the development gateway's database (it keeps running meanwhile).
    void Sql(const std::string& statement);
    // Marks a landmark as discovered by this user, as the quiz does.
    void Discover(const std::string& landmarkId);
    Object* MainCamera() { return camera->m_Camera.Get(); }

    static bool MakeFolders(const testsupport::TempDir& dir) {
        for (const char* sub : {"gateway", "content/world", "cache", "persistent"}) fs::create_directories(dir.Path() / sub);
        return true;
    }

    testsupport::TempDir temp{"orvex-world"};
    bool folders = MakeFolders(temp);
    testsupport::DevGatewayProcess gateway;
    RecordingHost host;
    Engine engine;
    std::string wwToken, wwUser;
    orvex::WWPlacement* controller = nullptr;
    orvex::WWCanvasController* screen = nullptr;
    orvex::MapCameraController* camera = nullptr;
    orvex::MovementJoystick* joystick = nullptr;
};

inline ::testing::AssertionResult Near(Vec3 actual, Vec3 expected, float tolerance = 1e-3f) {
    if (glm::all(glm::lessThanEqual(glm::abs(actual - expected), Vec3(tolerance)))) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x << ", "
                                         << expected.y << ", " << expected.z << ")";
}

}  // namespace world_test
