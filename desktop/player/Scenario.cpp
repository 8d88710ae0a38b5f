#include "desktop/player/Scenario.h"

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include <nlohmann/json.hpp>

#include "api/orvex.h"
#include "api/orvex_ar.h"
#include "api/orvex_device.h"
#include "api/orvex_render.h"
#include "desktop/player/PlayerHost.h"
#include "desktop/render/GlRenderer.h"

namespace player {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

using SteadyClock = std::chrono::steady_clock;

// One wait for network activity between frames, and the longest the player waits for the
// network before a frame outside a settle step (the transfers' own time-outs end most waits first).
constexpr int NETWORK_POLL_MS = 20;
constexpr auto FRAME_NETWORK_WAIT = std::chrono::seconds(60);
// The most frames one step may run.
constexpr long MAX_STEP_FRAMES = 1000000;

// Carries a message that names the step or setting at fault. RunScenario catches it as
// std::exception, prints it and returns exit code 2.
struct ScenarioError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The match is exact and case-sensitive. An unknown name gives nullopt, so the caller can word the
// error with its own step or setting.
std::optional<OrvexPlatform> ParsePlatform(const std::string& name) {
    if (name == "android") return ORVEX_PLATFORM_ANDROID;
    if (name == "ios") return ORVEX_PLATFORM_IOS;
    if (name == "other") return ORVEX_PLATFORM_OTHER;
    return std::nullopt;
}

std::optional<OrvexOrientation> ParseOrientation(const std::string& name) {
    static const std::pair<const char*, OrvexOrientation> table[] = {
        {"unknown", ORVEX_ORIENTATION_UNKNOWN},
        {"portrait", ORVEX_ORIENTATION_PORTRAIT},
        {"portrait_upside_down", ORVEX_ORIENTATION_PORTRAIT_UPSIDE_DOWN},
        {"landscape", ORVEX_ORIENTATION_LANDSCAPE_LEFT},
        {"landscape_left", ORVEX_ORIENTATION_LANDSCAPE_LEFT},
        {"landscape_right", ORVEX_ORIENTATION_LANDSCAPE_RIGHT},
        {"face_up", ORVEX_ORIENTATION_FACE_UP},
        {"face_down", ORVEX_ORIENTATION_FACE_DOWN},
    };
    // A plain "landscape" gives the same value as "landscape_left".
    for (const auto& [n, o] : table)
        if (name == n) return o;
    return std::nullopt;
}

std::optional<OrvexTouchPhase> ParsePhase(const std::string& name) {
    if (name == "began") return ORVEX_TOUCH_BEGAN;
    if (name == "moved") return ORVEX_TOUCH_MOVED;
    if (name == "stationary") return ORVEX_TOUCH_STATIONARY;
    if (name == "ended") return ORVEX_TOUCH_ENDED;
    if (name == "cancelled" || name == "canceled") return ORVEX_TOUCH_CANCELED;
    return std::nullopt;
}

// Returns a reference into the scenario, so it is valid only while that JSON lives. Testing for an
// object first means a step value of the wrong type also ends in an error that names its place.
const json& Require(const json& object, const char* key, const std::string& where) {
    if (!object.is_object() || !object.contains(key)) throw ScenarioError(where + ": missing \"" + key + "\"");
    return object.at(key);
}

double Number(const json& value, const std::string& where) {
    // Infinity and NaN are refused here because range checks of the form abs(v) > limit in the
    // callers would let a NaN through.
    if (!value.is_number() || !std::isfinite(value.get<double>())) throw ScenarioError(where + ": expected a number");
    return value.get<double>();
}

// Screen positions, sizes and distances in pixels; far beyond any screen is a mistake.
constexpr double MAX_PIXELS = 1e6;
// The widest screen side the player sets up.
constexpr double MAX_SCREEN_SIDE = 16384;

std::string Text(const json& value, const std::string& where) {
    // Without this check get() would throw the JSON library's own error, which does not say which
    // step is wrong.
    if (!value.is_string()) throw ScenarioError(where + ": expected a string");
    return value.get<std::string>();
}

std::pair<float, float> Point(const json& value, const std::string& where) {
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number())
        throw ScenarioError(where + ": expected [x, y]");
    const double x = Number(value[0], where), y = Number(value[1], where);
    // The range is tested on the doubles, before they are narrowed to float.
    if (std::abs(x) > MAX_PIXELS || std::abs(y) > MAX_PIXELS) throw ScenarioError(where + ": [x, y] out of range");
    return {static_cast<float>(x), static_cast<float>(y)};
}

