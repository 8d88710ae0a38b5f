// The desktop host's side of the bridge: scene entry for every experience on both platforms, the
// host's reactions to the module's calls, and the fingers the mouse makes.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "desktop/app/Fingers.h"
#include "desktop/app/HostSession.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace desktop::app;

namespace {

constexpr double DT = 1.0 / 30.0;

class HostSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings.configFile = std::string(ORVEX_SOURCE_DIR) + "/config/development.json";
        settings.resourceDir = std::string(ORVEX_SOURCE_DIR) + "/module/resources";
        settings.cacheDir = (dir / "cache").string();
        settings.persistentDir = (dir / "persistent").string();
        settings.galleryDir = (dir / "gallery").string();
        settings.phoneWidth = 390;
        settings.phoneHeight = 844;
        auto loaded = HostConfig::Load(settings.configFile);
        ASSERT_TRUE(loaded.Ok()) << loaded.ErrorMessage();
        config = *loaded;
        auto model = LoadShowcaseModel(std::string(ORVEX_SOURCE_DIR) + "/desktop/app/showcase-model.json", config.contentBaseUrl);
        ASSERT_TRUE(model.Ok()) << model.ErrorMessage();
        settings.showcaseModel = *model;
    }

    std::unique_ptr<HostSession> Open(const SessionChoice& choice) {
        auto s = HostSession::Open(settings, config, choice);
        EXPECT_TRUE(s.Ok()) << (s.Ok() ? "" : s.ErrorMessage());
        return s.Ok() ? std::move(s).Value() : nullptr;
    }
    // Runs until the experience's JSON has been handed over (or a second has passed).
    static void RunUntilRunning(HostSession& s) {
        for (int i = 0; i < 30 && s.GetStage() != HostSession::Stage::Running; ++i) s.Frame(DT);
    }

    testsupport::TempDir temp{"orvex-desktop-test"};
    fs::path dir = temp.Path();
    SessionSettings settings;
    HostConfig config;
};

// The bridge's log as "<kind> <name>(<arg>)" lines, leaving out diagnostics (the Android system
// log, and on iOS the texts of iOSLog that are not notifications).
std::vector<std::string> CallsAndMessages(HostSession& s) {
    static const std::set<std::string> notices = {"StartSceneIsOk", "CarOuterSceneIsOk",    "FireworksSceneIsOk", "TreasureSceneIsOk",
                                                  "SetLandscape",   "WorldWindowSceneIsOK", "hideLoading",        "finish"};
    std::vector<std::string> out;
    for (const BridgeEntry& e : s.Bridge().Entries()) {
        if (e.kind == "log" || (e.kind == "ios" && e.name == "iOSLog" && !notices.count(e.arg.value_or("")))) continue;
        out.push_back(e.kind + " " + e.name + "(" + e.arg.value_or("") + ")");
    }
    return out;
}

struct EntryCase {
    const char* open;  // as the command line's --open names it
    OrvexPlatform platform;
    size_t user;
    bool debug;
    std::vector<std::string> expected;  // the first calls, in order; "JSON" stands for the hand-over
};

}  // namespace

TEST(Experiences, TheLauncherListsTheModulesScenesAndTheCommandLineFindsThemByTheirNames) {
    // Every scene of the module's table but the start scene, in the table's order, with its title.
    ASSERT_EQ(Experiences().size() + 1, orvex_scene_count());
    std::vector<std::string> labels;
    for (const ExperienceEntry& e : Experiences()) labels.push_back(e.label);
    EXPECT_EQ(labels, (std::vector<std::string>{"AR model showcase", "AR fireworks", "Palace treasure hunt", "World window tour"}));
    EXPECT_EQ(EntryOf(0).handOver, ORVEX_HAND_OVER_MODEL);
    EXPECT_EQ(EntryOf(2).handOver, ORVEX_HAND_OVER_SESSION);
    // The treasure hunt keeps its own loading sheet: the host draws no holding page over it.
    EXPECT_FALSE(EntryOf(2).hidesHoldingPage);
    EXPECT_TRUE(EntryOf(3).hidesHoldingPage);

    const std::pair<const char*, std::optional<size_t>> keys[] = {
        {"showcase", 0},         {"fireworks", 1},   {"treasure", 2},          {"world", 3},          {"World", 3}, {"WORLDWINDOW", 3},
        {"start", std::nullopt}, {"", std::nullopt}, {"worlds", std::nullopt}, {"park", std::nullopt}};
    for (const auto& [key, index] : keys) EXPECT_EQ(ExperienceNamed(key), index) << key;
}

