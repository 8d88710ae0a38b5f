/*
 * Turns the flat C calls of a host into calls on one engine, and the engine's calls to its host
 * back into C callbacks. orvex_create checks the settings, builds the callback bridge and the
 * engine, loads the configuration and starts the module; messages and touches are then queued
 * until orvex_frame runs them. The engine keeps a plain pointer to the bridge, so the bridge must
 * outlive it. Calls that run engine work go through Guard where an exception must become a result
 * code, and text handed out is allocated here for orvex_free_string to release.
 */
#include "api/orvex.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "api/OrvexModule.h"
#include "engine/core/SceneDump.h"
#include "engine/net/NetSystem.h"
#include "module/ModuleInstance.h"
#include "module/scenes/Scenes.h"

namespace {

// The default also takes numbers outside the enum, so callers run ValidPlatform first to refuse
// those.
engine::PlatformKind ToKind(OrvexPlatform p) {
    switch (p) {
        case ORVEX_PLATFORM_ANDROID: return engine::PlatformKind::Android;
        case ORVEX_PLATFORM_IOS: return engine::PlatformKind::IOS;
        default: return engine::PlatformKind::Other;
    }
}

// Both checks take an int, since a C caller can pass any number, and rely on the enumerators being
// consecutive with these two at the ends.
bool ValidPlatform(int p) { return p >= ORVEX_PLATFORM_ANDROID && p <= ORVEX_PLATFORM_OTHER; }
bool ValidOrientation(int o) { return o >= ORVEX_ORIENTATION_UNKNOWN && o <= ORVEX_ORIENTATION_FACE_DOWN; }

// A plain cast: ScreenOrientation must keep the same numbers as OrvexOrientation.
engine::ScreenOrientation ToOrientation(OrvexOrientation o) { return static_cast<engine::ScreenOrientation>(static_cast<int>(o)); }

}  // namespace

// The host app's callbacks behind the engine's host interface.
class OrvexModule::Host : public engine::HostInterface {
public:
    explicit Host(const OrvexSettings& s) : settings(s) {}

    engine::Result<void> CallActivityMethod(const std::string& method, const std::optional<std::string>& arg) override {
        // A missing bridge and a non-zero return are both errors to the module, whereas the log,
        // toast and vibrate callbacks are simply skipped when null. An absent argument reaches the
        // host as NULL, distinct from an empty text.
        if (!settings.activityMethod) return engine::MakeError("the host has no activity bridge");
        const int rc = settings.activityMethod(settings.user, method.c_str(), arg ? arg->c_str() : nullptr);
        if (rc != 0) return engine::MakeError("the host's activity has no method '" + method + "'");
        return {};
    }
    engine::Result<void> CallIosFunction(const std::string& function, const std::optional<std::string>& arg) override {
        if (!settings.iosFunction) return engine::MakeError("the host has no iOS bridge");
        const int rc = settings.iosFunction(settings.user, function.c_str(), arg ? arg->c_str() : nullptr);
        if (rc != 0) return engine::MakeError("the host has no function '" + function + "'");
        return {};
    }
    void SystemLog(const std::string& tag, const std::string& text) override {
        if (settings.systemLog) settings.systemLog(settings.user, tag.c_str(), text.c_str());
    }
    void SystemToast(const std::string& text) override {
        if (settings.systemToast) settings.systemToast(settings.user, text.c_str());
    }
    void Vibrate() override {
        if (settings.vibrate) settings.vibrate(settings.user);
    }

    // A copy of the struct, not of the texts its pointers name. The methods above read only the
    // callbacks and `user`, so the host may release its path strings after orvex_create; `user`
    // must stay valid as long as the module.
    OrvexSettings settings;
};

