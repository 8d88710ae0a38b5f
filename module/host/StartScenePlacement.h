#pragma once
// The start scene's component: tells the host the module is up, and on the host's order loads the
// scene of the chosen experience.

#include <string>

#include "engine/core/Component.h"

namespace orvex {

class StartScenePlacement : public engine::Component {
public:
    static constexpr const char* READY_MESSAGE = "StartSceneIsOk";

    // Host entry point: the name of the scene to load, passed to the scene loader as it is.
    void StartSceneName(const std::string& sceneName);

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace orvex
