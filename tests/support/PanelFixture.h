#pragma once
// A screen panel on its own: a module on a real engine with a canvas and a bare host component to
// hold the panel, no scene of the module; what the panel shows is looked up by element name or path.

#include <string>

#include <gtest/gtest.h>

#include "support/ModuleFixture.h"
#include "support/UiElements.h"

namespace testing_support {

struct PanelFixture : ModuleFixture {
    struct Host : engine::Component {};

    PanelFixture() {
        canvas = engine::ui::CreateCanvas(engine, "Canvas");
        host = engine.CreateObject("Screen")->AddComponent<Host>();
    }
    bool Shown(const std::string& element) { return ElementShown(engine, element); }
    std::string Picture(const std::string& element) { return ElementPicture(engine, element); }
    std::string Text(const std::string& element) { return ElementText(engine, element); }
    // Taps the element's button.
    void Press(const std::string& element) {
        engine::Object* o = engine::ui::FindElement(engine, element);
        ASSERT_NE(o, nullptr) << element;
        o->GetComponent<engine::ui::Button>()->onClick.Invoke();
    }

    engine::Object* canvas = nullptr;
    Host* host = nullptr;
};

}  // namespace testing_support