TEST_F(HostSessionTest, EachExperienceIsEnteredInTheOrderOfTheSceneEntry) {
    const EntryCase cases[] = {
        {"showcase",
         ORVEX_PLATFORM_ANDROID,
         0,
         false,
         {"activity StartSceneIsOk()", "message StartScenePlacement.StartSceneName(Showcase)", "activity CarOuterSceneIsOk()",
          "message ARPlacement.ShowModelUrl(JSON)"}},
        {"showcase",
         ORVEX_PLATFORM_IOS,
         0,
         false,
         {"ios iOSLog(StartSceneIsOk)", "message StartScenePlacement.StartSceneName(Showcase)", "ios iOSLog(CarOuterSceneIsOk)",
          "message ARPlacement.ShowModelUrl(JSON)"}},
        {"fireworks",
         ORVEX_PLATFORM_ANDROID,
         1,
         true,
         {"activity StartSceneIsOk()", "message StartScenePlacement.StartSceneName(Fireworks)", "activity FireworksSceneIsOk()",
          "message FWARPlacement.FireworksSceneAboutInfo(JSON)"}},
        {"treasure",
         ORVEX_PLATFORM_IOS,
         0,
         false,
         {"ios iOSLog(StartSceneIsOk)", "message StartScenePlacement.StartSceneName(Treasure)", "ios iOSLog(TreasureSceneIsOk)",
          "message TSARPlacement.TreasurSceneAboutInfo(JSON)"}},
        {"world",
         ORVEX_PLATFORM_ANDROID,
         2,
         true,
         {"activity StartSceneIsOk()", "message StartScenePlacement.StartSceneName(WorldWindow)", "activity SetLandscape()",
          "activity WorldWindowSceneIsOK()", "message WWPlacement.WorldWindowSceneAboutInfo(JSON)"}},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(std::string(c.open) + (c.platform == ORVEX_PLATFORM_IOS ? " on iOS" : ""));
        const std::optional<size_t> experience = ExperienceNamed(c.open);
        ASSERT_TRUE(experience);
        const bool world = std::string_view(c.open) == "world";
        auto s = Open({.experience = *experience, .user = c.user, .debug = c.debug, .platform = c.platform});
        ASSERT_NE(s, nullptr);
        RunUntilRunning(*s);
        ASSERT_EQ(s->GetStage(), HostSession::Stage::Running);

        std::vector<std::string> calls = CallsAndMessages(*s);
        std::string json;
        for (std::string& line : calls) {
            const std::string head = std::string("message ") + EntryOf(*experience).object + ".";
            if (line.rfind(head, 0) == 0) {
                const size_t open = line.find('(');
                json = line.substr(open + 1, line.size() - open - 2);
                line = line.substr(0, open) + "(JSON)";
            }
        }
        ASSERT_GE(calls.size(), c.expected.size());
        EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + static_cast<ptrdiff_t>(c.expected.size())), c.expected);

        // What is handed over: the model description, or the chosen user's session.
        const auto handed = nlohmann::json::parse(json, nullptr, false);
        ASSERT_TRUE(handed.is_object()) << json;
        if (std::string_view(c.open) == "showcase") {
            EXPECT_EQ(handed["modelId"], "sc001");
            EXPECT_EQ(handed["config"]["modelUrlForAndroid"], config.contentBaseUrl + "showcase/sc001_android.glb");
        } else {
            EXPECT_EQ(handed, nlohmann::json(
                                  {{"userId", config.users[c.user].userId}, {"token", config.users[c.user].token}, {"isDebug", c.debug}}));
        }
        // The world window asks for landscape, and the host turns the module's screen.
        EXPECT_EQ(s->Landscape(), world);
        char* ui = orvex_dump_ui(s->Module());
        ASSERT_NE(ui, nullptr);
        const auto dump = nlohmann::json::parse(ui);
        orvex_free_string(ui);
        EXPECT_EQ(dump["canvas"]["screenWidth"].get<double>() > dump["canvas"]["screenHeight"].get<double>(), world);
    }
}

