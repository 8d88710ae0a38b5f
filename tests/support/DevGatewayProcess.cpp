/*
 * Runs the development gateway as a child process for the tests and rewrites configuration text to
 * point at it. The constructor spawns the program with its standard output on a pipe and waits
 * there for the line naming its address; the destructor stops it. If any step fails, the origin
 * stays empty, so callers must check it before use.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>

#include "TestSupport.h"

extern char** environ;

namespace testsupport {

DevGatewayProcess::DevGatewayProcess(const Options& options) : errorLog((options.dataDir / "gateway.log").string()) {
    int out[2];
    if (::pipe(out) != 0) return;
    // Port 0 lets the system pick a free port, which is why the real one has to be read back from
    // the output.
    std::vector<std::string> flags = {"--config",      std::string(ORVEX_SOURCE_DIR) + "/config/development.json",
                                      "--port",        "0",
                                      "--db",          (options.dataDir / "gateway.db").string(),
                                      "--content-dir", options.contentDir.string(),
                                      "--cert",        options.certFile,
                                      "--key",         options.keyFile};
    if (options.seed != 0) flags.insert(flags.end(), {"--seed", std::to_string(options.seed)});
    const std::vector<std::string> args = ProgramCommand(options.binary, flags);
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child writes into the pipe as its standard output. The parent closes its own write end
    // after spawning, so a child that dies early gives end of file instead of a long wait.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        pid = -1;
        ::close(out[0]);
        return;
    }
    stdoutFd = out[0];
    origin = ReadOrigin();
}

DevGatewayProcess::~DevGatewayProcess() {
    // After a failed spawn pid is -1, and kill with -1 would signal every process this user may
    // signal.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (stdoutFd >= 0) ::close(stdoutFd);
}

std::string DevGatewayProcess::Port() const {
    // The last colon is the one before the port, as the scheme has a colon too.
    const std::string::size_type colon = origin.rfind(':');
    return colon == std::string::npos || origin.empty() ? std::string() : origin.substr(colon + 1);
}

std::string DevGatewayProcess::ErrorLog() const { return ReadText(errorLog); }

// The first line on standard output: "listening https://127.0.0.1:PORT".
std::string DevGatewayProcess::ReadOrigin() {
    std::string line;
    char c = 0;
    while (true) {
        pollfd p{stdoutFd, POLLIN, 0};
        // The 20 s limit applies to each byte, not to the whole line.
        if (::poll(&p, 1, 20'000) <= 0) return "";
        if (::read(stdoutFd, &c, 1) != 1) return "";
        if (c == '\n') break;
        line += c;
    }
    const std::string prefix = "listening ";
    return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
}

std::string WithGatewayPort(const std::string& text, const std::string& port) {
    // The host is kept and only the port changes: with port 5000, "localhost:18443" becomes
    // "localhost:5000".
    static const std::regex address("(127\\.0\\.0\\.1|localhost):18443");
    return std::regex_replace(text, address, "$1:" + port);
}

void WritePlayerSettings(const std::filesystem::path& file, const std::string& port) {
    std::ofstream(file) << WithGatewayPort(ReadText(std::filesystem::path(ORVEX_SOURCE_DIR) / "config/development.json"), port);
}

}  // namespace testsupport
