// The headless player's scenario files: any text, run by the player with a frame budget and
// without a renderer, against a module whose gateway and content addresses are closed.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzHome.h"
#include "desktop/player/Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const fuzzhome::Home& home = fuzzhome::Get();
    const std::filesystem::path file = std::filesystem::path(home.dir) / "scenario.json";
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    player::PlayerOptions options;
    options.scenarioPath = file.string();
    options.outDir = (std::filesystem::path(home.dir) / "out").string();
    options.configFile = home.configFile;
    options.resourceDir = home.resourceDir;
    options.maxFrames = 600;
    options.allowRenderer = false;
    (void)player::RunScenario(options);
    return 0;
}
