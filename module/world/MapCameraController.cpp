/*
 * Walks the explorer and settles who places the main camera: the follow routine or a timed flight.
 * Both write the same transform, so the routine works only while `follow.isFollow` is set, and a
 * view clears that flag before its flight starts. Landmark views open with BeginAnimation and come
 * back through WhenMoveOver, whose own flight ends in SetFollow. Nothing reports the end of a
 * flight; the next step is an Invoke with the flight's duration. Start records the starting pose
 * before the routine that depends on it begins.
 */
#include "module/world/MapCameraController.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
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

// The start placement: the overview is shown this long before the fly-in, and the explorer is
// put this far above the start point and falls onto the floor.
constexpr float START_OVERVIEW_SECONDS = 1.0f;
constexpr float START_LIFT = 2.0f;

// Turns and moves the camera to the pose over `seconds`, in place of any flight it was on.
void FlyCamera(engine::Engine& engine, Object* camera, const Vec3& euler, const Vec3& position, float seconds) {
    if (!camera) return;
    engine::Tweens& tweens = engine.GetTweens();
    // A flight still under way would go on writing the same position and rotation, so it is
    // dropped first.
    tweens.KillAll(*camera);
    tweens.Rotate(*camera, euler, seconds, {.space = engine::TweenSpace::World});
    tweens.Move(*camera, position, seconds, {.space = engine::TweenSpace::World});
}

}  // namespace

void MapCameraController::Start() {
    engine::Engine& engine = GetEngine();
    engine.FindInto(movementJoystick, true);
    engine.FindInto(wWCanvasController, true);
    if (auto* route = engine.FindObjectOfType<RoteTo>(true)) m_roteTo = route->HandleAs<engine::Component>();
    pinch.m_RayHitPoint = Vec3(0.0f);
    Object* camera = m_Camera.Get();
    Object* character = m_Character.Get();
    if (!camera || !character) {
        engine.GetLog().Error("MapCameraController: the scene gave no camera or explorer");
        return;
    }
    m_transfrom = character->Position();
    m_eulerAngles = camera->EulerAngles();
    follow.Begin(*camera, *character);
    StartRoutine(FollowEveryFrame());
    // The side layer's first button leaves free mode.
    if (Object* side = SideCanvas.Get())
        if (auto* button = side->GetComponentInChildren<engine::ui::Button>(true))
            button->onClick.AddListener([self = HandleAs<MapCameraController>()] {
                if (self) self->ExitFree();
            });
}

void MapCameraController::Update() {
    if (landmarkView.isFree && GetEngine().GetInput().TouchCount() > 0) FreeTouches();
}

engine::Routine MapCameraController::FollowEveryFrame() {
    // Routines resume after the frame's physics step, so the camera is placed where the explorer
    // stands after this frame's walk and fall.
    for (;;) {
        co_await engine::NextFrame();
        // A paused follow only skips the frame; the loop lives on, so setting the flag again is
        // enough to resume.
        if (!follow.isFollow) continue;
        Object* camera = m_Camera.Get();
        Object* character = m_Character.Get();
        if (!camera || !character) continue;
        camera->SetEulerAngles(follow.Angles());
        camera->SetPosition(follow.Position(character->Position()));
    }
}

void MapCameraController::moveCamera(Vec2 input) { RotatePoint(input); }

void MapCameraController::RotatePoint(Vec2 rotate) { follow.RotatePoint(rotate, CameraSpeed); }

