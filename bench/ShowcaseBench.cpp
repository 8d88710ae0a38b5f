// The showcase as the user has it: the sample model placed on the floor and the option strip open,
// run at a fixed step without drawing. Beside it: the image cache against a plain hash map, the
// same scene with many placed copies and many UI elements, and the cold start of the module.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <unordered_map>

#include "BenchSupport.h"
#include "engine/ui/Ui.h"
#include "module/content/ImageLoader.h"

namespace {

void ImageHitProject(benchmark::State& state) {
    bench::ShowcaseRun run;
    const std::optional<std::string> url = run.PictureUrls().front();
    int delivered = 0;
    orvex::ImageLoader::ImageCallback callBack = [&](const engine::ui::PicturePtr&) { ++delivered; };
    for (auto _ : state) orvex::ImageLoader::LoadImageThen(run.Engine(), url, callBack);
    if (delivered != state.iterations()) state.SkipWithError("the picture was not in memory");
}

void ImageHitReference(benchmark::State& state) {
    bench::ShowcaseRun run;
    std::unordered_map<std::string, engine::ui::PicturePtr> pictures;
    for (const std::string& u : run.PictureUrls()) pictures[u] = std::make_shared<engine::ui::Picture>();
    const std::string url = run.PictureUrls().front();
    for (auto _ : state) {
        auto it = pictures.find(url);
        benchmark::DoNotOptimize(it);
    }
}

void Frame(benchmark::State& state) {
    bench::ShowcaseRun run;
    bench::MeasureSteadyFrames(state, run);
}

void FrameWithCopies(benchmark::State& state) {
    bench::ShowcaseRun run;
    run.PlaceCopies(static_cast<int>(state.range(0)));
    bench::MeasureSteadyFrames(state, run);
}

// The UI layout step alone on the settled showcase, as a frame runs it: its time beside
// showcase_frame/project is the share of a steady frame spent laying the screen out.
void LayoutStep(benchmark::State& state) {
    bench::ShowcaseRun run;
    run.Run(1.0);
    engine::ui::UiSystem& ui = run.Engine().System<engine::ui::UiSystem>();
    const uint64_t passes = ui.LayoutPasses();
    for (auto _ : state) ui.LayoutNow();
    state.counters["passes_per_step"] =
        static_cast<double>(ui.LayoutPasses() - passes) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// The layout step on the settled showcase after one entry of a list changed its size (the first
// entry of the screen's first list, one unit wider and back in turn).
void LayoutAfterChange(benchmark::State& state) {
    bench::ShowcaseRun run;
    run.Run(1.0);
    engine::ui::RectTransform* entry = nullptr;
    for (engine::ui::LayoutGroup* list : run.Engine().FindObjectsOfType<engine::ui::LayoutGroup>())
        for (const auto& child : list->Owner().Children())
            if (auto* r = child->GetComponent<engine::ui::RectTransform>(); r && !entry && child->ActiveSelf()) entry = r;
    if (!entry) {
        state.SkipWithError("no list entry on the showcase screen");
        return;
    }
    engine::ui::UiSystem& ui = run.Engine().System<engine::ui::UiSystem>();
    const engine::Vec2 sizes[2] = {entry->sizeDelta, entry->sizeDelta + engine::Vec2(1.0f, 0.0f)};
    const uint64_t passes = ui.LayoutPasses();
    int turn = 0;
    for (auto _ : state) {
        entry->Set(entry->anchorMin, entry->anchorMax, entry->pivot, entry->anchoredPosition, sizes[++turn % 2]);
        ui.LayoutNow();
    }
    state.counters["passes_per_step"] =
        static_cast<double>(ui.LayoutPasses() - passes) / static_cast<double>(std::max<int64_t>(state.iterations(), 1));
}

// The showcase screen with `count` more elements (a picture and a label each) in a list.
void FrameWithUiElements(benchmark::State& state) {
    bench::ShowcaseRun run;
    engine::Engine& e = run.Engine();
    engine::Object* canvas = nullptr;
    for (engine::ui::Canvas* c : e.FindObjectsOfType<engine::ui::Canvas>()) canvas = &c->Owner();
    if (!canvas) {
        state.SkipWithError("the showcase has no canvas");
        return;
    }
    engine::Object* list = engine::ui::CreateElement(e, "benchList", canvas);
    list->AddComponent<engine::ui::VerticalLayoutGroup>();
    const auto picture = std::make_shared<engine::ui::Picture>();
    for (int i = 0; i < state.range(0); ++i) {
        engine::Object* row = engine::ui::CreateElement(e, "row" + std::to_string(i), list);
        row->AddComponent<engine::ui::Image>()->picture = picture;
        engine::Object* label = engine::ui::CreateElement(e, "label", row);
        label->AddComponent<engine::ui::Text>()->text = "第" + std::to_string(i) + "项";
    }
    bench::MeasureSteadyFrames(state, run);
}

// From creating the module to the host hearing "StartSceneIsOk".
void ColdStart(benchmark::State& state) {
    for (auto _ : state) {
        auto run = std::make_unique<bench::ModuleRun>("Start");
        int frames = 0;
        while (!run->Host().Called("StartSceneIsOk") && frames < 600) {
            run->Frame();
            ++frames;
        }
        if (frames == 600) {
            state.SkipWithError("the start scene never said it was ready");
            return;
        }
        state.PauseTiming();  // the teardown is not part of the start
        run.reset();
        state.ResumeTiming();
    }
}

// Runs a program to its end, its output thrown away; false when it could not start or ended
// with another exit code than `expected`.
bool RunProgram(std::vector<std::string> args, int expected = 0) {
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return false;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == expected;
}

// The same start as a process of its own: the headless player runs the start scene for the two
// frames it takes to say "StartSceneIsOk", and ends.
void ColdStartProcess(benchmark::State& state) {
    bench::TempDir temp("orvex-bench-start");
    const auto scenario = temp.Path() / "start.json";
    std::ofstream(scenario) << R"({"platform": "android", "steps": [{"frames": 2}]})";
    const std::vector<std::string> args = {ORVEX_PLAYER_BIN, "--scenario", scenario.string(), "--out", (temp.Path() / "out").string()};
    if (!RunProgram(args) || bench::ReadFile(temp.Path() / "out" / "host-calls.jsonl").empty()) {
        state.SkipWithError("the player did not run the start scene");
        return;
    }
    {
        const auto calls = bench::ReadFile(temp.Path() / "out" / "host-calls.jsonl");
        if (std::string(calls.begin(), calls.end()).find("StartSceneIsOk") == std::string::npos) {
            state.SkipWithError("the start scene did not say it was ready within two frames");
            return;
        }
    }
    for (auto _ : state)
        if (!RunProgram(args)) {
            state.SkipWithError("the player failed");
            return;
        }
}

// The same program, the same libraries loaded and relocated and the same static constructors run,
// ending at once (asked for nothing, it prints its usage and exits with 2): what a process linking
// these libraries costs before the module does anything.
void ColdStartProcessReference(benchmark::State& state) {
    for (auto _ : state)
        if (!RunProgram({ORVEX_PLAYER_BIN}, 2)) {
            state.SkipWithError("the reference program failed");
            return;
        }
}

}  // namespace

BENCHMARK(ColdStartProcess)->Name("cold_start/process")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ColdStartProcessReference)->Name("cold_start/process_reference")->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(ImageHitProject)->Name("image_cache_hit/project");
BENCHMARK(ImageHitReference)->Name("image_cache_hit/reference");
BENCHMARK(Frame)->Name("showcase_frame/project")->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutStep)->Name("showcase_frame/layout_step")->Unit(benchmark::kMicrosecond);
BENCHMARK(LayoutAfterChange)->Name("showcase_frame/layout_after_change")->Unit(benchmark::kMicrosecond);
BENCHMARK(FrameWithCopies)->Name("growth/placed_models")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(FrameWithUiElements)->Name("growth/ui_elements")->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ColdStart)->Name("cold_start/project")->Unit(benchmark::kMillisecond);
