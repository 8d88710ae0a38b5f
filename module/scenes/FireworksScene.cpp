// The AR fireworks scene.

#include "module/fireworks/FWARPlacement.h"
#include "module/scenes/SceneBuilders.h"

namespace orvex::scenes {

void BuildFireworks(engine::Engine& engine) { AddNamed<FWARPlacement>(engine, "FWARPlacement"); }

}  // namespace orvex::scenes
