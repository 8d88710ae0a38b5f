// The scene table and the host contract as a host reads them through the C interface: every
// scene it lists is entered the way the table says, and calls only what the contract lists.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "api/OrvexContract.h"
#include "api/orvex.h"
#include "support/TestSupport.h"

namespace {

// Checks the scene table and the host contract against a running module. SceneTable reads the rows
// through the C interface. For each row after the start scene, and on each platform, a new Module
// starts up, gets the row's name through the start scene's entry point and records what it calls
// on the host. Those records are then compared with the rows' ready messages and the contract's
// names.
struct Calls {
    std::vector<std::string> activity;
    std::vector<std::string> ios;
};

// The destructor body destroys the module before the members go, so a call made during shutdown
// still finds the Calls record that the callbacks write to.
struct Module {
    Calls calls;
    OrvexModule* module = nullptr;
    testsupport::TempDir temp{"orvex-scene-table"};

    explicit Module(OrvexPlatform platform) {
        // Named locals, because the settings keep only pointers into them until orvex_create has
        // run.
        const std::string cache = (temp.Path() / "cache").string(), data = (temp.Path() / "data").string();
        OrvexSettings s;
        orvex_default_settings(&s);
        s.platform = platform;
        s.cacheDir = cache.c_str();
        s.persistentDir = data.c_str();
        s.user = &calls;
        // Only the method name is kept, as the checks compare names alone. Returning 0 reports the
        // call as done.
        s.activityMethod = [](void* user, const char* method, const char*) {
            static_cast<Calls*>(user)->activity.push_back(method);
            return 0;
        };
        s.iosFunction = [](void* user, const char* function, const char* arg) {
            // The argument is kept here because a notice travels as the text of iOSLog, giving for
            // example "iOSLog:StartSceneIsOk". A null argument leaves the bare function name.
            static_cast<Calls*>(user)->ios.push_back(std::string(function) + (arg ? std::string(":") + arg : ""));
            return 0;
        };
        s.systemLog = [](void*, const char*, const char*) {};
        s.systemToast = [](void*, const char*) {};
        EXPECT_EQ(orvex_create(&s, &module), ORVEX_OK);
    }
    ~Module() { orvex_destroy(module); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) orvex_frame(module, 1.0 / 60);
    }
    // Matches the object's own name, not its path, and treats an object without a name as "".
    bool HasObject(const std::string& name) {
        char* dump = orvex_dump_scene(module);
        const nlohmann::json scene = nlohmann::json::parse(dump);
        orvex_free_string(dump);
        for (const auto& object : scene["objects"])
            if (object.value("name", "") == name) return true;
        return false;
    }
};

// Asks for one row past the end as well, which must be refused, so the count is shown to be the
// table's true length. No module is needed to read it.
std::vector<OrvexSceneInfo> SceneTable() {
    std::vector<OrvexSceneInfo> scenes;
    for (size_t i = 0; i < orvex_scene_count(); ++i) {
        OrvexSceneInfo info{};
        EXPECT_EQ(orvex_scene_info(i, &info), ORVEX_OK);
        scenes.push_back(info);
    }
    OrvexSceneInfo past{};
    EXPECT_EQ(orvex_scene_info(scenes.size(), &past), ORVEX_ERROR_NOT_FOUND);
    return scenes;
}

}  // namespace

TEST(SceneTable, EveryRowSaysHowAHostShowsItAndWhatItsHandOverTakes) {
    const size_t count = orvex_scene_count();
    // With only the start row, the loop below would check nothing.
    ASSERT_GT(count, 1u);
    OrvexSceneHosting start{};
    ASSERT_EQ(orvex_scene_hosting(0, &start), ORVEX_OK);
    EXPECT_EQ(start.handOver, ORVEX_HAND_OVER_NONE);
    for (size_t i = 1; i < count; ++i) {
        OrvexSceneHosting hosting{};
        ASSERT_EQ(orvex_scene_hosting(i, &hosting), ORVEX_OK);
        // Has to stop the test, since building a std::string from a null pointer is undefined.
        ASSERT_NE(hosting.title, nullptr);
        EXPECT_GT(std::string(hosting.title).size(), 0u);
        EXPECT_NE(hosting.handOver, ORVEX_HAND_OVER_NONE) << hosting.title;
    }
    OrvexSceneHosting past{};
    EXPECT_EQ(orvex_scene_hosting(count, &past), ORVEX_ERROR_NOT_FOUND);
    // Index 0 is valid, so the missing output pointer alone causes this refusal.
    EXPECT_EQ(orvex_scene_hosting(0, nullptr), ORVEX_ERROR_ARGUMENT);
}

