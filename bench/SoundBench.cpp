// The main thread's part of a firing's sound (the sample show's "Fireworks.mp3", fetched when the
// show fires): decoded whole on the calling thread, as a firing did, beside the engine's decoding
// on one of its kept worker threads, where the main thread queues it, lets the frame go on and
// takes the clip in the next frame (only the queueing and the take are timed).

#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "BenchSupport.h"
#include "engine/audio/Audio.h"

namespace {

const std::vector<uint8_t>& FiringSound() {
    static const std::vector<uint8_t> bytes = bench::ReadFile(bench::SampleContent("fireworks/Sound/Fireworks.mp3"));
    return bytes;
}

void DecodeOnTheMainThread(benchmark::State& state) {
    for (auto _ : state) {
        auto clip = engine::DecodeMp3(FiringSound(), "Fireworks");
        if (!clip) state.SkipWithError(clip.ErrorMessage().c_str());
        benchmark::DoNotOptimize(clip);
    }
}

void DecodeOnAWorker(benchmark::State& state) {
    engine::Engine engine;  // its worker threads, started with the first job and kept
    for (auto _ : state) {
        engine::Mp3Decoding decoding = engine::Mp3Decoding::Start(engine.Workers(), FiringSound(), "Fireworks");
        state.PauseTiming();
        std::this_thread::sleep_for(std::chrono::microseconds(16'667));  // the rest of the frame
        state.ResumeTiming();
        auto clip = decoding.Take();
        if (!clip) state.SkipWithError(clip.ErrorMessage().c_str());
        benchmark::DoNotOptimize(clip);
    }
}

}  // namespace

BENCHMARK(DecodeOnTheMainThread)->Name("sound/main_thread/whole_decode")->Unit(benchmark::kMicrosecond);
BENCHMARK(DecodeOnAWorker)->Name("sound/main_thread/project")->Unit(benchmark::kMicrosecond)->Iterations(100);
