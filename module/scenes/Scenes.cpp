#include "module/scenes/Scenes.h"

#include "engine/Engine.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/host/StartScenePlacement.h"
#include "module/showcase/ARPlacement.h"
#include "module/treasure/TSARPlacement.h"
#include "module/world/WWPlacement.h"

namespace orvex {

namespace {

// An object named after its component's class, holding that component.
template <class T>
T* AddNamed(engine::Engine& engine, const char* name) {
    return engine.CreateObject(name)->AddComponent<T>();
}

void BuildStart(engine::Engine& engine) { AddNamed<StartScenePlacement>(engine, "StartScenePlacement"); }

void BuildShowcase(engine::Engine& engine) { AddNamed<ARPlacement>(engine, "ARPlacement"); }

void BuildFireworks(engine::Engine& engine) { AddNamed<FWARPlacement>(engine, "FWARPlacement"); }

void BuildTreasure(engine::Engine& engine) { AddNamed<TSARPlacement>(engine, "TSARPlacement"); }

void BuildWorldWindow(engine::Engine& engine) { AddNamed<WWPlacement>(engine, "WWPlacement"); }

}  // namespace

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(SCENE_START, BuildStart);
    engine.RegisterScene(SCENE_SHOWCASE, BuildShowcase);
    engine.RegisterScene(SCENE_FIREWORKS, BuildFireworks);
    engine.RegisterScene(SCENE_TREASURE, BuildTreasure);
    engine.RegisterScene(SCENE_WORLD_WINDOW, BuildWorldWindow);
}

}  // namespace orvex
