/*
 * Registers the host's entry point in Awake, before Start reports readiness, so a host that
 * replies at once already finds the entry point there.
 */
#include "module/host/StartScenePlacement.h"

#include "engine/Engine.h"
#include "module/host/PlatformManager.h"

namespace orvex {

void StartScenePlacement::Awake() {
    RegisterEntryPoint(HAND_OVER_ENTRY, [this](const std::string& name) { StartSceneName(name); });
}

void StartScenePlacement::Start() { PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE); }

void StartScenePlacement::StartSceneName(const std::string& sceneName) { GetEngine().LoadScene(sceneName); }

}  // namespace orvex
