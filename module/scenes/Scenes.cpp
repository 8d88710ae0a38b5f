#include "module/scenes/Scenes.h"

#include "module/fireworks/FWARPlacement.h"
#include "module/host/StartScenePlacement.h"
#include "module/scenes/SceneBuilders.h"
#include "module/world/WWPlacement.h"

namespace orvex {

namespace scenes {

void BuildStart(engine::Engine& engine) { AddNamed<StartScenePlacement>(engine, "StartScenePlacement"); }

void BuildFireworks(engine::Engine& engine) { AddNamed<FWARPlacement>(engine, "FWARPlacement"); }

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