namespace orvexapi {

char* CopyString(const std::string& text) {
    // Allocated with malloc because orvex_free_string releases it with free; the extra byte holds
    // the terminating zero.
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (!out) return nullptr;
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace orvexapi

using orvexapi::Guard;

extern "C" {

const char* orvex_version(void) { return ORVEX_VERSION_STRING; }

void orvex_default_settings(OrvexSettings* settings) {
    if (!settings) return;
    // Zeroing makes each path and callback NULL, so just the defaults that differ from zero
    // follow.
    std::memset(settings, 0, sizeof(*settings));
    settings->platform = ORVEX_PLATFORM_OTHER;
    settings->screenWidth = 1170;
    settings->screenHeight = 2532;
    settings->orientation = ORVEX_ORIENTATION_PORTRAIT;
    settings->randomSeed = 1;
}

OrvexResult orvex_create(const OrvexSettings* settings, OrvexModule** out) {
    if (!settings || !out) return ORVEX_ERROR_ARGUMENT;
    *out = nullptr;
    if (!ValidPlatform(settings->platform) || !ValidOrientation(settings->orientation) || settings->screenWidth <= 0 ||
        settings->screenHeight <= 0)
        return ORVEX_ERROR_ARGUMENT;
    auto module = std::make_unique<OrvexModule>();
    // The unique_ptr owns the half-built module until release() at the end, so an early return or
    // an exception destroys it and leaves *out null.
    return Guard(module.get(), "orvex_create", [&]() -> OrvexResult {
        module->host = std::make_unique<OrvexModule::Host>(*settings);
        engine::EngineSettings es;
        es.platform.kind = ToKind(settings->platform);
        es.platform.screenWidth = settings->screenWidth;
        es.platform.screenHeight = settings->screenHeight;
        es.platform.orientation = ToOrientation(settings->orientation);
        es.platform.cacheDir = settings->cacheDir ? settings->cacheDir : "";
        es.platform.persistentDir = settings->persistentDir ? settings->persistentDir : "";
        es.randomSeed = settings->randomSeed;
        module->engine = std::make_unique<engine::Engine>(std::move(es));
        engine::Engine& eng = *module->engine;
        // Set before the module is created, so that its start scene can already reach the host.
        eng.GetPlatform().SetHost(module->host.get());
        if (settings->engineLog) {
            // The sink outlives this call but the caller's settings struct may not, so the
            // callback and `user` are captured by value. It is installed ahead of the steps below
            // so their messages reach the host.
            auto fn = settings->engineLog;
            void* user = settings->user;
            eng.GetLog().SetSink([fn, user](engine::LogLevel level, const std::string& text) {
                fn(user, static_cast<OrvexLogLevel>(static_cast<int>(level)), text.c_str());
            });
        }
        // With an error_code, create_directories does not throw, so a folder that cannot be made
        // does not stop the creation.
        std::error_code ec;
        for (const std::string& dir : {eng.GetPlatform().CacheDir(), eng.GetPlatform().PersistentDir()})
            if (!dir.empty()) std::filesystem::create_directories(dir, ec);

        orvex::ModuleSettings ms;
        // NULL and "" both mean no file, which is only worth a warning; a file that is named but
        // fails to load ends the creation with ORVEX_ERROR_CONFIG.
        if (settings->configFile && *settings->configFile) {
            auto loaded = orvex::LoadDeploymentSettings(settings->configFile);
            if (!loaded) {
                eng.GetLog().Error(loaded.ErrorMessage());
                return ORVEX_ERROR_CONFIG;
            }
            ms.deployment = std::move(loaded).Value();
        } else {
            eng.GetLog().Warning("No configuration file: the gateway settings are empty");
        }
        // Must follow the loading above, which replaces the whole deployment and would wipe out
        // the host's certificate path.
        if (settings->caFile && *settings->caFile) ms.deployment.gateway.caFile = settings->caFile;
        if (settings->resourceDir) ms.resourceDir = settings->resourceDir;
        orvex::CreateModule(eng, std::move(ms));
        *out = module.release();
        return ORVEX_OK;
    });
}

void orvex_destroy(OrvexModule* module) {
    if (!module) return;
    try {
        // The engine goes first, while the Host it points to still exists.
        module->engine.reset();
    } catch (...) {}
    delete module;
}

OrvexResult orvex_send_message(OrvexModule* module, const char* objectName, const char* method, const char* arg) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    if (!objectName || !method) {
        module->engine->GetLog().Error("orvex_send_message: object and method names are required");
        return ORVEX_ERROR_ARGUMENT;
    }
    // Only queued: ORVEX_OK does not mean that the object or the method exists.
    module->engine->PostHostMessage(objectName, method, arg ? arg : "");
    return ORVEX_OK;
}

OrvexResult orvex_touch(OrvexModule* module, int fingerId, OrvexTouchPhase phase, float x, float y) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    if (phase < ORVEX_TOUCH_BEGAN || phase > ORVEX_TOUCH_CANCELED) {
        module->engine->GetLog().Error("orvex_touch: unknown phase " + std::to_string(static_cast<int>(phase)));
        return ORVEX_ERROR_ARGUMENT;
    }
    // The phase is cast by number, so engine::TouchPhase must keep the order of OrvexTouchPhase.
    module->engine->GetInput().QueueTouch(fingerId, static_cast<engine::TouchPhase>(static_cast<int>(phase)), {x, y});
    return ORVEX_OK;
}

OrvexResult orvex_frame(OrvexModule* module, double deltaSeconds) {
    if (!module) return ORVEX_ERROR_ARGUMENT;
    // The negated comparison also refuses NaN, which would otherwise spoil the game time for good.
    // Both 0 and 10 are accepted.
    if (!(deltaSeconds >= 0) || deltaSeconds > 10) {
        module->engine->GetLog().Error("orvex_frame: a frame step must be between 0 and 10 seconds");
        return ORVEX_ERROR_ARGUMENT;
    }
    return Guard(module, "orvex_frame", [&] {
        module->engine->Frame(deltaSeconds);
        return ORVEX_OK;
    });
}

OrvexResult orvex_set_orientation(OrvexModule* module, OrvexOrientation orientation) {
    if (!module || !ValidOrientation(orientation)) return ORVEX_ERROR_ARGUMENT;
    module->engine->GetPlatform().SetOrientation(ToOrientation(orientation));
    return ORVEX_OK;
}

OrvexResult orvex_set_screen_size(OrvexModule* module, int width, int height) {
    if (!module || width <= 0 || height <= 0) return ORVEX_ERROR_ARGUMENT;
    module->engine->GetPlatform().SetScreenSize(width, height);
    return ORVEX_OK;
}

OrvexResult orvex_set_platform(OrvexModule* module, OrvexPlatform platform) {
    if (!module || !ValidPlatform(platform)) return ORVEX_ERROR_ARGUMENT;
    module->engine->GetPlatform().SetKind(ToKind(platform));
    return ORVEX_OK;
}

int orvex_pending_requests(const OrvexModule* module) {
    if (!module) return 0;
    auto* net = module->engine->FindSystem<engine::net::NetSystem>();
    // Adds the requests on the network to the content still being opened, so 2 downloads and 1
    // package give 3. A host that waits for 0 thus waits for both.
    return net ? static_cast<int>(net->Client().InFlight() + net->ContentInFlight()) : 0;
}

int orvex_wait_network(OrvexModule* module, int waitMs) {
    if (!module) return 0;
    auto* net = module->engine->FindSystem<engine::net::NetSystem>();
    if (!net) return 0;
    int left = 0;
    (void)Guard(module, "orvex_wait_network", [&] {
        // The wait is clamped to 0 to 1000 ms: 5000 waits one second at most, and a negative value
        // does not wait. No game time passes, as Frame is not called.
        left = static_cast<int>(net->AdvanceBetweenFrames(std::clamp(waitMs, 0, 1000)));
        return ORVEX_OK;
    });
    return left;
}

int orvex_wait_workers(OrvexModule* module, int waitMs) {
    // No module means no work, hence idle. The wait has the same limits as orvex_wait_network.
    if (!module) return 1;
    return module->engine->Workers().WaitIdle(std::chrono::milliseconds(std::clamp(waitMs, 0, 1000))) ? 1 : 0;
}

int64_t orvex_frame_count(const OrvexModule* module) { return module ? module->engine->FrameCount() : 0; }

double orvex_time(const OrvexModule* module) { return module ? module->engine->Time() : 0.0; }

char* orvex_dump_scene(OrvexModule* module) {
    if (!module) return nullptr;
    char* out = nullptr;
    (void)Guard(module, "orvex_dump_scene", [&] {
        // Guard returns only a result code, so the text leaves through `out`, which stays null if
        // the dump throws or memory runs out.
        out = orvexapi::CopyString(engine::DumpScene(*module->engine).dump(1));
        return ORVEX_OK;
    });
    return out;
}

// Null is fine, as free ignores it. Text from orvex_dump_ui comes from CopyString too and is
// released here.
void orvex_free_string(char* text) { std::free(text); }

}  // extern "C"
