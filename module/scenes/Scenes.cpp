// The scene table. A new scene is a row here, its builder file in this folder (declared below)
// and its experience's folder under module/ (docs/architecture.md, "Adding an experience").

#include "module/scenes/Scenes.h"

#include "module/fireworks/FWARPlacement.h"
#include "module/host/StartScenePlacement.h"
#include "module/showcase/ARPlacement.h"
#include "module/treasure/TSARPlacement.h"
#include "module/world/WWPlacement.h"

namespace orvex {

namespace scenes {
// One file each in this folder.
void BuildStart(engine::Engine& engine);
void BuildShowcase(engine::Engine& engine);
void BuildFireworks(engine::Engine& engine);
void BuildTreasure(engine::Engine& engine);
void BuildWorldWindow(engine::Engine& engine);
}  // namespace scenes

namespace {

// name, builder, ready message, controller object, hand-over entry point; title, what the hand-over
// holds, whether the scene takes the host's holding page down
constexpr SceneEntry SCENES[] = {
    {SCENE_START, scenes::BuildStart, StartScenePlacement::READY_MESSAGE, StartScenePlacement::OBJECT_NAME, StartScenePlacement::HAND_OVER_ENTRY,
     "Start", HandOver::None, false},
    {SCENE_SHOWCASE, scenes::BuildShowcase, ARPlacement::READY_MESSAGE, ARPlacement::OBJECT_NAME, ARPlacement::HAND_OVER_ENTRY,
     "AR model showcase", HandOver::Model, true},
    {SCENE_FIREWORKS, scenes::BuildFireworks, FWARPlacement::READY_MESSAGE, FWARPlacement::OBJECT_NAME, FWARPlacement::HAND_OVER_ENTRY,
     "AR fireworks", HandOver::Session, true},
    {SCENE_TREASURE, scenes::BuildTreasure, TSARPlacement::READY_MESSAGE, TSARPlacement::OBJECT_NAME, TSARPlacement::HAND_OVER_ENTRY,
     "Palace treasure hunt", HandOver::Session, false},
    {SCENE_WORLD_WINDOW, scenes::BuildWorldWindow, WWPlacement::READY_MESSAGE, WWPlacement::OBJECT_NAME, WWPlacement::HAND_OVER_ENTRY,
     "World window tour", HandOver::Session, true},
};

}  // namespace

std::span<const SceneEntry> Scenes() { return SCENES; }

const SceneEntry* FindScene(std::string_view name) {
    for (const SceneEntry& scene : SCENES)
        if (name == scene.name) return &scene;
    return nullptr;
}

ModuleInstance& CreateModule(engine::Engine& engine, ModuleSettings settings) {
    return ModuleInstance::Create(engine, std::move(settings), Scenes());
}

}  // namespace orvex
