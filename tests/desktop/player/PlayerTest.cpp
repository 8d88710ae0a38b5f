// The headless player end to end: scenario files in, transcripts and dumps out.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

// What one player process left behind. exitCode stays -1 unless the command ended normally; calls
// holds the lines of host-calls.jsonl, parsed, in file order.
struct PlayerRun {
    int exitCode = -1;
    fs::path out;
    std::vector<json> calls;
    std::string log;
};

using testsupport::ReadText;

class Player : public ::testing::Test {
protected:
    // Writes the scenario to <name>.json, runs the player on it through the shell and waits for it
    // to end, then reads back what it wrote to the folder <name>; its error output goes to
    // <name>.err. Nothing is asserted here, so each test checks the exit code it expects. Running
    // twice under one name plays into the same output folder.
    PlayerRun Run(const std::string& scenario, const std::string& name = "run", const std::string& extra = "") {
        const fs::path file = dir / (name + ".json");
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the player opens it.
        std::ofstream(file) << scenario;
        PlayerRun run;
        run.out = dir / name;
        const std::string cmd = testsupport::ShellCommand(ORVEX_PLAYER) + " --scenario " + file.string() + " --out " + run.out.string() +
                                " " + extra + " 2>" + (dir / (name + ".err")).string();
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status rather than the exit code itself, so it has to be
        // unpacked before it can be compared with 0 or 2.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        std::istringstream lines(ReadText(run.out / "host-calls.jsonl"));
        // An empty transcript leaves calls empty. A line that is not JSON throws out of the parse
        // and fails the test.
        for (std::string line; std::getline(lines, line);) run.calls.push_back(json::parse(line));
        run.log = ReadText(run.out / "log.txt");
        return run;
    }

    testsupport::TempDir temp{"orvex-player-test"};
    // Initialised from temp, so it must stay declared after it: members are set up in the order of
    // declaration.
    fs::path dir = temp.Path();
};

// The names of the "activity" calls in the order they were sent; other kinds, such as "ios", are
// passed over.
std::vector<std::string> ActivityNames(const PlayerRun& run) {
    std::vector<std::string> out;
    for (const auto& c : run.calls)
        if (c["kind"] == "activity") out.push_back(c["name"]);
    return out;
}

}  // namespace

TEST_F(Player, SceneEntryOrderOnAndroid) {
    const auto run = Run(R"({"platform": "android", "steps": [
        {"frames": 1},
        {"host": {"object": "StartScenePlacement", "method": "StartSceneName", "arg": "WorldWindow"}},
        {"frames": 2},
        {"dump_scene": "scene.json"}
    ]})");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(ActivityNames(run), (std::vector<std::string>{"StartSceneIsOk", "SetLandscape", "WorldWindowSceneIsOK"}));
    const json& first = run.calls.at(0);
    EXPECT_EQ(first["frame"], 1);
    // A call without an argument is written as JSON null, not as an empty string.
    EXPECT_TRUE(first["arg"].is_null());
    EXPECT_EQ(first["ok"], true);

    const json scene = json::parse(ReadText(run.out / "scene.json"));
    EXPECT_EQ(scene["scene"], "WorldWindow");
    std::vector<std::string> paths;
    for (const auto& o : scene["objects"]) paths.push_back(o["path"]);
    EXPECT_NE(std::find(paths.begin(), paths.end(), "WWPlacement"), paths.end());
    EXPECT_NE(std::find(paths.begin(), paths.end(), "PlatformManager"), paths.end()) << "the bridge survives the scene change";
}

TEST_F(Player, OtherPlatformsSendNothingToTheHostAndIosLogsThroughTheHostFunction) {
    // No platform is named in the scenario, so the command line option alone tells the two runs
    // apart.
    const std::string steps = R"({"steps": [{"frames": 2}]})";
    const auto other = Run(steps, "other", "--platform other");
    EXPECT_EQ(other.exitCode, 0);
    EXPECT_TRUE(other.calls.empty());

    const auto ios = Run(steps, "ios", "--platform ios");
    // Exactly one call, and an ASSERT, because the next lines index into the list.
    ASSERT_EQ(ios.calls.size(), 1u);
    EXPECT_EQ(ios.calls[0]["kind"], "ios");
    EXPECT_EQ(ios.calls[0]["name"], "iOSLog");
}

