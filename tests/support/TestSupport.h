#pragma once
// Helpers the test executables share: a temporary folder, reading a file, running steps until a
// condition holds, a throwaway certificate for loopback HTTPS, MP3 tones encoded by sox and lame,
// a slow relay in front of a loopback server, the command that starts one of the build's programs,
// and the development gateway run as a child process, with the settings and tours that point at it.

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// The process's file size limit lowered to `bytes` for as long as the object lives (writes past
// it fail with EFBIG instead of raising SIGXFSZ): a real disk refusal for download tests.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::uint64_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Active() const { return active; }

private:
    std::uint64_t savedCurrent = 0;
    void (*savedSignal)(int) = nullptr;
    bool active = false;
};

// A fresh folder under the system's temporary directory, removed with everything in it when the
// object goes. Throws std::runtime_error when the folder cannot be made.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "orvex-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// The whole content of a file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& file);

// Calls `step` until `done` holds, pausing 1 ms between steps (servers and transfers take real
// time); false when `done` still does not hold after `limit`.
bool RunUntil(const std::function<void()>& step, const std::function<bool()>& done,
              std::chrono::milliseconds limit = std::chrono::seconds(20));

// A self-signed certificate for localhost and 127.0.0.1, made once per process; its folder is
// removed when the process ends. Throws std::runtime_error when openssl fails.
struct TestCertificate {
    std::string certFile;
    std::string keyFile;
    static const TestCertificate& Get();
};

// A sine tone written as WAV by sox and encoded to MP3 by lame.
struct Mp3Tone {
    double seconds = 1.0;
    int rate = 44100;
    int channels = 1;
    int frequency = 440;
    // sox's "vol" factor; 1 leaves the tone at full scale.
    double volume = 1.0;
    // lame's constant bit rate in kbit/s; 0 keeps lame's default.
    int bitRate = 0;
    // The file names inside the folder (the WAV is left next to the MP3).
    std::string name = "tone";
};

// The MP3 bytes, or empty when sox or lame failed.
std::vector<std::uint8_t> MakeMp3(const std::filesystem::path& dir, const Mp3Tone& tone);

// A slow network in front of a loopback server: a TCP relay on a free loopback port that
// forwards to `targetPort` and holds back the server's first bytes on each connection for
// `delay` (TLS passes through untouched).
class SlowRelay {
public:
    SlowRelay(int targetPort, std::chrono::milliseconds delay);
    ~SlowRelay();
    SlowRelay(const SlowRelay&) = delete;
    SlowRelay& operator=(const SlowRelay&) = delete;

    int Port() const { return port; }

private:
    void Accept();
    void Relay(int client);

    int target;
    std::chrono::milliseconds delay;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stopping{false};
    std::thread acceptor;
    std::vector<std::thread> relays;  // touched by the acceptor only, until it has stopped
};

// The words that start `program`, one of the programs this build makes, with `args`: the program
// itself, or on a cross build the emulator with its options in front of it (ORVEX_EMULATOR, from
// the toolchain; its words must not contain spaces). ShellCommand joins them for std::system.
std::vector<std::string> ProgramCommand(const std::string& program, const std::vector<std::string>& args = {});
std::string ShellCommand(const std::string& program);

// The development gateway as a child process on a free loopback port, with the development
// configuration; stopped with SIGTERM when the object goes. Its standard error goes to
// "gateway.log" in the data folder, its database is "gateway.db" there.
class DevGatewayProcess {
public:
    struct Options {
        std::string binary;
        std::filesystem::path dataDir;
        std::filesystem::path contentDir;
        std::string certFile;
        std::string keyFile;
        // Non-zero: the gateway deals from this seed (--seed), the same on every run.
        std::uint64_t seed = 0;
    };

    explicit DevGatewayProcess(const Options& options);
    ~DevGatewayProcess();
    DevGatewayProcess(const DevGatewayProcess&) = delete;
    DevGatewayProcess& operator=(const DevGatewayProcess&) = delete;

    // "https://127.0.0.1:PORT", or empty when the gateway did not come up.
    const std::string& Origin() const { return origin; }
    // The port as written in the origin, or empty.
    std::string Port() const;
    // What the gateway wrote to its standard error so far.
    std::string ErrorLog() const;

private:
    std::string ReadOrigin();

    std::string errorLog;
    pid_t pid = -1;
    int stdoutFd = -1;
    std::string origin;
};

// `text` with the development gateway's address as the development settings and the scenarios
// spell it (127.0.0.1:18443, localhost:18443) moved to `port`, the host kept.
std::string WithGatewayPort(const std::string& text, const std::string& port);

// Writes the development settings (config/development.json) to `file` with the gateway's address
// moved to `port`: the module's settings for the headless player's --config.
void WritePlayerSettings(const std::filesystem::path& file, const std::string& port);

}  // namespace testsupport