// One coordinate or distance in pixels (or metres in the AR room).
float Pixels(const json& value, const std::string& where) {
    const double v = Number(value, where);
    if (std::abs(v) > MAX_PIXELS) throw ScenarioError(where + ": a number out of range");
    return static_cast<float>(v);
}

// A screen size [w, h] in whole pixels.
std::pair<int, int> ScreenSize(const json& value, const std::string& where) {
    const auto [w, h] = Point(value, where);
    // The test runs before the cast drops the fraction: 1080.7 becomes 1080, while 0.5 is refused
    // instead of turning into 0.
    if (!(w >= 1 && w <= MAX_SCREEN_SIDE && h >= 1 && h <= MAX_SCREEN_SIDE))
        throw ScenarioError(where + ": a screen size from 1 to " + std::to_string(int(MAX_SCREEN_SIDE)) + " pixels");
    return {static_cast<int>(w), static_cast<int>(h)};
}

int FrameCountOf(const json& value, const std::string& where) {
    // A value written as 10.0 is refused, since JSON parses it as a floating-point number. The
    // upper limit also guarantees that the result fits in an int.
    if (!value.is_number_integer() || value.get<long long>() < 1 || value.get<long long>() > MAX_STEP_FRAMES)
        throw ScenarioError(where + ": expected a whole number of frames from 1");
    return static_cast<int>(value.get<long long>());
}

// The text is written over the file's old bytes and the file cut to its length, rather than the
// file truncated first: a file truncated to nothing and written again is flushed to the disk when
// it is closed (the file system guards against a crash leaving it empty), which made writing the
// two outputs of a short run cost more than the module's whole start.
// Writes the parts one after the other as the file's whole content.
void WriteText(const fs::path& path, std::initializer_list<std::string_view> parts) {
    fs::create_directories(path.parent_path());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) throw ScenarioError("cannot write " + path.string());
    bool ok = true;
    size_t total = 0;
    for (std::string_view text : parts) {
        for (size_t done = 0; ok && done < text.size();) {
            const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
            if (n < 0 && errno == EINTR) continue;
            ok = n > 0;
            if (ok) done += static_cast<size_t>(n);
        }
        total += text.size();
    }
    ok = ok && ::ftruncate(fd, static_cast<off_t>(total)) == 0;
    ok = ::close(fd) == 0 && ok;
    if (!ok) throw ScenarioError("cannot write " + path.string());
}

// A dump's file name stays inside the output folder.
fs::path OutputFile(const fs::path& outDir, const std::string& name, const std::string& where) {
    const fs::path rel(name);
    if (name.empty() || rel.is_absolute()) throw ScenarioError(where + ": a file name inside the output folder");
    // The test goes part by part, so "a/../b.json" is refused but "a..b.json" is accepted, because
    // there the dots are only a piece of a longer name.
    for (const auto& part : rel)
        if (part == "..") throw ScenarioError(where + ": a file name inside the output folder");
    return outDir / rel;
}

// Writes a dump the module handed out (and frees it); a missing dump is the step's failure.
void WriteDump(char* text, const fs::path& file, const std::string& failure) {
    if (!text) throw ScenarioError(failure);
    {
        // A scene's dump runs to megabytes: written as the module gave it, not copied.
        const std::unique_ptr<char, void (*)(char*)> owned(text, orvex_free_string);
        WriteText(file, {owned.get(), "\n"});
    }
    // Making the dump of a large scene (1 600 objects in the palace) took megabytes of small
    // blocks that are free again now, spread through the heap where the allocator keeps them. The
    // player gives those pages back, so that the memory a tour is measured at is the tour's, not
    // that of its dump steps, which a device never runs. (The player's own step: the module
    // never trims the host's allocator.)
    malloc_trim(0);
}

