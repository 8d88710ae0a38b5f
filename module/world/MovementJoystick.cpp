/*
 * Turns pointer events on the two sticks into calls on MapCameraController, and keeps the mini map
 * over the explorer. The event handlers record the finger's state and Update acts on it each
 * frame, so the explorer goes on walking while a finger rests away from the knob's home. The
 * movement stick works with screen positions measured from that home, the view stick with movement
 * deltas. Both look up the controller in Start and skip their calls if there is none.
 */
#include "module/world/MovementJoystick.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "module/content/SoundResources.h"
#include "module/host/UiHelpers.h"
#include "module/world/MapCameraController.h"

namespace orvex {

using engine::Object;
using engine::Vec2;

namespace {

constexpr float TINY = 0.00001f;

// Points closer together than TINY have no usable direction and give zero, which Update checks
// before walking.
Vec2 UnitToward(Vec2 from, Vec2 to) {
    const Vec2 d = to - from;
    const float length = glm::length(d);
    return length > TINY ? d / length : Vec2(0.0f);
}

template <class T>
engine::Handle<T> FindController(engine::Engine& engine) {
    T* found = engine.FindObjectOfType<T>(true);
    return found ? found->template HandleAs<T>() : engine::Handle<T>();
}

}  // namespace

// ---- Movement joystick ----

void MovementJoystick::Start() {
    engine::Engine& engine = GetEngine();
    if (Object* panel = m_panel.Get()) {
        Object* ring = MakeElement(engine, "joystickBG", panel);
        ring->AddComponent<engine::ui::Image>()->SetPicture("WorldWindow/move_bg");
        // The pictures must not take the touches meant for the stick itself; the same goes for the
        // knob.
        ring->GetComponent<engine::ui::Image>()->raycastTarget = false;
        ObjLayout(*ring, {0, 0}, {0, 0}, {0.5f, 0.5f}, {HOME.x, HOME.y, 0}, {RING_SIZE, RING_SIZE});
        Object* knob = MakeElement(engine, "joystick", panel);
        knob->AddComponent<engine::ui::Image>()->SetPicture("WorldWindow/move_btn");
        knob->GetComponent<engine::ui::Image>()->raycastTarget = false;
        ObjLayout(*knob, {0, 0}, {0, 0}, {0.5f, 0.5f}, {HOME.x, HOME.y, 0}, {KNOB_SIZE, KNOB_SIZE});
        joystickBG = ring->GetHandle();
        joystick = knob->GetHandle();
        // Update uses this as the greatest distance of the knob from its home.
        joystickRadius = ring->GetComponent<engine::ui::RectTransform>()->sizeDelta.y;
    }
    mapCameraController = FindController<MapCameraController>(engine);
    if (engine::AudioSource* source = m_audioSource.Get()) {
        source->clip = engine.System<SoundResources>().GetSound(WALK_SOUND);
        // SetFootsteps starts and stops the sound, so the clip has to repeat for as long as the
        // walk lasts.
        source->loop = true;
    }
}

void MovementJoystick::LayOutKnobAtHome() {
    if (Object* knob = joystick.Get()) {
        ObjLayout(*knob, {0, 0}, {0, 0}, {0.5f, 0.5f}, {HOME.x, HOME.y, 0}, {KNOB_SIZE, KNOB_SIZE});
        engine::ui::UiSystem& ui = GetEngine().System<engine::ui::UiSystem>();
        // Callers read the knob's screen position straight afterwards, so the new rectangle has to
        // be worked out now.
        ui.LayoutNow();
    }
}

Vec2 MovementJoystick::KnobScreenPosition() const {
    Object* knob = joystick.Get();
    return knob ? engine::ui::EnsureRect(*knob).ScreenPosition() : Vec2(0.0f);
}

void MovementJoystick::SetFootsteps(bool walking) {
    if (MapCameraController* camera = mapCameraController.Get()) camera->SetCharacterAni(walking);
    if (engine::AudioSource* source = m_audioSource.Get()) {
        if (walking)
            source->Play();
        else
            source->Stop();
    }
}

void MovementJoystick::OnPointerDown(const engine::ui::PointerEventData& event) {
    // The knob goes home before its position is read, because that position becomes the origin for
    // the directions of this drag.
    LayOutKnobAtHome();
    joystickOriginalPos = KnobScreenPosition();
    dragPos = event.position;
    joystickVec = UnitToward(joystickOriginalPos, event.position);
    isMove = true;
    SetFootsteps(true);
}

// The origin from the press is kept and the footsteps already run, so only the finger's state
// changes.
void MovementJoystick::OnDrag(const engine::ui::PointerEventData& event) {
    dragPos = event.position;
    joystickVec = UnitToward(joystickOriginalPos, event.position);
    isMove = true;
}

void MovementJoystick::OnPointerUp(const engine::ui::PointerEventData&) {
    isMove = false;
    joystickVec = Vec2(0.0f);
    LayOutKnobAtHome();
    joystickOriginalPos = KnobScreenPosition();
    SetFootsteps(false);
}

void MovementJoystick::Update() {
    // Losing control leaves isMove set, so a finger still held down starts the walk again when
    // control returns.
    if (!isControlled || !isMove) return;
    const float d = glm::length(dragPos - joystickOriginalPos);
    // With a radius of 100 and a direction of (0.6, 0.8), a finger 150 away puts the knob at (60,
    // 80) from home. The walk below gets the unit vector, so the finger's distance does not change
    // its speed.
    if (Object* knob = joystick.Get())
        engine::ui::EnsureRect(*knob).SetScreenPosition(joystickOriginalPos + joystickVec * std::min(d, joystickRadius));
    // A finger exactly on the knob's home gives no direction; the walking rule would read it as
    // "toward the camera", so the explorer stands until the finger moves.
    if (joystickVec == Vec2(0.0f)) return;
    if (MapCameraController* camera = mapCameraController.Get()) camera->Translation(-joystickVec);
}

// ---- View joystick ----

void CameraJoystick::Start() { mapCameraController = FindController<MapCameraController>(GetEngine()); }

void CameraJoystick::OnPointerDown(const engine::ui::PointerEventData& event) {
    isCameraMove = true;
    // Holds a movement here, not a position as in MovementJoystick.
    dragPos = event.delta;
}

void CameraJoystick::OnDrag(const engine::ui::PointerEventData& event) {
    isCameraMove = true;
    dragPos = event.delta;
}

void CameraJoystick::OnPointerUp(const engine::ui::PointerEventData&) { isCameraMove = false; }

void CameraJoystick::Update() {
    if (!isCameraMove) return;
    if (MapCameraController* camera = mapCameraController.Get()) camera->moveCamera(dragPos);
}

// ---- Mini map ----

void MinimapMove::Update() {
    Object* camera = mapcamera.Get();
    Object* explorer = Charcter.Get();
    if (!camera || !explorer) return;
    const engine::Vec3 at = explorer->Position();
    // Only x and z follow the explorer; the map camera keeps its own height.
    camera->SetPosition({at.x, camera->Position().y, at.z});
    // The heading is negated for the arrow's z angle: an explorer at yaw 90 gives -90.
    if (Object* arrow = Derction.Get()) arrow->SetLocalEulerAngles({0, 0, -explorer->EulerAngles().y});
}

}  // namespace orvex
