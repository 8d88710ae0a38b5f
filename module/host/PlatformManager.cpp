/*
 * Turns each module event into one call on the host app, with the route chosen by platform kind.
 * The notifying methods deal with kind Other themselves before they reach CallHost, which picks
 * between the Android activity and the iOS function. Failures come back as results, and each
 * method decides whether to drop, log or show them. Debug text takes its own path, because it has
 * to end up somewhere even when there is no host.
 */
#include "module/host/PlatformManager.h"

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/host/HostContract.h"

namespace orvex {

using engine::PlatformKind;

PlatformManager& PlatformManager::Instance(engine::Engine& engine) {
    return ModuleSingleton<PlatformManager>(engine, Mod(engine).platformManager, "PlatformManager");
}

namespace {

// Treats every kind except Android as iOS, so callers must have returned for PlatformKind::Other
// first. A missing host becomes an ordinary error result, which lets callers handle it like a
// failed call.
engine::Result<void> CallHost(engine::Engine& engine, PlatformKind kind, const std::string& androidMethod,
                              const std::optional<std::string>& arg, const std::string& iosFunction,
                              const std::optional<std::string>& iosArg) {
    engine::HostInterface* host = engine.GetPlatform().Host();
    if (!host) return engine::MakeError("no host app");
    if (kind == PlatformKind::Android) return host->CallActivityMethod(androidMethod, arg);
    return host->CallIosFunction(iosFunction, iosArg);
}

}  // namespace

void PlatformManager::SceneIsOKMessage(const std::string& message) {
    const PlatformKind kind = GetEngine().GetPlatform().Kind();
    if (kind == PlatformKind::Other) return;
    // A host without such a method must not stop the scene: the failure is ignored.
    (void)CallHost(GetEngine(), kind, message, std::nullopt, IOS_LOG, message);
}

// Unlike the ready and loading messages, a failure is logged here, since the user would otherwise
// stay in the module without a trace of why.
void PlatformManager::GoBack() {
    const PlatformKind kind = GetEngine().GetPlatform().Kind();
    if (kind == PlatformKind::Other) return;
    auto result = CallHost(GetEngine(), kind, HOST_FINISH, std::nullopt, IOS_LOG, std::string(HOST_FINISH));
    if (!result) GetEngine().GetLog().Error("GoBack: the host call failed: " + result.ErrorMessage());
}

void PlatformManager::HiddenHoldPage() {
    const PlatformKind kind = GetEngine().GetPlatform().Kind();
    if (kind == PlatformKind::Other) return;
    (void)CallHost(GetEngine(), kind, HOST_HIDE_LOADING, std::nullopt, IOS_LOG, std::string(HOST_HIDE_LOADING));
}

void PlatformManager::SaveImg(const std::string& path) {
    const PlatformKind kind = GetEngine().GetPlatform().Kind();
    if (kind == PlatformKind::Other) return;
    auto result = CallHost(GetEngine(), kind, HOST_SAVE_IMAGE, path, IOS_SCREENSHOT_FUNCTION, path);
    if (!result && kind == PlatformKind::Android) {
        // The photo stays where it was written; the host only failed to take it.
        ShowToastForDebug(result.ErrorMessage());
        // With no host on Android, the text "no host app" raises no toast, and DebugMsg falls back
        // to the engine log with it.
        DebugMsg(result.ErrorMessage());
    }
}

void PlatformManager::TreasureGameShareInfo(const std::string& shareInfo) {
    const PlatformKind kind = GetEngine().GetPlatform().Kind();
    if (kind == PlatformKind::Other) {
        // Without a host platform the share text goes to the log, so it can still be inspected
        // there.
        GetEngine().GetLog().Info(shareInfo);
        return;
    }
    auto result = CallHost(GetEngine(), kind, HOST_TREASURE_SHARE, shareInfo, IOS_TREASURE_SHARE_FUNCTION, shareInfo);
    if (!result) GetEngine().GetLog().Error("TreasureGameShareInfo: the host call failed: " + result.ErrorMessage());
}

void PlatformManager::DebugMsg(const std::string& msg) {
    engine::Engine& eng = GetEngine();
    const PlatformKind kind = eng.GetPlatform().Kind();
    engine::HostInterface* host = eng.GetPlatform().Host();
    // Checks the host as well as the kind, so a message on a phone platform without a host still
    // reaches the engine log.
    if (kind == PlatformKind::Other || !host) {
        eng.GetLog().Info(msg);
        return;
    }
    if (kind == PlatformKind::Android) {
        host->SystemLog(LOG_TAG, msg);
        return;
    }
    auto result = host->CallIosFunction(IOS_LOG, msg);
    // Goes straight to the engine log; reporting through DebugMsg would repeat the failing call
    // without end.
    if (!result) eng.GetLog().Error("DebugMsg: the host call failed: " + result.ErrorMessage());
}

void PlatformManager::ShowToastForDebug(const std::string& message) {
    engine::Engine& eng = GetEngine();
    // The flag is read on every call, so switching it takes effect with the next message.
    if (!Mod(eng).wwconst.isDebug) return;
    const PlatformKind kind = eng.GetPlatform().Kind();
    if (kind == PlatformKind::Android) {
        if (engine::HostInterface* host = eng.GetPlatform().Host()) host->SystemToast(message);
    } else if (kind == PlatformKind::IOS) {
        eng.GetLog().Info("IOS");
    }
}

}  // namespace orvex
