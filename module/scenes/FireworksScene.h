#pragma once
// The AR fireworks's row of the scene table and its builder (FireworksScene.cpp, library orvex_scene_fireworks).
// The table (Scenes.cpp) lists the row; a module made with this row alone builds the scene without
// linking the other experiences.

#include "module/SceneEntry.h"
#include "module/scenes/Scenes.h"
#include "module/fireworks/FWARPlacement.h"

namespace orvex::scenes {

void BuildFireworks(engine::Engine& engine);

// name, builder, ready message, controller object, hand-over entry point; title, what the hand-over
// holds, whether the scene takes the host's holding page down
inline constexpr SceneEntry FIREWORKS_SCENE = {SCENE_FIREWORKS,
                                               BuildFireworks,
                                               FWARPlacement::READY_MESSAGE,
                                               FWARPlacement::OBJECT_NAME,
                                               FWARPlacement::HAND_OVER_ENTRY,
                                               "AR fireworks",
                                               HandOver::Session,
                                               true};

}  // namespace orvex::scenes
