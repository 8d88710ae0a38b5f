#pragma once
// A module on a real engine, with the app resources of the repository, run at a fixed step. It
// registers no scene of its own: the tests of a shared library build what they need, so they link
// that library and the spine only. The tests of one experience make a module of that experience's
// scene alone (CreateModuleWith), so they link its scene's library and not the scene table.

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/SceneEntry.h"

namespace testsupport {

// Creates the module with this one row of the scene table (module/scenes/<Name>Scene.h) and opens
// its scene first.
inline orvex::ModuleInstance& CreateModuleWith(engine::Engine& engine, orvex::ModuleSettings settings, const orvex::SceneEntry& scene) {
    settings.firstScene = scene.name;
    return orvex::ModuleInstance::Create(engine, std::move(settings), {&scene, 1});
}

}  // namespace testsupport

namespace testing_support {

struct ModuleFixture {
    ModuleFixture() {
        orvex::ModuleSettings settings;
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        settings.firstScene = "";
        orvex::ModuleInstance::Create(engine, std::move(settings), {});
    }
    void Run(double seconds, double step = 1.0 / 60) {
        const int frames = static_cast<int>(seconds / step + 0.5);
        for (int i = 0; i < frames; ++i) engine.Frame(step);
    }
    engine::Engine engine;
};

}  // namespace testing_support
