#pragma once
// Runs a scenario file against the module, frame by frame, and writes what happened (format in
// docs/scenarios.md).

#include <optional>
#include <string>

namespace player {

struct PlayerOptions {
    std::string scenarioPath;
    std::string outDir;
    // Command-line values; when absent the scenario's own values, then the defaults, apply.
    std::optional<std::string> platform;
    std::optional<int> screenWidth, screenHeight;
    std::optional<double> fps;
    std::optional<unsigned long long> seed;
    std::string configFile;   // default: the repository's config/development.json
    std::string resourceDir;  // default: the repository's module/resources
    std::string caFile;       // optional CA file for the gateway
    std::string cacheDir;     // default: OUT/cache
    bool render = false;      // draw every frame (otherwise only when the scenario takes screenshots)
    // An AR trace to feed the module as its AR runtime (the scenario's "ar" steps are then left
    // out), and a file to record the module's AR feed into (docs/scenarios.md, "AR traces").
    std::string arTracePath;
    std::string recordArPath;
    // The API of the off-screen GL context: OpenGL ES 3.0 (the library's default), or desktop
    // OpenGL 3.3 core (--gl gl33).
    bool desktopGl = false;
    // Runs that must stay short (fuzzing the scenario format): the most frames a run may take
    // (0: no limit; more stop the run like a failed step), and whether a renderer may be attached
    // (without one, screenshot steps fail).
    long maxFrames = 0;
    bool allowRenderer = true;
};

// Returns the process exit code: 0 when the scenario ran, 2 for a malformed scenario or a step that
// failed, 3 when the module could not be created. Errors are written to stderr.
int RunScenario(const PlayerOptions& options);

}  // namespace player