// One line of an AR trace and the game time it acts at.
struct TraceLine {
    double t = 0;
    std::string text;
    size_t number = 0;
};

// The lines of an AR trace file, in order; blank lines are skipped.
std::vector<TraceLine> ReadTrace(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScenarioError("cannot read the AR trace " + path);
    std::vector<TraceLine> lines;
    std::string text;
    for (size_t number = 1; std::getline(in, text); ++number) {
        if (text.find_first_not_of(" \t\r") == std::string::npos) continue;
        const json line = json::parse(text, nullptr, false);
        const std::string where = path + " line " + std::to_string(number);
        if (line.is_discarded() || !line.is_object()) throw ScenarioError(where + ": not a JSON object");
        const double t = Number(Require(line, "t", where), where);
        if (!lines.empty() && t < lines.back().t) throw ScenarioError(where + ": \"t\" goes back in time");
        lines.push_back({t, text, number});
    }
    return lines;
}

class Runner {
public:
    Runner(OrvexModule* module, double step, fs::path outDir, long maxFrames, std::vector<TraceLine> trace, std::string tracePath)
        : module(module),
          step(step),
          outDir(std::move(outDir)),
          maxFrames(maxFrames),
          trace(std::move(trace)),
          tracePath(std::move(tracePath)) {}

    void Run(const json& steps) {
        if (!steps.is_array()) throw ScenarioError("\"steps\" must be an array");
        // Steps are counted from 1 in messages, so steps[0] is reported as "step 1". The first
        // step that throws ends the run, and later ones are not tried.
        for (size_t i = 0; i < steps.size(); ++i) RunStep(steps[i], "step " + std::to_string(i + 1));
    }

private:
    // The network is instant in game time: before each frame the player waits in real time, no
    // game time passing, until every request in flight has its answer (or failure), which then
    // reaches the module in this frame. So an answer always arrives in the frame after its
    // request went out, whatever the speed of the machine and of the network, and a scenario
    // gives the same outputs on every run. A request that is still unanswered after
    // FRAME_NETWORK_WAIT is left to arrive in a later frame.
    void Frame() {
        if (maxFrames > 0 && ++framesRun > maxFrames)
            throw ScenarioError("the run takes more than " + std::to_string(maxFrames) + " frames");
        (void)AwaitNetwork(SteadyClock::now() + FRAME_NETWORK_WAIT);
        // The frames run faster than a display shows them: the workers get the time a frame
        // interval would give them, outside the frame (what they hand over is taken at a set frame).
        (void)orvex_wait_workers(module, static_cast<int>(std::lround(step * 1000.0)));
        FeedTrace();
        if (orvex_frame(module, step) != ORVEX_OK) throw ScenarioError("the module failed to run a frame");
    }

    // The trace's lines up to the game time of the frame about to run, as the AR runtime's feed.
    void FeedTrace() {
        if (tracePath.empty()) return;
        const double frameTime = orvex_time(module) + step;
        for (; nextTraceLine < trace.size() && trace[nextTraceLine].t <= frameTime + 1e-9; ++nextTraceLine) {
            const TraceLine& line = trace[nextTraceLine];
            if (orvex_ar_feed_trace_line(module, line.text.c_str()) != ORVEX_OK)
                throw ScenarioError(tracePath + " line " + std::to_string(line.number) + ": the module refused it (see the log)");
        }
    }

    // False when requests are still on the network at `until`.
    bool AwaitNetwork(SteadyClock::time_point until) {
        // The clock is read only after a poll, so even a deadline that has already passed still
        // gives the network one poll of up to 20 ms.
        while (orvex_wait_network(module, NETWORK_POLL_MS) > 0)
            if (SteadyClock::now() >= until) return false;
        return true;
    }

    void Touch(int id, OrvexTouchPhase phase, float x, float y) { orvex_touch(module, id, phase, x, y); }

