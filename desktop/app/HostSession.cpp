/*
 * Turns the deployment settings and the launcher's choice into a running module and leads it
 * through its scene entry. The experience list is built once from the C API, while the loaders
 * prepare the users and model text that Open copies into the session. Open has to succeed before
 * Frame, Send or SetLayout, which all use the module it creates. Each Frame runs the module, takes
 * the bridge's notices and may advance the stage, sending first the scene name and later the entry
 * JSON.
 */
#include "desktop/app/HostSession.h"

#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

namespace desktop::app {

using json = nlohmann::json;

namespace {

// Rows that fail a query or hand nothing over are left out, so an index into this list is not a
// scene index of the C API. Entries hold plain pointers, so the texts must outlive the list.
std::vector<ExperienceEntry> ReadSceneTable() {
    std::vector<ExperienceEntry> entries;
    for (size_t i = 0; i < orvex_scene_count(); ++i) {
        OrvexSceneInfo info{};
        OrvexSceneHosting hosting{};
        if (orvex_scene_info(i, &info) != ORVEX_OK || orvex_scene_hosting(i, &hosting) != ORVEX_OK) continue;
        // The start scene takes the name of the next scene, not an experience's JSON.
        if (hosting.handOver == ORVEX_HAND_OVER_NONE) continue;
        entries.push_back({hosting.title, info.name, info.readyMessage, info.controllerObject, info.entryPoint, hosting.handOver,
                           hosting.hidesHoldingPage != 0});
    }
    return entries;
}

char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

const std::vector<ExperienceEntry>& Experiences() {
    static const std::vector<ExperienceEntry> entries = ReadSceneTable();
    return entries;
}

const ExperienceEntry& EntryOf(size_t experience) {
    const auto& entries = Experiences();
    return experience < entries.size() ? entries[experience] : entries.front();
}

std::optional<size_t> ExperienceNamed(std::string_view key) {
    // An empty key is a prefix of every name and would otherwise pick the first experience.
    if (key.empty()) return std::nullopt;
    const auto& entries = Experiences();
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string_view scene = entries[i].scene;
        if (scene.size() < key.size()) continue;
        bool same = true;
        // Compares only as many letters as the key has: "WORLD" matches the first five of
        // "WorldWindow". Shorter scene names were skipped above, which keeps scene[c] in range.
        for (size_t c = 0; c < key.size() && same; ++c) same = Lower(scene[c]) == Lower(key[c]);
        if (same) return i;
    }
    return std::nullopt;
}

namespace {

engine::Result<std::string> ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::MakeError("cannot read " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A missing section, a missing key and a value that is not a string all give an empty text. The
// contains checks must come first, because operator[] on a const json may not be used with an
// absent key.
std::string StringAt(const json& root, const char* section, const char* key) {
    if (!root.contains(section) || !root[section].is_object()) return {};
    const json& s = root[section];
    return s.contains(key) && s[key].is_string() ? s[key].get<std::string>() : std::string();
}

}  // namespace

engine::Result<HostConfig> HostConfig::Load(const std::string& configFile) {
    auto text = ReadText(configFile);
    if (!text) return text.GetError();
    const json root = json::parse(*text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) return engine::MakeError(configFile + " is not a JSON object");
    HostConfig config;
    const SessionUser candidates[] = {
        {"experience user (consts)", StringAt(root, "consts", "userId"), StringAt(root, "consts", "token")},
        {"test user (consts test)", StringAt(root, "consts", "testUserId"), StringAt(root, "consts", "testToken")},
        {"world window user (wwconst)", StringAt(root, "wwconst", "userId"), StringAt(root, "wwconst", "token")},
    };
    // Users without an id are dropped and later ones move up: with no testUserId, the wwconst user
    // has index 1 instead of 2. An empty token does not exclude a user.
    for (const SessionUser& u : candidates)
        if (!u.userId.empty()) config.users.push_back(u);
    config.contentBaseUrl = StringAt(root, "content", "baseUrl");
    config.gatewayUrl = StringAt(root, "gateway", "debugUrl");
    if (config.users.empty()) return engine::MakeError(configFile + " names no users (consts, wwconst)");
    return config;
}

engine::Result<std::string> LoadShowcaseModel(const std::string& path, const std::string& contentBaseUrl) {
    auto text = ReadText(path);
    if (!text) return text.GetError();
    std::string model = *text;
    const std::string placeholder = "{content}";
    // The search resumes behind the inserted address, so an address that itself contained the
    // placeholder could not make the loop run forever.
    for (size_t at = model.find(placeholder); at != std::string::npos; at = model.find(placeholder, at + contentBaseUrl.size()))
        model.replace(at, placeholder.size(), contentBaseUrl);
    const auto parsed = nlohmann::ordered_json::parse(model, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return engine::MakeError(path + " is not a model description");
    return parsed.dump();  // one line, keys in the file's order
}

HostSession::~HostSession() {
    // Runs before the members are destroyed, so the bridge and the settings texts still exist
    // while the module shuts down. The module is null when Open failed to create it.
    if (module) orvex_destroy(module);
}

engine::Result<std::unique_ptr<HostSession>> HostSession::Open(const SessionSettings& settings, const HostConfig& config,
                                                               const SessionChoice& choice) {
    if (choice.user >= config.users.size()) return engine::MakeError("no such user");
    std::unique_ptr<HostSession> session(new HostSession());
    HostSession& s = *session;
    s.settings = settings;
    s.choice = choice;
    s.user = config.users[choice.user];
    s.showcaseModel = settings.showcaseModel;
    // The sizes may be given either way round: 2532x1170 is stored as width 1170 and height 2532,
    // and landscape then swaps them for the screen.
    s.phoneWidth = std::min(settings.phoneWidth, settings.phoneHeight);
    s.phoneHeight = std::max(settings.phoneWidth, settings.phoneHeight);
    const bool landscape = choice.layout == ScreenLayout::Landscape;
    s.screenWidth = landscape ? s.phoneHeight : s.phoneWidth;
    s.screenHeight = landscape ? s.phoneWidth : s.phoneHeight;
    s.bridge = std::make_unique<HostBridge>(
        BridgeSettings{.galleryDir = settings.galleryDir, .onEntry = settings.onBridgeEntry, .engineLog = settings.engineLog});

    OrvexSettings os;
    orvex_default_settings(&os);
    // The bridge fills its part of the settings before orvex_create reads them; Attach has to wait
    // until there is a module.
    s.bridge->Install(os);
    // These pointers go to the session's own copies, not to the caller's settings, so they stay
    // valid as long as the session does.
    os.cacheDir = s.settings.cacheDir.c_str();
    os.persistentDir = s.settings.persistentDir.c_str();
    os.configFile = s.settings.configFile.c_str();
    os.resourceDir = s.settings.resourceDir.empty() ? nullptr : s.settings.resourceDir.c_str();
    os.caFile = s.settings.caFile.empty() ? nullptr : s.settings.caFile.c_str();
    os.platform = choice.platform;
    os.screenWidth = s.screenWidth;
    os.screenHeight = s.screenHeight;
    os.orientation = landscape ? ORVEX_ORIENTATION_LANDSCAPE_LEFT : ORVEX_ORIENTATION_PORTRAIT;
    os.randomSeed = settings.seed;
    OrvexModule* module = nullptr;
    const OrvexResult created = orvex_create(&os, &module);
    if (created != ORVEX_OK) return engine::MakeError("the module could not be created (code " + std::to_string(created) + ")");
    s.module = module;
    s.bridge->Attach(module);
    return session;
}

std::string HostSession::EntryJson() const {
    if (EntryOf(choice.experience).handOver == ORVEX_HAND_OVER_MODEL) return showcaseModel;
    nlohmann::ordered_json session;
    session["userId"] = user.userId;
    session["token"] = user.token;
    session["isDebug"] = choice.debug;
    return session.dump();
}

void HostSession::Send(const std::string& object, const std::string& method, const std::string& arg) {
    // Logged before sending, so that entries caused by the call itself come after the message.
    bridge->NoteMessage(object, method, arg);
    orvex_send_message(module, object.c_str(), method.c_str(), arg.c_str());
}

void HostSession::SetLayout(ScreenLayout layout) {
    const bool landscape = layout == ScreenLayout::Landscape;
    // Computed from the upright phone size rather than by swapping, so asking for the same layout
    // twice changes nothing.
    screenWidth = landscape ? phoneHeight : phoneWidth;
    screenHeight = landscape ? phoneWidth : phoneHeight;
    orvex_set_screen_size(module, screenWidth, screenHeight);
    orvex_set_orientation(module, landscape ? ORVEX_ORIENTATION_LANDSCAPE_LEFT : ORVEX_ORIENTATION_PORTRAIT);
}

void HostSession::Frame(double deltaSeconds) {
    if (stage == Stage::Closed) return;
    orvex_frame(module, deltaSeconds);
    const ExperienceEntry& entry = EntryOf(choice.experience);
    // The stage changes inside the loop, so a start notice and the ready message in one batch are
    // both answered. A repeated "StartSceneIsOk" or ready message no longer matches its stage and
    // sends nothing. After "finish" the rest of the batch is still read, but neither handover can
    // happen any more.
    for (const Notice& notice : bridge->TakeNotices()) {
        if (notice.name == "StartSceneIsOk" && stage == Stage::WaitingForStart) {
            Send("StartScenePlacement", "StartSceneName", entry.scene);
            stage = Stage::WaitingForReady;
        } else if (notice.name == entry.readyMessage && stage == Stage::WaitingForReady) {
            Send(entry.object, entry.method, EntryJson());
            stage = Stage::Running;
        } else if (notice.name == "SetLandscape") {
            SetLayout(ScreenLayout::Landscape);
        } else if (notice.name == "hideLoading") {
            holdingPage = false;
        } else if (notice.name == "finish") {
            stage = Stage::Closed;
        }
    }
}

}  // namespace desktop::app
