#pragma once
// The showcase screen on a real engine with the app resources of the repository: a scene with the
// UI root, the screen, the popup, the option strip, the audio player and the image loader (no scene
// controller), run at a fixed step. The screen is 750 x 1624 pixels (1624 x 750 in landscape), so
// the canvas is exactly 375 x 812 units (812 x 375) at 2 pixels per unit.

#include <chrono>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"
#include "module/showcase/CanvasScript.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

namespace screen_test {

inline constexpr double STEP = 1.0 / 60;

// A host app that records its activity-method and iOS calls.
struct RecordingHost : testsupport::RecordingHost {
    RecordingHost() : testsupport::RecordingHost({.withLogs = false}) {}
};

inline void BuildScreenScene(engine::Engine& engine) {
    engine::Object* canvas = engine::ui::CreateCanvas(engine, "Canvas");
    const engine::ui::FontPtr font = engine.System<engine::ui::UiSystem>().GetResources().DefaultFont();
    auto* screen = engine.CreateObject("CanvasScript")->AddComponent<orvex::CanvasScript>();
    screen->objParent = canvas->GetHandle();
    screen->textFont = font;
    engine.CreateObject("PopupWindow")->AddComponent<orvex::PopupWindow>();
    engine.CreateObject("GenerateSlidingList")->AddComponent<orvex::GenerateSlidingList>()->textFont = font;
    engine.CreateObject("OnlineAudioPlayer")->AddComponent<orvex::OnlineAudioPlayer>();
    engine.CreateObject("ImageLoader")->AddComponent<orvex::ImageLoader>();
}

struct ScreenFixture {
    explicit ScreenFixture(engine::PlatformKind kind = engine::PlatformKind::Other,
                           engine::ScreenOrientation orientation = engine::ScreenOrientation::Portrait, std::string cacheDir = {})
        : engine(engine::EngineSettings{
              .platform = {
                  .kind = kind, .screenWidth = 750, .screenHeight = 1624, .orientation = orientation, .cacheDir = std::move(cacheDir)}}) {
        if (orientation == engine::ScreenOrientation::LandscapeLeft || orientation == engine::ScreenOrientation::LandscapeRight)
            engine.GetPlatform().SetScreenSize(1624, 750);
        engine.GetPlatform().SetHost(&host);
        orvex::ModuleSettings settings;
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        settings.firstScene = "";
        orvex::ModuleInstance::Create(engine, std::move(settings));
        engine.RegisterScene("ScreenOnly", BuildScreenScene);
        engine.LoadSceneNow("ScreenOnly");
        Frame();  // the screen is built when the scene starts
        host.calls.clear();
    }

    void Frame(int count = 1) {
        for (int i = 0; i < count; ++i) engine.Frame(STEP);
    }
    void Run(double seconds) { Frame(static_cast<int>(seconds / STEP + 0.5)); }

    // Turns the device: orientation and screen size together, as a phone reports them.
    void Turn(engine::ScreenOrientation orientation) {
        const bool landscape =
            orientation == engine::ScreenOrientation::LandscapeLeft || orientation == engine::ScreenOrientation::LandscapeRight;
        engine.GetPlatform().SetOrientation(orientation);
        engine.GetPlatform().SetScreenSize(landscape ? 1624 : 750, landscape ? 750 : 1624);
    }

    // A tap on the centre of the named element: down in one frame, up in the next.
    bool Click(const std::string& nameOrPath) {
        const std::optional<engine::Vec2> at = engine::ui::ElementScreenCenter(engine, nameOrPath);
        if (!at) return false;
        engine.GetInput().QueueTouch(0, engine::TouchPhase::Began, *at);
        Frame();
        engine.GetInput().QueueTouch(0, engine::TouchPhase::Ended, *at);
        Frame();
        return true;
    }

    // Runs frames until `done` holds (pictures from the network take real time); false after 20 s.
    bool RunUntil(const std::function<bool()>& done) {
        return testsupport::RunUntil([this] { Frame(); }, done);
    }

    orvex::CanvasScript& Screen() { return *engine.FindObjectOfType<orvex::CanvasScript>(true); }
    orvex::Consts& Consts() { return orvex::Mod(engine).consts; }
    engine::Object* Find(const std::string& path) { return engine::ui::FindElement(engine, path); }
    engine::ui::RectTransform* Rect(const std::string& path) {
        engine::Object* o = Find(path);
        return o ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
    }

    RecordingHost host;
    engine::Engine engine;
};

// A model description with these option lists (each entry named after its key); a kind not named
// has no list at all.
struct Lists {
    // An empty key list with the flag set gives an empty list instead of none.
    std::vector<std::string> camera;
    bool cameraEmpty = false;
    std::vector<std::string> tray;
    bool trayEmpty = false;
    std::vector<std::string> action;
    bool actionEmpty = false;
    std::vector<std::string> wish;
    bool wishEmpty = false;
};

inline std::vector<orvex::ConfigBean> Entries(const std::vector<std::string>& keys, const std::string& coverBase = {}) {
    std::vector<orvex::ConfigBean> out;
    for (const std::string& key : keys) {
        orvex::ConfigBean bean;
        bean.key = key;
        bean.name = "name-" + key;
        if (!coverBase.empty()) bean.cover = coverBase + key + ".png";
        out.push_back(bean);
    }
    return out;
}

inline orvex::ModelDetailBean Model(const Lists& lists, const std::string& coverBase = {}) {
    orvex::ModelConfigBean config;
    auto fill = [&](orvex::NullableList<orvex::ConfigBean>& target, const std::vector<std::string>& keys, bool empty) {
        if (!keys.empty())
            target = Entries(keys, coverBase);
        else if (empty)
            target = std::vector<orvex::ConfigBean>();
    };
    fill(config.cameraList, lists.camera, lists.cameraEmpty);
    fill(config.trayv2List, lists.tray, lists.trayEmpty);
    fill(config.actionList, lists.action, lists.actionEmpty);
    fill(config.wishList, lists.wish, lists.wishEmpty);
    orvex::ModelDetailBean model;
    model.modelId = "sc001";
    model.config = config;
    return model;
}

// The screen after loading a model with these lists, its loading screen gone as on a phone.
inline void Loaded(ScreenFixture& f, const Lists& lists, const std::string& coverBase = {}) {
    f.Consts().modelDetailBean = Model(lists, coverBase);
    f.Screen().HiddenLoadScreen();
    f.engine.FindObject("Canvas")->Find("loadScreen")->SetActive(false);
    f.Frame();
}

}  // namespace screen_test
