#pragma once
// The palace treasure hunt's row of the scene table and its builder (TreasureScene.cpp, library orvex_scene_treasure).
// The table (Scenes.cpp) lists the row; a module made with this row alone builds the scene without
// linking the other experiences.

#include "module/SceneEntry.h"
#include "module/scenes/Scenes.h"
#include "module/treasure/TSARPlacement.h"

namespace orvex::scenes {

void BuildTreasure(engine::Engine& engine);

// name, builder, ready message, controller object, hand-over entry point; title, what the hand-over
// holds, whether the scene takes the host's holding page down
inline constexpr SceneEntry TREASURE_SCENE = {SCENE_TREASURE,
                                              BuildTreasure,
                                              TSARPlacement::READY_MESSAGE,
                                              TSARPlacement::OBJECT_NAME,
                                              TSARPlacement::HAND_OVER_ENTRY,
                                              "Palace treasure hunt",
                                              HandOver::Session,
                                              false};

}  // namespace orvex::scenes
