/*
 * Keeps one record per finger and turns mouse, wheel, right-drag and touch input into changes to
 * those records. The input methods report nothing themselves: Press, Move and Release only change
 * a finger's state, and Flush walks the fingers once per frame, emits what is due and moves each
 * state on. The mouse, wheel and right drag share ids 0 and 1 and exclude one another through the
 * current gesture, while touches take the lowest unused id.
 */
#include "desktop/app/Fingers.h"

#include <algorithm>
#include <cmath>

namespace desktop::app {

void Fingers::Press(int id, glm::vec2 p) {
    Finger f;
    f.beganAt = f.position = p;
    fingers[id] = f;
}

void Fingers::Move(int id, glm::vec2 p) {
    auto it = fingers.find(id);
    if (it == fingers.end()) return;
    Finger& f = it->second;
    // A lifted finger keeps the position it was lifted at.
    if (f.state == State::PendingEnd || f.state == State::PendingCancel) return;
    f.position = p;
    // Before the began event goes out only the position changes; Flush works out the movement by
    // comparing it with beganAt.
    if (f.state == State::Down) f.moved = true;
}

void Fingers::Release(int id, glm::vec2 p) {
    auto it = fingers.find(id);
    if (it == fingers.end()) return;
    Finger& f = it->second;
    f.position = p;
    // An end may not come before its begin, so an early lift is only remembered. A press and
    // release between two flushes give began in the first Flush and ended in the second.
    if (f.state == State::PendingBegin)
        f.liftAfterBegin = true;
    else if (f.state == State::Down)
        f.state = State::PendingEnd;
}

bool Fingers::Free(std::initializer_list<int> ids) const {
    // An id stays in the map until its ended or canceled event has been emitted, so a new press
    // cannot overwrite a finger with an event still due.
    for (int id : ids)
        if (fingers.count(id)) return false;
    return true;
}

void Fingers::MouseDown(glm::vec2 p) {
    if (gesture != Gesture::None || !Free({0})) return;
    gesture = Gesture::Mouse;
    Press(0, p);
}

void Fingers::MouseMove(glm::vec2 p) {
    if (gesture == Gesture::Mouse) Move(0, p);
}

void Fingers::MouseUp(glm::vec2 p) {
    if (gesture != Gesture::Mouse) return;
    Release(0, p);
    gesture = Gesture::None;
}

void Fingers::PlaceGesture() {
    const float radians = angle * 3.14159265f / 180.0f;
    // With spread 240 and angle 0, finger 0 sits 120 px left of the center and finger 1 120 px
    // right.
    const glm::vec2 half = 0.5f * spread * glm::vec2(std::cos(radians), std::sin(radians));
    Move(0, center - half);
    Move(1, center + half);
}

void Fingers::Wheel(glm::vec2 p, float notches, bool turn, double now) {
    if (gesture != Gesture::None && gesture != Gesture::Wheel) return;
    if (gesture == Gesture::None) {
        if (!Free({0, 1})) return;
        // A fresh pair of fingers around the pointer; the notch moves them from the next frame on.
        gesture = Gesture::Wheel;
        // Later notches keep this center even if the pointer has moved since.
        center = p;
        spread = GESTURE_SPREAD;
        angle = 0.0f;
        Press(0, center - glm::vec2(spread * 0.5f, 0.0f));
        Press(1, center + glm::vec2(spread * 0.5f, 0.0f));
    }
    if (turn)
        angle += TURN_PER_NOTCH * notches;
    else
        spread = std::clamp(spread * std::pow(PINCH_PER_NOTCH, notches), 20.0f, 4000.0f);
    PlaceGesture();
    // Each notch restarts the wait after which Flush lifts the pair.
    lastWheel = now;
}

void Fingers::TwoFingerDown(glm::vec2 p) {
    if (gesture != Gesture::None || !Free({0, 1})) return;
    gesture = Gesture::RightDrag;
    center = dragStart = p;
    spread = GESTURE_SPREAD;
    angle = 0.0f;
    Press(0, center - glm::vec2(spread * 0.5f, 0.0f));
    Press(1, center + glm::vec2(spread * 0.5f, 0.0f));
}

void Fingers::TwoFingerMove(glm::vec2 p) {
    if (gesture != Gesture::RightDrag) return;
    const glm::vec2 d = p - dragStart;
    // Measured from the press point, not step by step: 300 px up doubles the spread from 240 to
    // 480, 300 px down halves it to 120.
    spread = std::clamp(GESTURE_SPREAD * std::exp2(d.y / 300.0f), 20.0f, 4000.0f);
    angle = -d.x * 0.4f;
    PlaceGesture();
}

void Fingers::TwoFingerUp() {
    if (gesture != Gesture::RightDrag) return;
    // Indexing a missing id would insert a new finger, hence the count first.
    Release(0, fingers.count(0) ? fingers[0].position : center);
    Release(1, fingers.count(1) ? fingers[1].position : center);
    gesture = Gesture::None;
}

int Fingers::FreeId() const {
    int id = 0;
    while (fingers.count(id)) ++id;
    return id;
}

void Fingers::TouchDown(int64_t deviceFinger, glm::vec2 p) {
    if (touchIds.count(deviceFinger)) return;
    const int id = FreeId();
    touchIds[deviceFinger] = id;
    Press(id, p);
}

void Fingers::TouchMove(int64_t deviceFinger, glm::vec2 p) {
    if (auto it = touchIds.find(deviceFinger); it != touchIds.end()) Move(it->second, p);
}

void Fingers::TouchUp(int64_t deviceFinger, glm::vec2 p) {
    auto it = touchIds.find(deviceFinger);
    if (it == touchIds.end()) return;
    Release(it->second, p);
    // The device finger is forgotten at once, but its id stays taken until Flush reports the end.
    touchIds.erase(it);
}

void Fingers::CancelAll() {
    for (auto it = fingers.begin(); it != fingers.end();) {
        if (it->second.state == State::PendingBegin) {
            it = fingers.erase(it);  // never reported: the module never hears of it
        } else {
            it->second.state = State::PendingCancel;
            ++it;
        }
    }
    touchIds.clear();
    gesture = Gesture::None;
}

std::vector<TouchEvent> Fingers::Flush(double now) {
    // A wheel has no release of its own. Lifting before the loop lets the ended events go out in
    // this same Flush.
    if (gesture == Gesture::Wheel && now - lastWheel > WHEEL_RELEASE_SECONDS) {
        for (int id : {0, 1})
            if (fingers.count(id)) Release(id, fingers[id].position);
        gesture = Gesture::None;
    }
    std::vector<TouchEvent> out;
    for (auto it = fingers.begin(); it != fingers.end();) {
        Finger& f = it->second;
        const int id = it->first;
        switch (f.state) {
            case State::PendingBegin:
                out.push_back({id, ORVEX_TOUCH_BEGAN, f.beganAt.x, f.beganAt.y});
                f.state = f.liftAfterBegin ? State::PendingEnd : State::Down;
                // A finger pressed at (10, 10) and moved to (14, 10) before this Flush begins at
                // (10, 10) and reports the move in the next one. If it is already lifted, the
                // ended event carries the position instead.
                f.moved = f.position != f.beganAt && !f.liftAfterBegin;
                ++it;
                break;
            case State::Down:
                if (f.moved) out.push_back({id, ORVEX_TOUCH_MOVED, f.position.x, f.position.y});
                f.moved = false;
                ++it;
                break;
            case State::PendingEnd:
                out.push_back({id, ORVEX_TOUCH_ENDED, f.position.x, f.position.y});
                it = fingers.erase(it);
                break;
            case State::PendingCancel:
                out.push_back({id, ORVEX_TOUCH_CANCELED, f.position.x, f.position.y});
                it = fingers.erase(it);
                break;
        }
    }
    return out;
}

}  // namespace desktop::app
