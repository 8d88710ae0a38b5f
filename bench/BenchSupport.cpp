/*
 * Counts heap allocations by replacing the global operator new and delete, and drives module
 * scenes on an engine stepped by hand. Gateway data comes in two ways: Answers builds JSON in
 * process from a seeded store, while SampleGateway starts a child process and hands out settings
 * that point at it. ModuleRun moves the engine on through Frame, on which its waits, taps and
 * clicks are built, and the ShowcaseRun constructor uses these to load a model, place it and open
 * its options. MeasureSteadyFrames comes last: it takes the allocation difference over the
 * benchmark loop and, if RecordFrames was called before, statistics over the recorded times.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <new>
#include <stdexcept>
#include <thread>

#include <nlohmann/json.hpp>

#include "devgateway/Records.h"
#include "devgateway/Store.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/scenes/Scenes.h"
#include "module/content/ImageLoader.h"

// ---- the counting allocator --------------------------------------------------------------------

namespace {
// One count for the whole process, so allocations on worker threads are in it too. It is
// initialised at compile time and so is ready for static constructors that allocate.
std::atomic<uint64_t> allocations{0};

void* Allocate(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be taken for a failure here, so an empty request asks
    // for one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    const auto a = static_cast<std::size_t>(align);
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up:
    // 40 bytes at alignment 32 become (40 + 31) / 32 * 32 = 64.
    if (void* p = std::aligned_alloc(a, (size + a - 1) / a * a)) return p;
    throw std::bad_alloc();
}
}  // namespace

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
void* operator new[](std::size_t size, std::align_val_t align) { return AllocateAligned(size, align); }
// The nothrow forms report failure as null, so they call malloc themselves instead of going
// through Allocate, which throws.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    allocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size ? size : 1);
}
// Memory from malloc and from aligned_alloc is both released with free, so the delete forms can
// share one body. They must stay replaced together with the new forms, or memory would go back to
// a different allocator.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }

namespace bench {

namespace fs = std::filesystem;

uint64_t AllocationCount() { return allocations.load(std::memory_order_relaxed); }

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string() + " (run scripts/bench, which generates the sample content)");
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

fs::path SampleContent(const std::string& relative) { return fs::path(ORVEX_SAMPLE_CONTENT_DIR) / relative; }

const GatewayAnswers& Answers() {
    // Built on the first call and kept for the life of the process. If the lambda throws, nothing
    // is kept and the next call tries again.
    static const GatewayAnswers answers = [] {
        // The development gateway's own store and answer mapping, over its seeded database.
        TempDir temp("orvex-bench-gateway");
        // The store is declared after temp, so it is destroyed before its folder is removed. The
        // answers are plain strings by then and need neither.
        auto store = devgateway::Store::Open((temp.Path() / "gateway.db").string(), {});
        if (!store) throw std::runtime_error("development gateway store: " + store.ErrorMessage());
        GatewayAnswers out;
        // ShowcaseRun cuts this prefix off a picture's URL to find the sample file. The closing
        // slash belongs to it: a remainder starting with a slash would be an absolute path and
        // replace the sample folder when joined.
        out.contentBase = "https://127.0.0.1:18443/content/";
        const devgateway::ContentUrls urls(out.contentBase);
        auto model = (*store)->FindModel("sc001");
        // The lookup can fail, or succeed without finding a model; the double dereference below
        // needs both cases ruled out.
        if (!model || !model.Value()) throw std::runtime_error("the seeded store has no showcase model");
        const nlohmann::json detail = devgateway::ModelDetailJson(**model, urls);
        auto envelope = [](nlohmann::json data) {
            nlohmann::json e;
            e["data"] = std::move(data);
            e["code"] = "0";
            e["message"] = "";
            return e.dump();
        };
        out.description = detail.dump();
        out.modelDetail = envelope(detail);
        // A full page: the seed holds four models, so the showcase model stands for ten.
        nlohmann::json items = nlohmann::json::array();
        // The ids run from sc100 to sc109, so no two items share one although the rest of their
        // data is the same.
        for (int i = 0; i < 10; ++i) {
            nlohmann::json item = detail;
            item["modelId"] = "sc" + std::to_string(100 + i);
            items.push_back(std::move(item));
        }
        nlohmann::json page;
        page["items"] = std::move(items);
        out.modelListPage = envelope(std::move(page));
        return out;
    }();
    return answers;
}

bool RecordingHost::Called(const std::string& name) const {
    for (const std::string& c : calls)
        if (c == name) return true;
    return false;
}

// ---- module runs ------------------------------------------------------------------------------

struct SampleGateway::Process {
    // The folder is declared before the gateway: its path is an argument for starting the process,
    // and in destruction it outlives the gateway that keeps its database there.
    TempDir dir{"orvex-bench-gateway"};
    testsupport::DevGatewayProcess gateway{{ORVEX_DEVGATEWAY_BIN, dir.Path(), ORVEX_SAMPLE_CONTENT_DIR,
                                            testsupport::TestCertificate::Get().certFile, testsupport::TestCertificate::Get().keyFile}};
};

// An empty origin is the sign of a failed start. origin is read from process, so process must stay
// declared before it in the class.
SampleGateway::SampleGateway() : process(std::make_shared<Process>()), origin(process->gateway.Origin()) {
    if (origin.empty()) throw std::runtime_error("the development gateway did not start: " + process->gateway.ErrorLog());
}

const SampleGateway& SampleGateway::Get() {
    static const SampleGateway gateway;
    return gateway;
}

orvex::DeploymentSettings SampleGateway::Deployment() const {
    auto deployment = orvex::LoadDeploymentSettings(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
    if (!deployment) throw std::runtime_error("development settings: " + deployment.ErrorMessage());
    // Debug and release URLs both lead to the child process, so the gateway is reached whichever
    // of the two is in use.
    deployment->gateway.debugUrl = origin + "/gateway/api";
    deployment->gateway.releaseUrl = origin + "/gateway/api";
    deployment->gateway.caFile = testsupport::TestCertificate::Get().certFile;
    deployment->raw["content"]["baseUrl"] = origin + "/content/";
    return std::move(deployment).Value();
}

ModuleRun::ModuleRun(const std::string& firstScene, ModuleOptions options) {
    cacheDir = temp.Path() / "cache";
    persistentDir = temp.Path() / "persistent";
    fs::create_directories(cacheDir);
    fs::create_directories(persistentDir);
    engine = std::make_unique<engine::Engine>(engine::EngineSettings{.platform = {.kind = options.kind,
                                                                                  .screenWidth = options.screenWidth,
                                                                                  .screenHeight = options.screenHeight,
                                                                                  .orientation = options.orientation,
                                                                                  .cacheDir = cacheDir.string(),
                                                                                  .persistentDir = persistentDir.string()}});
    // The host is set before the module is created, so that calls made during creation are
    // recorded too.
    engine->GetPlatform().SetHost(&host);
    orvex::ModuleSettings settings;
    if (options.deployment) settings.deployment = std::move(*options.deployment);
    settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
    settings.firstScene = firstScene;
    sceneName = firstScene;
    orvex::CreateModule(*engine, std::move(settings));
}

// Waiting steps through Frame, so once recording is on, the frames spent waiting are among the
// recorded times.
void ModuleRun::RunUntil(const std::function<bool()>& done, const std::string& what) {
    if (!testsupport::RunUntil([this] { Frame(); }, done, std::chrono::seconds(30))) throw std::runtime_error("waited in vain for " + what);
}

// The engine goes first, while the host it was given and the folders it was pointed at still
// exist.
ModuleRun::~ModuleRun() { engine.reset(); }

void ModuleRun::Frame() {
    if (!recording) {
        engine->Frame(STEP);
        return;
    }
    // A display starts a frame every 16.7 ms; these frames would run back to back. Two things of
    // the display's pace are kept: work handed to the engine's workers gets, between two frames,
    // at most the time a 60 Hz display would give it, and every frame follows a pause (at least
    // FRAME_GAP since the last one began), so that each finds the processor as a display's frame
    // does, its caches cooled by whatever ran meanwhile, and the median and the slowest frame are
    // measured alike. (Frames run back to back from a hot cache take a fraction of the time.)
    const auto interval = std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(STEP));
    const auto sinceLast = std::chrono::steady_clock::now() - lastFrameStart;
    // The subtraction cannot go below zero: 4 ms after the last start leaves about 12.7 ms to
    // wait, 20 ms after it leaves none.
    engine->Workers().WaitIdle(interval - std::min(interval, sinceLast));
    // The clock is read again because WaitIdle may have used up the gap already. If 0.3 ms have
    // passed, this sleeps for the other 0.7 ms.
    if (const auto gap = std::chrono::steady_clock::now() - lastFrameStart; gap < FRAME_GAP) std::this_thread::sleep_for(FRAME_GAP - gap);
    // Taken after both waits, so that they are not part of the frame's recorded time.
    const auto start = std::chrono::steady_clock::now();
    lastFrameStart = start;
    engine->Frame(STEP);
    frameTimes.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

void ModuleRun::CallInFrame(std::function<void()> call) {
    // A delayed call due at once runs in the next frame, after the updates, as a tap's handling would.
    if (!caller.Get()) caller = engine->CreateObject("BenchCaller")->AddComponent<engine::Component>()->HandleAs<engine::Component>();
    // The call runs in a later Frame, so whatever it captures by reference must live until then.
    caller->Invoke(0.0, std::move(call));
}

void ModuleRun::RecordFrames() {
    recording = true;
    // Room for 18,000 frames, five minutes at 60 a second. Until it is used up, push_back does not
    // allocate and so adds nothing to the allocation count.
    frameTimes.reserve(60 * 60 * 5);
}

void ModuleRun::Run(double seconds) {
    // Adding 0.5 rounds to the nearest frame: 5.2 s is 312 frames, even if the division comes out
    // slightly below that. The seconds are engine time, not wall-clock time.
    const int frames = static_cast<int>(seconds / STEP + 0.5);
    for (int i = 0; i < frames; ++i) Frame();
}

void ModuleRun::Tap(engine::Vec2 at) {
    engine->GetInput().QueueTouch(0, engine::TouchPhase::Began, at);
    // Press and release are put in separate frames, so a tap takes two frames and the press is
    // handled before the release arrives.
    Frame();
    engine->GetInput().QueueTouch(0, engine::TouchPhase::Ended, at);
    Frame();
}

// False means that no position was found for the element, and no frame has run. True says that the
// tap was made, not that something reacted to it.
bool ModuleRun::Click(const std::string& element) {
    const std::optional<engine::Vec2> at = engine::ui::ElementScreenCenter(*engine, element);
    if (!at) return false;
    Tap(*at);
    return true;
}

ShowcaseRun::ShowcaseRun(bool recordFrames) : ModuleRun("Showcase") {
    Frame();
    const GatewayAnswers& answers = Answers();
    const nlohmann::json description = nlohmann::json::parse(answers.description);
    // The cache name is the id followed directly by the update stamp, so "sc001" with stamp 77
    // would give "sc00177", and a newer stamp names another file.
    const std::string bundle = description["modelId"].get<std::string>() + std::to_string(description["updatedAtStamp"].get<int64_t>());
    // The package as the fetch left it in the cache, and the option pictures as the image
    // loader keeps them on disk.
    const auto glb = ReadFile(SampleContent("showcase/sc001_android.glb"));
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // message below hands the model over.
    std::ofstream(CacheDir() / bundle, std::ios::binary)
        .write(reinterpret_cast<const char*>(glb.data()), static_cast<std::streamsize>(glb.size()));
    for (const auto& [list, entries] : description["config"].items()) {
        // Values in the config that are not lists are passed over, as are entries below without a
        // picture URL.
        if (!entries.is_array()) continue;
        for (const auto& entry : entries) {
            if (!entry.contains("cover") || !entry["cover"].is_string()) continue;
            const std::string url = entry["cover"].get<std::string>();
            // Relies on the URL starting with contentBase: what follows the prefix is the path
            // inside the sample content folder.
            const auto bytes = ReadFile(SampleContent(url.substr(answers.contentBase.size())));
            std::ofstream(orvex::ImageLoader::CachePathOf(Engine(), url), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            pictureUrls.push_back(url);
        }
    }
    // Switched on after the files are written and just before the hand-over, so the loading frames
    // are recorded but the first frame above is not.
    if (recordFrames) RecordFrames();
    Engine().PostHostMessage("ARPlacement", "ShowModelUrl", answers.description);
    Run(1.0);
    Run(4.5);                // the loading screen's elapsed-time bar
    // 585 is half the default screen width of 1170, so this point has to change if the default
    // screen size does.
    Tap({585.0f, 1800.0f});  // on the floor, below the model's screen
    Run(1.0);
    if (!Click("button1")) throw std::runtime_error("the showcase has no option button");
    Run(1.0);
    auto opened = engine::OpenAssetPackage(CacheDir() / bundle);
    if (!opened) throw std::runtime_error("sample package: " + opened.ErrorMessage());
    package = opened.Value();
}

void ShowcaseRun::PlaceCopies(int count) {
    // Columns of the grid, at least one, so the remainder and division below are defined. Ten
    // copies give 1 + 3 = 4 columns.
    const int side = 1 + static_cast<int>(std::sqrt(static_cast<double>(count)));
    for (int i = 0; i < count; ++i) {
        engine::Object* copy = package->Instantiate(Engine(), 0, {});
        if (!copy) throw std::runtime_error("the sample package has no template");
        copy->SetLocalScale(engine::Vec3(0.1f));
        // Copies stand 0.5 apart, starting at x = 0, z = 2. With 4 columns, copy 5 is in column 1
        // of row 1, at x = 0.5, z = 2.5.
        copy->SetPosition({static_cast<float>(i % side) * 0.5f, 0.0f, 2.0f + static_cast<float>(i / side) * 0.5f});
    }
}

// Walks the object trees with a stack of its own instead of recursion, counting the roots as well.
// The pointers stay good because no frame runs during the walk.
size_t ModuleRun::ObjectCount() {
    size_t n = 0;
    std::vector<engine::Object*> stack = Engine().SceneRoots();
    for (engine::Object* o : Engine().PersistentRoots()) stack.push_back(o);
    while (!stack.empty()) {
        engine::Object* o = stack.back();
        stack.pop_back();
        ++n;
        for (const auto& child : o->Children()) stack.push_back(child.get());
    }
    return n;
}

void MeasureSteadyFrames(benchmark::State& state, ModuleRun& run) {
    run.Run(1.0);
    // Read after the settling second, so that start-up allocations stay out of the per-frame
    // figure.
    const uint64_t before = AllocationCount();
    int64_t frames = 0;
    for (auto _ : state) {
        // With recording on, the benchmark's own time for this loop includes the waits inside
        // Frame; the recorded times do not.
        run.Frame();
        ++frames;
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(AllocationCount() - before) / static_cast<double>(std::max<int64_t>(frames, 1));
    state.counters["objects"] = static_cast<double>(run.ObjectCount());
    // A copy, because the median search below reorders it while the run's own list must stay in
    // frame order. It is made after the allocations were counted, so it does not add to them.
    std::vector<double> times = run.FrameTimes();
    if (times.empty()) return;
    // For tracing a slow frame to its place in the tour: ORVEX_BENCH_FRAMES=DIR writes every
    // recorded frame's time (microseconds, one a line, from the person's action on) to
    // DIR/<scene>-<round>.txt.
    if (const char* dir = std::getenv("ORVEX_BENCH_FRAMES")) {
        // Counts across scenes, not per scene: a Showcase run followed by a Fireworks run writes
        // Showcase-1.txt and Fireworks-2.txt. The folder must exist already, as the stream does
        // not create it.
        static int round = 0;
        std::ofstream out(fs::path(dir) / (run.SceneName() + "-" + std::to_string(++round) + ".txt"));
        for (double t : times) out << t * 1e6 << "\n";
    }
    // The slowest frame's value and position are taken before nth_element, which moves the
    // elements and would make the position meaningless.
    const auto top = std::max_element(times.begin(), times.end());
    const double slowest = *top;
    state.counters["frame_max_at"] = static_cast<double>(top - times.begin());  // frames after the recording began
    // Puts in the middle place the value a full sort would put there. For an even count that is
    // the upper of the two middle ones: 1, 2, 3, 9 give 3.
    std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2), times.end());
    const double median = times[times.size() / 2];
    state.counters["frame_median_us"] = median * 1e6;
    state.counters["frame_max_us"] = slowest * 1e6;
    state.counters["frame_max_over_median"] = median > 0 ? slowest / median : 0;
    state.counters["frames"] = static_cast<double>(times.size());
}

}  // namespace bench