    void RunStep(const json& s, const std::string& where) {
        if (!s.is_object() || s.size() != 1) throw ScenarioError(where + ": a step is an object with one key");
        const std::string kind = s.begin().key();
        const json& v = s.begin().value();
        const std::string at = where + " (" + kind + ")";
        if (kind == "host") {
            const std::string object = Text(Require(v, "object", at), at);
            const std::string method = Text(Require(v, "method", at), at);
            std::string arg;
            if (v.contains("arg")) arg = v.at("arg").is_string() ? v.at("arg").get<std::string>() : v.at("arg").dump();
            orvex_send_message(module, object.c_str(), method.c_str(), arg.c_str());
            Frame();
        } else if (kind == "wait") {
            const double seconds = Number(v, at);
            if (!(seconds >= 0) || seconds / step > MAX_STEP_FRAMES)
                throw ScenarioError(at + ": a wait from 0 to " + std::to_string(MAX_STEP_FRAMES) + " frames");
            const long frames = std::lround(seconds / step);
            for (long i = 0; i < frames; ++i) Frame();
        } else if (kind == "settle") {
            // Frames until no web request is in flight, waiting for the network in real time
            // before each (see Frame); the limit is wall-clock seconds of waiting.
            const double limit = Number(v, at);
            if (limit < 0) throw ScenarioError(at + ": negative limit");
            const auto deadline =
                SteadyClock::now() + std::chrono::duration_cast<SteadyClock::duration>(std::chrono::duration<double>(limit));
            if (!AwaitNetwork(deadline)) throw ScenarioError(at + ": requests still in flight");
            Frame();
            while (orvex_pending_requests(module) > 0) {
                // The clock is read here too, for a module that sends a new request every frame.
                if (!AwaitNetwork(deadline) || SteadyClock::now() >= deadline) throw ScenarioError(at + ": requests still in flight");
                Frame();
            }
        } else if (kind == "ar") {
            // With a trace the trace is the AR runtime: the simulated room's steps do not apply.
            if (tracePath.empty()) RunArStep(v, at);
        } else if (kind == "frames") {
            const int n = FrameCountOf(v, at);
            for (int i = 0; i < n; ++i) Frame();
        } else if (kind == "touches") {
            if (!v.is_array()) throw ScenarioError(at + ": expected a list of touches");
            for (const json& t : v) {
                const auto phase = ParsePhase(Text(Require(t, "phase", at), at));
                if (!phase) throw ScenarioError(at + ": unknown touch phase");
                const json& id = Require(t, "id", at);
                if (!id.is_number_integer()) throw ScenarioError(at + ": a touch id is an integer");
                Touch(id.get<int>(), *phase, Pixels(Require(t, "x", at), at), Pixels(Require(t, "y", at), at));
            }
            Frame();
        } else if (kind == "tap") {
            const auto [x, y] = Point(v, at);
            Tap(x, y);
        } else if (kind == "drag") {
            const auto [x0, y0] = Point(Require(v, "from", at), at);
            const auto [x1, y1] = Point(Require(v, "to", at), at);
            const int n = v.contains("frames") ? FrameCountOf(v.at("frames"), at) : 10;
            Touch(0, ORVEX_TOUCH_BEGAN, x0, y0);
            Frame();
            for (int i = 1; i <= n; ++i) {
                const float k = static_cast<float>(i) / static_cast<float>(n);
                Touch(0, ORVEX_TOUCH_MOVED, x0 + (x1 - x0) * k, y0 + (y1 - y0) * k);
                Frame();
            }
            Touch(0, ORVEX_TOUCH_ENDED, x1, y1);
            Frame();
        } else if (kind == "pinch") {
            const std::pair<float, float> center = Point(Require(v, "center", at), at);
            const float cx = center.first, cy = center.second;
            const float d0 = Pixels(Require(v, "from", at), at);
            const float d1 = Pixels(Require(v, "to", at), at);
            const int n = v.contains("frames") ? FrameCountOf(v.at("frames"), at) : 10;
            // Two fingers on a horizontal line through the centre, d apart.
            auto place = [&](OrvexTouchPhase phase, float d) {
                Touch(0, phase, cx - d / 2, cy);
                Touch(1, phase, cx + d / 2, cy);
            };
            place(ORVEX_TOUCH_BEGAN, d0);
            Frame();
            for (int i = 1; i <= n; ++i) {
                place(ORVEX_TOUCH_MOVED, d0 + (d1 - d0) * static_cast<float>(i) / static_cast<float>(n));
                Frame();
            }
            place(ORVEX_TOUCH_ENDED, d1);
            Frame();
        } else if (kind == "click") {
            const std::string name = Text(v, at);
            float x = 0, y = 0;
            if (orvex_ui_element_center(module, name.c_str(), &x, &y) != ORVEX_OK)
                throw ScenarioError(at + ": no UI element \"" + name + "\"");
            Tap(x, y);
        } else if (kind == "orientation") {
            const auto o = ParseOrientation(Text(v, at));
            if (!o) throw ScenarioError(at + ": unknown orientation");
            orvex_set_orientation(module, *o);
        } else if (kind == "platform") {
            const auto p = ParsePlatform(Text(v, at));
            if (!p) throw ScenarioError(at + ": unknown platform");
            orvex_set_platform(module, *p);
        } else if (kind == "screen") {
            const auto [w, h] = ScreenSize(v, at);
            if (orvex_set_screen_size(module, w, h) != ORVEX_OK) throw ScenarioError(at + ": bad screen size");
        } else if (kind == "dump_ui") {
            const fs::path file = OutputFile(outDir, Text(v, at), at);
            WriteDump(orvex_dump_ui(module), file, at + ": the UI could not be dumped");
        } else if (kind == "screenshot") {
            // The frame drawn last (the player draws only with a renderer; see RunScenario).
            const fs::path file = OutputFile(outDir, Text(v, at), at);
            fs::create_directories(file.parent_path());
            if (orvex_write_screenshot(module, file.string().c_str()) != ORVEX_OK)
                throw ScenarioError(at + ": the screenshot could not be written");
        } else if (kind == "dump_scene") {
            const fs::path file = OutputFile(outDir, Text(v, at), at);
            WriteDump(orvex_dump_scene(module), file, at + ": the scene could not be dumped");
        } else {
            throw ScenarioError(at + ": unknown step");
        }
    }

