#pragma once
// The platform the module runs on: its kind, the screen, the device, the directories, and the
// host app on the other side of the bridge.

#include <optional>
#include <string>

#include "engine/core/Result.h"

namespace engine {

enum class PlatformKind { Android, IOS, Other };
enum class ScreenOrientation { Unknown, Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight, FaceUp, FaceDown };

const char* PlatformKindName(PlatformKind kind);
const char* ScreenOrientationName(ScreenOrientation orientation);
std::optional<ScreenOrientation> ParseScreenOrientation(const std::string& name);
std::optional<PlatformKind> ParsePlatformKind(const std::string& name);

// The host app as the module sees it. Calls are made on the main thread; a failing call returns an
// error (for instance: the host's activity has no method of that name).
class HostInterface {
public:
    virtual ~HostInterface() = default;
    // Android: calls the method `method` on the host's current activity, with no argument or one.
    virtual Result<void> CallActivityMethod(const std::string& method, const std::optional<std::string>& arg) = 0;
    // iOS: calls the host's native function `function`, with no argument or one.
    virtual Result<void> CallIosFunction(const std::string& function, const std::optional<std::string>& arg) = 0;
    // Android's system log (error level) with a tag.
    virtual void SystemLog(const std::string& tag, const std::string& text) = 0;
    // Android's short system toast.
    virtual void SystemToast(const std::string& text) = 0;
    virtual void Vibrate() {}
};

struct PlatformSettings {
    PlatformKind kind = PlatformKind::Other;
    int screenWidth = 1170;
    int screenHeight = 2532;
    ScreenOrientation orientation = ScreenOrientation::Portrait;
    // Where downloaded content is cached, and where the module may keep files for good.
    std::string cacheDir;
    std::string persistentDir;
};

class Platform {
public:
    explicit Platform(PlatformSettings settings) : settings(std::move(settings)) {}

    PlatformKind Kind() const { return settings.kind; }
    void SetKind(PlatformKind kind) { settings.kind = kind; }
    int ScreenWidth() const { return settings.screenWidth; }
    int ScreenHeight() const { return settings.screenHeight; }
    void SetScreenSize(int width, int height) {
        settings.screenWidth = width;
        settings.screenHeight = height;
    }
    ScreenOrientation Orientation() const { return settings.orientation; }
    void SetOrientation(ScreenOrientation value) { settings.orientation = value; }
    const std::string& CacheDir() const { return settings.cacheDir; }
    const std::string& PersistentDir() const { return settings.persistentDir; }

    // The host app; null when the module runs without one (then host calls fail quietly).
    HostInterface* Host() const { return host; }
    void SetHost(HostInterface* value) { host = value; }

    void Vibrate() {
        ++vibrations;
        if (host) host->Vibrate();
    }
    int VibrationCount() const { return vibrations; }

private:
    PlatformSettings settings;
    HostInterface* host = nullptr;
    int vibrations = 0;
};

}  // namespace engine
