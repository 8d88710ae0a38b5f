#pragma once
// The scene controller of the AR model showcase: it tells the host the scene is ready, then takes the
// host's hand-over and runs the experience.

#include "engine/core/Component.h"

namespace orvex {

class ARPlacement : public engine::Component {
public:
    static constexpr const char* READY_MESSAGE = "CarOuterSceneIsOk";

protected:
    void Start() override;
};

}  // namespace orvex
