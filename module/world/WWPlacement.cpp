#include "module/world/WWPlacement.h"

#include "engine/Engine.h"
#include "module/host/PlatformManager.h"

namespace orvex {

void WWPlacement::Awake() { PlatformManager::Instance(GetEngine()).SceneIsOKMessage(LANDSCAPE_MESSAGE); }

void WWPlacement::Start() { PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE); }

}  // namespace orvex
