#pragma once
// The start scene's component: tells the host the module is up, and on the host's order loads the
// scene of the chosen experience.

#include <string>

#include "engine/core/Component.h"

namespace orvex {

class StartScenePlacement : public engine::Component {
public:
    static constexpr const char* READY_MESSAGE = "StartSceneIsOk";
    // The scene object that holds this controller, and the entry point the host hands the scene over to.
    static constexpr const char* OBJECT_NAME = "StartScenePlacement";
    static constexpr const char* HAND_OVER_ENTRY = "StartSceneName";

    // Host entry point: the name of the scene to load, passed to the scene loader as it is.
    void StartSceneName(const std::string& sceneName);

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace orvex
