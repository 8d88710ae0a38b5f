#include "module/treasure/TSARPlacement.h"

#include "engine/Engine.h"
#include "module/host/PlatformManager.h"

namespace orvex {

void TSARPlacement::Start() { PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE); }

}  // namespace orvex
