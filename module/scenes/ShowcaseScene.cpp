// The AR model showcase scene: the AR session with its plane detection, the AR camera, the UI root
// with the scan hint and the diagnostic status line, the screen and its helpers, and the scene
// controller with its audio source.
//
// Scene settings (docs/configuration.md, section "showcase"): the test switch `isTest`, the
// built-in sample description it loads, and the two firework sound URLs. URLs in these settings
// that are not absolute are taken relative to `content.baseUrl`.

#include <nlohmann/json.hpp>

#include "engine/ar/AR.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/host/UiHelpers.h"
#include "module/scenes/SceneBuilders.h"
#include "module/showcase/ARPlacement.h"
#include "module/showcase/CanvasScript.h"
#include "module/overlays/GenerateSlidingList.h"
#include "module/overlays/PopupWindow.h"
#include "module/overlays/GameOverlays.h"

namespace orvex::scenes {

namespace {

using engine::Object;
using engine::Vec2;
using engine::Vec3;

// The keys of a model description whose values are content addresses.
bool IsUrlKey(const std::string& key) {
    return key == "modelUrl" || key == "modelUrlForAndroid" || key == "backgroundMusicUrl" || key == "cover" || key == "coverUrl" ||
           key == "soundUrl";
}

void ResolveUrls(nlohmann::json& value, const std::string& base) {
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (IsUrlKey(it.key()) && it->is_string())
                *it = ResolveContentUrl(base, it->get<std::string>());
            else
                ResolveUrls(*it, base);
        }
    } else if (value.is_array()) {
        for (auto& element : value) ResolveUrls(element, base);
    }
}

struct ShowcaseSettings {
    bool isTest = false;
    std::string sampleDescription;
    std::string fireworksSoundUrl;
    std::string burnFireworksSoundUrl;
};

ShowcaseSettings ReadSettings(const DeploymentSettings& deployment) {
    ShowcaseSettings out;
    const std::string base = deployment.GetString("content.baseUrl");
    out.fireworksSoundUrl = ResolveContentUrl(base, deployment.GetString("showcase.fireworksSoundUrl"));
    out.burnFireworksSoundUrl = ResolveContentUrl(base, deployment.GetString("showcase.burnFireworksSoundUrl"));
    const nlohmann::json& raw = deployment.raw;
    if (!raw.is_object() || !raw.contains("showcase") || !raw["showcase"].is_object()) return out;
    const nlohmann::json& section = raw["showcase"];
    if (section.contains("isTest") && section["isTest"].is_boolean()) out.isTest = section["isTest"].get<bool>();
    if (section.contains("sampleDescription") && section["sampleDescription"].is_object()) {
        nlohmann::json sample = section["sampleDescription"];
        ResolveUrls(sample, base);
        out.sampleDescription = sample.dump();
    }
    return out;
}

}  // namespace

void BuildShowcase(engine::Engine& engine) {
    const ShowcaseSettings settings = ReadSettings(Mod(engine).Deployment());
    const engine::ui::FontPtr font = SceneFont(engine);

    const ArSceneObjects ar = BuildArSession(engine);

    Object* canvas = BuildUiRoot(engine);
    Object* scanHint = BuildScanHint(engine, *canvas, font);
    Object* statusLine = BuildStatusLine(engine, *canvas, font);

    AddContentServices(engine);
    AddOptionScreens(engine, *canvas, font);
    auto* screen = AddNamed<CanvasScript>(engine, "CanvasScript");
    screen->objParent = canvas->GetHandle();
    screen->textFont = font;

    Object* controllerObject = engine.CreateObject(ARPlacement::OBJECT_NAME);
    // Background music and action sounds; nothing plays until the model has loaded.
    controllerObject->AddComponent<engine::AudioSource>(engine::AudioSourceDef{.loop = true, .playOnAwake = false});
    auto* controller = controllerObject->AddComponent<ARPlacement>();
    WireFloorPlacement(*controller, ar, *scanHint, *canvas);
    controller->scene.currentCamera = ar.camera->GetHandle();
    controller->scene.statueText = statusLine->GetHandle();
    controller->scene.isTest = settings.isTest;
    controller->sampleDescription = settings.sampleDescription;
    controller->sounds.fireworksSoundUrl = settings.fireworksSoundUrl;
    controller->sounds.burnFireworksSoundUrl = settings.burnFireworksSoundUrl;
}

}  // namespace orvex::scenes
