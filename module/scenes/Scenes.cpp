#include "module/scenes/Scenes.h"

#include "module/host/StartScenePlacement.h"
#include "module/scenes/SceneBuilders.h"
#include "module/overlays/GameOverlays.h"
#include "module/treasure/TSARPlacement.h"
#include "module/world/WWPlacement.h"

namespace orvex {

namespace scenes {

void BuildStart(engine::Engine& engine) { AddNamed<StartScenePlacement>(engine, "StartScenePlacement"); }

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

void BuildWorldWindow(engine::Engine& engine) { AddNamed<WWPlacement>(engine, "WWPlacement"); }

}  // namespace scenes

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(SCENE_START, scenes::BuildStart);
    engine.RegisterScene(SCENE_SHOWCASE, scenes::BuildShowcase);
    engine.RegisterScene(SCENE_FIREWORKS, scenes::BuildFireworks);
    engine.RegisterScene(SCENE_TREASURE, scenes::BuildTreasure);
    engine.RegisterScene(SCENE_WORLD_WINDOW, scenes::BuildWorldWindow);
}

}  // namespace orvex