    static std::array<float, 3> Vec3Of(const json& value, const std::string& where) {
        if (!value.is_array() || value.size() != 3) throw ScenarioError(where + ": expected [x, y, z]");
        std::array<float, 3> out{};
        // Each component passes through Pixels, so the limit of one million either way applies to
        // rotations as well as positions.
        for (size_t i = 0; i < 3; ++i) out[i] = Pixels(value[i], where);
        return out;
    }

    static uint64_t PlaneId(const json& value, const std::string& where) {
        // Only non-negative integers pass: -1 and 1.0 are both refused.
        if (!value.is_number_unsigned()) throw ScenarioError(where + ": a plane id is a whole number");
        return value.get<uint64_t>();
    }

    // The simulated AR room: {"ar": {"addPlane": {...}}} and the other actions, one per step.
    void RunArStep(const json& v, const std::string& at) {
        if (!v.is_object() || v.size() != 1) throw ScenarioError(at + ": one AR action per step");
        const std::string action = v.begin().key();
        const json& a = v.begin().value();
        // Each branch stores its result here, and the check after the chain reports a failure with
        // the action's name. A new action should set rc too, or its failure goes unnoticed.
        OrvexResult rc = ORVEX_OK;
        if (action == "addPlane") {
            const auto c = Vec3Of(Require(a, "center", at), at);
            // Rotation and size are optional: a plane without them is unrotated and measures 1 by
            // 1.
            const auto r = a.contains("rotation") ? Vec3Of(a.at("rotation"), at) : std::array<float, 3>{0, 0, 0};
            const auto [w, d] = a.contains("size") ? Point(a.at("size"), at) : std::pair<float, float>{1, 1};
            uint64_t id = 0;
            rc = orvex_ar_add_plane(module, c[0], c[1], c[2], r[0], r[1], r[2], w, d, &id);
        } else if (action == "movePlane") {
            const auto c = Vec3Of(Require(a, "center", at), at);
            rc = orvex_ar_move_plane(module, PlaneId(Require(a, "id", at), at), c[0], c[1], c[2]);
        } else if (action == "tiltPlane") {
            const auto r = Vec3Of(Require(a, "rotation", at), at);
            rc = orvex_ar_tilt_plane(module, PlaneId(Require(a, "id", at), at), r[0], r[1], r[2]);
        } else if (action == "removePlane") {
            // Here the value is the id itself, as in {"removePlane": 3}, while movePlane and
            // tiltPlane take an object with an "id" key.
            rc = orvex_ar_remove_plane(module, PlaneId(a, at));
        } else if (action == "device") {
            const auto p = Vec3Of(Require(a, "position", at), at);
            // A device pose without a rotation gets 45, 0, 0, unlike a plane, which gets zeros.
            const auto r = a.contains("rotation") ? Vec3Of(a.at("rotation"), at) : std::array<float, 3>{45, 0, 0};
            rc = orvex_set_device_pose(module, p[0], p[1], p[2], r[0], r[1], r[2]);
        } else if (action == "detectionDelay") {
            rc = orvex_ar_set_detection_delay(module, static_cast<float>(Number(a, at)));
        } else {
            throw ScenarioError(at + ": unknown AR action \"" + action + "\"");
        }
        if (rc != ORVEX_OK) throw ScenarioError(at + ": " + action + " failed (code " + std::to_string(rc) + ")");
    }

