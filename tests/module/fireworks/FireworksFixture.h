#pragma once
// The fireworks scene of a real module on a real engine at a fixed step, against the development
// gateway: the binary runs as a child process on a free loopback port with a database of its own
// and serves the generated sample content (three shows: "fw001" and "fw003" burn, "fw002" counts
// down; "fw001" and "fw002" have wishes). The module verifies the gateway's certificate.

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
#include "engine/ar/AR.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/scenes/FireworksScene.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/fireworks/FWCanvasScript.h"
#include "module/host/ColorUtil.h"
#include "module/overlays/GameOverlays.h"
#include "support/FixedStep.h"
#include "support/Fingers.h"
#include "support/ModuleFixture.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

namespace fireworks_test {

namespace fs = std::filesystem;
using namespace engine;

constexpr double STEP = 1.0 / 60;

// The development gateway with the sample content, one per test program (it takes a while to start).
class SampleGateway {
public:
    static SampleGateway& Get() {
        static SampleGateway gateway;
        return gateway;
    }
    const std::string& Origin() const { return process->Origin(); }
    std::string ErrorLog() const { return process->ErrorLog(); }

private:
    SampleGateway()
        : dir("orvex-fireworks-gateway"),
          process(std::make_unique<testsupport::DevGatewayProcess>(testsupport::DevGatewayProcess::Options{
              ORVEX_DEVGATEWAY_BIN, dir.Path(), ORVEX_SAMPLE_CONTENT_DIR, testsupport::TestCertificate::Get().certFile,
              testsupport::TestCertificate::Get().keyFile})) {}
    testsupport::TempDir dir;
    std::unique_ptr<testsupport::DevGatewayProcess> process;
};

struct FireworksFixture : testsupport::FixedStepFrames<FireworksFixture>, testsupport::FingerGestures<FireworksFixture> {
    explicit FireworksFixture(PlatformKind kind = PlatformKind::Android)
        : engine(EngineSettings{.platform = {.kind = kind,
                                             .cacheDir = (temp.Path() / "cache").string(),
                                             .persistentDir = (temp.Path() / "persistent").string()}}) {
        fs::create_directories(temp.Path() / "cache");
        fs::create_directories(temp.Path() / "persistent");
        engine.GetPlatform().SetHost(&host);
        const std::string origin = SampleGateway::Get().Origin();
        EXPECT_FALSE(origin.empty()) << SampleGateway::Get().ErrorLog();
        auto deployment = orvex::LoadDeploymentSettings(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
        EXPECT_TRUE(deployment) << deployment.ErrorMessage();
        deployment->gateway.debugUrl = origin + "/gateway/api";
        deployment->gateway.releaseUrl = origin + "/gateway/api";
        deployment->gateway.caFile = testsupport::TestCertificate::Get().certFile;
        deployment->raw["content"]["baseUrl"] = origin + "/content/";
        orvex::ModuleSettings settings;
        settings.deployment = std::move(*deployment);
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        testsupport::CreateModuleWith(engine, std::move(settings), orvex::scenes::FIREWORKS_SCENE);
        Frame();
        controller = engine.FindObjectOfType<orvex::FWARPlacement>();
        screen = engine.FindObjectOfType<orvex::FWCanvasScript>();
    }

    orvex::Consts& Consts() { return orvex::Mod(engine).consts; }

    // The host hands the development session over; the show list arrives.
    void HandOver() {
        const orvex::DeploymentSettings& d = orvex::Mod(engine).Deployment();
        nlohmann::json session{{"userId", d.consts.userId}, {"token", d.consts.token}, {"isDebug", true}};
        engine.PostHostMessage("FWARPlacement", "FireworksSceneAboutInfo", session.dump());
        ASSERT_TRUE(RunUntil([&] { return Row() && Row()->ChildCount() == 3; })) << SampleGateway::Get().ErrorLog();
    }
    // Picks a show from the list and starts it; returns once its template has arrived.
    void Start(const std::string& modelId) {
        ASSERT_TRUE(Click(modelId)) << modelId;
        ASSERT_TRUE(Click("startBtn"));
        ASSERT_TRUE(RunUntil([&] { return controller->placed.arObjectToSpawn && !Consts().startLoad; })) << SampleGateway::Get().ErrorLog();
    }
    // ...lets the floor be detected and places it.
    void StartAndPlace(const std::string& modelId) {
        Start(modelId);
        Run(1.0);
        Tap({300, 1200});
        ASSERT_NE(Show(), nullptr);
    }

    bool Click(const std::string& nameOrPath) {
        const std::optional<Vec2> at = ui::ElementScreenCenter(engine, nameOrPath);
        if (!at) return false;
        Tap(*at);
        return true;
    }

    Object* Find(const std::string& nameOrPath) { return ui::FindElement(engine, nameOrPath); }
    Object* Row() { return screen->shows.content_eff.Get(); }
    Object* Show() { return controller->placed.spawnedObject.Get(); }
    AudioSource& Audio() { return *controller->sounds.audioSource.Get(); }
    std::string ClipName() { return Audio().clip ? Audio().clip->name : ""; }
    // Whether a toast with this text is on screen.
    bool Toasting(const std::string& text) {
        bool found = false;
        std::function<void(const Object&)> walk = [&](const Object& o) {
            if (auto* t = o.GetComponent<ui::Text>(); t && o.ActiveInHierarchy() && t->text == text) found = true;
            for (const auto& c : o.Children()) walk(*c);
        };
        walk(*engine.FindObject("Canvas"));
        return found;
    }
    ui::Color LabelColour(int factor) { return Find("mutiply_" + std::to_string(factor) + "x_text")->GetComponent<ui::Text>()->color; }
    ui::Color Hex(const std::string& hex) { return orvex::ColorUtil::HexToColor(hex, engine.GetLog()); }

    testsupport::TempDir temp{"orvex-fireworks"};
    // Calls by method name alone ("hideLoading", "finish").
    testsupport::RecordingHost host{{.withKind = false, .withLogs = false}};
    Engine engine;
    orvex::FWARPlacement* controller = nullptr;
    orvex::FWCanvasScript* screen = nullptr;
};

}  // namespace fireworks_test
