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
#include "module/scenes/Scenes.h"
#include "module/DeploymentSettings.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/GameScript.h"
#include "module/treasure/SettleScript.h"
#include "module/treasure/TSARPlacement.h"
#include "support/FixedStep.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"
#include "tools/content/Packages.h"

namespace treasure_test {

namespace fs = std::filesystem;
using namespace engine;
using json = nlohmann::json;

constexpr double STEP = 1.0 / 60;
constexpr const char* GAME_ID = "1612379834439192577";
constexpr std::int64_t MODEL_STAMP = 77;

inline std::vector<uint8_t> PalaceGlb(const contentgen::PalaceValues& values) {
    auto glb = contentgen::Palace(values).ToGlb();
    EXPECT_TRUE(glb.Ok());
    return glb.Ok() ? glb.Value() : std::vector<uint8_t>{};
}

// A game description as the gateway gives it, with the eight halls in hall order.
inline json GameDetail(int quota = 3, int total = 3, std::int64_t resetSec = 3725) {
    static const char* names[8] = {"神武门", "乾清宫", "乾清门", "保和殿", "太和殿", "午门", "慈宁宫", "宁寿宫"};
    json places = json::array();
    for (int i = 0; i < 8; ++i)
        places.push_back({{"id", "place0" + std::to_string(i + 1)},
                          {"name", names[i]},
                          {"desc", "殿的介绍"},
                          {"picList", {"https://127.0.0.1:9/a.png", "https://127.0.0.1:9/b.png", "https://127.0.0.1:9/c.png"}}});
    return {{"game",
             {{"gameId", GAME_ID},
              {"rule", {{"resetSec", resetSec}}},
              {"config",
               {{"modelUpdatedAt", MODEL_STAMP},
                {"modelUrl", "https://127.0.0.1:9/palace.glb"},
                {"modelUrlForAndroid", "https://127.0.0.1:9/palace.glb"},
                {"placeList", places}}}}},
            {"gameUserInfo", {{"gameDailyQuota", quota}, {"gameDailyTotal", total}}}};
}

// A round's deal rule: coin and bomb brackets as {boxNum, coins} pairs, and antiques by their coins.
inline json Round(std::vector<std::pair<int, int>> coins, std::vector<std::pair<int, int>> bombs, std::vector<int> antiques) {
    json rule;
    int boxes = 0, bombCount = 0;
    rule["boxInfo"] = json::array();
    for (auto [n, v] : coins) {
        rule["boxInfo"].push_back({{"boxNum", n}, {"perGoldCoinNum", v}});
        boxes += n;
    }
    rule["boxBombInfo"] = json::array();
    for (auto [n, v] : bombs) {
        rule["boxBombInfo"].push_back({{"boxNum", n}, {"perGoldCoinNum", v}});
        bombCount += n;
    }
    rule["boxAntiqueInfo"] = json::array();
    for (size_t i = 0; i < antiques.size(); ++i)
        rule["boxAntiqueInfo"].push_back({{"antiqueId", "a" + std::to_string(i)},
                                          {"goldCoinNum", antiques[i]},
                                          {"antiqueInfo", {{"name", "宝物" + std::to_string(i)}, {"desc", "说明"}, {"cover", "https://127.0.0.1:9/c.png"}}}});
    rule["totalBoxNum"] = boxes;
    rule["totalBoxBombNum"] = bombCount;
    rule["totalBoxAntiqueNum"] = antiques.size();
    return {{"gameRound", {{"roundId", "r1"}, {"treasureHuntDetail", {{"rule", rule}}}}}};
}

struct TreasureFixture : testsupport::FixedStepFrames<TreasureFixture> {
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
        settings.firstScene = "Treasure";
        if (!deployment.is_null()) {
            auto parsed = orvex::ParseDeploymentSettings(deployment.dump());
            EXPECT_TRUE(parsed.Ok()) << (parsed.Ok() ? "" : parsed.ErrorMessage());
            if (parsed.Ok()) settings.deployment = parsed.Value();
        }
        orvex::CreateModule(engine, std::move(settings));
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
        controller->gameDetailBean = d.Value();
        controller->bundleName = std::string(GAME_ID) + std::to_string(MODEL_STAMP);
        controller->currentBundleURL = "https://127.0.0.1:9/palace.glb";
        controller->currentStartBean = r.Value();
        CachePalace();
        controller->LoadPalace();
        ASSERT_TRUE(controller->arObjectToSpawn) << "the cached palace did not load";
        Run(5.2);
        Tap(Centre());
        ASSERT_NE(Palace(), nullptr) << "the palace was not placed";
    }

    Vec2 Centre() const { return {585.0f, 1266.0f}; }
    void Touch(int finger, TouchPhase phase, Vec2 position) {
        engine.GetInput().QueueTouch(finger, phase, position);
        Frame();
    }
    void Tap(Vec2 position) {
        Touch(0, TouchPhase::Began, position);
        Touch(0, TouchPhase::Ended, position);
    }
    // Two fingers on a horizontal line through the centre, from d0 to d1 pixels apart.
    void Pinch(float d0, float d1, int steps = 10) {
        auto at = [&](float d, float side) { return Centre() + Vec2(side * d * 0.5f, 0.0f); };
        engine.GetInput().QueueTouch(0, TouchPhase::Began, at(d0, -1));
        engine.GetInput().QueueTouch(1, TouchPhase::Began, at(d0, 1));
        Frame();
        for (int i = 1; i <= steps; ++i) {
            const float d = d0 + (d1 - d0) * (float(i) / steps);
            engine.GetInput().QueueTouch(0, TouchPhase::Moved, at(d, -1));
            engine.GetInput().QueueTouch(1, TouchPhase::Moved, at(d, 1));
            Frame();
        }
        engine.GetInput().QueueTouch(0, TouchPhase::Ended, at(d1, -1));
        engine.GetInput().QueueTouch(1, TouchPhase::Ended, at(d1, 1));
        Frame();
        Frame();  // no fingers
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

    Object* Palace() { return controller->spawnedObject.Get(); }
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