TEST(SceneTable, EveryListedSceneIsEnteredAsItsRowSaysOnBothPlatforms) {
    const std::vector<OrvexSceneInfo> scenes = SceneTable();
    // The start scene and four experiences. Stopping here also keeps front() off an empty vector.
    ASSERT_EQ(scenes.size(), 5u);
    EXPECT_STREQ(scenes.front().name, "Start");
    const std::set<std::string> methods = orvexapi::ContractNames(ORVEX_CONTRACT_ACTIVITY_METHODS);
    const std::set<std::string> functions = orvexapi::ContractNames(ORVEX_CONTRACT_IOS_FUNCTIONS);
    const std::set<std::string> notices = orvexapi::ContractNames(ORVEX_CONTRACT_IOS_LOG_NOTICES);
    const OrvexSceneInfo& start = scenes.front();

    // Row 0 is the start scene, through which the others are entered, so the loop begins at 1.
    for (size_t i = 1; i < scenes.size(); ++i) {
        const OrvexSceneInfo& row = scenes[i];
        {
            Module m(ORVEX_PLATFORM_ANDROID);
            // The start scene must be up before a message can reach its controller object.
            m.Frames(2);
            orvex_send_message(m.module, start.controllerObject, start.entryPoint, row.name);
            m.Frames(3);
            EXPECT_TRUE(m.HasObject(row.controllerObject)) << row.name;
            ASSERT_FALSE(m.calls.activity.empty()) << row.name;
            EXPECT_EQ(m.calls.activity.front(), start.readyMessage);
            // Only the first and last calls are pinned. Others may come between, as the world
            // window's SetLandscape does before its ready message.
            EXPECT_EQ(m.calls.activity.back(), row.readyMessage) << row.name;
            for (const std::string& call : m.calls.activity) EXPECT_TRUE(methods.count(call)) << call;
        }
        {
            Module m(ORVEX_PLATFORM_IOS);
            m.Frames(2);
            orvex_send_message(m.module, start.controllerObject, start.entryPoint, row.name);
            m.Frames(3);
            ASSERT_FALSE(m.calls.ios.empty()) << row.name;
            EXPECT_EQ(m.calls.ios.back(), std::string("iOSLog:") + row.readyMessage) << row.name;
            for (const std::string& call : m.calls.ios) {
                // Splits at the first colon. A call without an argument has none, and substr then
                // returns the whole name.
                const std::string function = call.substr(0, call.find(':'));
                EXPECT_TRUE(functions.count(function)) << call;
                if (function == "iOSLog") {
                    // If iOSLog came without text, npos + 1 would wrap to 0 and the whole line
                    // would be looked up as a notice.
                    EXPECT_TRUE(notices.count(call.substr(call.find(':') + 1))) << call;
                }
            }
        }
    }
}

// For each list the last index must give a name and the next one null, so a host can walk it by
// count or until null.
TEST(SceneTable, ContractListsEndAtTheirLength) {
    for (OrvexContractList list : {ORVEX_CONTRACT_ACTIVITY_METHODS, ORVEX_CONTRACT_IOS_FUNCTIONS, ORVEX_CONTRACT_IOS_LOG_NOTICES}) {
        const size_t count = orvex_contract_count(list);
        EXPECT_GT(count, 0u);
        EXPECT_NE(orvex_contract_name(list, count - 1), nullptr);
        EXPECT_EQ(orvex_contract_name(list, count), nullptr);
    }
    // The three lists above must all be non-empty, so 3 is none of them; an unknown list has to
    // count as empty.
    EXPECT_EQ(orvex_contract_count(static_cast<OrvexContractList>(3)), 0u);
}
