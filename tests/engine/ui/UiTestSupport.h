#pragma once
// Shared set-up of the UI tests: a real engine with a phone-sized screen and a canvas. The screen
// of 750 x 1624 pixels is twice the reference resolution, so the canvas is 375 x 812 units at a
// scale of exactly 2.

#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"

namespace engine::ui::test {

inline EngineSettings PhoneSettings(int width = 750, int height = 1624) {
    EngineSettings s;
    s.platform.screenWidth = width;
    s.platform.screenHeight = height;
    return s;
}

class UiTest : public ::testing::Test {
protected:
    Engine engine{PhoneSettings()};
    Object* canvas = CreateCanvas(engine, "Canvas");

    UiSystem& Ui() { return engine.System<UiSystem>(); }

    // An element with its layout rectangle set.
    Object* Element(const std::string& name, Object* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
        Object* o = CreateElement(engine, name, parent ? parent : canvas);
        EnsureRect(*o).Set(anchorMin, anchorMax, pivot, {position.x, position.y, 0.0f}, size);
        return o;
    }
    // A point-anchored element at the canvas's lower-left corner (pivot there too): its canvas
    // rectangle is exactly (x, y, w, h).
    Object* Box(const std::string& name, Rect r, Object* parent = nullptr) {
        return Element(name, parent, {0, 0}, {0, 0}, {0, 0}, {r.x, r.y}, {r.width, r.height});
    }
    Button* ClickableBox(const std::string& name, Rect r, int& clicks, Object* parent = nullptr) {
        Object* o = Box(name, r, parent);
        o->AddComponent<Image>();
        auto* b = o->AddComponent<Button>();
        b->onClick.AddListener([&clicks] { ++clicks; });
        return b;
    }

    void Frame() { engine.Frame(1.0 / 60.0); }
    // Touch positions in canvas units (the tests think in units; the screen is twice as large).
    void Touch(int finger, TouchPhase phase, Vec2 units) { engine.GetInput().QueueTouch(finger, phase, units * 2.0f); }
    void Tap(Vec2 units) {
        Touch(0, TouchPhase::Began, units);
        Frame();
        Touch(0, TouchPhase::Ended, units);
        Frame();
    }
};

inline void ExpectRect(const Rect& actual, const Rect& expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

}  // namespace engine::ui::test
