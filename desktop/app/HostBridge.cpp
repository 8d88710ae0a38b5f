/*
 * Receives the module's calls through static callbacks, which find their HostBridge again through
 * the user pointer. A host call is recorded by Add, carried out by Handle if the host knows it,
 * and echoed once its result is set. What the session or window must act on waits in the notice,
 * toast and banner lists until a Take method empties them. Engine log lines bypass the entries and
 * go straight to the settings' callback.
 */
#include "desktop/app/HostBridge.h"

#include <chrono>
#include <ctime>
#include <filesystem>
#include <system_error>
#include <utility>

#include "api/OrvexContract.h"

namespace desktop::app {

namespace fs = std::filesystem;
using orvexapi::ContractNames;

namespace {

// Notifications an iOS host receives as the text of iOSLog (scene ready, leave, loading done).
const std::set<std::string>& LoggedNotices() {
    static const std::set<std::string> names = ContractNames(ORVEX_CONTRACT_IOS_LOG_NOTICES);
    return names;
}

std::string Timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

}  // namespace

std::string UniqueGalleryPath(const std::string& dir, const std::string& prefix) {
    std::error_code ec;
    const std::string stem = prefix + "-" + Timestamp();
    fs::path target = fs::path(dir) / (stem + ".png");
    // Names have a resolution of one second, so two pictures in the same second need the number.
    // If the existence check itself fails it returns false, which ends the search.
    for (int n = 2; fs::exists(target, ec); ++n) target = fs::path(dir) / (stem + "-" + std::to_string(n) + ".png");
    return target.string();
}

std::string BridgeEntry::Describe() const {
    std::string line = "#" + std::to_string(frame) + "  ";
    if (direction == Direction::ToModule) {
        line += "→ " + name + "(" + (arg ? *arg : "") + ")";
        return line;
    }
    if (kind == "log") return line + "log " + tag + ": " + arg.value_or("");
    if (kind == "toast") return line + "toast: " + arg.value_or("");
    if (kind == "vibrate") return line + "vibrate";
    line += "← " + std::string(kind == "ios" ? "iOS " : "") + name;
    line += arg ? "(" + *arg + ")" : "()";
    // A refused iOS call without an argument in frame 12 reads "#12  ← iOS name()  [not handled]".
    if (!ok) line += "  [not handled]";
    return line;
}

HostBridge::HostBridge(BridgeSettings s) : settings(std::move(s)) {
    // Everything the module may send to the host app.
    activityMethods = ContractNames(ORVEX_CONTRACT_ACTIVITY_METHODS);
    iosFunctions = ContractNames(ORVEX_CONTRACT_IOS_FUNCTIONS);
}

void HostBridge::Install(OrvexSettings& s) {
    // The module keeps this plain pointer, so the bridge must stay at its address for as long as
    // callbacks can arrive.
    s.user = this;
    s.activityMethod = &HostBridge::OnActivity;
    s.iosFunction = &HostBridge::OnIos;
    s.systemLog = &HostBridge::OnSystemLog;
    s.systemToast = &HostBridge::OnToast;
    s.vibrate = &HostBridge::OnVibrate;
    // Installed only when there is a listener, which is why OnEngineLog can call it without
    // checking.
    s.engineLog = settings.engineLog ? &HostBridge::OnEngineLog : nullptr;
}

BridgeEntry& HostBridge::Add(Direction direction, std::string kind, std::string name, const char* arg) {
    BridgeEntry e;
    // Entries made before Attach has supplied a module carry frame 0 and time 0.
    e.frame = module ? orvex_frame_count(module) : 0;
    e.time = module ? orvex_time(module) : 0.0;
    e.direction = direction;
    e.kind = std::move(kind);
    e.name = std::move(name);
    // A null argument stays unset, which keeps it apart from an empty string.
    if (arg) e.arg = std::string(arg);
    entries.push_back(std::move(e));
    while (entries.size() > settings.logLines) entries.pop_front();
    // Dropping old entries at the front of a deque leaves references to the others valid, so
    // callers may go on filling in this entry. That needs logLines to be at least 1.
    return entries.back();
}

void HostBridge::Echo(const BridgeEntry& entry) const {
    if (settings.onEntry) settings.onEntry(entry);
}

void HostBridge::NoteMessage(const std::string& object, const std::string& method, const std::string& arg) {
    Echo(Add(Direction::ToModule, "message", object + "." + method, arg.c_str()));
}

// A name without a branch here still succeeds and becomes a notice. The notice is queued even when
// saving the photo failed; only the return value tells the module.
bool HostBridge::Handle(const std::string& name, const char* arg) {
    bool ok = true;
    if (name == "saveImage") {
        ok = arg && SavePhoto(arg);
    } else if (name == "TreasureGameShareInfo") {
        banners.push_back("Share: " + std::string(arg ? arg : ""));
    } else if (name == "OpenShoppingPage") {
        banners.push_back("The host app opens its shopping page");
    }
    notices.push_back({name, arg ? std::optional<std::string>(arg) : std::nullopt});
    return ok;
}

bool HostBridge::SavePhoto(const std::string& path) {
    std::error_code ec;
    // The error_code forms of the file functions report failure without throwing, so no filesystem
    // exception leaves through the module's C callback.
    if (!fs::is_regular_file(path, ec)) {
        banners.push_back("The photo could not be saved: " + path + " is not a file");
        return false;
    }
    // A failure here is not checked on its own; without the folder the copy below fails and
    // reports it.
    fs::create_directories(settings.galleryDir, ec);
    // The module writes every photo to the same file, so the gallery takes a copy under its own name.
    const fs::path target = UniqueGalleryPath(settings.galleryDir, "ARPhoto");
    // Without an overwrite option copy_file refuses an existing target, so an earlier photo is not
    // replaced.
    if (!fs::copy_file(path, target, ec) || ec) {
        banners.push_back("The photo could not be saved: " + ec.message());
        return false;
    }
    banners.push_back("Photo saved to the gallery: " + target.string());
    return true;
}

// The exchange leaves an empty list behind, so each item is handed out once.
std::vector<Notice> HostBridge::TakeNotices() { return std::exchange(notices, {}); }
std::vector<std::string> HostBridge::TakeToasts() { return std::exchange(toasts, {}); }
std::vector<std::string> HostBridge::TakeBanners() { return std::exchange(banners, {}); }

int HostBridge::OnActivity(void* user, const char* method, const char* arg) {
    auto* self = static_cast<HostBridge*>(user);
    BridgeEntry& entry = self->Add(Direction::ToHost, "activity", method ? method : "", arg);
    // The order matters: a null or unlisted method never reaches Handle. The result is written
    // into the stored entry before Echo, so the listener and the log panel see the same verdict.
    entry.ok = method && self->activityMethods.count(method) && self->Handle(method, arg);
    self->Echo(entry);
    return entry.ok ? 0 : 1;
}

int HostBridge::OnIos(void* user, const char* function, const char* arg) {
    auto* self = static_cast<HostBridge*>(user);
    BridgeEntry& entry = self->Add(Direction::ToHost, "ios", function ? function : "", arg);
    // A call without a name is still logged, under an empty name, and then refused.
    if (!function || !self->iosFunctions.count(function)) {
        entry.ok = false;
        self->Echo(entry);
        return 1;
    }
    const std::string name = function;
    bool ok = true;
    // iOS calls are translated to the Android method names, so Handle and the session deal with
    // one set of names. For the logged notices the argument text itself becomes the notice's name.
    // A listed function that matches no branch counts as taken and is only logged.
    if (name == "iOSScreenShotImgPath")
        ok = self->Handle("saveImage", arg);
    else if (name == "iOSTreasureGameShare")
        ok = self->Handle("TreasureGameShareInfo", arg);
    else if (arg && LoggedNotices().count(arg))
        ok = self->Handle(arg, nullptr);
    entry.ok = ok;
    self->Echo(entry);
    return ok ? 0 : 1;
}

void HostBridge::OnSystemLog(void* user, const char* tag, const char* text) {
    auto* self = static_cast<HostBridge*>(user);
    BridgeEntry& entry = self->Add(Direction::ToHost, "log", "", text);
    entry.tag = tag ? tag : "";
    self->Echo(entry);
}

void HostBridge::OnToast(void* user, const char* text) {
    auto* self = static_cast<HostBridge*>(user);
    self->Echo(self->Add(Direction::ToHost, "toast", "", text));
    // The log keeps a null text as unset, while the toast list receives an empty string.
    self->toasts.push_back(text ? text : "");
}

void HostBridge::OnVibrate(void* user) {
    auto* self = static_cast<HostBridge*>(user);
    self->Echo(self->Add(Direction::ToHost, "vibrate", "", nullptr));
    self->banners.push_back("(the phone vibrates)");
}

void HostBridge::OnEngineLog(void* user, OrvexLogLevel level, const char* text) {
    static_cast<HostBridge*>(user)->settings.engineLog(level, text ? text : "");
}

}  // namespace desktop::app
