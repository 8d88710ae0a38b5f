#pragma once
// What the benchmarks share: an allocation counter over the global allocator, a temporary folder,
// the sample content and gateway answers of the development gateway, and a showcase scene run
// at a fixed step with the sample model placed and the option strip open.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"

namespace bench {

// Every allocation through operator new in this process since it started.
uint64_t AllocationCount();

class TempDir {
public:
    explicit TempDir(const std::string& prefix);
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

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

// A module on an engine of its own, Android, 1170 x 2532, with the sample content in its cache.
class ModuleRun {
public:
    explicit ModuleRun(const std::string& firstScene);
    ~ModuleRun();
    engine::Engine& Engine() { return *engine; }
    RecordingHost& Host() { return host; }
    const std::filesystem::path& CacheDir() const { return cacheDir; }
    void Frame() { engine->Frame(STEP); }
    void Run(double seconds);
    void Tap(engine::Vec2 at);
    bool Click(const std::string& element);

private:
    TempDir temp{"orvex-bench"};
    std::filesystem::path cacheDir;
    RecordingHost host;
    std::unique_ptr<engine::Engine> engine;
};

// The showcase with the sample model handed over (from the cache, its option pictures on disk),
// placed on the floor, and the option strip of its first list open.
class ShowcaseRun : public ModuleRun {
public:
    ShowcaseRun();
    // The URLs of the option pictures, all in memory by now.
    const std::vector<std::string>& PictureUrls() const { return pictureUrls; }
    // The sample model's package, opened from the cache.
    const std::shared_ptr<const engine::AssetPackage>& Package() const { return package; }
    // Places `count` more copies of the model in a grid on the floor.
    void PlaceCopies(int count);
    size_t ObjectCount();

private:
    std::vector<std::string> pictureUrls;
    std::shared_ptr<const engine::AssetPackage> package;
};

}  // namespace bench
