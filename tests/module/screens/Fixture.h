#pragma once
// A module on a real engine, with the app resources of the repository, run at a fixed step.

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "module/scenes/Scenes.h"
#include "module/ModuleInstance.h"

namespace testing_support {

struct ModuleFixture {
    explicit ModuleFixture(const char* firstScene = "Start") {
        orvex::ModuleSettings settings;
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        settings.firstScene = firstScene;
        orvex::CreateModule(engine, std::move(settings));
    }
    void Run(double seconds, double step = 1.0 / 60) {
        const int frames = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) engine.Frame(step);
    }
    engine::Engine engine;
};

}  // namespace testing_support