TEST_F(Player, BadHostMessagesAreLoggedAndTheRunGoesOn) {
    const auto run = Run(R"({"platform": "android", "steps": [
        {"host": {"object": "Nobody", "method": "StartSceneName", "arg": "Showcase"}},
        {"host": {"object": "StartScenePlacement", "method": "Nope", "arg": "x"}},
        {"host": {"object": "StartScenePlacement", "method": "StartSceneName", "arg": "NoSuchScene"}},
        {"frames": 2}
    ]})");
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_NE(run.log.find("no active object named 'Nobody'"), std::string::npos);
    EXPECT_NE(run.log.find("has no method 'Nope'"), std::string::npos);
    EXPECT_NE(run.log.find("Scene 'NoSuchScene' couldn't be loaded"), std::string::npos);
    // The start-up call is still sent after all three bad messages, and nothing follows it, since
    // no other scene was entered.
    EXPECT_EQ(ActivityNames(run), std::vector<std::string>{"StartSceneIsOk"});
}

// Text that is not JSON and JSON with unusable values must both end in exit code 2. A crash or any
// other failure code does not pass.
TEST_F(Player, MalformedScenariosAreRefusedWithExitCodeTwo) {
    const char* bad[] = {
        "not json",
        R"({"no_steps": []})",
        R"({"steps": [{"teleport": 1}]})",
        R"({"steps": [{"frames": 1.5}]})",
        R"({"steps": [{"touches": [{"id": 0, "phase": "hover", "x": 1, "y": 1}]}]})",
        R"({"steps": [{"dump_scene": "../outside.json"}]})",
        R"({"platform": "windows", "steps": []})",
        // Numbers no screen or frame count can hold.
        R"({"screen": [1e20, 5], "steps": []})",
        R"({"steps": [{"screen": [0, 800]}]})",
        R"({"steps": [{"tap": [1e300, 10]}]})",
        R"({"steps": [{"wait": 1e300}]})",
    };
    int i = 0;
    for (const char* scenario : bad) {
        // The counter gives each scenario its own files, bad0 to bad10, so one run's outputs
        // cannot be taken for another's.
        const auto run = Run(scenario, "bad" + std::to_string(i++));
        EXPECT_EQ(run.exitCode, 2) << scenario;
    }
    // The scenario with "../outside.json" is number 5 and writes to dir/bad5, so a dump that
    // followed the path would have landed here, at dir/outside.json.
    EXPECT_FALSE(fs::exists(dir / "outside.json"));
}

TEST_F(Player, TheSameScenarioAndSeedGiveByteIdenticalOutputs) {
    const std::string scenario = R"({"platform": "android", "seed": 5, "steps": [
        {"tap": [100, 200]},
        {"host": {"object": "StartScenePlacement", "method": "StartSceneName", "arg": "Showcase"}},
        {"drag": {"from": [10, 10], "to": [110, 10], "frames": 5}},
        {"pinch": {"center": [500, 800], "from": 200, "to": 300, "frames": 4}},
        {"wait": 0.25},
        {"dump_scene": "scene.json"}
    ]})";
    // The two runs write to folders of different names, so equal bytes also mean that no compared
    // file contains its own output path.
    const auto a = Run(scenario, "a");
    const auto b = Run(scenario, "b");
    ASSERT_EQ(a.exitCode, 0);
    for (const char* file : {"host-calls.jsonl", "log.txt", "scene.json"})
        EXPECT_EQ(ReadText(a.out / file), ReadText(b.out / file)) << file;
}

