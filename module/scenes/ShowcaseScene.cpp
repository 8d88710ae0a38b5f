#include "module/scenes/SceneBuilders.h"
#include "module/showcase/ARPlacement.h"

namespace orvex::scenes {

void BuildShowcase(engine::Engine& engine) { AddNamed<ARPlacement>(engine, "ARPlacement"); }

}  // namespace orvex::scenes
