// Asset packages as they arrive from the network: any bytes, opened as a package and, when that
// succeeds, every template copied into a scene the way an experience shows it.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static engine::Engine* engine = new engine::Engine();  // one scene for every input
    auto package = engine::OpenAssetPackage(std::span<const uint8_t>(data, size));
    if (!package) return 0;
    const engine::AssetPackage& opened = *package.Value();
    (void)opened.ClipNames();
    for (size_t i = 0; i < opened.TemplateCount(); ++i)
        if (engine::Object* copy = opened.Instantiate(*engine, i)) engine->DestroyImmediate(copy);
    engine->Frame(1.0 / 60);
    return 0;
}
