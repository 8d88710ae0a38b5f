#pragma once
// The module's scenes: one table (module/scenes/Scenes.cpp) with each scene's name, builder,
// ready message, controller object and hand-over entry point. The module instance registers its
// rows; the C API hands them to hosts; tests make their module with CreateModule.
//
// Scene names (the argument of the host's StartSceneName): "Start", "Showcase", "Fireworks",
// "Treasure", "WorldWindow". Every component that receives host messages sits on an object named
// after its class, so that the host can address it.

#include <span>
#include <string_view>

#include "module/ModuleInstance.h"
#include "module/SceneEntry.h"

namespace orvex {

inline constexpr const char* SCENE_START = "Start";
inline constexpr const char* SCENE_SHOWCASE = "Showcase";
inline constexpr const char* SCENE_FIREWORKS = "Fireworks";
inline constexpr const char* SCENE_TREASURE = "Treasure";
inline constexpr const char* SCENE_WORLD_WINDOW = "WorldWindow";

// Every scene of the module, the start scene first.
std::span<const SceneEntry> Scenes();
// The row of a scene by name, or null.
const SceneEntry* FindScene(std::string_view name);

// Creates the module with its scenes (ModuleInstance::Create with the table).
ModuleInstance& CreateModule(engine::Engine& engine, ModuleSettings settings);

}  // namespace orvex
