#pragma once
// The touch gestures of a model placed on the floor: one finger drags, two fingers pinch (and may
// turn). The showcase and the fireworks turn their pivot with one finger and pinch from the moment
// the second finger comes down; the treasure hunt moves its palace over the floor with one finger
// and turns and scales it with two once they have been more than 100 px apart:
//
//     FloorGestures gestures{{.drag = OneFingerDrag::MoveOverFloor, .twoFingerStartPixels = 100.0f,
//                             .twoFingerDegreesPerPixel = 0.25f, .minScale = 0.05f}};
//
//     if (touch.phase == TouchPhase::Began) Tap(touch); else gestures.OneFinger(touch, palace, engine);
//     if (gestures.TwoFingerGesture(first, second, *palace) == TwoFingerStep::Lifted) return;
//
// The state is public for the controllers (an option that turns the model sets `mouseLook`) and
// for tests.

#include <initializer_list>

#include "engine/math/EngineMath.h"

namespace engine {
class Engine;
class Object;
struct Touch;
}  // namespace engine

namespace orvex {

// What one finger moving does to its target.
enum class OneFingerDrag {
    // Turns it about the vertical axis: its yaw is -`mouseLook.x`.
    Turn,
    // Moves it over the floor along the finger, as the main camera faces.
    MoveOverFloor,
};

struct FloorGestureSetup {
    OneFingerDrag drag = OneFingerDrag::Turn;
    // Turn: degrees added to `mouseLook` per pixel of finger movement (both axes).
    float dragDegreesPerPixel = 0.5f;
    // 0: a pinch counts from the frame the second finger comes down (that frame only records the
    // start). Above 0: turning and scaling start once the fingers are more than this many pixels
    // apart, and go on until they lift (`Release`).
    float twoFingerStartPixels = 0.0f;
    // Two-finger turn: degrees per pixel of both fingers' movement together; 0 turns nothing.
    float twoFingerDegreesPerPixel = 0.0f;
    // A pinch that would leave the x scale at most this pins the scale there; 0 sets no floor.
    float minScale = 0.0f;
};

// What a frame with two fingers on the screen did.
enum class TwoFingerStep {
    // A finger has lifted or was taken away: nothing was done.
    Lifted,
    // A pinch started on this frame (`previousTouchDistance` holds the finger distance).
    Began,
    // A pinch went on, or the fingers are still too close to start one.
    Held,
};

class FloorGestures {
public:
    explicit FloorGestures(FloorGestureSetup setup = {}) : setup(setup) {}

    // The accumulated turn: x is degrees of the target's yaw (negated), y only accumulates.
    engine::Vec2 mouseLook{0.0f};
    // Two fingers have once been far enough apart to turn / to scale (with a start distance).
    bool isDragging = false;
    bool isScaling = false;
    // The finger distance in pixels when the pinch started, and the scales then: the model's and
    // that of the last attached object (with its local height).
    float previousTouchDistance = 0;
    engine::Vec3 initialScale{1.0f};
    engine::Vec3 initalTrayScale{1.0f};
    float initalTrayY = 0;
    // MoveOverFloor: units per pixel per second of finger movement.
    float touchObjMoveSpeed = 0.1f;

    // A finger that moved turns or moves target (when there is one); other phases do nothing.
    void OneFinger(const engine::Touch& touch, engine::Object* target, const engine::Engine& engine);
    // Pinch-scales model, and every attached object (null ones skipped) by the same factor, their
    // heights included; turns model too when the setup says so.
    TwoFingerStep TwoFingerGesture(const engine::Touch& first, const engine::Touch& second, engine::Object& model,
                                   std::initializer_list<engine::Object*> attached = {});
    // The fingers are not two any more: the next two-finger gesture starts afresh.
    void Release() {
        isDragging = false;
        isScaling = false;
    }

private:
    FloorGestureSetup setup;
};

}  // namespace orvex
