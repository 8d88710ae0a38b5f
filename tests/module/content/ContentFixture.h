#pragma once
// Shared set-up of the content tests: a temporary folder with the module's cache and data
// folders, a content server on loopback whose answers each test sets, a host app that records
// what it is told, and a real module instance driven by the frame loop at a fixed step.

#include <gtest/gtest.h>
#include <httplib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "support/RecordingHost.h"
#include "support/TestSupport.h"

namespace contenttest {

using Bytes = std::vector<std::uint8_t>;

using testsupport::TempDir;

// How the server answers one path.
struct Served {
    int status = 200;
    Bytes body;
    // Sends half of the body, then drops the connection.
    bool cutShort = false;
    // Sends the body in two halves with a pause between, so that a download is seen in progress.
    bool slow = false;
};

// An HTTP server on 127.0.0.1 that answers GET /content/<name> from a table; unknown names get 404.
class ContentServer {
public:
    ContentServer();
    ~ContentServer();

    std::string Url(const std::string& name) const;
    void Serve(const std::string& name, Served answer);
    // GETs received for a name so far.
    int Hits(const std::string& name) const;
    int TotalHits() const;

private:
    httplib::Server server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    std::map<std::string, Served> table;
    std::map<std::string, int> hits;
};

using RecordingHost = testsupport::RecordingHost;

struct ModuleOptions {
    engine::PlatformKind kind = engine::PlatformKind::Other;
    int screenWidth = 48;
    int screenHeight = 64;
    orvex::ContentLimits content{};
};

// A module instance on a fresh engine whose cache and data folders are `root`/cache and
// `root`/data (made here).
class ModuleFixture {
public:
    explicit ModuleFixture(const std::filesystem::path& root, ModuleOptions options = {});

    engine::Engine& Engine() { return engine; }
    orvex::ModuleInstance& Mod() { return *mod; }
    RecordingHost& Host() { return host; }
    std::filesystem::path CacheDir() const { return root / "cache"; }
    std::filesystem::path DataDir() const { return root / "data"; }

    void Frame() { engine.Frame(1.0 / 60); }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Frame();
    }
    // Runs frames of 1/60 s until `done` holds, for at most 20 s of real time.
    bool RunUntil(const std::function<bool()>& done);
    // Runs frames until no web request is in flight.
    bool RunUntilIdle();
    // Lines of the engine log containing `fragment`.
    int LogCount(const std::string& fragment);

private:
    std::filesystem::path root;
    RecordingHost host;
    engine::Engine engine;
    orvex::ModuleInstance* mod = nullptr;
};

// A package whose templates are boxes with these names, in order.
Bytes PackageWith(const std::vector<std::string>& templateNames);
Bytes FileBytes(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const Bytes& bytes);
Bytes TextBytes(const std::string& text);
// Names of the entries of a folder, sorted.
std::vector<std::string> Listing(const std::filesystem::path& folder);
// An app sound file of the module's resources ("click" is module/resources/Sound/click.mp3).
Bytes AppSound(const std::string& name);

}  // namespace contenttest
