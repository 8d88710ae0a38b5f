#pragma once
// The development gateway: a real HTTPS server beside the module. It answers the signed gateway
// operations at POST /gateway/api from a SQLite database that it creates and seeds on first
// start, and serves the sample content files under GET /content/. docs/gateway.md describes the
// protocol it checks, its settings, its error codes and its seeded data.

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace devgateway {

// A user whose session token the gateway accepts, taken from the configuration file.
struct ConfiguredUser {
    std::string userId;
    std::string token;
    std::string nickname;
};

struct Settings {
    std::string appId;
    std::string appSecret;  // signs requests; never logged, never sent
    std::vector<ConfiguredUser> users;
    std::string listen = "127.0.0.1";
    int port = 18443;  // 0 picks a free port
    std::string databasePath;
    std::string contentDir;
    std::string certFile;
    std::string keyFile;
    // The seed of what the gateway deals at random (rounds, antiques, brackets, questions): 0 takes
    // a new one at every start; any other value deals the same on every run of the same requests.
    std::uint64_t seed = 0;
};

// Reads the project's configuration file (gateway, consts, wwconst and devgateway sections).
// Paths that the file does not give get the defaults documented in docs/gateway.md.
engine::Result<Settings> LoadSettings(const std::string& configPath);

// What the command line asked for. `help` is set for --help; `settings` is then unset.
struct CommandLine {
    bool help = false;
    Settings settings;
};

// Parses `--config FILE --port N --db FILE --content-dir DIR --cert FILE --key FILE
// --listen ADDR --seed N`: the configuration file first (default: the repository's
// config/development.json), then the other options override it.
engine::Result<CommandLine> ParseCommandLine(int argc, const char* const* argv);
std::string Usage();

// Milliseconds since 1970-01-01 UTC. The server reads all time through it: time-stamp checks,
// nonce memory, daily quotas and record stamps.
using Clock = std::function<std::int64_t()>;
std::int64_t SystemClockMs();

// Receives one line per request (and start-up lines). Lines never hold the application secret,
// a token or a signature.
using LogSink = std::function<void(const std::string& line)>;

struct ServerOptions {
    Clock clock;  // empty: the system clock
    LogSink log;  // empty: standard error
    // Connections served at once, each on a thread of its own (kept-alive ones hold it); more
    // wait in line for a free thread.
    int threads = 256;
    // Each request must send its headers and body (the first also its TLS handshake) within
    // this time, or its connection is closed, so slow clients cannot hold the threads.
    std::chrono::milliseconds requestDeadline{10'000};
};

class Server {
public:
    // Opens (creating and seeding when new) the database, loads the certificate and binds the
    // listening socket, so Port() is known before the server runs.
    static engine::Result<std::unique_ptr<Server>> Create(const Settings& settings, ServerOptions options = {});
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    int Port() const;
    // "https://HOST:PORT", the origin that the seeded records' content URLs are built on.
    std::string Origin() const;

    // Serves on a thread of its own; returns once the server accepts connections.
    void Start();
    // Stops serving; requests in progress are finished first. The destructor stops too.
    void Stop();

private:
    struct Impl;
    explicit Server(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl;
};

}  // namespace devgateway
