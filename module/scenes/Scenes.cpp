// The scene table. A new scene is its experience's folder under module/, its builder file and its
// header (with its row) in this folder, its library in this folder's CMakeLists.txt and its row in
// the table here (docs/architecture.md, "Adding an experience").

#include "module/scenes/Scenes.h"

#include "module/scenes/FireworksScene.h"
#include "module/scenes/ShowcaseScene.h"
#include "module/scenes/StartScene.h"
#include "module/scenes/TreasureScene.h"
#include "module/scenes/WorldWindowScene.h"

namespace orvex {

namespace {

// Each row sits beside its builder's declaration, in the scene's header.
constexpr SceneEntry SCENES[] = {
    scenes::START_SCENE, scenes::SHOWCASE_SCENE, scenes::FIREWORKS_SCENE, scenes::TREASURE_SCENE, scenes::WORLD_WINDOW_SCENE,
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
