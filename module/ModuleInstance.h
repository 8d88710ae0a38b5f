#pragma once
// The module instance: the module's process-wide state (configuration classes, the singletons of the
// host bridge and the transports) held in one object per engine. The host API creates it; tests make
// a fresh one per case, so no test sees another's state.

#include <span>
#include <string>

#include "engine/Engine.h"
#include "module/Consts.h"
#include "module/DeploymentSettings.h"
#include "module/SceneEntry.h"

namespace orvex {

class PlatformManager;

struct ModuleSettings {
    DeploymentSettings deployment;
    // Folder of the app resources (pictures and sounds by name).
    std::string resourceDir;
    // The scene the module opens on.
    std::string firstScene = "Start";
};

class ModuleInstance : public engine::EngineSystem {
public:
    ModuleInstance(engine::Engine& engine, ModuleSettings settings);

    // Creates the module inside the engine: installs the instance, registers the scenes of the
    // table and opens the first one. With no table (the shared services' own tests) no scene is
    // registered, and opening the first one is logged and ignored. orvex::CreateModule
    // (module/scenes/Scenes.h) passes the module's own table.
    static ModuleInstance& Create(engine::Engine& engine, ModuleSettings settings, std::span<const SceneEntry> scenes = {});
    static ModuleInstance& Of(engine::Engine& engine);

    engine::Engine& GetEngine() { return engine; }
    const ModuleSettings& Settings() const { return settings; }
    const DeploymentSettings& Deployment() const { return settings.deployment; }

    Consts consts;
    WWConst wwconst;

    // Singletons that live as long as the module; created on first use (see their Instance()).
    engine::Handle<PlatformManager> platformManager;
    engine::Handle<engine::Component> httpRequest;
    engine::Handle<engine::Component> wwHttpRequest;
    engine::Handle<engine::Component> apiService;
    engine::Handle<engine::Component> wwApiService;

private:
    engine::Engine& engine;
    ModuleSettings settings;
};

// Shorthands for components of the module.
inline ModuleInstance& Mod(engine::Engine& engine) { return ModuleInstance::Of(engine); }
inline ModuleInstance& Mod(const engine::Component& component) { return ModuleInstance::Of(component.GetEngine()); }

// The module singleton T held in `slot`: the one made before, or a new T on a persistent scene
// object named `objectName` (it survives scene changes).
template <class T, class Held>
T& ModuleSingleton(engine::Engine& engine, engine::Handle<Held>& slot, const char* objectName) {
    if (auto* existing = dynamic_cast<T*>(slot.Get())) return *existing;
    engine::Object* holder = engine.CreateObject(objectName);
    T* made = holder->AddComponent<T>();
    engine.DontDestroyOnLoad(holder);
    slot = made->template HandleAs<Held>();
    return *made;
}

}  // namespace orvex
