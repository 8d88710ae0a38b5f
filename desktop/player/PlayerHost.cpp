/*
 * Turns the module's host callbacks into text lines kept in memory, one list for host calls and
 * one for the engine log. Install must run before the module is created, since the callbacks
 * travel in its settings, and Attach after. Static functions receive the host back through the
 * user pointer, and all but the engine log go through Record.
 */
#include "desktop/player/PlayerHost.h"

#include <cmath>

#include "api/OrvexContract.h"

namespace player {

using orvexapi::ContractNames;

namespace {

nlohmann::ordered_json TextOrNull(const char* text) {
    return text ? nlohmann::ordered_json(std::string(text)) : nlohmann::ordered_json(nullptr);
}

double Rounded(double v) {
    const double r = std::round(v * 10000.0) / 10000.0;
    // A tiny negative such as -0.00001 rounds to -0.0, which equals 0.0 and would print with its
    // sign; this returns plain zero.
    return r == 0.0 ? 0.0 : r;
}

}  // namespace

PlayerHost::PlayerHost() {
    // Everything the module may send to the host app.
    activityMethods = ContractNames(ORVEX_CONTRACT_ACTIVITY_METHODS);
    iosFunctions = ContractNames(ORVEX_CONTRACT_IOS_FUNCTIONS);
}

void PlayerHost::Install(OrvexSettings& settings) {
    // The settings keep a raw pointer, so the host must stay in place and outlive the module.
    settings.user = this;
    settings.activityMethod = &PlayerHost::OnActivity;
    settings.iosFunction = &PlayerHost::OnIos;
    settings.systemLog = &PlayerHost::OnSystemLog;
    settings.systemToast = &PlayerHost::OnToast;
    settings.vibrate = &PlayerHost::OnVibrate;
    settings.engineLog = &PlayerHost::OnEngineLog;
}

void PlayerHost::Record(const char* kind, const char* name, const char* arg, const char* tag, const char* text, bool ok) {
    // The ordered type keeps keys in insertion order, and dump() without indentation escapes line
    // breaks, so each record stays on one line.
    nlohmann::ordered_json line;
    line["frame"] = module ? orvex_frame_count(module) : 0;
    line["time"] = module ? Rounded(orvex_time(module)) : 0.0;
    line["kind"] = kind;
    line["name"] = TextOrNull(name);
    line["arg"] = TextOrNull(arg);
    line["tag"] = TextOrNull(tag);
    line["text"] = TextOrNull(text);
    line["ok"] = ok;
    callLines.push_back(line.dump());
}

int PlayerHost::OnActivity(void* user, const char* method, const char* arg) {
    auto* self = static_cast<PlayerHost*>(user);
    // An unlisted method is still recorded, with ok false, and returns 1.
    const bool ok = self->activityMethods.count(method) != 0;
    self->Record("activity", method, arg, nullptr, nullptr, ok);
    return ok ? 0 : 1;
}

int PlayerHost::OnIos(void* user, const char* function, const char* arg) {
    auto* self = static_cast<PlayerHost*>(user);
    const bool ok = self->iosFunctions.count(function) != 0;
    self->Record("ios", function, arg, nullptr, nullptr, ok);
    return ok ? 0 : 1;
}

void PlayerHost::OnSystemLog(void* user, const char* tag, const char* text) {
    static_cast<PlayerHost*>(user)->Record("log", nullptr, nullptr, tag, text, true);
}

void PlayerHost::OnToast(void* user, const char* text) {
    static_cast<PlayerHost*>(user)->Record("toast", nullptr, nullptr, nullptr, text, true);
}

void PlayerHost::OnVibrate(void* user) { static_cast<PlayerHost*>(user)->Record("vibrate", nullptr, nullptr, nullptr, nullptr, true); }

void PlayerHost::OnEngineLog(void* user, OrvexLogLevel level, const char* text) {
    auto* self = static_cast<PlayerHost*>(user);
    // Indexed by level, so the order must match the enum's values; a line reads "[12] warning:
    // text".
    static const char* names[] = {"info", "warning", "error"};
    const int frame = self->module ? static_cast<int>(orvex_frame_count(self->module)) : 0;
    std::string line(1, '[');
    line.append(std::to_string(frame)).append("] ").append(names[level]).append(": ").append(text);
    self->logLines.push_back(std::move(line));
}

}  // namespace player
