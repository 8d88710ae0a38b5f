// The palace treasure hunt scene: the UI root with the loading and countdown overlays, and the
// scene controller.

#include "module/overlays/GameOverlays.h"
#include "module/scenes/SceneBuilders.h"
#include "module/treasure/TSARPlacement.h"

namespace orvex::scenes {

void BuildTreasure(engine::Engine& engine) {
    engine::Object* canvas = BuildUiRoot(engine);
    auto* loadScreen = AddNamed<GameLoadScreen>(engine, "GameLoadScreen");
    loadScreen->parentObj = canvas->GetHandle();
    loadScreen->textFont = SceneFont(engine);
    auto* countDown = AddNamed<GameCountDownScreen>(engine, "GameCountDownScreen");
    countDown->parentObj = canvas->GetHandle();
    countDown->textFont = SceneFont(engine);
    AddNamed<TSARPlacement>(engine, "TSARPlacement");
}

}  // namespace orvex::scenes
