#pragma once
// The state of the explorer camera, in the parts that use it: the follow views behind or at the
// eyes of the explorer, the landmark views that take the camera to a building, and the pinch zoom
// of free mode. None of them needs a scene to run; `MapCameraController` holds one of each and
// places the camera and the explorer with what they work out.

#include "engine/core/Object.h"
#include "engine/input/Input.h"
#include "engine/math/EngineMath.h"

namespace orvex {

// Brought within ±360 by whole turns.
float WrapWithin360(float degrees);

// The follow views: third person (the camera `m_distance` behind the explorer's viewing yaw at
// height `m_y`, with its starting pitch) and first person (at the explorer's eyes, turned by
// `rotateX` and `rotateY`).
struct ExplorerFollow {
    // The first-person eye height above the explorer's origin, and the first-person pitch range.
    static constexpr float EYE_HEIGHT = 2.5f;
    static constexpr float PITCH_MIN = -60.0f;
    static constexpr float PITCH_MAX = 75.0f;

    // View yaw (kept within ±360) and first-person pitch, turned by the view joystick.
    float rotateX = 0.0f;
    float rotateY = 0.0f;
    float m_distance = 0.0f;
    // Camera position minus explorer position when the scene starts; `m_y` is the third-person
    // camera height.
    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
    engine::Vec3 m_cameraPos{0.0f};
    // The camera's angles when the scene starts, each within [0, 360).
    engine::Vec3 m_cameraRot{0.0f};
    bool isFollow = true;
    bool isThree = true;

    // Takes the starting pose of the camera relative to the explorer.
    void Begin(const engine::Object& camera, const engine::Object& explorer);
    // rotate: the pointer's last movement in pixels; factor: degrees per pixel.
    void RotatePoint(engine::Vec2 rotate, float factor);
    // The camera's yaw the walking heading is measured from.
    float WalkingYaw() const { return rotateX + (isThree ? m_cameraRot.y : 0.0f); }
    // The follow pose of the current view for an explorer standing at `explorer`.
    engine::Vec3 Angles() const;
    engine::Vec3 Position(const engine::Vec3& explorer) const;
};

// A landmark view: the point the camera looks at or orbits and the camera's yaw and pitch there.
struct LandmarkView {
    // Free mode orbit: degrees per frame per axis, whatever the finger's speed.
    static constexpr float ORBIT_DEGREES_PER_FRAME = 2.0f;

    // The centre of the landmark toured or free-viewed, and the camera's signed offset from it
    // along the viewing yaw (negative: on the near side).
    engine::Vec3 tarPos{0.0f};
    float posDistance = 0.0f;
    float rotY = 0.0f;
    float rotX = 0.0f;
    bool isFree = false;

    // The size of the world-space box around what the object itself draws (zero when it draws
    // nothing).
    static engine::Vec3 TargetSize(const engine::Object& target);
    // The yaw from which the explorer looks straight at the target.
    static float LookTowardYaw(const engine::Object& explorer, const engine::Object& target);
    // Where the camera looks at `target` from `yaw`: above its foot by half its height, back from
    // it by half its width plus its height.
    static engine::Vec3 ViewPoint(const engine::Object& target, float yaw);
    // Centres the view on `target`, seen from `yaw`.
    void Aim(const engine::Object& target, float yaw);
    // The camera's place on the view's circle at `rotY`.
    engine::Vec3 CameraPosition() const;
    // One finger's move in free mode: the camera turns about `tarPos` at its distance.
    void Orbit(engine::Object& camera, engine::Vec2 fingerDelta);
};

// The two-finger zoom of free mode: whether the fingers spread (1), closed (−1) or neither (0)
// since the last step.
struct PinchZoom {
    // The reference point of the zoom's step: the world origin.
    engine::Vec3 m_RayHitPoint{0.0f};
    // The two fingers, the one with the smaller screen x first.
    engine::Touch m_touchLeft;
    engine::Touch m_touchRight;
    int m_isforward = 0;
    // Finger distance at the previous step; 0 until the first.
    float m_leng0 = 0.0f;

    // Takes the two fingers down; nothing happens (and false comes back) unless both moved.
    bool Step(const engine::Touch& first, const engine::Touch& second);
};

}  // namespace orvex
