#pragma once
// One row of the module's scene table: how a scene is built and how the host enters it. The table
// itself is module/scenes/Scenes.cpp; the module instance registers its rows, and the C API hands
// them to hosts (the desktop app, the headless player).

namespace engine {
class Engine;
}

namespace orvex {

struct SceneEntry {
    // The scene's name, the argument of the start scene's `StartSceneName`.
    const char* name;
    // Makes the scene's objects, components and references.
    void (*build)(engine::Engine& engine);
    // What the scene's controller sends the host once it has started.
    const char* readyMessage;
    // The object whose component takes the host's hand-over, and that entry point.
    const char* controllerObject;
    const char* entryPoint;
};

}  // namespace orvex
