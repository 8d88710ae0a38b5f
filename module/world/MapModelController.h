#pragma once
// The map-model viewer: one finger turns the main camera about the vertical axis, two fingers
// scale the map model. It works on its own wherever it is placed; nothing else calls it.

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace orvex {

class MapModelController : public engine::Component {
public:
    // Finger distance at the start of the current two-finger gesture.
    float initialDistance = 0.0f;
    // The model's scale at the start of that gesture.
    engine::Vec3 initialScale{1.0f};
    // Accumulated turning input; only its horizontal part turns the camera.
    engine::Vec2 mouseLook{0.0f};
    // The model that is scaled (scene-set).
    engine::Handle<engine::Object> model;

protected:
    void Update() override;

private:
    void Turn(const engine::Vec2& movement);
    void Pinch();
};

}  // namespace orvex
