#include "module/showcase/ARPlacement.h"

#include "engine/Engine.h"
#include "module/host/PlatformManager.h"

namespace orvex {

void ARPlacement::Start() { PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE); }

}  // namespace orvex
