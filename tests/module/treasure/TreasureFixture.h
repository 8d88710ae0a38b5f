#pragma once
// The treasure scene of a real module on a real engine, run at a fixed step. The palace is the
// sample content's own package (made by the content generator), put in the persistent data
// folder under the round's cache name so the fetch finds it there; the game description and the
// round come either from the development gateway on loopback (TreasureGatewayFixture) or are
// handed to the controller as the gateway would answer (TreasureFixture).

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/ar/AR.h"
#include "engine/ar/ARSimulation.h"
#include "engine/net/NetSystem.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/scenes/TreasureScene.h"
#include "module/DeploymentSettings.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/GameScript.h"
#include "module/treasure/SettleScript.h"
#include "module/treasure/TSARPlacement.h"
#include "support/FixedStep.h"
#include "support/Fingers.h"
#include "support/ModuleFixture.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"
#include "tools/content/Packages.h"
#include "TreasureJson.h"

namespace treasure_test {

namespace fs = std::filesystem;
using namespace engine;
using json = nlohmann::json;

constexpr double STEP = 1.0 / 60;

inline std::vector<uint8_t> PalaceGlb(const contentgen::PalaceValues& values) {
    auto glb = contentgen::Palace(values).ToGlb();
    EXPECT_TRUE(glb.Ok());
    return glb.Ok() ? glb.Value() : std::vector<uint8_t>{};
}

struct TreasureFixture : testsupport::FixedStepFrames<TreasureFixture>, testsupport::FingerGestures<TreasureFixture> {
    explicit TreasureFixture(json deployment = {}, uint64_t seed = 5)
        : dir(temp.Path()),
          engine(EngineSettings{.platform = {.kind = PlatformKind::Android,
                                             .cacheDir = (dir / "cache").string(),
                                             .persistentDir = (dir / "persistent").string()}}) {
        fs::create_directories(dir / "cache");
        fs::create_directories(dir / "persistent");
        engine.GetPlatform().SetHost(&host);
        engine.GetRandom().Seed(seed);
        orvex::ModuleSettings settings;
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        if (!deployment.is_null()) {
            auto parsed = orvex::ParseDeploymentSettings(deployment.dump());
            EXPECT_TRUE(parsed.Ok()) << (parsed.Ok() ? "" : parsed.ErrorMessage());
            if (parsed.Ok()) settings.deployment = parsed.Value();
        }
        testsupport::CreateModuleWith(engine, std::move(settings), orvex::scenes::TREASURE_SCENE);
        Frame();
        controller = engine.FindObjectOfType<orvex::TSARPlacement>();
        screen = engine.FindObjectOfType<orvex::GameScript>();
    }
    orvex::Consts& Consts() { return orvex::Mod(engine).consts; }

    // The palace in the persistent folder under the game's cache name.
    void CachePalace(const contentgen::PalaceValues& values = {{10, 20, 50}, {10, 20, 30}}) {
        const auto bytes = PalaceGlb(values);
        std::ofstream out(dir / "persistent" / (std::string(GAME_ID) + std::to_string(MODEL_STAMP)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // The game description and a round as the gateway answers them; the palace loads from the
    // cache, the loading overlay goes after its 5 s, and the palace is placed on the floor.
    void StartRound(const json& round, const json& detail = GameDetail()) {
        auto d = orvex::DecodeJson<orvex::GameDetailBean>(detail.dump());
        auto r = orvex::DecodeJson<orvex::GameStartDetaiBean>(round.dump());
        ASSERT_TRUE(d.Ok() && r.Ok());
        controller->round->quota.gameDetailBean = d.Value();
        controller->package.bundleName = std::string(GAME_ID) + std::to_string(MODEL_STAMP);
        controller->package.currentBundleURL = "https://127.0.0.1:9/palace.glb";
        controller->round->record.currentStartBean = r.Value();
        CachePalace();
        controller->LoadPalace();
        Frame();  // the cached palace is handed over in the next frame
        ASSERT_TRUE(controller->palace.arObjectToSpawn) << "the cached palace did not load";
        Run(5.2);
        Tap(Centre());
        ASSERT_NE(Palace(), nullptr) << "the palace was not placed";
    }

    Vec2 Centre() const { return {585.0f, 1266.0f}; }
    // Two fingers on a horizontal line through the centre, from d0 to d1 pixels apart, then a
    // frame with no fingers.
    void Pinch(float d0, float d1, int steps = 10) {
        FingerGestures::Pinch(Centre(), d0, d1, steps);
        Frame();
    }
    void Click(const std::string& element) {
        auto centre = ui::ElementScreenCenter(engine, element);
        ASSERT_TRUE(centre.has_value()) << "no element " << element << " shown";
        Tap(*centre);
    }

    // The device held `height` metres over a point of the floor, looking straight down.
    void LookDownAt(Vec3 point, float height) {
        engine.System<ARSession>().Simulation()->SetDevicePose({point + Vec3(0.0f, height, 0.0f), EulerToQuat({90.0f, 0.0f, 0.0f})});
        Frame();
    }
    // Taps a box (or any part) of the palace from above.
    void TapPart(const Object& part) {
        LookDownAt(part.Position(), 0.6f);
        Tap(Centre());
    }

    Object* Palace() { return controller->palace.spawnedObject.Get(); }
    std::vector<Object*> Shown(const std::string& part) {
        std::vector<Object*> out;
        if (Object* palace = Palace())
            for (const auto& child : palace->Children())
                if (child->Name().find(part) != std::string::npos && child->ActiveSelf()) out.push_back(child.get());
        return out;
    }
    // The last element (shown or not) whose path is `element` or ends with "/" + `element`.
    Object* Element(const std::string& element) {
        Object* found = nullptr;
        for (const ui::ElementInfo& e : engine.System<ui::UiSystem>().Elements()) {
            const std::string path = e.object->Path();
            if (path == element || (path.size() > element.size() && path.ends_with("/" + element))) found = e.object;
        }
        return found;
    }
    std::string Text(const std::string& element) {
        Object* obj = Element(element);
        auto* text = obj ? obj->GetComponent<ui::Text>() : nullptr;
        return text ? text->text : "<none>";
    }
    bool Visible(const std::string& element) {
        Object* obj = Element(element);
        return obj && obj->ActiveInHierarchy();
    }

    testsupport::TempDir temp{"orvex-treasure"};
    fs::path dir;
    testsupport::RecordingHost host{{.withKind = false, .withLogs = false}};
    Engine engine;
    orvex::TSARPlacement* controller = nullptr;
    orvex::GameScript* screen = nullptr;
};

}  // namespace treasure_test
