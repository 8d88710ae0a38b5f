#pragma once
// The scene controller of the palace treasure hunt: it tells the host the scene is ready, then takes the
// host's hand-over and runs the experience.

#include "engine/core/Component.h"

namespace orvex {

class TSARPlacement : public engine::Component {
public:
    static constexpr const char* READY_MESSAGE = "TreasureSceneIsOk";

protected:
    void Start() override;
};

}  // namespace orvex
