#pragma once
// The mouse, the wheel and real touches as the phone's fingers. Positions are phone screen pixels
// (origin bottom-left, y up), already mapped from the window by the caller.
//
//  - left button: one finger (id 0), down, moved, up;
//  - wheel: a two-finger pinch around the pointer (fingers 0 and 1, 240 px apart to start); each
//    notch away from the user spreads them by 15 %, towards the user brings them closer; with Shift
//    the wheel turns them 12 degrees per notch instead; the fingers lift 0.3 s after the last notch;
//  - right button drag: two fingers around where it was pressed; dragging up spreads them, down
//    closes them, left and right turn them;
//  - real touches (a touch screen) as the fingers they are.
//
// The module sees at most one event per finger and frame, so a finger's first report (began)
// always comes a frame before its first movement, and a quick click still lasts two frames.

#include <cstdint>
#include <initializer_list>
#include <map>
#include <vector>

#include <glm/glm.hpp>

#include "api/orvex.h"

namespace desktop::app {

struct TouchEvent {
    int fingerId = 0;
    OrvexTouchPhase phase = ORVEX_TOUCH_BEGAN;
    float x = 0, y = 0;
};

class Fingers {
public:
    static constexpr float GESTURE_SPREAD = 240.0f;  // pixels between two fingers at the start
    static constexpr float PINCH_PER_NOTCH = 1.15f;
    static constexpr float TURN_PER_NOTCH = 12.0f;  // degrees
    static constexpr double WHEEL_RELEASE_SECONDS = 0.3;

    void MouseDown(glm::vec2 p);
    void MouseMove(glm::vec2 p);
    void MouseUp(glm::vec2 p);

    // notches > 0: away from the user. With turn, the fingers turn instead of spreading.
    void Wheel(glm::vec2 p, float notches, bool turn, double now);

    void TwoFingerDown(glm::vec2 p);
    void TwoFingerMove(glm::vec2 p);
    void TwoFingerUp();

    // A touch screen's finger, by the device's own finger number.
    void TouchDown(int64_t deviceFinger, glm::vec2 p);
    void TouchMove(int64_t deviceFinger, glm::vec2 p);
    void TouchUp(int64_t deviceFinger, glm::vec2 p);

    // The events for the coming frame; call once per frame before the module's frame.
    std::vector<TouchEvent> Flush(double now);
    // Cancels every finger that is down (the window lost focus, the module closed).
    void CancelAll();
    bool AnyDown() const { return !fingers.empty(); }

private:
    enum class State { PendingBegin, Down, PendingEnd, PendingCancel };
    struct Finger {
        State state = State::PendingBegin;
        glm::vec2 beganAt{0.0f};
        glm::vec2 position{0.0f};
        bool moved = false;
        bool liftAfterBegin = false;
    };
    enum class Gesture { None, Mouse, Wheel, RightDrag };

    void Press(int id, glm::vec2 p);
    void Move(int id, glm::vec2 p);
    void Release(int id, glm::vec2 p);
    void PlaceGesture();
    int FreeId() const;
    // None of these finger ids is down or still to be reported lifted.
    bool Free(std::initializer_list<int> ids) const;

    std::map<int, Finger> fingers;
    std::map<int64_t, int> touchIds;  // device finger -> finger id
    Gesture gesture = Gesture::None;
    glm::vec2 center{0.0f}, dragStart{0.0f};
    float spread = GESTURE_SPREAD, angle = 0.0f;  // degrees
    double lastWheel = 0;
};

}  // namespace desktop::app
