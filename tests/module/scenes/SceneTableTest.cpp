// The module's scene table: every row builds a scene whose controller object is named as the row
// says and answers the row's hand-over entry point.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/scenes/Scenes.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(SceneTable, EveryRowsControllerObjectAnswersItsHandOver) {
    ASSERT_FALSE(orvex::Scenes().empty());
    for (const orvex::SceneEntry& row : orvex::Scenes()) {
        SCOPED_TRACE(row.name);
        testsupport::TempDir temp{"orvex-scene-rows"};
        const fs::path dir = temp.Path();
        fs::create_directories(dir / "cache");
        fs::create_directories(dir / "persistent");
        testsupport::RecordingHost host;
        engine::Engine engine(engine::EngineSettings{.platform = {.kind = engine::PlatformKind::Android,
                                                                  .cacheDir = (dir / "cache").string(),
                                                                  .persistentDir = (dir / "persistent").string()}});
        engine.GetPlatform().SetHost(&host);
        orvex::ModuleSettings settings;
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        settings.firstScene = row.name;
        orvex::CreateModule(engine, std::move(settings));
        engine.Frame(1.0 / 60);

        const engine::Object* controller = engine.FindObject(row.controllerObject);
        ASSERT_NE(controller, nullptr) << "no object " << row.controllerObject;
        bool answers = false;
        for (const auto& component : controller->Components()) answers = answers || component->EntryPoints().count(row.entryPoint) > 0;
        EXPECT_TRUE(answers) << row.controllerObject << " does not answer " << row.entryPoint;
    }
}

}  // namespace
