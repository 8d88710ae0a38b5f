// The world window tour scene.

#include "module/scenes/SceneBuilders.h"
#include "module/world/WWPlacement.h"

namespace orvex::scenes {

void BuildWorldWindow(engine::Engine& engine) { AddNamed<WWPlacement>(engine, "WWPlacement"); }

}  // namespace orvex::scenes
