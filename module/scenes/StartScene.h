#pragma once
// The start scene's row of the scene table and its builder (StartScene.cpp, library orvex_scene_start).
// The table (Scenes.cpp) lists the row; a module made with this row alone builds the scene without
// linking the other experiences.

#include "module/SceneEntry.h"
#include "module/scenes/Scenes.h"
#include "module/host/StartScenePlacement.h"

namespace orvex::scenes {

void BuildStart(engine::Engine& engine);

// name, builder, ready message, controller object, hand-over entry point; title, what the hand-over
// holds, whether the scene takes the host's holding page down
inline constexpr SceneEntry START_SCENE = {SCENE_START,
                                           BuildStart,
                                           StartScenePlacement::READY_MESSAGE,
                                           StartScenePlacement::OBJECT_NAME,
                                           StartScenePlacement::HAND_OVER_ENTRY,
                                           "Start",
                                           HandOver::None,
                                           false};

}  // namespace orvex::scenes
