// Host messages through the C interface, as a host app (or whoever drives it) may send them: the
// first byte picks an experience's entry point, the rest is the text argument. Each experience
// runs in a module of its own, kept across inputs, which runs three frames after each message.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

#include "FuzzHome.h"
#include "api/orvex.h"

namespace {

struct EntryPoint {
    const char* scene;  // the scene the message is meant for; "Start" is made afresh each time
    const char* object;
    const char* method;
};

const EntryPoint ENTRY_POINTS[] = {
    {"Start", "StartScenePlacement", "StartSceneName"},
    {"Showcase", "ARPlacement", "ShowModelUrl"},
    {"Showcase", "ARPlacement", "ShowAlertViewWithMessage"},
    {"Showcase", "ARPlacement", "ChangeTray"},
    {"Showcase", "ARPlacement", "ChangeAction"},
    {"Showcase", "CanvasScript", "editText"},
    {"Fireworks", "FWARPlacement", "FireworksSceneAboutInfo"},
    {"Treasure", "TSARPlacement", "TreasurSceneAboutInfo"},
    {"WorldWindow", "WWPlacement", "WorldWindowSceneAboutInfo"},
};

int Accept(void*, const char*, const char*) { return 0; }
void Ignore(void*, const char*, const char*) {}
void IgnoreToast(void*, const char*) {}

OrvexModule* NewModule(const std::string& scene) {
    const fuzzhome::Home& home = fuzzhome::Get();
    const std::string cache = (std::filesystem::path(home.dir) / ("cache-" + scene)).string();
    const std::string persistent = (std::filesystem::path(home.dir) / ("persistent-" + scene)).string();
    OrvexSettings settings;
    orvex_default_settings(&settings);
    settings.cacheDir = cache.c_str();
    settings.persistentDir = persistent.c_str();
    settings.configFile = home.configFile.c_str();
    settings.resourceDir = home.resourceDir.c_str();
    settings.platform = ORVEX_PLATFORM_ANDROID;
    settings.activityMethod = Accept;
    settings.iosFunction = Accept;
    settings.systemLog = Ignore;
    settings.systemToast = IgnoreToast;
    OrvexModule* module = nullptr;
    if (orvex_create(&settings, &module) != ORVEX_OK) return nullptr;
    orvex_frame(module, 1.0 / 60);
    if (scene != "Start") {
        orvex_send_message(module, "StartScenePlacement", "StartSceneName", scene.c_str());
        for (int i = 0; i < 3; ++i) orvex_frame(module, 1.0 / 60);
    }
    return module;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Kept for the whole run (never destroyed, so they stay reachable for the leak checker).
    static auto& modules = *new std::map<std::string, OrvexModule*>;
    if (size == 0) return 0;
    const EntryPoint& entry = ENTRY_POINTS[data[0] % (sizeof ENTRY_POINTS / sizeof ENTRY_POINTS[0])];
    const std::string arg(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string scene = entry.scene;
    OrvexModule*& module = modules[scene];
    if (scene == "Start" && module) {
        orvex_destroy(module);
        module = nullptr;
    }
    if (!module) module = NewModule(scene);
    if (!module) return 0;
    orvex_send_message(module, entry.object, entry.method, arg.c_str());
    for (int i = 0; i < 3; ++i) {
        orvex_wait_network(module, 0);
        orvex_frame(module, 1.0 / 60);
    }
    return 0;
}
