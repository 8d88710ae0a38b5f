// Opening a cached asset package, beside tinygltf reading the same file; opening packages of
// growing size; and the bytes and opening time of sample packages in each encoding content
// pipelines ship (plain, quantized, meshopt, Draco), beside tinygltf opening the plain one.

#include <benchmark/benchmark.h>
#include <tiny_gltf.h>

#include <algorithm>
#include <fstream>
#include <map>

#include "BenchSupport.h"
#include "engine/assets/Assets.h"
#include "tools/content/ContentGenerator.h"
#include "tools/content/PackageEncoding.h"

namespace {

// The path is resolved once, on the first call, and the reference stays valid until exit, so the
// timed loops that call this on each pass pay only for a check that it is already set.
const std::filesystem::path& SamplePackage() {
    static const std::filesystem::path path = bench::SampleContent("showcase/sc001_android.glb");
    return path;
}

void OpenProject(benchmark::State& state) {
    for (auto _ : state) {
        // The package lives inside the loop body, so each pass times its release as well as its
        // opening.
        auto package = engine::OpenAssetPackage(SamplePackage());
        if (!package) {
            // SkipWithError only marks the run as failed and does not leave the loop, so the
            // return has to follow it.
            state.SkipWithError(package.ErrorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(package);
    }
}

// Opening and making one copy of every template, as a scene does when the package arrives.
void OpenAndCopyProject(benchmark::State& state) {
    // Made before the loop, so starting an engine is not part of the measured time, and all passes
    // share this one.
    engine::Engine engine;
    for (auto _ : state) {
        auto package = engine::OpenAssetPackage(SamplePackage());
        if (!package) {
            state.SkipWithError(package.ErrorMessage().c_str());
            return;
        }
        // Each copy is made inactive and destroyed before the next is made, so copies do not pile
        // up within a pass. Both the copying and the DestroyImmediate call are timed.
        for (size_t i = 0; i < package.Value()->Templates().size(); ++i)
            engine.DestroyImmediate(package.Value()->Instantiate(engine, i, {.active = false}));
        // The frame runs with the clock stopped but while the package is still alive; the package
        // itself is released at the end of the pass, after timing resumes.
        state.PauseTiming();
        engine.Frame(bench::STEP);  // frees what was destroyed
        state.ResumeTiming();
    }
}

void OpenReference(benchmark::State& state) {
    const std::string path = SamplePackage().string();
    for (auto _ : state) {
        // A new loader and model on each pass, so nothing parsed earlier is reused and their
        // release is timed, as the package's is in OpenProject.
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
    // Static, so the directory outlasts the call and the returned path stays usable. The library
    // may enter a benchmark function several times while it settles the iteration count, and later
    // entries find the file already there.
    static bench::TempDir temp("orvex-bench-packages");
    const std::filesystem::path path = temp.Path() / ("boxes" + std::to_string(count) + ".glb");
    if (std::filesystem::exists(path)) return path;
    engine::PackageBuilder builder;
    const engine::NodeIndex root = builder.AddNode({.name = "Boxes"});
    // The boxes stand in rows of ten and grow by 0.001 each: box 37 lies at x 7, z 3 with size
    // 0.137. The differing sizes keep any two meshes from holding the same geometry.
    for (int i = 0; i < count; ++i)
        builder.AddNode({.name = "box_" + std::to_string(i),
                         .parent = root,
                         .position = {static_cast<float>(i % 10), 0.0f, static_cast<float>(i / 10)},
                         .mesh = std::make_shared<const engine::Mesh>(engine::MakeBoxMesh(engine::Vec3(0.1f + 0.001f * i)))});
    auto glb = builder.ToGlb();
    if (!glb) throw std::runtime_error("package builder: " + glb.ErrorMessage());
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the path is handed out for opening.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(glb->data()), static_cast<std::streamsize>(glb->size()));
    return path;
}

void OpenGrown(benchmark::State& state) {
    // Building the file happens before the loop and so stays out of the timing.
    const auto path = GrownPackage(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto package = engine::OpenAssetPackage(path);
        if (!package) {
            state.SkipWithError(package.ErrorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(package);
    }
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

// ---- encodings ----

// The plain form of a sample package, made by its content job (the sample content holds some
// packages compressed already).
const std::vector<uint8_t>& PlainSample(const std::string& path) {
    // References into a std::map survive later insertions, so callers may keep the returned bytes
    // while other samples are added.
    static std::map<std::string, std::vector<uint8_t>> made;
    if (auto it = made.find(path); it != made.end()) return it->second;
    for (const contentgen::ContentJob& job : contentgen::ContentJobs({}))
        if (job.package && std::find(job.paths.begin(), job.paths.end(), path) != job.paths.end()) {
            bench::TempDir work("orvex-bench-plain");
            // The work directory is needed only during the job, since the result comes back as
            // bytes in memory.
            auto bytes = job.make(work.Path().string(), "plain");
            if (!bytes) throw std::runtime_error(path + ": " + bytes.ErrorMessage());
            return made[path] = std::move(bytes).Value();
        }
    throw std::runtime_error(path + " is no sample package");
}

// The benchmark argument indexes this list, so its length must match the DenseRange(0, 2) calls
// below, whose upper bound is inclusive.
const char* const ENCODED_SAMPLES[] = {"showcase/options/tray_marble_android.glb", "treasure/palace_android.glb", "world/ws01_android.glb"};

const std::vector<uint8_t>& Encoded(int sample, contentgen::GeometryEncoding geometry) {
    static std::map<std::pair<int, int>, std::vector<uint8_t>> made;
    // One entry per sample and encoding; sample 2 in Draco and sample 2 in Meshopt are separate
    // entries, both encoded from the same cached plain bytes.
    const auto key = std::make_pair(sample, static_cast<int>(geometry));
    if (auto it = made.find(key); it != made.end()) return it->second;
    auto bytes = contentgen::EncodePackage(PlainSample(ENCODED_SAMPLES[sample]), {.geometry = geometry});
    if (!bytes) throw std::runtime_error(bytes.ErrorMessage());
    return made[key] = std::move(bytes).Value();
}

void OpenEncoded(benchmark::State& state, contentgen::GeometryEncoding geometry) {
    // Making and encoding the sample happens here, ahead of the loop; the loop then opens from
    // memory, so no file reading is timed.
    const std::vector<uint8_t>& bytes = Encoded(static_cast<int>(state.range(0)), geometry);
    for (auto _ : state) {
        auto package = engine::OpenAssetPackage(std::span<const uint8_t>(bytes));
        if (!package) {
            state.SkipWithError(package.ErrorMessage().c_str());
            return;
        }
        benchmark::DoNotOptimize(package);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetLabel(ENCODED_SAMPLES[state.range(0)]);
}

void OpenEncodedReference(benchmark::State& state) {
    // The same cache entry that the package/encoded/plain rows open, so both readers get identical
    // bytes.
    const std::vector<uint8_t>& bytes = Encoded(static_cast<int>(state.range(0)), contentgen::GeometryEncoding::Plain);
    for (auto _ : state) {
        tinygltf::TinyGLTF loader;
        tinygltf::Model model;
        std::string err, warn;
        if (!loader.LoadBinaryFromMemory(&model, &err, &warn, bytes.data(), static_cast<unsigned>(bytes.size()))) {
            state.SkipWithError(err.c_str());
            return;
        }
        benchmark::DoNotOptimize(model);
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.SetLabel(ENCODED_SAMPLES[state.range(0)]);
}

}  // namespace

// The encoding is bound here as the extra argument, while DenseRange supplies the sample index,
// which the library appends to the name, as in package/encoded/plain/0.
BENCHMARK_CAPTURE(OpenEncoded, plain, contentgen::GeometryEncoding::Plain)
    ->Name("package/encoded/plain")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenEncoded, quantize, contentgen::GeometryEncoding::Quantize)
    ->Name("package/encoded/quantize")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenEncoded, meshopt, contentgen::GeometryEncoding::Meshopt)
    ->Name("package/encoded/meshopt")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(OpenEncoded, draco, contentgen::GeometryEncoding::Draco)
    ->Name("package/encoded/draco")
    ->DenseRange(0, 2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(OpenEncodedReference)->Name("package/encoded/reference")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

BENCHMARK(OpenProject)->Name("package/open/project")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenAndCopyProject)->Name("package/open_and_copy/project")->Unit(benchmark::kMillisecond);
BENCHMARK(OpenReference)->Name("package/open/reference")->Unit(benchmark::kMillisecond);
// Each step has ten times the boxes of the one before, so opening time that grows linearly shows
// up as about ten times the time per row.
BENCHMARK(OpenGrown)->Name("growth/package_boxes")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
