// Opening a cached asset package, beside tinygltf reading the same file; and opening packages of
// growing size.

#include <benchmark/benchmark.h>
#include <tiny_gltf.h>

#include <fstream>

#include "BenchSupport.h"
#include "engine/assets/Assets.h"

namespace {

const std::filesystem::path& SamplePackage() {
    // Kept after the first call, so later iterations do not pay for joining the path.
    static const std::filesystem::path path = bench::SampleContent("showcase/sc001_android.glb");
    return path;
}

void OpenProject(benchmark::State& state) {
    for (auto _ : state) {
        // The package is local to the iteration, so letting go of it is timed along with opening
        // it.
        auto package = engine::OpenAssetPackage(SamplePackage());
        if (!package) {
            state.SkipWithError(package.ErrorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(package);
    }
}

// Opening and making one copy of every template, as a scene does when the package arrives.
void OpenAndCopyProject(benchmark::State& state) {
    // Shared by all iterations, which keeps the engine's own start-up out of the measurement.
    engine::Engine engine;
    for (auto _ : state) {
        auto package = engine::OpenAssetPackage(SamplePackage());
        if (!package) {
            state.SkipWithError(package.ErrorMessage().c_str());
            return;
        }
        // Each copy is made inactive and destroyed at once, so copies of one template do not pile
        // up beside those of the next.
        for (size_t i = 0; i < package.Value()->Templates().size(); ++i)
            engine.DestroyImmediate(package.Value()->Instantiate(engine, i, {.active = false}));
        // The clean-up frame runs untimed, yet in every iteration, so destroyed objects do not
        // gather and slow later ones.
        state.PauseTiming();
        engine.Frame(bench::STEP);  // frees what was destroyed
        state.ResumeTiming();
    }
}

void OpenReference(benchmark::State& state) {
    const std::string path = SamplePackage().string();
    for (auto _ : state) {
        // Loader and model are new each time, so every load starts from an empty model, and
        // freeing it is part of the time, as for the project's package.
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string err, warn;
        if (!loader.LoadBinaryFromFile(&model, &err, &warn, path)) {
            state.SkipWithError(err.c_str());
            return;
        }
        benchmark::DoNotOptimize(model);
    }
}

// A package of `count` boxes, each with a mesh of its own.
std::filesystem::path GrownPackage(int count) {
    // Static, so the folder lasts until the process ends and the files in it can serve later
    // calls.
    static bench::TempDir temp("orvex-bench-packages");
    const std::filesystem::path path = temp.Path() / ("boxes" + std::to_string(count) + ".glb");
    // The benchmark function may be entered several times for one size; only the first call builds
    // the package.
    if (std::filesystem::exists(path)) return path;
    engine::PackageBuilder builder;
    const engine::NodeIndex root = builder.AddNode({.name = "Boxes"});
    // Boxes stand ten to a row and each differs slightly in size, so no two meshes are equal: box
    // 27 sits at x 7, z 2 with size 0.127.
    for (int i = 0; i < count; ++i)
        builder.AddNode({.name = "box_" + std::to_string(i),
                         .parent = root,
                         .position = {static_cast<float>(i % 10), 0.0f, static_cast<float>(i / 10)},
                         .mesh = std::make_shared<const engine::Mesh>(engine::MakeBoxMesh(engine::Vec3(0.1f + 0.001f * i)))});
    auto glb = builder.ToGlb();
    if (!glb) throw std::runtime_error("package builder: " + glb.ErrorMessage());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(glb->data()), static_cast<std::streamsize>(glb->size()));
    return path;
}

void OpenGrown(benchmark::State& state) {
    // Building or finding the file happens before the loop, outside the measured time.
    const auto path = GrownPackage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto package = engine::OpenAssetPackage(path);
        if (!package) {
            state.SkipWithError(package.ErrorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(package);
    }
    // File size reported beside the time, to set the cost of opening against the bytes read.
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

}  // namespace

BENCHMARK(OpenProject)->Name("package/open/project")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndCopyProject)->Name("package/open_and_copy/project")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenReference)->Name("package/open/reference")->Unit(benchmark::kMillisecond);
// Each size is ten times the one before, so a time that grows by much more than ten between steps
// points to worse than linear cost.
BENCHMARK(OpenGrown)->Name("growth/package_boxes")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
