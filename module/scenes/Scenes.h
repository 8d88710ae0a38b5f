#pragma once
// The module's scenes, as code: which objects, components and references each scene holds.
//
// Scene names (the argument of the host's StartSceneName): "Start", "Showcase", "Fireworks",
// "Treasure", "WorldWindow". Every component that receives host messages sits on an object named
// after its class, so that the host can address it.

namespace engine {
class Engine;
}

namespace orvex {

inline constexpr const char* SCENE_START = "Start";
inline constexpr const char* SCENE_SHOWCASE = "Showcase";
inline constexpr const char* SCENE_FIREWORKS = "Fireworks";
inline constexpr const char* SCENE_TREASURE = "Treasure";
inline constexpr const char* SCENE_WORLD_WINDOW = "WorldWindow";

void RegisterScenes(engine::Engine& engine);

}  // namespace orvex
