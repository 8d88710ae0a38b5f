#pragma once
// What the benchmarks share: an allocation counter over the global allocator, a temporary folder,
// the sample content and gateway answers of the development gateway, and a showcase scene run
// at a fixed step with the sample model placed and the option strip open.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "module/DeploymentSettings.h"
#include "support/TestSupport.h"

namespace bench {

// Every allocation through operator new in this process since it started.
uint64_t AllocationCount();

// A fresh temporary folder, removed with its content when the object goes.
using TempDir = testsupport::TempDir;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
// A file of the sample content (the development gateway's content folder).
std::filesystem::path SampleContent(const std::string& relative);

// Gateway answers as the development gateway sends them, built from its seeded store.
struct GatewayAnswers {
    std::string modelDetail;    // the envelope of the showcase model's description
    std::string modelListPage;  // the envelope of a page of ten model descriptions
    std::string description;    // the showcase model's description alone, as the host hands it over
    std::string contentBase;    // the base of every content URL in the answers
};
const GatewayAnswers& Answers();

// A host that records the activity methods it is asked to run.
struct RecordingHost : engine::HostInterface {
    std::vector<std::string> calls;
    engine::Result<void> CallActivityMethod(const std::string& m, const std::optional<std::string>&) override {
        calls.push_back(m);
        return {};
    }
    engine::Result<void> CallIosFunction(const std::string& f, const std::optional<std::string>&) override {
        calls.push_back(f);
        return {};
    }
    void SystemLog(const std::string&, const std::string&) override {}
    void SystemToast(const std::string&) override {}
    bool Called(const std::string& name) const;
};

inline constexpr double STEP = 1.0 / 60;
// The least time between the starts of two recorded frames (see ModuleRun::Frame).
inline constexpr std::chrono::milliseconds FRAME_GAP{1};

// The development gateway as a child process on a free loopback port, serving the sample content
// from a database of its own; one per bench process, started on first use.
class SampleGateway {
public:
    static const SampleGateway& Get();
    // "https://127.0.0.1:PORT"; throws when the gateway did not come up.
    const std::string& Origin() const { return origin; }
    // The project's development settings pointed at this gateway and trusting its certificate.
    orvex::DeploymentSettings Deployment() const;

private:
    SampleGateway();
    struct Process;
    std::shared_ptr<Process> process;
    std::string origin;
};

struct ModuleOptions {
    engine::PlatformKind kind = engine::PlatformKind::Android;
    int screenWidth = 1170;
    int screenHeight = 2532;
    engine::ScreenOrientation orientation = engine::ScreenOrientation::Portrait;
    // Empty: the default settings (no gateway is reached).
    std::optional<orvex::DeploymentSettings> deployment;
};

// A module on an engine of its own (by default Android, 1170 x 2532).
class ModuleRun {
public:
    explicit ModuleRun(const std::string& firstScene, ModuleOptions options = {});
    ~ModuleRun();
    engine::Engine& Engine() { return *engine; }
    RecordingHost& Host() { return host; }
    const std::filesystem::path& CacheDir() const { return cacheDir; }
    // One frame at the fixed step. While frames are recorded, it first waits for the engine's
    // workers to finish what they were given, for at most what is left of a 60 Hz display's frame
    // interval since the last frame began (the frame loop runs far faster than a display), and
    // leaves at least FRAME_GAP between the starts of two frames.
    void Frame();
    // Calls `call` inside the next frame (as a person's action is handled there), so that its time
    // is that frame's.
    void CallInFrame(std::function<void()> call);
    // From now on every frame's time (wall clock, seconds) is kept, for the tour rows' slowest
    // frame beside their median (room for a few minutes of frames is made at once).
    void RecordFrames();
    const std::vector<double>& FrameTimes() const { return frameTimes; }
    void Run(double seconds);
    void Tap(engine::Vec2 at);
    bool Click(const std::string& element);
    // Frames until `done` holds, pausing 1 ms between them (the gateway takes real time); throws
    // after 30 s of waiting, naming `what`.
    void RunUntil(const std::function<bool()>& done, const std::string& what);
    const std::filesystem::path& PersistentDir() const { return persistentDir; }
    // The objects of the scene and of the persistent roots.
    size_t ObjectCount();
    const std::string& SceneName() const { return sceneName; }

private:
    TempDir temp{"orvex-bench"};
    std::filesystem::path cacheDir;
    std::filesystem::path persistentDir;
    RecordingHost host;
    std::unique_ptr<engine::Engine> engine;
    std::string sceneName;
    bool recording = false;
    std::vector<double> frameTimes;
    std::chrono::steady_clock::time_point lastFrameStart{};
    engine::Handle<engine::Component> caller;  // runs the calls of CallInFrame
};

// The showcase with the sample model handed over (from the cache, its option pictures on disk),
// placed on the floor, and the option strip of its first list open.
class ShowcaseRun : public ModuleRun {
public:
    // With recordFrames, every frame from the model's hand-over on is recorded (RecordFrames).
    explicit ShowcaseRun(bool recordFrames = false);
    // The URLs of the option pictures, all in memory by now.
    const std::vector<std::string>& PictureUrls() const { return pictureUrls; }
    // The sample model's package, opened from the cache.
    const std::shared_ptr<const engine::AssetPackage>& Package() const { return package; }
    // Places `count` more copies of the model in a grid on the floor.
    void PlaceCopies(int count);

private:
    std::vector<std::string> pictureUrls;
    std::shared_ptr<const engine::AssetPackage> package;
};

// Frames of the run as it stands, after a second to settle (everything started, every list at
// its size): the frame's time, and as counters the allocations of one steady frame and the
// scene's objects. When the run records its frames, also the median and the slowest of every
// frame recorded (the tour up to here, the settling second and the steady frames), in
// microseconds, and their ratio.
void MeasureSteadyFrames(benchmark::State& state, ModuleRun& run);

}  // namespace bench
