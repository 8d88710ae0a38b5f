// orvex-player: runs the module without a window, at a fixed frame step, from a scenario file.
//
//   orvex-player --scenario FILE --out DIR [--platform android|ios|other] [--screen WxH] [--fps N]
//                [--seed N] [--config FILE] [--resources DIR] [--ca-file FILE] [--cache DIR] [--render]
//                [--ar-trace FILE] [--record-ar FILE]
//                [--gl es3|gl33]

#include <cstdio>
#include <iostream>
#include <string>

#include "desktop/player/Scenario.h"

namespace {

// Prints to stderr and returns the process exit code, so main can write return Usage() wherever an
// argument is wrong. RunScenario also returns 2, for a malformed scenario or a failed step, so the
// number alone does not tell the cases apart.
int Usage() {
    std::cerr << "usage: orvex-player --scenario FILE --out DIR [--platform android|ios|other] [--screen WxH]\n"
                 "                    [--fps N] [--seed N] [--config FILE] [--resources DIR] [--ca-file FILE]\n"
                 "                    [--cache DIR] [--render] [--gl es3|gl33] [--ar-trace FILE] [--record-ar FILE]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    player::PlayerOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The one option without a value, so it is handled before the code below takes the next
        // argument as one.
        if (arg == "--render") {
            options.render = true;
            continue;
        }
        // From here an option needs a value, and an unknown name is refused only after its value
        // has been taken.
        if (i + 1 >= argc) return Usage();
        const std::string value = argv[++i];
        // std::stod and std::stoull throw when the text does not start with a number or the number
        // is out of range; the catch turns both into the usage text.
        try {
            if (arg == "--scenario")
                options.scenarioPath = value;
            else if (arg == "--out")
                options.outDir = value;
            else if (arg == "--platform")
                options.platform = value;
            else if (arg == "--fps")
                options.fps = std::stod(value);
            else if (arg == "--seed")
                options.seed = std::stoull(value);
            else if (arg == "--config")
                options.configFile = value;
            else if (arg == "--resources")
                options.resourceDir = value;
            else if (arg == "--ca-file")
                options.caFile = value;
            else if (arg == "--cache")
                options.cacheDir = value;
            else if (arg == "--ar-trace")
                options.arTracePath = value;
            else if (arg == "--record-ar")
                options.recordArPath = value;
            else if (arg == "--gl") {
                if (value != "es3" && value != "gl33") return Usage();
                options.desktopGl = value == "gl33";
            } else if (arg == "--screen") {
                int w = 0, h = 0;
                // Both numbers must be read and be positive: "1080x1920" gives w = 1080 and h =
                // 1920, "1080" fills only w and is refused, and "0x1920" reads as 0 by 1920 and is
                // refused too.
                if (std::sscanf(value.c_str(), "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) return Usage();
                options.screenWidth = w;
                options.screenHeight = h;
            } else {
                return Usage();
            }
        } catch (const std::exception&) {
            return Usage();
        }
    }
    // Tested after the loop because options may come in any order. An option given twice keeps its
    // last value.
    if (options.scenarioPath.empty() || options.outDir.empty()) return Usage();
    return player::RunScenario(options);
}
