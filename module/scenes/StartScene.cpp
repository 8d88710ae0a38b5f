// The start scene: the component that tells the host the module is up and loads the experience's
// scene on the host's order.

#include "module/host/StartScenePlacement.h"
#include "module/scenes/SceneBuilders.h"

namespace orvex::scenes {

void BuildStart(engine::Engine& engine) { AddNamed<StartScenePlacement>(engine, StartScenePlacement::OBJECT_NAME); }

}  // namespace orvex::scenes
