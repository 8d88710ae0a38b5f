#pragma once
// One opening of the module by the desktop host, from the launcher's choices to "finish": the
// module is created on the C API, and the host follows the scene entry every experience uses —
// wait for "StartSceneIsOk", name the experience's scene, wait for its ready message, hand over
// the experience's JSON — and reacts to what the module asks of it ("SetLandscape" turns the
// screen, "finish" closes the session).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/orvex.h"
#include "desktop/app/HostBridge.h"
#include "engine/core/Result.h"

namespace desktop::app {

// How the host enters an experience: a row of the module's scene table as the C API lists it
// (orvex_scene_info, orvex_scene_hosting), in the table's order. The start scene is no experience.
struct ExperienceEntry {
    const char* label;         // shown in the launcher
    const char* scene;         // the argument of StartSceneName
    const char* readyMessage;  // sent by the scene's controller when it has started
    const char* object;        // the object that takes the experience's JSON
    const char* method;        // its entry point
    OrvexHandOver handOver;    // what that JSON is: the session or a model description
    bool hidesHoldingPage;     // the scene sends "hideLoading" once its content is up
};
const std::vector<ExperienceEntry>& Experiences();
// The experience at an index of Experiences() (the first one past the end).
const ExperienceEntry& EntryOf(size_t experience);
// The index of the first experience whose scene name starts with `key`, in any letter case
// ("world" for "WorldWindow", "showcase" for "Showcase"), or none.
std::optional<size_t> ExperienceNamed(std::string_view key);

// A session the host can open: the development gateway's seeded users, from the deployment
// settings file.
struct SessionUser {
    std::string label;
    std::string userId;
    std::string token;
};

// What the host reads from the deployment settings file (the users and the content address).
struct HostConfig {
    std::vector<SessionUser> users;
    std::string contentBaseUrl;
    std::string gatewayUrl;  // the address the module posts to (its debug stage, as the development gateway)

    static engine::Result<HostConfig> Load(const std::string& configFile);
};

// The showcase model the host opens: a model description (as the gateway gives it) in which
// "{content}" stands for the content address.
engine::Result<std::string> LoadShowcaseModel(const std::string& path, const std::string& contentBaseUrl);

enum class ScreenLayout { Portrait, Landscape };

struct SessionChoice {
    size_t experience = 0;  // an index of Experiences()
    size_t user = 0;
    bool debug = false;
    OrvexPlatform platform = ORVEX_PLATFORM_ANDROID;
    ScreenLayout layout = ScreenLayout::Portrait;
};

struct SessionSettings {
    std::string configFile;
    std::string resourceDir;
    std::string cacheDir;
    std::string persistentDir;
    std::string galleryDir;
    std::string caFile;         // optional
    std::string showcaseModel;  // the model description handed to the showcase
    int phoneWidth = 1170;      // the phone's screen held upright, pixels
    int phoneHeight = 2532;
    uint64_t seed = 1;
    // Hears every line of the host's log as it is written; optional.
    std::function<void(const BridgeEntry&)> onBridgeEntry;
    // Where the engine log goes (the terminal); optional.
    std::function<void(OrvexLogLevel, const std::string&)> engineLog;
};

class HostSession {
public:
    enum class Stage { WaitingForStart, WaitingForReady, Running, Closed };

    ~HostSession();
    HostSession(const HostSession&) = delete;
    HostSession& operator=(const HostSession&) = delete;

    // Creates the module (its start scene opens; nothing runs before the first Frame).
    static engine::Result<std::unique_ptr<HostSession>> Open(const SessionSettings& settings, const HostConfig& config,
                                                             const SessionChoice& choice);

    // Runs one frame of the module, then acts on the module's notices.
    void Frame(double deltaSeconds);

    Stage GetStage() const { return stage; }
    bool Closed() const { return stage == Stage::Closed; }
    // Closes the session as the system's back action would (the module is destroyed with the session).
    void Close() { stage = Stage::Closed; }
    OrvexModule* Module() const { return module; }
    HostBridge& Bridge() { return *bridge; }
    const SessionChoice& Choice() const { return choice; }
    // The module's screen now (turned by SetLandscape or the launcher's layout).
    int ScreenWidth() const { return screenWidth; }
    int ScreenHeight() const { return screenHeight; }
    bool Landscape() const { return screenWidth > screenHeight; }
    // The host's holding page is up until the module sends "hideLoading".
    bool HoldingPage() const { return holdingPage; }

    // Sends a host message and writes it to the bridge's log.
    void Send(const std::string& object, const std::string& method, const std::string& arg);
    // Turns the screen to landscape or back upright.
    void SetLayout(ScreenLayout layout);

private:
    HostSession() = default;
    std::string EntryJson() const;

    SessionSettings settings;  // the texts the module's settings point to
    std::unique_ptr<HostBridge> bridge;
    OrvexModule* module = nullptr;
    SessionChoice choice;
    SessionUser user;
    std::string showcaseModel;
    Stage stage = Stage::WaitingForStart;
    int phoneWidth = 0, phoneHeight = 0;
    int screenWidth = 0, screenHeight = 0;
    bool holdingPage = true;
};

}  // namespace desktop::app
