#pragma once
// The AR model showcase's row of the scene table and its builder (ShowcaseScene.cpp, library orvex_scene_showcase).
// The table (Scenes.cpp) lists the row; a module made with this row alone builds the scene without
// linking the other experiences.

#include "module/SceneEntry.h"
#include "module/scenes/Scenes.h"
#include "module/showcase/ARPlacement.h"

namespace orvex::scenes {

void BuildShowcase(engine::Engine& engine);

// name, builder, ready message, controller object, hand-over entry point; title, what the hand-over
// holds, whether the scene takes the host's holding page down
inline constexpr SceneEntry SHOWCASE_SCENE = {
    SCENE_SHOWCASE,  BuildShowcase, ARPlacement::READY_MESSAGE, ARPlacement::OBJECT_NAME, ARPlacement::HAND_OVER_ENTRY, "AR model showcase",
    HandOver::Model, true};

}  // namespace orvex::scenes
