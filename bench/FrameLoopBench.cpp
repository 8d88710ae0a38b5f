// The cost of one frame of the engine loop with a scene of N objects, each with a component that
// moves it, a routine waiting on the next frame and a delayed call in flight.

#include <benchmark/benchmark.h>

#include "engine/Engine.h"

namespace {

struct Spinner : engine::Component {
    void Update() override { Owner().Rotate({0, 1, 0}); }
};

engine::Routine Ticker() {
    for (;;) co_await engine::NextFrame();
}

void BM_Frame(benchmark::State& state) {
    engine::Engine engine;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) {
        engine::Object* parent = engine.CreateObject("object" + std::to_string(i));
        engine::Object* child = engine.CreateObject("child", parent);
        child->SetLocalPosition({0, 1, 0});
        auto* spinner = parent->AddComponent<Spinner>();
        spinner->StartRoutine(Ticker());
        spinner->Invoke(1e9, [] {});
    }
    for (auto _ : state) engine.Frame(1.0 / 60);
    state.SetItemsProcessed(state.iterations() * count);
}

}  // namespace

BENCHMARK(BM_Frame)->Arg(100)->Arg(1000);
