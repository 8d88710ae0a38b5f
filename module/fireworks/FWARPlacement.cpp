#include "module/fireworks/FWARPlacement.h"

#include "engine/Engine.h"
#include "module/host/PlatformManager.h"

namespace orvex {

void FWARPlacement::Start() { PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE); }

}  // namespace orvex
