#include "module/world/MapCameraController.h"

#include <glm/gtx/quaternion.hpp>

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"
#include "module/world/MovementJoystick.h"
#include "module/world/RoteTo.h"
#include "module/world/WWCanvasController.h"

namespace orvex {

using engine::Object;
using engine::Vec2;
using engine::Vec3;

namespace {

constexpr float TINY = 0.00001f;

Vec3 Unit(const Vec3& v) {
    const float length = glm::length(v);
    return length > TINY ? v / length : Vec3(0.0f);
}

Vec2 Unit(const Vec2& v) {
    const float length = glm::length(v);
    return length > TINY ? v / length : Vec2(0.0f);
}

Vec3 YawApplied(float yaw, const Vec3& v) { return engine::EulerToQuat({0, yaw, 0}) * v; }

}  // namespace

float MapCameraController::WrapWithin360(float degrees) {
    while (degrees > 360.0f) degrees -= 360.0f;
    while (degrees < -360.0f) degrees += 360.0f;
    return degrees;
}

Vec3 MapCameraController::TargetSize(const Object& target) {
    auto* renderer = target.GetComponent<engine::MeshRenderer>();
    return renderer ? renderer->WorldBounds().size : Vec3(0.0f);
}

void MapCameraController::Start() {
    engine::Engine& engine = GetEngine();
    engine.FindInto(movementJoystick, true);
    engine.FindInto(wWCanvasController, true);
    if (auto* route = engine.FindObjectOfType<RoteTo>(true)) m_roteTo = route->HandleAs<engine::Component>();
    m_RayHitPoint = Vec3(0.0f);
    Object* camera = m_Camera.Get();
    Object* character = m_Character.Get();
    if (!camera || !character) {
        engine.GetLog().Error("MapCameraController: the scene gave no camera or explorer");
        return;
    }
    m_transfrom = character->Position();
    m_eulerAngles = camera->EulerAngles();
    m_cameraPos = camera->Position() - character->Position();
    m_x = m_cameraPos.x;
    m_y = m_cameraPos.y;
    m_z = m_cameraPos.z;
    const Vec3 angles = camera->EulerAngles();
    m_cameraRot = {engine::Repeat360(angles.x), engine::Repeat360(angles.y), engine::Repeat360(angles.z)};
    m_distance = glm::length(character->Position() + Vec3(0, m_y, 0) - camera->Position());
    StartRoutine(FollowEveryFrame());
    // The side layer's first button leaves free mode.
    if (Object* side = SideCanvas.Get())
        if (auto* button = side->GetComponentInChildren<engine::ui::Button>(true))
            button->onClick.AddListener([self = HandleAs<MapCameraController>()] {
                if (self) self->ExitFree();
            });
}

void MapCameraController::Update() {
    if (isFree && GetEngine().GetInput().TouchCount() > 0) FreeTouches();
}

engine::Routine MapCameraController::FollowEveryFrame() {
    // Routines resume after the frame's physics step, so the camera is placed where the explorer
    // stands after this frame's walk and fall.
    for (;;) {
        co_await engine::NextFrame();
        if (isFollow) Follow();
    }
}

Vec3 MapCameraController::ThirdPersonAngles() const { return {m_cameraRot.x, rotateX + m_cameraRot.y, 0.0f}; }

Vec3 MapCameraController::ThirdPersonPosition(const Vec3& explorer) const {
    return explorer + Vec3(0, m_y, 0) + YawApplied(rotateX + m_cameraRot.y, {0, 0, -m_distance});
}

void MapCameraController::Follow() {
    Object* camera = m_Camera.Get();
    Object* character = m_Character.Get();
    if (!camera || !character) return;
    if (isThree) {
        camera->SetEulerAngles(ThirdPersonAngles());
        camera->SetPosition(ThirdPersonPosition(character->Position()));
    } else {
        camera->SetEulerAngles({rotateY, rotateX, 0.0f});
        camera->SetPosition(character->Position() + Vec3(0, EYE_HEIGHT, 0));
    }
}

void MapCameraController::moveCamera(Vec2 input) { RotatePoint(input); }

void MapCameraController::RotatePoint(Vec2 rotate) {
    rotateX += rotate.x * CameraSpeed;
    if (!isThree) rotateY -= rotate.y * CameraSpeed;
    rotateY = std::clamp(rotateY, PITCH_MIN, PITCH_MAX);
    while (rotateX > 360.0f) rotateX -= 360.0f;
    while (rotateX < -360.0f) rotateX += 360.0f;
}

void MapCameraController::Translation(Vec2 direction) {
    Object* character = m_Character.Get();
    if (!character) return;
    // The knob's horizontal component alone sets the heading, 90 degrees per unit; the lower half
    // is mirrored so that straight down walks toward the camera.
    const float kx = -direction.x;
    const float base = rotateX + (isThree ? m_cameraRot.y : 0.0f);
    float yaw = 0.0f;
    float pitch = 0.0f;
    if (direction.y < 0) {
        yaw = base + 90.0f * kx;
    } else {
        yaw = base - 180.0f - 90.0f * kx;
        pitch = direction.y;
    }
    character->SetEulerAngles({pitch, yaw, 0.0f});
    // The body walks through the park's colliders: walls stop it, small ledges are climbed.
    const Vec3 step = character->Forward() * (Speed * GetEngine().DeltaTime());
    if (auto* body = character->GetComponent<engine::Rigidbody>())
        body->Walk(step);
    else
        character->SetPosition(character->Position() + step);
}

float MapCameraController::LookTowardYaw(const Object& target) const {
    const Object* character = m_Character.Get();
    if (!character) return 0.0f;
    const Vec3 u = Unit(target.Position() - character->Position());
    const Vec3 f = Unit(character->Forward());
    float a = 0.0f;
    if (glm::length(u) > 0.0f && glm::length(f) > 0.0f) a = engine::Repeat360(engine::QuatToEuler(glm::rotation(u, f)).y);
    return WrapWithin360(engine::Repeat360(character->EulerAngles().y) - a);
}

void MapCameraController::SetControlled(bool value) {
    if (MovementJoystick* joystick = movementJoystick.Get()) joystick->isControlled = value;
}

void MapCameraController::SetIsAni(bool value) {
    if (WWCanvasController* screen = wWCanvasController.Get()) screen->SetAni(value);
}

void MapCameraController::BeginAnimation() {
    SetIsAni(true);
    isFollow = false;
    SetControlled(false);
}

void MapCameraController::FlyCamera(const Vec3& euler, const Vec3& position, float seconds) {
    Object* camera = m_Camera.Get();
    if (!camera) return;
    engine::Tweens& tweens = GetEngine().GetTweens();
    tweens.KillAll(*camera);
    tweens.Rotate(*camera, euler, seconds, {.space = engine::TweenSpace::World});
    tweens.Move(*camera, position, seconds, {.space = engine::TweenSpace::World});
}

void MapCameraController::WhenQuestOver(Object& target) {
    BeginAnimation();
    rotY = LookTowardYaw(target);
    const Vec3 size = TargetSize(target);
    const Vec3 goal = target.Position() + Vec3(0, size.y * 0.5f, 0) + YawApplied(rotY, {0, 0, -(size.x * 0.5f + size.y)});
    FlyCamera({0, rotY, 0}, goal, FLIGHT_SECONDS);
    Invoke(FLIGHT_SECONDS, [this] { WhenMoveOver(); });
}

void MapCameraController::WhenMoveOver() {
    Object* character = m_Character.Get();
    if (!character) return;
    if (isThree)
        FlyCamera(ThirdPersonAngles(), ThirdPersonPosition(character->Position()), FLIGHT_SECONDS);
    else
        FlyCamera({rotateY, rotateX, 0}, character->Position() + Vec3(0, EYE_HEIGHT, 0), FLIGHT_SECONDS);
    Invoke(FLIGHT_SECONDS, [this] { SetFollow(); });
}

void MapCameraController::SetFollow() {
    isFollow = true;
    SetControlled(true);
    SetIsAni(false);
    if (WWCanvasController* screen = wWCanvasController.Get()) screen->ResetAniButton();
}

void MapCameraController::GoAround(Object& target) {
    BeginAnimation();
    const Vec3 size = TargetSize(target);
    posDistance = -(size.x * 0.5f + size.y);
    tarPos = target.Position() + Vec3(0, size.y * 0.5f, 0);
    rotY = LookTowardYaw(target);
    FlyCamera({0, rotY, 0}, tarPos + YawApplied(rotY, {0, 0, posDistance}), TOUR_STEP_SECONDS);
    // NextRound1 to NextRound4, two seconds apart; the return follows the fourth.
    Invoke(TOUR_STEP_SECONDS, [this] { TourStep(4); });
}

void MapCameraController::TourStep(int remaining) {
    rotY = WrapWithin360(rotY + 90.0f);
    FlyCamera({0, rotY, 0}, tarPos + YawApplied(rotY, {0, 0, posDistance}), TOUR_STEP_SECONDS);
    if (remaining > 1)
        Invoke(TOUR_STEP_SECONDS, [this, remaining] { TourStep(remaining - 1); });
    else
        Invoke(TOUR_STEP_SECONDS, [this] { WhenMoveOver(); });
}

void MapCameraController::SetFree(Object& target) {
    isFree = true;
    BeginAnimation();
    if (Object* main = MainCanvas.Get()) main->SetActive(false);
    if (Object* side = SideCanvas.Get()) side->SetActive(true);
    rotX = 0.0f;
    rotY = LookTowardYaw(target);
    const Vec3 size = TargetSize(target);
    posDistance = -(size.x * 0.5f + size.y);
    tarPos = target.Position() + Vec3(0, size.y * 0.5f, 0);
    FlyCamera({0, rotY, 0}, tarPos + YawApplied(rotY, {0, 0, posDistance}), FLIGHT_SECONDS);
}

void MapCameraController::FreeTouches() {
    Object* camera = m_Camera.Get();
    if (!camera) return;
    const engine::Input& input = GetEngine().GetInput();
    if (input.TouchCount() == 1) {
        const engine::Touch& touch = input.GetTouch(0);
        if (touch.phase != engine::TouchPhase::Moved) return;
        const Vec2 d = Unit(touch.deltaPosition);
        rotX = WrapWithin360(rotX - ORBIT_DEGREES_PER_FRAME * d.y);
        rotY = WrapWithin360(rotY + ORBIT_DEGREES_PER_FRAME * d.x);
        const float r = glm::length(camera->Position() - tarPos);
        const engine::Quat turn = engine::EulerToQuat({rotX, rotY, 0});
        camera->SetRotation(turn);
        camera->SetPosition(tarPos + turn * Vec3(0, 0, -r));
    } else if (input.TouchCount() == 2) {
        m_touchLeft = input.GetTouch(0);
        m_touchRight = input.GetTouch(1);
        if (m_touchRight.position.x < m_touchLeft.position.x) std::swap(m_touchLeft, m_touchRight);
        if (m_touchLeft.phase != engine::TouchPhase::Moved || m_touchRight.phase != engine::TouchPhase::Moved) return;
        const float length = glm::length(m_touchRight.position - m_touchLeft.position);
        int result = 0;
        if (m_leng0 != 0.0f) result = length > m_leng0 ? 1 : (length < m_leng0 ? -1 : 0);
        m_leng0 = length;
        m_isforward = result;
        // The reference point is the world origin, so the step grows with the camera's distance
        // from it.
        const float reach = std::max(glm::length(camera->Position() - m_RayHitPoint), 1.0f);
        camera->SetPosition(camera->Position() +
                            camera->Forward() * (reach * GetEngine().DeltaTime() * CameraSpeed * static_cast<float>(result)));
    }
}

void MapCameraController::ExitFree() {
    isFree = false;
    WhenMoveOver();
    if (Object* side = SideCanvas.Get()) side->SetActive(false);
    if (Object* main = MainCanvas.Get()) main->SetActive(true);
}

void MapCameraController::SetStart(Object& transform) {
    Object* character = m_Character.Get();
    Object* camera = m_Camera.Get();
    if (!character || !camera) return;
    const Vec3 p = transform.Position() + Vec3(0, START_LIFT, 0);
    character->SetPosition(p);
    if (auto* body = character->GetComponent<engine::Rigidbody>()) {
        body->velocity = Vec3(0.0f);
        body->useGravity = true;
    }
    m_transfrom = p;
    isFollow = false;
    if (Object* overview = m_MapCamera.Get()) {
        GetEngine().GetTweens().KillAll(*camera);
        camera->SetPosition(overview->Position());
        camera->SetRotation(overview->Rotation());
    }
    Invoke(START_OVERVIEW_SECONDS, [this] { WhenMoveOver(); });
}

void MapCameraController::Reset() {
    if (Object* character = m_Character.Get()) {
        character->SetPosition(m_transfrom);
        if (auto* body = character->GetComponent<engine::Rigidbody>()) body->velocity = Vec3(0.0f);
    }
    if (Object* camera = m_Camera.Get()) camera->SetEulerAngles(m_eulerAngles);
}

void MapCameraController::CharacterNoGravity() {
    if (Object* character = m_Character.Get())
        if (auto* body = character->GetComponent<engine::Rigidbody>()) {
            body->useGravity = false;
            body->velocity = Vec3(0.0f);
        }
}

void MapCameraController::SetCharacterAni(bool Boolean) {
    if (Object* character = m_Character.Get())
        if (auto* animator = character->GetComponentInChildren<engine::Animator>(true)) animator->SetBool("Move", Boolean);
}

void MapCameraController::ChangeThree(bool Boolean) { isThree = Boolean; }

}  // namespace orvex
