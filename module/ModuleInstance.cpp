#include "module/ModuleInstance.h"

#include <cassert>

#include "engine/ui/Ui.h"
#include "module/scenes/Scenes.h"

namespace orvex {

ModuleInstance::ModuleInstance(engine::Engine& engine, ModuleSettings settings)
    : engine(engine), settings(std::move(settings)) {
    const DeploymentSettings& d = this->settings.deployment;
    consts.ApplySettings(d.gateway, d.consts);
    wwconst.ApplySettings(d.gateway, d.wwconst);
}

ModuleInstance& ModuleInstance::Create(engine::Engine& engine, ModuleSettings settings) {
    assert(!engine.FindSystem<ModuleInstance>() && "one module instance per engine");
    const std::string first = settings.firstScene;
    ModuleInstance& instance = engine.InstallSystem(std::make_unique<ModuleInstance>(engine, std::move(settings)));
    engine.System<engine::ui::UiSystem>().Configure({.resourceRoot = instance.Settings().resourceDir});
    RegisterScenes(engine);
    engine.LoadSceneNow(first);
    return instance;
}

ModuleInstance& ModuleInstance::Of(engine::Engine& engine) {
    ModuleInstance* instance = engine.FindSystem<ModuleInstance>();
    assert(instance && "the module instance is created with the engine (ModuleInstance::Create)");
    return *instance;
}

}  // namespace orvex
