#pragma once
// The host side of the module's bridge, as the desktop host app implements it: it answers the
// module's Android activity methods and iOS functions the way a phone app would, shows system
// toasts, keeps photos in a gallery folder, and writes every call (both ways) to a visible log.
//
// The module calls the bridge from inside orvex_frame; nothing here calls back into the module.
// What needs the module (scene entry, turning the screen, closing it) is handed to the session as
// notices, taken after the frame.

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "api/orvex.h"

namespace desktop::app {

enum class Direction { ToHost, ToModule };

// One line of the host's log.
struct BridgeEntry {
    int64_t frame = 0;
    double time = 0;
    Direction direction = Direction::ToHost;
    // "activity", "ios", "log", "toast", "vibrate"; "message" for a host message to the module.
    std::string kind;
    std::string name;                // method, function, or "Object.Method" for a message
    std::optional<std::string> arg;  // the one text argument (log and toast: their text)
    std::string tag;                 // the system log's tag
    bool ok = true;                  // the host took the call (false: it has no such method)

    // "#frame  → saveImage(/tmp/ARPhoto.png)" and the like, for the log panel.
    std::string Describe() const;
};

// A notification from the module, whichever way the platform carried it (an Android activity
// method, or on iOS the text handed to iOSLog or the function called).
struct Notice {
    std::string name;  // "StartSceneIsOk", "SetLandscape", "finish", "hideLoading", "saveImage", ...
    std::optional<std::string> arg;
};

struct BridgeSettings {
    // Where saved photos go (created when missing).
    std::string galleryDir;
    // Hears every new log line as it is written (the app echoes them to the terminal); optional.
    std::function<void(const BridgeEntry&)> onEntry;
    // The engine log (developer diagnostics, not host calls); optional.
    std::function<void(OrvexLogLevel, const std::string&)> engineLog;
    // Kept lines of the log; older ones are dropped.
    size_t logLines = 2000;
};

// A new file name in a gallery folder: <dir>/<prefix>-YYYYMMDD-HHMMSS.png, with "-2", "-3", ...
// added when that name is taken.
std::string UniqueGalleryPath(const std::string& dir, const std::string& prefix);

class HostBridge {
public:
    explicit HostBridge(BridgeSettings settings);

    // Installs the bridge's callbacks into the module's settings (user pointer included).
    void Install(OrvexSettings& settings);
    void Attach(OrvexModule* module) { this->module = module; }

    // Records a host message going to the module (the session sends them).
    void NoteMessage(const std::string& object, const std::string& method, const std::string& arg);

    const std::deque<BridgeEntry>& Entries() const { return entries; }
    // Notices, and the module's system toasts, since the last call.
    std::vector<Notice> TakeNotices();
    std::vector<std::string> TakeToasts();
    // The host's own notices for the window, since the last call: shopping page, share information,
    // gallery saves and their failures, vibration.
    std::vector<std::string> TakeBanners();

    // What the simulated phone app has; calls to anything else fail.
    std::set<std::string> activityMethods;
    std::set<std::string> iosFunctions;

private:
    static int OnActivity(void* user, const char* method, const char* arg);
    static int OnIos(void* user, const char* function, const char* arg);
    static void OnSystemLog(void* user, const char* tag, const char* text);
    static void OnToast(void* user, const char* text);
    static void OnVibrate(void* user);
    static void OnEngineLog(void* user, OrvexLogLevel level, const char* text);

    BridgeEntry& Add(Direction direction, std::string kind, std::string name, const char* arg);
    void Echo(const BridgeEntry& entry) const;
    // The host's reaction to a notification; false when it could not do it.
    bool Handle(const std::string& name, const char* arg);
    bool SavePhoto(const std::string& path);

    BridgeSettings settings;
    OrvexModule* module = nullptr;
    std::deque<BridgeEntry> entries;
    std::vector<Notice> notices;
    std::vector<std::string> toasts;
    std::vector<std::string> banners;
};

}  // namespace desktop::app