    // A tap: the finger comes down in one frame and lifts in the next, at the same place.
    void Tap(float x, float y) {
        Touch(0, ORVEX_TOUCH_BEGAN, x, y);
        Frame();
        Touch(0, ORVEX_TOUCH_ENDED, x, y);
        Frame();
    }

    OrvexModule* module;
    double step;
    fs::path outDir;
    long maxFrames = 0;
    long framesRun = 0;
    std::vector<TraceLine> trace;
    std::string tracePath;
    size_t nextTraceLine = 0;
};

// Drawing costs time, so the player draws only for scenarios that take screenshots (or when told).
bool HasScreenshotStep(const json& steps) {
    // Malformed steps are skipped without an error here, because the Runner reports them with
    // their position once it reaches them.
    if (!steps.is_array()) return false;
    for (const json& step : steps)
        if (step.is_object() && step.contains("screenshot")) return true;
    return false;
}

std::string DefaultPath(const char* relative) { return (fs::path(ORVEX_SOURCE_DIR) / relative).string(); }

}  // namespace

int RunScenario(const PlayerOptions& options) {
    json scenario;
    {
        std::ifstream in(options.scenarioPath, std::ios::binary);
        if (!in) {
            std::cerr << "orvex-player: cannot read " << options.scenarioPath << "\n";
            return 2;
        }
        std::stringstream text;
        text << in.rdbuf();
        scenario = json::parse(text.str(), nullptr, false);
        if (scenario.is_discarded()) {
            std::cerr << "orvex-player: " << options.scenarioPath << " is not JSON\n";
            return 2;
        }
    }
    if (scenario.is_array()) scenario = json{{"steps", scenario}};
    if (!scenario.is_object() || !scenario.contains("steps")) {
        std::cerr << "orvex-player: a scenario is an object with \"steps\" (or a list of steps)\n";
        return 2;
    }

    OrvexSettings settings;
    orvex_default_settings(&settings);
    PlayerHost host;
    host.Install(settings);
    double fps = 60;
    std::string platformName = "other";
    std::string orientationName = "portrait";
    try {
        if (scenario.contains("platform")) platformName = Text(scenario["platform"], "platform");
        if (scenario.contains("orientation")) orientationName = Text(scenario["orientation"], "orientation");
        if (scenario.contains("fps")) fps = Number(scenario["fps"], "fps");
        if (scenario.contains("seed")) {
            if (!scenario["seed"].is_number_unsigned()) throw ScenarioError("seed: a whole number");
            settings.randomSeed = scenario["seed"].get<unsigned long long>();
        }
        if (scenario.contains("screen")) {
            const auto [w, h] = ScreenSize(scenario["screen"], "screen");
            settings.screenWidth = w;
            settings.screenHeight = h;
        }
    } catch (const std::exception& e) {
        std::cerr << "orvex-player: " << e.what() << "\n";
        return 2;
    }
    if (options.platform) platformName = *options.platform;
    if (options.fps) fps = *options.fps;
    if (options.seed) settings.randomSeed = *options.seed;
    if (options.screenWidth) settings.screenWidth = *options.screenWidth;
    if (options.screenHeight) settings.screenHeight = *options.screenHeight;
    const auto platform = ParsePlatform(platformName);
    const auto orientation = ParseOrientation(orientationName);
    if (!platform || !orientation || !(fps > 0 && fps <= 1000)) {
        std::cerr << "orvex-player: unknown platform or orientation, or fps outside (0, 1000]\n";
        return 2;
    }
    settings.platform = *platform;
    settings.orientation = *orientation;

    const fs::path outDir(options.outDir);
    std::error_code ec;
    fs::create_directories(outDir, ec);
    const std::string cacheDir = options.cacheDir.empty() ? (outDir / "cache").string() : options.cacheDir;
    const std::string persistentDir = (outDir / "persistent").string();
    const std::string configFile = options.configFile.empty() ? DefaultPath("config/development.json") : options.configFile;
    const std::string resourceDir = options.resourceDir.empty() ? DefaultPath("module/resources") : options.resourceDir;
    settings.cacheDir = cacheDir.c_str();
    settings.persistentDir = persistentDir.c_str();
    settings.configFile = configFile.c_str();
    settings.resourceDir = resourceDir.c_str();
    settings.caFile = options.caFile.empty() ? nullptr : options.caFile.c_str();

    // The player draws with the OpenGL renderer when a scenario asks for frames.
    desktop::render::InstallGlRenderer();
    OrvexModule* module = nullptr;
    const OrvexResult created = orvex_create(&settings, &module);
    int exitCode = 0;
    if (created != ORVEX_OK) {
        std::cerr << "orvex-player: the module could not be created (code " << created << ")\n";
        for (const auto& line : host.LogLines()) std::cerr << line << "\n";
        exitCode = 3;
    } else if (options.allowRenderer && (options.render || HasScreenshotStep(scenario["steps"])) &&
               orvex_attach_renderer(module, ORVEX_RENDER_OFFSCREEN | (options.desktopGl ? ORVEX_RENDER_DESKTOP_GL : 0)) != ORVEX_OK) {
        std::cerr << "orvex-player: no renderer could be attached (no off-screen OpenGL)\n";
        for (const auto& line : host.LogLines()) std::cerr << line << "\n";
        orvex_destroy(module);
        exitCode = 3;
    } else if (!options.recordArPath.empty() && orvex_ar_record_trace(module, options.recordArPath.c_str()) != ORVEX_OK) {
        std::cerr << "orvex-player: cannot write the AR trace " << options.recordArPath << "\n";
        orvex_destroy(module);
        exitCode = 2;
    } else {
        host.Attach(module);
        try {
            std::vector<TraceLine> trace;
            if (!options.arTracePath.empty()) trace = ReadTrace(options.arTracePath);
            Runner(module, 1.0 / fps, outDir, options.maxFrames, std::move(trace), options.arTracePath).Run(scenario["steps"]);
        } catch (const std::exception& e) {
            std::cerr << "orvex-player: " << e.what() << "\n";
            exitCode = 2;
        }
        orvex_destroy(module);
    }

    std::string calls, log;
    for (const auto& line : host.CallLines()) calls += line + "\n";
    for (const auto& line : host.LogLines()) log += line + "\n";
    try {
        WriteText(outDir / "host-calls.jsonl", {calls});
        WriteText(outDir / "log.txt", {log});
    } catch (const std::exception& e) {
        std::cerr << "orvex-player: " << e.what() << "\n";
        return 2;
    }
    return exitCode;
}

}  // namespace player
