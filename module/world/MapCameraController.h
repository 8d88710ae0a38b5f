#pragma once
// The explorer camera of the world window tour: it walks the explorer (a figure with a physics
// body and an animator) through the park and places the main camera behind it (third person) or
// at its eyes (first person). Three landmark views take the camera away from the explorer for a
// while: the fixed-point view, the rotating tour and free mode (touch orbit and pinch zoom around
// the landmark). It also puts the explorer at the park's start point with a fly-in from the
// overview, and back there when the user asks to get unstuck.
//
// Timed steps are delayed calls on this component; nothing cancels them, so a step that comes due
// after another view has begun still runs (the user sees the camera come back early).

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/input/Input.h"
#include "engine/math/EngineMath.h"

namespace orvex {

class MovementJoystick;
class WWCanvasController;

class MapCameraController : public engine::Component {
public:
    // Camera move durations and delays, in seconds.
    static constexpr float FLIGHT_SECONDS = 3.0f;
    static constexpr float TOUR_STEP_SECONDS = 2.0f;
    static constexpr float START_OVERVIEW_SECONDS = 1.0f;
    // The first-person eye height above the explorer's origin, and the start point lift.
    static constexpr float EYE_HEIGHT = 2.5f;
    static constexpr float START_LIFT = 2.0f;
    static constexpr float PITCH_MIN = -60.0f;
    static constexpr float PITCH_MAX = 75.0f;
    // Free mode orbit: degrees per frame per axis, whatever the finger's speed.
    static constexpr float ORBIT_DEGREES_PER_FRAME = 2.0f;

    float Speed = 1.0f;
    float CameraSpeed = 0.25f;
    engine::Handle<engine::Object> m_Camera;
    engine::Handle<engine::Object> m_Character;
    engine::Handle<engine::Object> m_MapCamera;
    engine::Vec3 m_transfrom{0.0f};
    engine::Vec3 m_eulerAngles{0.0f};
    engine::Vec3 m_RayHitPoint{0.0f};
    engine::Touch m_touchLeft;
    engine::Touch m_touchRight;
    int m_isforward = 0;
    float m_leng0 = 0.0f;
    float rotateX = 0.0f;
    float rotateY = 0.0f;
    engine::Vec3 tarPos{0.0f};
    float posDistance = 0.0f;
    float m_distance = 0.0f;
    engine::Handle<engine::Component> m_roteTo;
    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
    engine::Vec3 m_cameraPos{0.0f};
    engine::Vec3 m_cameraRot{0.0f};
    bool isFollow = true;
    float rotY = 0.0f;
    float rotX = 0.0f;
    engine::Handle<MovementJoystick> movementJoystick;
    engine::Handle<WWCanvasController> wWCanvasController;
    bool isThree = true;
    bool isFree = false;
    engine::Handle<engine::Object> MainCanvas;
    engine::Handle<engine::Object> SideCanvas;
    engine::Vec3 m_VecOffet{0.0f};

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
    // The size of the world-space box around what the object itself draws (zero when it draws
    // nothing).
    static engine::Vec3 TargetSize(const engine::Object& target);
    // Brought within ±360 by whole turns.
    static float WrapWithin360(float degrees);

protected:
    void Start() override;
    void Update() override;

private:
    engine::Routine FollowEveryFrame();
    void Follow();
    void FreeTouches();
    void BeginAnimation();
    void SetControlled(bool value);
    void SetIsAni(bool value);
    void FlyCamera(const engine::Vec3& euler, const engine::Vec3& position, float seconds);
    void TourStep(int remaining);
    engine::Vec3 ThirdPersonPosition(const engine::Vec3& explorer) const;
    engine::Vec3 ThirdPersonAngles() const;
};

}  // namespace orvex
