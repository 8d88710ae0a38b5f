/*
 * Reads the touches every frame and turns them into a camera yaw or a model scale. One moving
 * finger that is not over the UI turns the main camera. Two fingers first record their spread and
 * the model's scale, and later frames work from those two values.
 */
#include "module/world/MapModelController.h"

#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/ui/Ui.h"

namespace orvex {

namespace {

bool Over(engine::TouchPhase phase) { return phase == engine::TouchPhase::Ended || phase == engine::TouchPhase::Canceled; }

}  // namespace

void MapModelController::Update() {
    engine::Engine& eng = GetEngine();
    const engine::Input& input = eng.GetInput();
    if (input.TouchCount() == 1) {
        const engine::Touch& touch = input.GetTouch(0);
        if (touch.phase == engine::TouchPhase::Moved && !eng.System<engine::ui::UiSystem>().IsPointerOverUI(touch.fingerId))
            Turn(touch.deltaPosition);
    } else if (input.TouchCount() == 2) {
        Pinch();
    }
}

void MapModelController::Turn(const engine::Vec2& movement) {
    // Half a degree per pixel, added up over successive drags: 90 pixels to the right turn the
    // camera by 45 degrees.
    mouseLook += movement * 0.5f;
    if (engine::Camera* camera = engine::Camera::Main(GetEngine()))
        camera->Owner().SetLocalRotation(engine::EulerToQuat({0.0f, mouseLook.x, 0.0f}));
}

void MapModelController::Pinch() {
    const engine::Input& input = GetEngine().GetInput();
    const engine::Touch& a = input.GetTouch(0);
    const engine::Touch& b = input.GetTouch(1);
    if (Over(a.phase) || Over(b.phase)) return;
    const float distance = glm::length(a.position - b.position);
    const bool begun = a.phase == engine::TouchPhase::Began || b.phase == engine::TouchPhase::Began;
    if (begun) {
        // The gesture starts: later frames scale relative to this spread and this scale.
        initialDistance = distance;
        if (model) initialScale = model->LocalScale();
        return;
    }
    // A starting spread of zero gives no ratio to scale by.
    if (engine::Approximately(initialDistance, 0.0f) || !model) return;
    // Scaled from the starting scale, so frames do not compound: a spread going from 200 to 300
    // gives 1.5 times that scale.
    model->SetLocalScale(initialScale * (distance / initialDistance));
}

}  // namespace orvex
