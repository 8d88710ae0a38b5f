/*
 * Turns finger movement into the yaw, floor position and scale of placed objects. One finger
 * either adds to mouseLook, from which the yaw is set, or shifts the target relative to the main
 * camera's heading. Two fingers can turn through the same mouseLook, and they scale from the
 * distance and sizes recorded when the pinch starts. With a start distance, isDragging and
 * isScaling stay set until Release, so a caller has to call it between gestures or the next pinch
 * would scale from the old start.
 */
#include "module/placement/FloorGestures.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "module/placement/PlacementHelpers.h"

namespace orvex {

using engine::Object;
using engine::TouchPhase;
using engine::Vec3;

using placement::EndedOrCanceled;
using placement::Yaw;

void FloorGestures::OneFinger(const engine::Touch& touch, Object* target, const engine::Engine& engine) {
    if (touch.phase != TouchPhase::Moved) return;
    if (setup.drag == OneFingerDrag::Turn) {
        // The turn adds up even without a target. At 0.5 degrees per pixel, 40 px to the right
        // adds 20 to x and takes 20 degrees off the yaw.
        mouseLook += setup.dragDegreesPerPixel * touch.deltaPosition;
        if (target) target->SetLocalRotation(Yaw(-mouseLook.x));
        return;
    }
    const engine::Camera* camera = engine::Camera::Main(engine);
    if (!target || !camera) return;
    // The finger's movement turned by the camera's heading, so the target follows the finger over
    // the floor whichever way the user faces.
    const float yaw = engine::Repeat360(engine::QuatToEuler(camera->Owner().Rotation()).y);
    // Screen y becomes floor z, and the zero y keeps the target at its height.
    const Vec3 direction = Yaw(yaw) * Vec3(touch.deltaPosition.x, 0.0f, touch.deltaPosition.y);
    target->SetPosition(target->Position() + direction * engine.DeltaTime() * touchObjMoveSpeed);
}

TwoFingerStep FloorGestures::TwoFingerGesture(const engine::Touch& first, const engine::Touch& second, Object& model,
                                              std::initializer_list<Object*> attached) {
    if (EndedOrCanceled(first) || EndedOrCanceled(second)) return TwoFingerStep::Lifted;
    const float distance = glm::distance(first.position, second.position);
    const bool fromFingerDown = setup.twoFingerStartPixels <= 0.0f;
    const bool farApart = !fromFingerDown && distance > setup.twoFingerStartPixels;

    if (setup.twoFingerDegreesPerPixel != 0.0f) {
        if (farApart && !isDragging) isDragging = true;
        // Both fingers must move in the same frame. At 0.25 degrees per pixel, 8 px to the right
        // by each adds (8 + 8) * 0.25 = 4 degrees.
        if (isDragging && first.phase == TouchPhase::Moved && second.phase == TouchPhase::Moved) {
            mouseLook += (first.deltaPosition + second.deltaPosition) * setup.twoFingerDegreesPerPixel;
            model.SetLocalRotation(Yaw(-mouseLook.x));
        }
    }

    // From the finger down, a new ratio starts whenever a finger comes down again.
    const bool starts = fromFingerDown ? first.phase == TouchPhase::Began || second.phase == TouchPhase::Began : farApart && !isScaling;
    if (starts) {
        isScaling = true;
        previousTouchDistance = distance;
        initialScale = model.LocalScale();
        for (Object* object : attached) {
            if (!object) continue;
            initalTrayScale = object->LocalScale();
            initalTrayY = object->LocalPosition().y;
        }
        if (fromFingerDown) return TwoFingerStep::Began;
    }
    const TwoFingerStep step = starts ? TwoFingerStep::Began : TwoFingerStep::Held;
    // Fingers that started on the same point give no distance to divide by, so the scale is left
    // alone.
    if (!isScaling || std::abs(previousTouchDistance) < 1e-6f) return step;

    // The factor is measured from the start of the pinch, not from the last frame, so rounding
    // does not build up: 200 px growing to 300 px gives 1.5, and a start scale of 0.4 becomes 0.6.
    const float factor = distance / previousTouchDistance;
    const bool pinned = setup.minScale > 0.0f && factor * initialScale.x <= setup.minScale;
    model.SetLocalScale(pinned ? Vec3(setup.minScale) : factor * initialScale);
    for (Object* object : attached) {
        if (!object) continue;
        object->SetLocalScale(initalTrayScale * factor);
        // The height scales with the size, and x and z are set to 0: a start height of 0.2 at
        // factor 1.5 becomes 0.3.
        object->SetLocalPosition({0.0f, initalTrayY * factor, 0.0f});
    }
    return step;
}

}  // namespace orvex
