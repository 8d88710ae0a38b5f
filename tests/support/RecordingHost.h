#pragma once
// A host app for tests on a real engine: it records every call the module makes of it, in order,
// as text, and keeps the diagnostics apart. Tests compare `calls` with the lines they expect:
//
//     testsupport::RecordingHost host;                 // "activity saveImage(/p.png)", "ios iOSLog(x)",
//                                                      // "log OrvexInner text", "toast text"
//     testsupport::RecordingHost host({.withKind = false, .withLogs = false});   // "saveImage(/p.png)"
//     engine.GetPlatform().SetHost(&host);
//
// With `onlyListedMethods`, the activity has only the methods in `activityMethods`: a call to
// another one is recorded and fails, as on a host app without it.

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"

namespace testsupport {

struct RecordingHostOptions {
    // "activity " and "ios " before the method or function.
    bool withKind = true;
    // The system log ("log TAG text") and toasts ("toast text") in `calls` too.
    bool withLogs = true;
    // Only the methods in `activityMethods` exist; otherwise every method does.
    bool onlyListedMethods = false;
};

class RecordingHost : public engine::HostInterface {
public:
    explicit RecordingHost(RecordingHostOptions options = {}) : options(std::move(options)) {}

    // Every call, in order, as configured above.
    std::vector<std::string> calls;
    // The diagnostics the module wrote: the Android system log's texts and the iOS log function's.
    std::vector<std::string> logLines;
    // The activity's methods, with `onlyListedMethods`.
    std::set<std::string> activityMethods;

    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    engine::Result<void> CallActivityMethod(const std::string& method, const std::optional<std::string>& arg) override {
        calls.push_back(Line("activity ", method, arg));
        if (options.onlyListedMethods && !activityMethods.count(method)) return engine::MakeError("no method " + method);
        return {};
    }
    engine::Result<void> CallIosFunction(const std::string& function, const std::optional<std::string>& arg) override {
        calls.push_back(Line("ios ", function, arg));
        if (function == "iOSLog" && arg) logLines.push_back(*arg);
        return {};
    }
    void SystemLog(const std::string& tag, const std::string& text) override {
        logLines.push_back(text);
        if (options.withLogs) calls.push_back("log " + tag + " " + text);
    }
    void SystemToast(const std::string& text) override {
        if (options.withLogs) calls.push_back("toast " + text);
    }

private:
    std::string Line(const char* kind, const std::string& name, const std::optional<std::string>& arg) const {
        return (options.withKind ? kind : "") + name + (arg ? "(" + *arg + ")" : "");
    }

    RecordingHostOptions options;
};

}  // namespace testsupport
