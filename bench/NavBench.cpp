// The main thread's share of a park's navigation mesh: the sample park's walkable geometry built
// with the same settings (a) all on the calling thread, as the park's start step did, and (b)
// through the navigation system, which collects and checks the geometry on the main thread, builds
// on its worker and hands the mesh over at the start of a later frame. Row (b) times only the main
// thread: the BuildFrom call, then the hand-over once the worker is done (as a frame at the
// hand-over time finds it).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "BenchSupport.h"
#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/nav/Navigation.h"

namespace {

engine::Object* SamplePark(engine::Engine& engine) {
    static const auto package = [] {
        auto opened = engine::OpenAssetPackage(bench::SampleContent("world/ws01_android.glb"));
        if (!opened) std::abort();
        return std::move(opened).Value();
    }();
    return package->Instantiate(engine, 0);
}

void BM_NavMeshOnTheMainThread(benchmark::State& state) {
    engine::Engine engine;
    engine::Object* park = SamplePark(engine);
    for (auto _ : state) {
        auto built = engine::NavMesh::Build(engine::CollectWalkableGeometry(*park));
        if (!built) state.SkipWithError(built.ErrorMessage().c_str());
        benchmark::DoNotOptimize(built);
    }
}

void BM_NavMeshMainThreadWithWorker(benchmark::State& state) {
    engine::Engine engine;
    engine::Object* park = SamplePark(engine);
    engine::Navigation& navigation = engine.System<engine::Navigation>();
    for (auto _ : state) {
        if (!navigation.BuildFrom(*park)) state.SkipWithError("refused");
        // The frames until the hand-over time: the worker builds meanwhile.
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::duration<double>(engine::Navigation::HAND_OVER_SECONDS));
        state.ResumeTiming();
        navigation.WaitForBuild();
        if (!navigation.CurrentNavMesh()) state.SkipWithError("no mesh");
    }
}

}  // namespace

BENCHMARK(BM_NavMeshOnTheMainThread)->Name("navmesh/main_thread/whole_build")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NavMeshMainThreadWithWorker)->Name("navmesh/main_thread/project")->Unit(benchmark::kMillisecond)->Iterations(20);
