#pragma once
// One row of the module's scene table: how a scene is built and how the host enters it. The table
// itself is module/scenes/Scenes.cpp; the module instance registers its rows, and the C API hands
// them to hosts (the desktop app, the headless player).

namespace engine {
class Engine;
}

namespace orvex {

// What the host's hand-over of a scene holds.
enum class HandOver {
    // The start scene: the host names the next scene instead.
    None,
    // The session {"userId", "token", "isDebug"}.
    Session,
    // A model description, as the gateway gives it.
    Model,
};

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
    // A person's name for the experience, as a host's launcher shows it.
    const char* title;
    HandOver handOver;
    // Whether the scene sends the host "hideLoading" once its content is up (the treasure hunt
    // keeps its own loading sheet and never does).
    bool hidesHoldingPage;
};

}  // namespace orvex
