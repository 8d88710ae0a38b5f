#pragma once
// The scene controller of the world window tour. It asks the host for landscape as soon as it is
// created, tells the host the scene is ready when it starts, then takes the host's session.

#include "engine/core/Component.h"

namespace orvex {

class WWPlacement : public engine::Component {
public:
    static constexpr const char* LANDSCAPE_MESSAGE = "SetLandscape";
    static constexpr const char* READY_MESSAGE = "WorldWindowSceneIsOK";

protected:
    void Awake() override;
    void Start() override;
};

}  // namespace orvex