void MapCameraController::Translation(Vec2 direction) {
    Object* character = m_Character.Get();
    if (!character) return;
    // The knob's horizontal component alone sets the heading, 90 degrees per unit; the lower half
    // is mirrored so that straight down walks toward the camera.
    const float kx = -direction.x;
    const float base = follow.WalkingYaw();
    float yaw = 0.0f;
    float pitch = 0.0f;
    // A knob in the upper half arrives with a negative y. Knob at (0.6, 0.8): direction (-0.6,
    // -0.8), kx 0.6, heading base + 54.
    if (direction.y < 0) {
        yaw = base + 90.0f * kx;
    } else {
        // Straight down gives base - 180. Fully right also lands here, with y 0 and kx 1: base -
        // 270 is the same heading as base + 90, so the two halves meet without a jump.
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
    return character ? LandmarkView::LookTowardYaw(*character, target) : 0.0f;
}

// SetFollow undoes all three changes. Following has to be off before the caller's flight starts,
// or the routine would overwrite the flight's pose every frame.
void MapCameraController::BeginAnimation() {
    if (WWCanvasController* screen = wWCanvasController.Get()) screen->SetAni(true);
    follow.isFollow = false;
    if (MovementJoystick* joystick = movementJoystick.Get()) joystick->isControlled = false;
}

// The fixed-point view: 3 s out to the landmark, then at once 3 s back, so walking returns after 6
// s. One yaw sets both the camera's angle and its place, which makes it face the landmark.
void MapCameraController::WhenQuestOver(Object& target) {
    BeginAnimation();
    landmarkView.rotY = LookTowardYaw(target);
    FlyCamera(GetEngine(), m_Camera.Get(), {0, landmarkView.rotY, 0}, LandmarkView::ViewPoint(target, landmarkView.rotY), FLIGHT_SECONDS);
    Invoke(FLIGHT_SECONDS, [this] { WhenMoveOver(); });
}

// The shared way back to the explorer. The flight aims at the follow pose for where the explorer
// stands now; if it moves meanwhile, the routine corrects the camera after SetFollow.
void MapCameraController::WhenMoveOver() {
    Object* character = m_Character.Get();
    if (!character) return;
    FlyCamera(GetEngine(), m_Camera.Get(), follow.Angles(), follow.Position(character->Position()), FLIGHT_SECONDS);
    Invoke(FLIGHT_SECONDS, [this] { SetFollow(); });
}

void MapCameraController::SetFollow() {
    follow.isFollow = true;
    if (MovementJoystick* joystick = movementJoystick.Get()) joystick->isControlled = true;
    if (WWCanvasController* screen = wWCanvasController.Get()) {
        screen->SetAni(false);
        screen->ResetAniButton();
    }
}

// The rotating tour: 2 s to the near side, four quarter turns of 2 s each, then the 3 s return, so
// walking is back after 13 s.
void MapCameraController::GoAround(Object& target) {
    BeginAnimation();
    landmarkView.Aim(target, LookTowardYaw(target));
    FlyCamera(GetEngine(), m_Camera.Get(), {0, landmarkView.rotY, 0}, landmarkView.CameraPosition(), TOUR_STEP_SECONDS);
    // NextRound1 to NextRound4, two seconds apart; the return follows the fourth.
    Invoke(TOUR_STEP_SECONDS, [this] { TourStep(4); });
}

// Four turns of 90 degrees end at the yaw the tour began with. From 300 the first gives 390,
// wrapped to 30.
void MapCameraController::TourStep(int remaining) {
    landmarkView.rotY = WrapWithin360(landmarkView.rotY + 90.0f);
    FlyCamera(GetEngine(), m_Camera.Get(), {0, landmarkView.rotY, 0}, landmarkView.CameraPosition(), TOUR_STEP_SECONDS);
    if (remaining > 1)
        Invoke(TOUR_STEP_SECONDS, [this, remaining] { TourStep(remaining - 1); });
    else
        Invoke(TOUR_STEP_SECONDS, [this] { WhenMoveOver(); });
}

// No return is scheduled here: free mode lasts until ExitFree. The flight arrives level, so the
// pitch that Orbit adds to starts from zero.
void MapCameraController::SetFree(Object& target) {
    landmarkView.isFree = true;
    BeginAnimation();
    if (Object* main = MainCanvas.Get()) main->SetActive(false);
    if (Object* side = SideCanvas.Get()) side->SetActive(true);
    landmarkView.rotX = 0.0f;
    landmarkView.Aim(target, LookTowardYaw(target));
    FlyCamera(GetEngine(), m_Camera.Get(), {0, landmarkView.rotY, 0}, landmarkView.CameraPosition(), FLIGHT_SECONDS);
}

void MapCameraController::FreeTouches() {
    Object* camera = m_Camera.Get();
    if (!camera) return;
    const engine::Input& input = GetEngine().GetInput();
    if (input.TouchCount() == 1) {
        const engine::Touch& touch = input.GetTouch(0);
        if (touch.phase == engine::TouchPhase::Moved) landmarkView.Orbit(*camera, touch.deltaPosition);
    } else if (input.TouchCount() == 2) {
        if (!pinch.Step(input.GetTouch(0), input.GetTouch(1))) return;
        // The reference point is the world origin, so the step grows with the camera's distance
        // from it.
        const float reach = std::max(glm::length(camera->Position() - pinch.m_RayHitPoint), 1.0f);
        // At a reach of 40 and a CameraSpeed of 0.25, spreading fingers carry the camera forward
        // 10 units a second and closing ones carry it back. The minimum reach of 1 keeps the zoom
        // from stalling at the reference point.
        camera->SetPosition(camera->Position() +
                            camera->Forward() * (reach * GetEngine().DeltaTime() * CameraSpeed * static_cast<float>(pinch.m_isforward)));
    }
}

// Touches stop steering at once, but walking and following return only when the 3 s flight back is
// over.
void MapCameraController::ExitFree() {
    landmarkView.isFree = false;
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
        // Speed from an earlier fall must not carry into this one, and CharacterNoGravity may have
        // left gravity off.
        body->velocity = Vec3(0.0f);
        body->useGravity = true;
    }
    // Later resets use this lifted point too, not the spot on the floor.
    m_transfrom = p;
    // Off before the camera is placed, or the routine would pull it back to the explorer during
    // the overview.
    follow.isFollow = false;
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

// Switching gravity off is not enough: the speed already gained would keep the body moving.
// SetStart switches gravity on again.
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

// Takes effect at the next follow frame, which jumps to the other pose without a flight.
void MapCameraController::ChangeThree(bool Boolean) { follow.isThree = Boolean; }

}  // namespace orvex
