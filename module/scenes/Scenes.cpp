#include "module/scenes/Scenes.h"

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/host/StartScenePlacement.h"
#include "module/showcase/ARPlacement.h"
#include "module/treasure/GameOverlays.h"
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

// The UI root of a scene: a canvas named "Canvas" that scales with the screen (docs/ui.md).
engine::Object* BuildUiRoot(engine::Engine& engine) { return engine::ui::CreateCanvas(engine, "Canvas"); }

engine::ui::FontPtr SceneFont(engine::Engine& engine) {
    return engine.System<engine::ui::UiSystem>().GetResources().DefaultFont();
}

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

}  // namespace

void RegisterScenes(engine::Engine& engine) {
    engine.RegisterScene(SCENE_START, BuildStart);
    engine.RegisterScene(SCENE_SHOWCASE, BuildShowcase);
    engine.RegisterScene(SCENE_FIREWORKS, BuildFireworks);
    engine.RegisterScene(SCENE_TREASURE, BuildTreasure);
    engine.RegisterScene(SCENE_WORLD_WINDOW, BuildWorldWindow);
}

}  // namespace orvex
