#pragma once
// The headless player's host app: it answers the module's host calls the way a phone app would and
// records every call, system log line and toast for host-calls.jsonl.

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/orvex.h"

namespace player {

class PlayerHost {
public:
    PlayerHost();

    // Installs this host's callbacks into the module settings.
    void Install(OrvexSettings& settings);
    void Attach(OrvexModule* module) { this->module = module; }

    // The activity methods the simulated phone app has; calls to others fail (and are recorded).
    std::set<std::string> activityMethods;
    std::set<std::string> iosFunctions;

    const std::vector<std::string>& CallLines() const { return callLines; }
    const std::vector<std::string>& LogLines() const { return logLines; }

private:
    static int OnActivity(void* user, const char* method, const char* arg);
    static int OnIos(void* user, const char* function, const char* arg);
    static void OnSystemLog(void* user, const char* tag, const char* text);
    static void OnToast(void* user, const char* text);
    static void OnVibrate(void* user);
    static void OnEngineLog(void* user, OrvexLogLevel level, const char* text);

    void Record(const char* kind, const char* name, const char* arg, const char* tag, const char* text, bool ok);

    OrvexModule* module = nullptr;
    std::vector<std::string> callLines;
    std::vector<std::string> logLines;
};

}  // namespace player
