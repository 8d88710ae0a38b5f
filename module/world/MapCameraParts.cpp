/*
 * Works out camera poses from angles in degrees. A camera that looks at a point stands at an
 * offset along negative z, turned by the same yaw the camera has. ExplorerFollow needs Begin
 * before its third-person pose is meaningful, and LandmarkView needs Aim before CameraPosition or
 * Orbit. PinchZoom compares each step with the one before.
 */
#include "module/world/MapCameraParts.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <utility>

#include "engine/assets/Assets.h"

namespace orvex {

using engine::Object;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float TINY = 0.00001f;

// The vector scaled to length 1; zero when it is shorter than TINY.
template <class V>
V Unit(const V& v) {
    const float length = glm::length(v);
    return length > TINY ? v / length : V(0.0f);
}

Vec3 YawApplied(float yaw, const Vec3& v) { return engine::EulerToQuat({0, yaw, 0}) * v; }

}  // namespace

// Exactly 360 stays, and the sign is kept: 750 becomes 390, then 30, and -400 becomes -40.
float WrapWithin360(float degrees) {
    while (degrees > 360.0f) degrees -= 360.0f;
    while (degrees < -360.0f) degrees += 360.0f;
    return degrees;
}

// ---- Follow views -------------------------------------------------------------------------------

void ExplorerFollow::Begin(const Object& camera, const Object& explorer) {
    m_cameraPos = camera.Position() - explorer.Position();
    m_x = m_cameraPos.x;
    m_y = m_cameraPos.y;
    m_z = m_cameraPos.z;
    const Vec3 angles = camera.EulerAngles();
    m_cameraRot = {engine::Repeat360(angles.x), engine::Repeat360(angles.y), engine::Repeat360(angles.z)};
    // With the explorer raised to the camera's height only the horizontal distance is left: an
    // offset of (3, 6, -4) gives 5, with `m_y` 6.
    m_distance = glm::length(explorer.Position() + Vec3(0, m_y, 0) - camera.Position());
}

void ExplorerFollow::RotatePoint(Vec2 rotate, float factor) {
    rotateX += rotate.x * factor;
    if (!isThree) rotateY -= rotate.y * factor;
    // From 70, a movement of -40 at factor 0.25 would give 80 and is held at 75.
    rotateY = std::clamp(rotateY, PITCH_MIN, PITCH_MAX);
    while (rotateX > 360.0f) rotateX -= 360.0f;
    while (rotateX < -360.0f) rotateX += 360.0f;
}

Vec3 ExplorerFollow::Angles() const {
    if (isThree) return {m_cameraRot.x, rotateX + m_cameraRot.y, 0.0f};
    return {rotateY, rotateX, 0.0f};
}

Vec3 ExplorerFollow::Position(const Vec3& explorer) const {
    if (isThree) return explorer + Vec3(0, m_y, 0) + YawApplied(rotateX + m_cameraRot.y, {0, 0, -m_distance});
    return explorer + Vec3(0, EYE_HEIGHT, 0);
}

// ---- Landmark views -----------------------------------------------------------------------------

Vec3 LandmarkView::TargetSize(const Object& target) {
    auto* renderer = target.GetComponent<engine::MeshRenderer>();
    return renderer ? renderer->WorldBounds().size : Vec3(0.0f);
}

float LandmarkView::LookTowardYaw(const Object& explorer, const Object& target) {
    const Vec3 u = Unit(target.Position() - explorer.Position());
    const Vec3 f = Unit(explorer.Forward());
    float a = 0.0f;
    if (glm::length(u) > 0.0f && glm::length(f) > 0.0f) a = engine::Repeat360(engine::QuatToEuler(glm::rotation(u, f)).y);
    // The turn from the target's direction to the explorer's heading is taken off that heading.
    // Heading 10 and target at 30, both level: the turn is -20, read as 340, and 10 - 340 = -330
    // is the same yaw as 30.
    return WrapWithin360(engine::Repeat360(explorer.EulerAngles().y) - a);
}

Vec3 LandmarkView::ViewPoint(const Object& target, float yaw) {
    const Vec3 size = TargetSize(target);
    // A box 20 wide and 30 high puts the camera 15 up and 40 back. With no renderer the size is
    // zero, and the result is the target's own position.
    return target.Position() + Vec3(0, size.y * 0.5f, 0) + YawApplied(yaw, {0, 0, -(size.x * 0.5f + size.y)});
}

void LandmarkView::Aim(const Object& target, float yaw) {
    const Vec3 size = TargetSize(target);
    posDistance = -(size.x * 0.5f + size.y);
    tarPos = target.Position() + Vec3(0, size.y * 0.5f, 0);
    rotY = yaw;
}

Vec3 LandmarkView::CameraPosition() const { return tarPos + YawApplied(rotY, {0, 0, posDistance}); }

void LandmarkView::Orbit(Object& camera, Vec2 fingerDelta) {
    const Vec2 d = Unit(fingerDelta);
    rotX = WrapWithin360(rotX - ORBIT_DEGREES_PER_FRAME * d.y);
    rotY = WrapWithin360(rotY + ORBIT_DEGREES_PER_FRAME * d.x);
    // Measured from the camera and not taken from `posDistance`, so a distance changed by the
    // pinch zoom is kept.
    const float r = glm::length(camera.Position() - tarPos);
    const engine::Quat turn = engine::EulerToQuat({rotX, rotY, 0});
    camera.SetRotation(turn);
    camera.SetPosition(tarPos + turn * Vec3(0, 0, -r));
}

// ---- Pinch zoom ---------------------------------------------------------------------------------

bool PinchZoom::Step(const engine::Touch& first, const engine::Touch& second) {
    m_touchLeft = first;
    m_touchRight = second;
    if (m_touchRight.position.x < m_touchLeft.position.x) std::swap(m_touchLeft, m_touchRight);
    // `m_isforward` keeps its old direction on this way out, so the caller has to check the result
    // before using it.
    if (m_touchLeft.phase != engine::TouchPhase::Moved || m_touchRight.phase != engine::TouchPhase::Moved) return false;
    const float length = glm::length(m_touchRight.position - m_touchLeft.position);
    int result = 0;
    if (m_leng0 != 0.0f) result = length > m_leng0 ? 1 : (length < m_leng0 ? -1 : 0);
    m_leng0 = length;
    m_isforward = result;
    return true;
}

}  // namespace orvex
