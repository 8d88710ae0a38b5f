#pragma once
// The on-screen walking knob of the world window tour. It sits on a touch area of the screen:
// while a finger is on it the knob follows the finger (up to the ring's size) and the explorer
// walks toward the knob's direction at constant speed, with its walking animation and looping
// footsteps. During a camera view animation walking is switched off (`isControlled`); a press then
// still starts the animation and the footsteps, but the knob stays home and the explorer stands.

#include "engine/core/Component.h"
#include "engine/math/EngineMath.h"
#include "engine/ui/Ui.h"

namespace engine {
class AudioSource;
}

namespace orvex {

class MapCameraController;

class MovementJoystick : public engine::Component,
                         public engine::ui::PointerDownHandler,
                         public engine::ui::DragHandler,
                         public engine::ui::PointerUpHandler {
public:
    static constexpr const char* WALK_SOUND = "Sound/Walk01";
    // The knob's home: its centre this far right of and above the panel's bottom-left corner.
    static constexpr engine::Vec2 HOME{150.0f, 80.0f};
    static constexpr float RING_SIZE = 132.0f;
    static constexpr float KNOB_SIZE = 70.0f;

    engine::Handle<engine::Object> joystick;
    engine::Handle<engine::Object> joystickBG;
    engine::Vec2 joystickVec{0.0f};
    engine::Vec2 joystickTouchPos{0.0f};
    engine::Vec2 joystickOriginalPos{0.0f};
    float joystickRadius = 0.0f;
    bool isMove = false;
    bool isControlled = true;
    engine::Vec2 dragPos{0.0f};
    engine::Handle<MapCameraController> mapCameraController;
    // Set in the scene.
    engine::Handle<engine::Object> m_panel;
    engine::Handle<engine::AudioSource> m_audioSource;

    void SetControlled(bool CanControl) { isControlled = CanControl; }

    void OnPointerDown(const engine::ui::PointerEventData& event) override;
    void OnDrag(const engine::ui::PointerEventData& event) override;
    bool UseDragThreshold() const override { return false; }
    void OnPointerUp(const engine::ui::PointerEventData& event) override;

protected:
    void Start() override;
    void Update() override;

private:
    void LayOutKnobAtHome();
    engine::Vec2 KnobScreenPosition() const;
    void SetFootsteps(bool walking);
};

// The touch area that turns the view: the finger's last movement turns it every frame, so a finger
// that rests after a swipe keeps the view turning at the last rate until it moves again or lifts.
class CameraJoystick : public engine::Component,
                       public engine::ui::PointerDownHandler,
                       public engine::ui::DragHandler,
                       public engine::ui::PointerUpHandler {
public:
    bool isCameraMove = false;
    engine::Vec2 dragPos{0.0f};
    engine::Handle<MapCameraController> mapCameraController;

    void OnPointerDown(const engine::ui::PointerEventData& event) override;
    void OnDrag(const engine::ui::PointerEventData& event) override;
    bool UseDragThreshold() const override { return false; }
    void OnPointerUp(const engine::ui::PointerEventData& event) override;

protected:
    void Start() override;
    void Update() override;
};

// Keeps the map camera above the explorer and turns the mini map's direction arrow with the
// explorer's heading (clockwise on the screen for a turn to the right).
class MinimapMove : public engine::Component {
public:
    engine::Handle<engine::Object> mapcamera;
    engine::Handle<engine::Object> Charcter;
    engine::Handle<engine::Object> Derction;

protected:
    void Update() override;
};

}  // namespace orvex
