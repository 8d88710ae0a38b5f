// The AR fireworks scene: the AR session with its plane detection, the AR camera, the UI root with
// the scan hint, the diagnostic status line and the loading overlay, the screen and its helpers,
// and the scene controller with its audio source.
//
// Scene settings (docs/configuration.md, section "fireworks"): the test switch `isTest` (with the
// test user id of `consts.testUserId`) and the two firing sound URLs, relative to
// `content.baseUrl` when they are not absolute.

#include <nlohmann/json.hpp>

#include "engine/ar/AR.h"
#include "engine/audio/Audio.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/fireworks/FWCanvasScript.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/GameOverlays.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"
#include "module/scenes/SceneBuilders.h"

namespace orvex::scenes {

namespace {

using engine::Object;

struct FireworksSettings {
    bool isTest = false;
    std::string testUserId;
    std::string fireworksSoundUrl;
    std::string burnFireworksSoundUrl;
};

FireworksSettings ReadFireworksSettings(const DeploymentSettings& deployment) {
    FireworksSettings out;
    const std::string base = deployment.GetString("content.baseUrl");
    out.testUserId = deployment.testUserId;
    out.fireworksSoundUrl = ResolveContentUrl(base, deployment.GetString("fireworks.fireworksSoundUrl"));
    out.burnFireworksSoundUrl = ResolveContentUrl(base, deployment.GetString("fireworks.burnFireworksSoundUrl"));
    const nlohmann::json& raw = deployment.raw;
    if (raw.is_object() && raw.contains("fireworks") && raw["fireworks"].is_object()) {
        const nlohmann::json& section = raw["fireworks"];
        if (section.contains("isTest") && section["isTest"].is_boolean()) out.isTest = section["isTest"].get<bool>();
    }
    return out;
}

// The loading overlay: the whole screen, with its message line at the bottom. It stays until a
// show has loaded (the screen's load-finished step hides it).
Object* BuildLoadingOverlay(engine::Engine& engine, Object& canvas, const engine::ui::FontPtr& font,
                            engine::Handle<engine::ui::Text>& waitText) {
    Object* load = MakeElement(engine, "loadScreen", &canvas);
    load->AddComponent<engine::ui::Image>()->SetPicture("background_screen");
    ObjLayout(*load, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    Object* earth = MakeElement(engine, "earth", load);
    earth->AddComponent<engine::ui::Image>()->SetPicture("image_screen");
    ObjLayout(*earth, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 50, 0}, {351, 300});
    Object* wait = MakeElement(engine, "waitText", load);
    ObjLayout(*wait, {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 80, 0}, {300, 20});
    waitText = AddText(*wait, "正在加载...", {.font = font, .size = 14, .alignment = engine::ui::Alignment::MiddleCenter})
                   ->HandleAs<engine::ui::Text>();
    return load;
}

}  // namespace

void BuildFireworks(engine::Engine& engine) {
    const FireworksSettings settings = ReadFireworksSettings(Mod(engine).Deployment());
    const engine::ui::FontPtr font = SceneFont(engine);

    const ArSceneObjects ar = BuildArSession(engine);

    Object* canvas = BuildUiRoot(engine);
    Object* scanHint = BuildScanHint(engine, *canvas, font);
    Object* statusLine = BuildStatusLine(engine, *canvas, font);
    engine::Handle<engine::ui::Text> waitText;
    Object* loadScreen = BuildLoadingOverlay(engine, *canvas, font, waitText);

    AddContentServices(engine);
    AddOptionScreens(engine, *canvas, font);
    auto* screen = AddNamed<FWCanvasScript>(engine, "FWCanvasScript");
    screen->objParent = canvas->GetHandle();
    screen->textFont = font;
    screen->loadScreen = loadScreen->GetHandle();
    screen->waitText = waitText;

    Object* controllerObject = engine.CreateObject(FWARPlacement::OBJECT_NAME);
    // Background music and firing sounds; nothing plays until a show has loaded.
    controllerObject->AddComponent<engine::AudioSource>(engine::AudioSourceDef{.loop = true, .playOnAwake = false});
    auto* controller = controllerObject->AddComponent<FWARPlacement>();
    WireFloorPlacement(*controller, ar, *scanHint, *canvas);
    controller->scene.statueText = statusLine->GetHandle();
    controller->scene.isTest = settings.isTest;
    controller->testUserId = settings.testUserId;
    controller->sounds.fireworksSoundUrl = settings.fireworksSoundUrl;
    controller->sounds.burnFireworksSoundUrl = settings.burnFireworksSoundUrl;
}

}  // namespace orvex::scenes
