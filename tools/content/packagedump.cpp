// orvex-packagedump: opens an asset package with the engine's reader, places every template in an
// empty scene and prints the scene dump (docs/scenarios.md), so that a package written by another
// tool can be compared with the original it came from.
//
//   orvex-packagedump PACKAGE
//
// On a package that does not open, prints the reader's error and exits with 1.

#include <cstdio>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/core/SceneDump.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: orvex-packagedump PACKAGE\n");
        return 2;
    }
    auto opened = engine::OpenAssetPackage(std::filesystem::path(argv[1]));
    if (!opened) {
        std::fprintf(stderr, "%s\n", opened.ErrorMessage().c_str());
        return 1;
    }
    engine::Engine engine;
    const auto& package = *opened.Value();
    for (size_t i = 0; i < package.Templates().size(); ++i) package.Instantiate(engine, i);
    nlohmann::ordered_json dump = engine::DumpScene(engine);
    dump["warnings"] = package.Warnings();
    std::printf("%s\n", dump.dump(1).c_str());
    return 0;
}
