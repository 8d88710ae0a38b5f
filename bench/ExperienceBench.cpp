// A steady frame of each experience as a person has it, run at a fixed step without drawing: the
// frame's time and the allocations it makes. The fireworks and the world window fetch their lists,
// packages and sounds from the development gateway on loopback (a child process serving the
// sample content); the treasure hunt deals 30 boxes over the sample palace.

#include <benchmark/benchmark.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "BenchSupport.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/fireworks/FWARPlacement.h"
#include "module/records/TreasureRecords.h"
#include "module/fireworks/FWCanvasScript.h"
#include "module/treasure/TSARPlacement.h"
#include "module/world/MapCameraController.h"
#include "module/world/MovementJoystick.h"
#include "module/world/WWPlacement.h"
#include "tools/content/Packages.h"

namespace {

using json = nlohmann::json;

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A burning show ("fw001") picked from the gateway's list, placed on the floor and fired: its
// animation and its looping sound run.
void FireworksFiring(benchmark::State& state, bool tour) {
    bench::ModuleRun run("Fireworks", {.deployment = bench::SampleGateway::Get().Deployment()});
    engine::Engine& e = run.Engine();
    run.Frame();
    auto* controller = e.FindObjectOfType<orvex::FWARPlacement>();
    auto* screen = e.FindObjectOfType<orvex::FWCanvasScript>();
    const orvex::DeploymentSettings& d = orvex::Mod(e).Deployment();
    e.PostHostMessage("FWARPlacement", "FireworksSceneAboutInfo",
                      json{{"userId", d.consts.userId}, {"token", d.consts.token}, {"isDebug", true}}.dump());
    run.RunUntil([&] { return screen->shows.content_eff.Get() && screen->shows.content_eff->ChildCount() == 3; }, "the show list");
    if (!run.Click("fw001") || !run.Click("startBtn")) throw std::runtime_error("the show list has no fw001");
    run.RunUntil([&] { return controller->placed.arObjectToSpawn && !orvex::Mod(e).consts.startLoad; }, "the show's package");
    run.Run(1.0);
    run.Tap({300, 1200});
    if (!controller->placed.spawnedObject) throw std::runtime_error("the show was not placed");
    if (tour) run.RecordFrames();
    if (!run.Click("FireworkButton")) throw std::runtime_error("no fire button");
    run.RunUntil(
        [&] {
            engine::AudioSource* audio = controller->sounds.audioSource.Get();
            return audio && audio->clip && EndsWith(audio->clip->name, "Sound/Burn_Fireworks.mp3");
        },
        "the firing's sound");
    bench::MeasureSteadyFrames(state, run);
}

// The eight halls of the sample palace, and a round of 30 coin boxes and 3 bombs, as the gateway
// answers them.
json GameDetail() {
    json places = json::array();
    for (int i = 1; i <= 8; ++i)
        places.push_back(
            {{"id", "place0" + std::to_string(i)}, {"name", "殿" + std::to_string(i)}, {"desc", ""}, {"picList", json::array()}});
    return {{"game",
             {{"gameId", "1612379834439192577"},
              {"rule", {{"resetSec", 3725}}},
              {"config",
               {{"modelUpdatedAt", 77},
                {"modelUrl", "https://127.0.0.1:9/palace.glb"},
                {"modelUrlForAndroid", "https://127.0.0.1:9/palace.glb"},
                {"placeList", places}}}}},
            {"gameUserInfo", {{"gameDailyQuota", 3}, {"gameDailyTotal", 3}}}};
}

json ThirtyBoxRound() {
    const json rule = {{"boxInfo", json::array({{{"boxNum", 30}, {"perGoldCoinNum", 10}}})},
                       {"boxBombInfo", json::array({{{"boxNum", 3}, {"perGoldCoinNum", 20}}})},
                       {"boxAntiqueInfo", json::array()},
                       {"totalBoxNum", 30},
                       {"totalBoxBombNum", 3},
                       {"totalBoxAntiqueNum", 0}};
    return {{"gameRound", {{"roundId", "r1"}, {"treasureHuntDetail", {{"rule", rule}}}}}};
}

// The palace placed with 30 coin boxes dealt over its halls, the round's time running.
void TreasureThirtyBoxes(benchmark::State& state, bool tour) {
    bench::ModuleRun run("Treasure");
    engine::Engine& e = run.Engine();
    e.GetRandom().Seed(5);
    run.Frame();
    auto* controller = e.FindObjectOfType<orvex::TSARPlacement>();
    auto detail = orvex::DecodeJson<orvex::GameDetailBean>(GameDetail().dump());
    auto round = orvex::DecodeJson<orvex::GameStartDetaiBean>(ThirtyBoxRound().dump());
    if (!detail || !round) throw std::runtime_error("the round's records");
    const std::string bundle = "1612379834439192577" + std::to_string(77);
    auto palace = contentgen::Palace({{10, 20, 50}, {10, 20, 30}}).ToGlb();
    if (!palace) throw std::runtime_error("palace: " + palace.ErrorMessage());
    std::ofstream(run.PersistentDir() / bundle, std::ios::binary)
        .write(reinterpret_cast<const char*>(palace->data()), static_cast<std::streamsize>(palace->size()));
    controller->round->quota.gameDetailBean = detail.Value();
    controller->package.bundleName = bundle;
    controller->package.currentBundleURL = "https://127.0.0.1:9/palace.glb";
    controller->round->record.currentStartBean = round.Value();
    if (tour) run.RecordFrames();
    run.CallInFrame([&] { controller->LoadPalace(); });
    run.Frame();
    run.Frame();  // the cached palace is handed over in the frame after its loading began
    if (!controller->palace.arObjectToSpawn) throw std::runtime_error("the cached palace did not load");
    run.Run(5.2);  // the loading overlay's time
    run.Tap({585.0f, 1266.0f});
    if (!controller->palace.spawnedObject) throw std::runtime_error("the palace was not placed");
    // The round is played once the 3-2-1 countdown over the palace has run (its frames are
    // decoded as they are shown) and the background music has begun.
    run.Run(orvex::TSARPlacement::COUNTDOWN_SECONDS);
    bench::MeasureSteadyFrames(state, run);
}

// The first park of the gateway's list, downloaded and entered, the explorer walking with a
// finger held on the joystick.
void WorldWalking(benchmark::State& state, bool tour) {
    bench::ModuleRun run("WorldWindow", {.kind = engine::PlatformKind::IOS,
                                         .screenWidth = 2532,
                                         .screenHeight = 1170,
                                         .orientation = engine::ScreenOrientation::LandscapeLeft,
                                         .deployment = bench::SampleGateway::Get().Deployment()});
    engine::Engine& e = run.Engine();
    run.Frame();
    orvex::WWConst& ww = orvex::Mod(e).wwconst;
    const orvex::DeploymentSettings& d = orvex::Mod(e).Deployment();
    e.PostHostMessage("WWPlacement", "WorldWindowSceneAboutInfo",
                      json{{"userId", d.wwconst.userId}, {"token", d.wwconst.token}, {"isDebug", true}}.dump());
    run.RunUntil([&] { return !ww.worldSceneBeans.empty(); }, "the park list");
    if (tour) run.RecordFrames();
    if (!run.Click("SceneImage")) throw std::runtime_error("no park to pick");
    run.RunUntil([&] { return ww.WWmodel.Get() != nullptr; }, "the park");
    run.Run(orvex::WWPlacement::START_DELAY_SECONDS + 1.0 + 2 * orvex::MapCameraController::FLIGHT_SECONDS + 0.1);
    auto* joystick = e.FindObjectOfType<orvex::MovementJoystick>();
    const engine::Vec2 knob = engine::ui::EnsureRect(*joystick->joystick.Get()).ScreenPosition();
    e.GetInput().QueueTouch(0, engine::TouchPhase::Began, knob + engine::Vec2(0, 200));
    run.Frame();
    if (joystick->joystickVec == engine::Vec2(0.0f)) throw std::runtime_error("the explorer does not walk");
    bench::MeasureSteadyFrames(state, run);
}

// The showcase from the model's hand-over: loading, placing, the option strip opened, then steady.
void ShowcaseTour(benchmark::State& state) {
    bench::ShowcaseRun run(true);
    bench::MeasureSteadyFrames(state, run);
}

}  // namespace

// 20 s of each at 60 frames a second: the show still firing, the explorer still on its way.
constexpr int64_t FRAMES = 1200;
BENCHMARK_CAPTURE(FireworksFiring, steady, false)
    ->Name("experience_frame/fireworks_firing")
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TreasureThirtyBoxes, steady, false)
    ->Name("experience_frame/treasure_30_boxes")
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorldWalking, steady, false)->Name("experience_frame/world_walking")->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);
// The same runs with every frame timed from the person's action that starts the experience
// proper (the fire button, the palace's loading, the park's pick; the showcase from the model's
// hand-over) through the steady frames: the slowest frame beside the median.
BENCHMARK(ShowcaseTour)->Name("tour_frames/showcase")->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(FireworksFiring, tour, true)->Name("tour_frames/fireworks_firing")->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(TreasureThirtyBoxes, tour, true)
    ->Name("tour_frames/treasure_30_boxes")
    ->Iterations(FRAMES)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(WorldWalking, tour, true)->Name("tour_frames/world_walking")->Iterations(FRAMES)->Unit(benchmark::kMicrosecond);
