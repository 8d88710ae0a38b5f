/*
 * Sets up the module's state for one engine and gives access to it. Create installs the instance,
 * passes its deployment settings on to the UI, network and image code, and opens the first scene
 * last. Of finds that same instance again, so it needs Create to have run.
 */
#include "module/ModuleInstance.h"

#include <cassert>

#include "engine/io/Io.h"
#include "engine/net/NetSystem.h"
#include "engine/ui/Ui.h"

namespace orvex {

ModuleInstance::ModuleInstance(engine::Engine& engine, ModuleSettings settings) : engine(engine), settings(std::move(settings)) {
    // Reads the member, because the parameter of the same name has already been moved from.
    const DeploymentSettings& d = this->settings.deployment;
    consts.ApplySettings(d.gateway, d.consts);
    wwconst.ApplySettings(d.gateway, d.wwconst);
}

ModuleInstance& ModuleInstance::Create(engine::Engine& engine, ModuleSettings settings, std::span<const SceneEntry> scenes) {
    assert(!engine.FindSystem<ModuleInstance>() && "one module instance per engine");
    // Copied out first, since the next statement moves settings into the instance.
    const std::string first = settings.firstScene;
    ModuleInstance& instance = engine.InstallSystem(std::make_unique<ModuleInstance>(engine, std::move(settings)));
    engine.System<engine::ui::UiSystem>().Configure({.resourceRoot = instance.Settings().resourceDir});
    // One web client serves the gateway and the content downloads, trusting the configured CA.
    const GatewaySettings& gateway = instance.Deployment().gateway;
    auto& net = engine.System<engine::net::NetSystem>();
    // Starting from the current settings keeps the values of fields not set below.
    engine::net::WebClientSettings web = net.Settings();
    web.caFile = gateway.caFile;
    web.connectTimeoutMs = gateway.connectTimeoutMs;
    web.apiTotalTimeoutMs = gateway.totalTimeoutMs;
    net.Configure(std::move(web));
    if (!gateway.caFile.empty()) engine.GetLog().Info("Trusting the certificate authority in " + gateway.caFile);
    engine::io::SetMaxImagePixels(instance.Deployment().content.maxPicturePixels);
    // Registration comes before the load, which asks for the first scene by name.
    for (const SceneEntry& scene : scenes) engine.RegisterScene(scene.name, scene.build);
    engine.LoadSceneNow(first);
    return instance;
}

ModuleInstance& ModuleInstance::Of(engine::Engine& engine) {
    ModuleInstance* instance = engine.FindSystem<ModuleInstance>();
    assert(instance && "the module instance is created with the engine (ModuleInstance::Create)");
    return *instance;
}

}  // namespace orvex
