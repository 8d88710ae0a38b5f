/*
 * Runs a real HTTP server and a real module instance inside the test process, so content code is
 * tested over an actual connection. The server answers on its own threads while tests change the
 * answers and read the hit counts from theirs, so one mutex guards both tables. The module side
 * moves only when a test runs frames, and its waiting helpers keep running them until a condition
 * holds. The remaining functions make, read and write the bytes that tests serve or find on disk.
 */
#include "ContentFixture.h"

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "engine/assets/Assets.h"
#include "engine/net/NetSystem.h"
#include "module/scenes/StartScene.h"
#include "support/ModuleFixture.h"

namespace contenttest {

namespace fs = std::filesystem;

ContentServer::ContentServer() {
    // An idle connection is kept for no more than 1 s, so it does not hold a server worker for
    // long.
    server.set_keep_alive_timeout(1);
    server.Get(R"(/content/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
        const std::string name = req.matches[1];
        std::optional<Served> answer;
        {
            // The answer is copied out under the lock and sent after it is released; otherwise a
            // slow answer would block Serve and Hits while it sleeps. The hit is counted before
            // the lookup, so requests that end in a 404 count too.
            std::lock_guard lock(mutex);
            ++hits[name];
            if (auto it = table.find(name); it != table.end()) answer = it->second;
        }
        if (!answer) {
            res.status = 404;
            res.set_content("<html><body>404 Not Found</body></html>", "text/html");
            return;
        }
        res.status = answer->status;
        // The content providers run after this handler has returned, when `answer` is gone, so
        // they share ownership of the body.
        auto body = std::make_shared<std::string>(answer->body.begin(), answer->body.end());
        if (answer->cutShort) {
            // The full length is announced but only half is sent: of 10 bytes the client gets 5,
            // then the connection ends. This case is tested first, so it wins when `slow` is set
            // as well.
            res.set_content_provider(body->size(), "application/octet-stream", [body](size_t, size_t, httplib::DataSink& sink) {
                sink.write(body->data(), body->size() / 2);
                return false;  // drops the connection
            });
        } else if (answer->slow) {
            res.set_content_provider(body->size(), "application/octet-stream",
                                     [body](size_t offset, size_t length, httplib::DataSink& sink) {
                                         // With 10 bytes, the first call sends 5; the next comes
                                         // with offset 5, waits 300 ms and sends the other 5.
                                         if (offset == 0) {
                                             sink.write(body->data(), body->size() / 2);
                                         } else {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(300));
                                             sink.write(body->data() + offset, length);
                                         }
                                         return true;
                                     });
        } else {
            res.set_content(*body, "application/octet-stream");
        }
    });
    port = server.bind_to_any_port("127.0.0.1");
    // Thrown before the thread starts: the destructor does not run for an object whose constructor
    // failed, and destroying a joinable std::thread would end the program.
    if (port <= 0) throw std::runtime_error("the content server could not bind");
    thread = std::thread([this] { server.listen_after_bind(); });
    // Waits up to 10 s for the server thread to be listening, so a test can fetch right after
    // construction.
    testsupport::RunUntil([] {}, [this] { return server.is_running(); }, std::chrono::seconds(10));
}

ContentServer::~ContentServer() {
    // stop() makes the listening call return, which lets the join finish. The join must come
    // before the members are destroyed, because the handler uses the mutex and both tables.
    server.stop();
    if (thread.joinable()) thread.join();
}

std::string ContentServer::Url(const std::string& name) const { return "http://127.0.0.1:" + std::to_string(port) + "/content/" + name; }

// Replaces any earlier answer for the name. A request already being answered keeps its own copy,
// so the change shows from the next request on.
void ContentServer::Serve(const std::string& name, Served answer) {
    std::lock_guard lock(mutex);
    table[name] = std::move(answer);
}

int ContentServer::Hits(const std::string& name) const {
    std::lock_guard lock(mutex);
    // Looks up with find, since operator[] would add an entry and cannot be used in a const
    // method.
    auto it = hits.find(name);
    return it == hits.end() ? 0 : it->second;
}

int ContentServer::TotalHits() const {
    std::lock_guard lock(mutex);
    int total = 0;
    for (const auto& [name, count] : hits) total += count;
    return total;
}

ModuleFixture::ModuleFixture(const fs::path& root, ModuleOptions options)
    : root(root),
      engine(engine::EngineSettings{.platform = {.kind = options.kind,
                                                 .screenWidth = options.screenWidth,
                                                 .screenHeight = options.screenHeight,
                                                 .cacheDir = (root / "cache").string(),
                                                 .persistentDir = (root / "data").string()}}) {
    fs::create_directories(root / "cache");
    fs::create_directories(root / "data");
    // The host and the settings, content limits included, are in place before the module is
    // created, so it can use them from its start.
    engine.GetPlatform().SetHost(&host);
    orvex::ModuleSettings settings{.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources"};
    settings.deployment.content = options.content;
    mod = &testsupport::CreateModuleWith(engine, std::move(settings), orvex::scenes::START_SCENE);
    Frame();  // the start scene starts
}

bool ModuleFixture::RunUntil(const std::function<bool()>& done) {
    return testsupport::RunUntil([this] { Frame(); }, done);
}

bool ModuleFixture::RunUntilIdle() {
    // One frame runs before the first look, so that requests started in that frame are waited for
    // and not missed.
    Frame();
    return RunUntil([this] { return engine.System<engine::net::NetSystem>().Client().InFlight() == 0; });
}

// Counts lines, not occurrences: a line that holds the fragment twice adds 1.
int ModuleFixture::LogCount(const std::string& fragment) {
    int count = 0;
    for (const auto& line : engine.GetLog().Recent())
        if (line.text.find(fragment) != std::string::npos) ++count;
    return count;
}

Bytes PackageWith(const std::vector<std::string>& templateNames) {
    engine::PackageBuilder builder;
    auto box = std::make_shared<const engine::Mesh>(engine::MakeBoxMesh(engine::Vec3(1.0f)));
    for (const std::string& name : templateNames) {
        // Each name gives a box at the top level and an empty child one unit above it: "a" yields
        // "a" and "point_a" at (0, 1, 0). All the boxes share one mesh.
        const engine::NodeIndex root = builder.AddNode({.name = name, .mesh = box});
        builder.AddNode({.name = "point_" + name, .parent = root, .position = {0, 1, 0}});
    }
    auto glb = builder.ToGlb();
    if (!glb) throw std::runtime_error(glb.ErrorMessage());
    return glb.Value();
}

// A file that cannot be opened gives empty bytes, not an error. Binary mode keeps line-ending
// bytes as they are.
Bytes FileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes TextBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

std::vector<std::string> Listing(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    // A directory iterator has no fixed order, so the names are sorted to let tests compare whole
    // lists. Subfolders are listed but not entered.
    std::sort(names.begin(), names.end());
    return names;
}

Bytes AppSound(const std::string& name) { return FileBytes(fs::path(ORVEX_SOURCE_DIR) / "module/resources/Sound" / (name + ".mp3")); }

}  // namespace contenttest
