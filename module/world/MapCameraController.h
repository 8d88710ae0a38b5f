#pragma once
// The explorer camera of the world window tour: it walks the explorer (a figure with a physics
// body and an animator) through the park and places the main camera behind it (third person) or
// at its eyes (first person). Three landmark views take the camera away from the explorer for a
// while: the fixed-point view, the rotating tour and free mode (touch orbit and pinch zoom around
// the landmark). It also puts the explorer at the park's start point with a fly-in from the
// overview, and back there when the user asks to get unstuck.
//
// The views' state lives in their parts (module/world/MapCameraParts.h): `follow` for the two
// follow views, `landmarkView` for the three landmark views, `pinch` for free mode's zoom. The
// settings screen switches the view through `follow.isThree`.
//
// Timed steps are delayed calls on this component; nothing cancels them, so a step that comes due
// after another view has begun still runs (the user sees the camera come back early).

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/EngineMath.h"
#include "module/world/MapCameraParts.h"

namespace orvex {

class MovementJoystick;
class WWCanvasController;

class MapCameraController : public engine::Component {
public:
    // Camera move durations and delays, in seconds.
    static constexpr float FLIGHT_SECONDS = 3.0f;
    static constexpr float TOUR_STEP_SECONDS = 2.0f;

    float Speed = 1.0f;
    float CameraSpeed = 0.25f;
    engine::Handle<engine::Object> m_Camera;
    engine::Handle<engine::Object> m_Character;
    engine::Handle<engine::Object> m_MapCamera;
    // The explorer's reset position and the camera's reset angles.
    engine::Vec3 m_transfrom{0.0f};
    engine::Vec3 m_eulerAngles{0.0f};
    engine::Handle<engine::Component> m_roteTo;
    engine::Handle<MovementJoystick> movementJoystick;
    engine::Handle<WWCanvasController> wWCanvasController;
    engine::Handle<engine::Object> MainCanvas;
    engine::Handle<engine::Object> SideCanvas;
    engine::Vec3 m_VecOffet{0.0f};

    ExplorerFollow follow;
    LandmarkView landmarkView;
    PinchZoom pinch;

    void SetStart(engine::Object& transform);
    // direction: the joystick's unit vector negated (screen x right, y up).
    void Translation(engine::Vec2 direction);
    void moveCamera(engine::Vec2 input);
    void RotatePoint(engine::Vec2 rotate);
    void SetCharacterAni(bool Boolean);
    void WhenQuestOver(engine::Object& target);
    void GoAround(engine::Object& target);
    void SetFree(engine::Object& target);
    void ExitFree();
    void WhenMoveOver();
    void SetFollow();
    void Reset();
    void CharacterNoGravity();
    void ChangeThree(bool Boolean);

    // The yaw from which the explorer looks straight at the target.
    float LookTowardYaw(const engine::Object& target) const;

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine FollowEveryFrame();
    void FreeTouches();
    // A landmark view begins: walking off, the camera leaves the explorer.
    void BeginAnimation();
    void TourStep(int remaining);
};

}  // namespace orvex
