#pragma once
// The world window tour's row of the scene table and its builder (WorldWindowScene.cpp, library orvex_scene_world).
// The table (Scenes.cpp) lists the row; a module made with this row alone builds the scene without
// linking the other experiences.

#include "module/SceneEntry.h"
#include "module/scenes/Scenes.h"
#include "module/world/WWPlacement.h"

namespace orvex::scenes {

void BuildWorldWindow(engine::Engine& engine);

// name, builder, ready message, controller object, hand-over entry point; title, what the hand-over
// holds, whether the scene takes the host's holding page down
inline constexpr SceneEntry WORLD_WINDOW_SCENE = {
    SCENE_WORLD_WINDOW,           BuildWorldWindow,    WWPlacement::READY_MESSAGE, WWPlacement::OBJECT_NAME,
    WWPlacement::HAND_OVER_ENTRY, "World window tour", HandOver::Session,          true};

}  // namespace orvex::scenes