TEST_F(HostSessionTest, TheHostSavesPhotosToTheGalleryAndClosesOnFinish) {
    auto s = Open({.experience = *ExperienceNamed("showcase")});
    ASSERT_NE(s, nullptr);
    RunUntilRunning(*s);
    // The bridge's own callbacks, as the module calls them.
    OrvexSettings callbacks;
    orvex_default_settings(&callbacks);
    s->Bridge().Install(callbacks);

    fs::create_directories(dir / "cache");
    const fs::path photo = dir / "cache" / "ARPhoto.png";
    std::ofstream(photo, std::ios::binary) << "first photo";
    EXPECT_EQ(callbacks.activityMethod(callbacks.user, "saveImage", photo.string().c_str()), 0);
    std::ofstream(photo, std::ios::binary) << "second photo";
    EXPECT_EQ(callbacks.iosFunction(callbacks.user, "iOSScreenShotImgPath", photo.string().c_str()), 0);
    // Each photo is kept under a name of its own, with its own contents.
    std::vector<std::string> kept;
    for (const auto& f : fs::directory_iterator(dir / "gallery")) {
        std::ifstream in(f.path(), std::ios::binary);
        kept.emplace_back((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{"first photo", "second photo"}));
    // The host says so beside the phone, never as a toast over the module's screen.
    EXPECT_TRUE(s->Bridge().TakeToasts().empty());
    const auto saved = s->Bridge().TakeBanners();
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved[0].rfind("Photo saved to the gallery: ", 0), 0u) << saved[0];
    EXPECT_NE(saved[0].find("ARPhoto-"), std::string::npos) << saved[0];

    // A photo that is not there is not taken, and the module hears of it.
    EXPECT_NE(callbacks.activityMethod(callbacks.user, "saveImage", (dir / "none.png").string().c_str()), 0);
    EXPECT_FALSE(s->Bridge().Entries().back().ok);
    const auto failed = s->Bridge().TakeBanners();
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].rfind("The photo could not be saved", 0), 0u) << failed[0];
    // Neither is a method the host app does not have.
    EXPECT_NE(callbacks.activityMethod(callbacks.user, "openCamera", nullptr), 0);

    callbacks.systemToast(callbacks.user, "调试提示");
    EXPECT_EQ(s->Bridge().TakeToasts(), (std::vector<std::string>{"调试提示"}));
    callbacks.activityMethod(callbacks.user, "TreasureGameShareInfo", "分享");
    callbacks.activityMethod(callbacks.user, "OpenShoppingPage", nullptr);
    const auto banners = s->Bridge().TakeBanners();
    ASSERT_GE(banners.size(), 2u);
    EXPECT_EQ(banners[banners.size() - 2], "Share: 分享");

    EXPECT_EQ(callbacks.activityMethod(callbacks.user, "finish", nullptr), 0);
    s->Frame(DT);
    EXPECT_TRUE(s->Closed());
}

namespace {

std::string Describe(const std::vector<TouchEvent>& events) {
    static const char* phases[] = {"began", "moved", "stationary", "ended", "cancelled"};
    std::string out;
    for (const TouchEvent& e : events)
        out += std::to_string(e.fingerId) + ":" + phases[e.phase] + "@" + std::to_string(static_cast<int>(std::lround(e.x))) + "," +
               std::to_string(static_cast<int>(std::lround(e.y))) + " ";
    return out;
}

}  // namespace

TEST(Fingers, TheMouseAndWheelMakeOneEventPerFingerAndFrame) {
    Fingers f;
    // A click inside one frame still comes down in one frame and lifts in the next.
    f.MouseDown({100, 200});
    f.MouseUp({100, 200});
    EXPECT_EQ(Describe(f.Flush(0)), "0:began@100,200 ");
    EXPECT_EQ(Describe(f.Flush(0)), "0:ended@100,200 ");
    EXPECT_EQ(Describe(f.Flush(0)), "");

    // A drag: the movement made in the frame it came down in is reported a frame later.
    f.MouseDown({10, 10});
    f.MouseMove({20, 10});
    EXPECT_EQ(Describe(f.Flush(0)), "0:began@10,10 ");
    EXPECT_EQ(Describe(f.Flush(0)), "0:moved@20,10 ");
    EXPECT_EQ(Describe(f.Flush(0)), "") << "a finger at rest sends nothing";
    f.MouseUp({30, 10});
    EXPECT_EQ(Describe(f.Flush(0)), "0:ended@30,10 ");

    // The wheel pinches two fingers around the pointer, and lifts them when it rests.
    f.Wheel({500, 500}, 1, false, 1.0);
    EXPECT_EQ(Describe(f.Flush(1.0)), "0:began@380,500 1:began@620,500 ");
    EXPECT_EQ(Describe(f.Flush(1.05)), "0:moved@362,500 1:moved@638,500 ");  // 15 % further apart
    f.Wheel({500, 500}, -1, false, 1.1);
    EXPECT_EQ(Describe(f.Flush(1.1)), "0:moved@380,500 1:moved@620,500 ");
    EXPECT_EQ(Describe(f.Flush(1.5)), "0:ended@380,500 1:ended@620,500 ");

    // With Shift the fingers turn about the pointer and keep their distance.
    f.Wheel({500, 500}, 1, true, 2.0);
    f.Flush(2.0);
    const auto turned = f.Flush(2.05);
    ASSERT_EQ(turned.size(), 2u);
    const glm::vec2 a(turned[0].x, turned[0].y), b(turned[1].x, turned[1].y);
    EXPECT_NEAR(glm::length(b - a), Fingers::GESTURE_SPREAD, 0.01);
    EXPECT_NEAR(std::atan2(b.y - a.y, b.x - a.x) * 180.0 / 3.14159265, Fingers::TURN_PER_NOTCH, 0.01);

    // A lost window cancels every finger that is down.
    f.CancelAll();
    EXPECT_EQ(Describe(f.Flush(2.1)), "0:cancelled@" + std::to_string(static_cast<int>(std::lround(a.x))) + "," +
                                          std::to_string(static_cast<int>(std::lround(a.y))) + " 1:cancelled@" +
                                          std::to_string(static_cast<int>(std::lround(b.x))) + "," +
                                          std::to_string(static_cast<int>(std::lround(b.y))) + " ");
}