TEST_F(Player, ARunIntoAnEarlierRunsFolderLeavesOnlyItsOwnOutputs) {
    const std::string longer = R"({"platform": "android", "steps": [
        {"frames": 1},
        {"host": {"object": "StartScenePlacement", "method": "StartSceneName", "arg": "WorldWindow"}},
        {"frames": 3},
        {"dump_scene": "scene.json"}
    ]})";
    const std::string shorter = R"({"platform": "android", "steps": [{"frames": 2}, {"dump_scene": "scene.json"}]})";
    // The longer run fills the folder first, with a later scene and more host calls. The shorter
    // one then reuses it, and "fresh" shows what the shorter one writes into a folder of its own.
    ASSERT_EQ(Run(longer, "again").exitCode, 0);
    const auto again = Run(shorter, "again");
    const auto fresh = Run(shorter, "fresh");
    ASSERT_EQ(again.exitCode, 0);
    for (const char* file : {"host-calls.jsonl", "log.txt", "scene.json"})
        EXPECT_EQ(ReadText(again.out / file), ReadText(fresh.out / file)) << file << ": nothing of the longer run is left";
}

TEST_F(Player, ArRoomStepsAndSettle) {
    // The steps depend on their order. Plane 1 is moved without being added, so the room starts
    // with it, and the added plane is then number 2. Plane 2 must be tilted before it is removed,
    // because a step naming an unknown plane is refused, as 99 is below.
    const auto ok = Run(R"({"steps": [
        {"ar": {"detectionDelay": 0.1}},
        {"ar": {"addPlane": {"center": [0, 0.7, 1], "rotation": [0, 0, 0], "size": [1, 0.6]}}},
        {"ar": {"tiltPlane": {"id": 2, "rotation": [30, 0, 0]}}},
        {"ar": {"movePlane": {"id": 1, "center": [0, -0.1, 0]}}},
        {"ar": {"device": {"position": [0, 1.4, -0.5], "rotation": [40, 10, 0]}}},
        {"ar": {"removePlane": 2}},
        {"settle": 1.0}
    ]})",
                        "ok");
    EXPECT_EQ(ok.exitCode, 0);

    // In turn: a plane that does not exist, an unknown action, and a center with two numbers
    // instead of three.
    for (const char* bad : {R"({"steps": [{"ar": {"removePlane": 99}}]})", R"({"steps": [{"ar": {"teleport": {}}}]})",
                            R"({"steps": [{"ar": {"addPlane": {"center": [0, 0]}}}]})"}) {
        EXPECT_EQ(Run(bad, "bad").exitCode, 2) << bad;
    }
}

// A server that takes the connection and never answers: settle waits for it in wall-clock seconds,
// with game time standing still, and then stops the run.
TEST_F(Player, SettleGivesUpOnASilentServerAfterItsLimitInRealTime) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    // The port stays zero from the initialiser, so bind lets the system pick a free one.
    // getsockname reads it back afterwards for the URL.
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 8), 0);  // connections complete in the backlog; nothing is ever read
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const std::string url = "https://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/silent.glb";

    // The message argument is a string, so the model goes in as dumped JSON inside the scenario's
    // JSON. Both URL keys hold the silent address, so the request goes there whichever of them is
    // read.
    const json model = {{"modelId", "silent"}, {"config", {{"modelUrl", url}, {"modelUrlForAndroid", url}}}};
    const json scenario = {{"platform", "android"},
                           {"steps",
                            {{{"frames", 1}},
                             {{"host", {{"object", "StartScenePlacement"}, {"method", "StartSceneName"}, {"arg", "Showcase"}}}},
                             {{"frames", 2}},
                             {{"host", {{"object", "ARPlacement"}, {"method", "ShowModelUrl"}, {"arg", model.dump()}}}},
                             {{"settle", 1.0}}}}};
    const auto start = std::chrono::steady_clock::now();
    const auto run = Run(scenario.dump(), "silent");
    // Closed only after the player has ended: the backlog has to keep accepting connections for
    // the whole run, or the request would fail at once instead of hanging.
    close(listener);
    EXPECT_EQ(run.exitCode, 2);
    // Steps are counted from 1 in the message, and settle is the fifth.
    EXPECT_NE(ReadText(dir / "silent.err").find("step 5 (settle): requests still in flight"), std::string::npos)
        << ReadText(dir / "silent.err");
    // Only a lower bound, as the time also covers starting the process and the steps before
    // settle. A limit counted in game time would not hold the run for a full second here.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1)) << "the limit is wall-clock time";
}
