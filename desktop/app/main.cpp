// orvex-desktop: the desktop host app (docs/desktop.md).
//
//   orvex-desktop [--config FILE] [--resources DIR] [--data DIR] [--gallery DIR] [--ca-file FILE]
//                 [--model FILE] [--phone WxH] [--window WxH] [--seed N]
//                 [--open showcase|fireworks|treasure|world] [--platform android|ios] [--user N]
//                 [--debug] [--landscape] [--quit-after SECONDS] [--capture FILE.png] [--echo]

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "desktop/app/DesktopApp.h"

namespace fs = std::filesystem;
using desktop::app::AppOptions;
using desktop::app::SessionChoice;

namespace {

// Returns the exit code, so main can print the help and leave in one statement.
int Usage() {
    std::cerr << "usage: orvex-desktop [--config FILE] [--resources DIR] [--data DIR] [--gallery DIR] [--ca-file FILE]\n"
                 "                     [--model FILE] [--phone WxH] [--window WxH] [--seed N]\n"
                 "                     [--open showcase|fireworks|treasure|world] [--platform android|ios] [--user N]\n"
                 "                     [--debug] [--landscape] [--quit-after SECONDS] [--capture FILE.png] [--echo]\n";
    return 2;
}

// An unset variable and an empty one look the same to callers, which then take their defaults for
// both.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Falls back to the temporary directory, so the data and cache paths built from it are never
// relative to an empty home.
std::string Home() { return Env("HOME").empty() ? fs::temp_directory_path().string() : Env("HOME"); }

// The development gateway's CA, where scripts/devgateway-certs and scripts/demo put it.
std::string DefaultCaFile() {
    // Tried in order, so the environment variable wins over the source tree, and that over the
    // home cache. An unset variable leaves an empty first entry, which the loop skips.
    const std::string candidates[] = {
        Env("ORVEX_DEVGATEWAY_CERTS").empty() ? "" : Env("ORVEX_DEVGATEWAY_CERTS") + "/ca.pem",
        std::string(ORVEX_SOURCE_DIR) + "/build/devgateway-certs/ca.pem",
        Home() + "/.cache/orvex/devgateway-certs/ca.pem",
    };
    for (const std::string& c : candidates) {
        std::error_code ec;
        // The error_code overload reports an unreadable path as no match instead of throwing.
        if (!c.empty() && fs::is_regular_file(c, ec)) return c;
    }
    // An empty result is passed on as a null caFile when a session opens.
    return "";
}

// Needs both numbers, each from 1 to 16384: "1170x2532" passes, "1170" and "0x800" do not. The
// outputs may already be overwritten on failure, so callers have to give up rather than carry on
// with them.
bool Size(const std::string& text, int& w, int& h) {
    return std::sscanf(text.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
    AppOptions options;
    auto& s = options.session;
    s.configFile = std::string(ORVEX_SOURCE_DIR) + "/config/development.json";
    s.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
    std::string modelFile = std::string(ORVEX_SOURCE_DIR) + "/desktop/app/showcase-model.json";
    std::string dataDir = (Env("XDG_DATA_HOME").empty() ? Home() + "/.local/share" : Env("XDG_DATA_HOME")) + "/orvex-desktop";
    std::string cacheDir = (Env("XDG_CACHE_HOME").empty() ? Home() + "/.cache" : Env("XDG_CACHE_HOME")) + "/orvex-desktop";
    std::string galleryDir;
    std::string caFile;
    SessionChoice open;
    bool openAtStart = false;
    bool echo = false;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The three switches without a value are handled before the check for a following
        // argument; otherwise "--debug" at the end of the line would be refused.
        if (arg == "--debug") {
            open.debug = true;
            continue;
        }
        if (arg == "--landscape") {
            open.layout = desktop::app::ScreenLayout::Landscape;
            continue;
        }
        if (arg == "--echo") {
            echo = true;
            continue;
        }
        if (i + 1 >= argc) return Usage();
        // Takes the next argument whatever it looks like and moves i past it, so a value is never
        // read as an option.
        const std::string value = argv[++i];
        // The number conversions throw on text that is no number or does not fit; the catch below
        // turns that into the usage message.
        try {
            if (arg == "--config")
                s.configFile = value;
            else if (arg == "--resources")
                s.resourceDir = value;
            else if (arg == "--data")
                dataDir = cacheDir = value;
            else if (arg == "--gallery")
                galleryDir = value;
            else if (arg == "--ca-file")
                caFile = value;
            else if (arg == "--model")
                modelFile = value;
            else if (arg == "--seed")
                s.seed = std::stoull(value);
            else if (arg == "--user")
                open.user = std::stoul(value);
            else if (arg == "--quit-after")
                options.quitAfter = std::stod(value);
            else if (arg == "--capture")
                options.capturePath = value;
            else if (arg == "--phone") {
                if (!Size(value, s.phoneWidth, s.phoneHeight)) return Usage();
            } else if (arg == "--window") {
                if (!Size(value, options.windowWidth, options.windowHeight)) return Usage();
            } else if (arg == "--platform") {
                if (value == "android")
                    open.platform = ORVEX_PLATFORM_ANDROID;
                else if (value == "ios")
                    open.platform = ORVEX_PLATFORM_IOS;
                else
                    return Usage();
            } else if (arg == "--open") {
                // Only marks the request. The choice is copied after the loop, so --user or
                // --landscape count even when they follow --open.
                openAtStart = true;
                // The first letters of a scene's name: showcase, fireworks, treasure, world.
                const std::optional<size_t> experience = desktop::app::ExperienceNamed(value);
                if (!experience) return Usage();
                open.experience = *experience;
            } else {
                return Usage();
            }
        } catch (const std::exception&) {
            return Usage();
        }
    }
    // Derived only after all arguments are read, so the order of --data and --gallery does not
    // matter; a given gallery folder replaces the one under the data folder.
    s.cacheDir = (fs::path(cacheDir) / "cache").string();
    s.persistentDir = (fs::path(dataDir) / "persistent").string();
    s.galleryDir = galleryDir.empty() ? (fs::path(dataDir) / "gallery").string() : galleryDir;
    s.caFile = caFile.empty() ? DefaultCaFile() : caFile;
    // The whole host-call log and the module's log go to a file in the data folder (the panel cuts long
    // lines); the terminal hears the module's warnings and errors, and every host call with --echo.
    std::error_code ec;
    // A failure here is not fatal: the log file then may not open, the notice below is left out
    // and writes to the stream do nothing.
    fs::create_directories(dataDir, ec);
    const std::string logPath = (fs::path(dataDir) / "desktop-log.txt").string();
    // Opened for appending, so earlier runs stay in the file. Both callbacks hold a share of the
    // stream, which keeps it open as long as either of them exists.
    auto logFile = std::make_shared<std::ofstream>(logPath, std::ios::app);
    if (*logFile) std::cerr << "orvex-desktop: the host-call log and the module's log go to " << logPath << "\n";
    s.engineLog = [logFile](OrvexLogLevel level, const std::string& text) {
        // Indexed by the numeric level, so the order of these names has to follow the values of
        // OrvexLogLevel.
        static const char* names[] = {"info", "warning", "error"};
        *logFile << "[module " << names[level] << "] " << text << "\n";
        if (level != ORVEX_LOG_INFO) std::cerr << "[module " << names[level] << "] " << text << "\n";
    };
    s.onBridgeEntry = [logFile, echo](const desktop::app::BridgeEntry& entry) {
        *logFile << entry.Describe() << "\n";
        // Flushed after each host call, so the log is complete up to the last call even if the
        // process dies.
        logFile->flush();
        if (echo) std::cout << entry.Describe() << std::endl;
    };
    // Left unset without --open, which is how the app can tell that no session was asked for on
    // the command line.
    if (openAtStart) options.openAtStart = open;

    auto config = desktop::app::HostConfig::Load(s.configFile);
    // The model needs the content address from the settings, so it is loaded only when they could
    // be read. Neither failure stops the start: the showcase text just stays empty, and a model
    // error is printed.
    if (config) {
        auto model = desktop::app::LoadShowcaseModel(modelFile, config->contentBaseUrl);
        if (model)
            s.showcaseModel = std::move(model).Value();
        else
            std::cerr << "orvex-desktop: " << model.ErrorMessage() << "\n";
    }
    return desktop::app::RunDesktopApp(options);
}
