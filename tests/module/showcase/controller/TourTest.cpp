// The showcase tour of the demo (scenarios/showcase-tour.json) end to end: the headless player runs
// it against the development gateway, which runs as a child process on a free loopback port and
// serves the generated sample content over HTTPS; the module verifies the gateway's certificate.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

using testsupport::ReadText;

class ShowcaseTour : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<testsupport::TempDir>("orvex-showcase-tour");
        dir = temp->Path();
        fs::create_directories(dir / "certs");
        const std::string certs =
            "bash " + std::string(ORVEX_SOURCE_DIR) + "/scripts/devgateway-certs " + (dir / "certs").string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(certs.c_str()), 0) << "certificates";
        gateway = std::make_unique<testsupport::DevGatewayProcess>(
            testsupport::DevGatewayProcess::Options{ORVEX_DEVGATEWAY_BIN, dir, ORVEX_SAMPLE_CONTENT_DIR,
                                                    (dir / "certs" / "server.pem").string(), (dir / "certs" / "server.key").string()});
        ASSERT_FALSE(gateway->Port().empty()) << gateway->ErrorLog();
    }
    void TearDown() override {
        gateway.reset();
        temp.reset();
    }

    // Runs the tour with the gateway's port (or another one in front of it) in its content
    // addresses, writing to DIR/`name`; the exit code of the player.
    int Play(const std::string& platform, std::string port = "", std::string name = "") {
        if (port.empty()) port = gateway->Port();
        const std::string scenario = ReadText(fs::path(ORVEX_SOURCE_DIR) / "scenarios/showcase-tour.json");
        std::ofstream(dir / "tour.json") << testsupport::WithGatewayPort(scenario, port);
        out = dir / (name.empty() ? platform : name);
        const std::string cmd = testsupport::ShellCommand(ORVEX_PLAYER) + " --scenario " + (dir / "tour.json").string() + " --out " +
                                out.string() + " --platform " + platform + " --ca-file " + (dir / "certs" / "ca.pem").string() + " 2>" +
                                (dir / "player.err").string();
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The active objects of a scene dump by path (several roots may share a name).
    std::multimap<std::string, json> Objects(const std::string& file) {
        std::multimap<std::string, json> objects;
        const json dump = json::parse(ReadText(out / file));
        for (const json& o : dump["objects"])
            if (o["activeInHierarchy"].get<bool>()) objects.emplace(o["path"].get<std::string>(), o);
        return objects;
    }

    std::vector<std::string> HostCalls() {
        std::vector<std::string> names;
        std::istringstream lines(ReadText(out / "host-calls.jsonl"));
        for (std::string line; std::getline(lines, line);) {
            const json call = json::parse(line);
            if (call["kind"] == "activity") names.push_back(call["name"].get<std::string>());
        }
        return names;
    }

    std::unique_ptr<testsupport::TempDir> temp;
    fs::path dir;
    fs::path out;
    std::unique_ptr<testsupport::DevGatewayProcess> gateway;
};

// The one active object at that path (null when there is none or more than one).
json One(const std::multimap<std::string, json>& objects, const std::string& path) {
    return objects.count(path) == 1 ? objects.find(path)->second : json();
}

bool Near(const json& v, std::initializer_list<double> expected, double tolerance = 1e-3) {
    size_t i = 0;
    for (double e : expected)
        if (!v.is_array() || std::abs(v[i++].get<double>() - e) > tolerance) return false;
    return true;
}

}  // namespace

TEST_F(ShowcaseTour, PlacesTurnsScalesDressesResetsAndLeaves) {
    ASSERT_EQ(Play("android"), 0) << ReadText(dir / "player.err");

    const std::vector<std::string> calls = HostCalls();
    const std::vector<std::string> expected{"StartSceneIsOk", "CarOuterSceneIsOk", "hideLoading", "finish"};
    EXPECT_EQ(calls, expected);

    // Placed at the floor point under the screen centre, a tenth of the template's size.
    auto placed = Objects("02-placed-scene.json");
    const json model = One(placed, "outer/PalaceCarriage");
    ASSERT_TRUE(model.is_object());
    EXPECT_TRUE(Near(model["position"], {0, 0, 1.5}));
    EXPECT_TRUE(Near(model["localScale"], {0.1, 0.1, 0.1}));

    // 100 pixels of drag: the pivot turns -50 degrees; a pinch from 200 to 300 pixels: x1.5.
    auto handled = Objects("03-turned-and-scaled-scene.json");
    bool turned = false;
    for (const auto& [path, o] : handled)
        if (path == "outer" && Near(o["localRotation"], {0, 310, 0})) turned = true;
    EXPECT_TRUE(turned);
    EXPECT_TRUE(Near(One(handled, "outer/PalaceCarriage")["localScale"], {0.15, 0.15, 0.15}));

    // The options: the first effect, the tray and the wish of their own packages, 2X.
    auto dressed = Objects("05-options-scene.json");
    EXPECT_TRUE(dressed.count("outer/PalaceCarriage/Effect_Sparkle"));
    EXPECT_TRUE(dressed.count("outer/tray_marble"));
    EXPECT_TRUE(dressed.count("outer/wish_xinchun"));
    EXPECT_TRUE(Near(One(dressed, "outer/PalaceCarriage")["localScale"], {0.2, 0.2, 0.2}));

    auto reset = Objects("06-reset-scene.json");
    for (const auto& [path, o] : reset) EXPECT_EQ(path.find("PalaceCarriage"), std::string::npos) << path;
    EXPECT_FALSE(reset.count("outer/tray_marble"));

    auto again = Objects("07-placed-again-scene.json");
    EXPECT_TRUE(again.count("outer/PalaceCarriage"));
}

// The tour's settle steps wait for the network in real time without running frames: over a
// network that holds every answer back, each host call comes at the same frame and game time,
// and the screens end up the same.
TEST_F(ShowcaseTour, GivesTheSameRunOverASlowNetwork) {
    ASSERT_EQ(Play("android"), 0) << ReadText(dir / "player.err");
    const fs::path fast = out;
    testsupport::SlowRelay slowNetwork(std::stoi(gateway->Port()), std::chrono::milliseconds(400));
    ASSERT_EQ(Play("android", std::to_string(slowNetwork.Port()), "slow"), 0) << ReadText(dir / "player.err");

    // Host calls but the log lines (which carry request stamps and nonces).
    auto calls = [](const fs::path& run) {
        std::vector<std::string> kept;
        std::istringstream lines(ReadText(run / "host-calls.jsonl"));
        for (std::string line; std::getline(lines, line);)
            if (json::parse(line)["kind"] != "log") kept.push_back(line);
        return kept;
    };
    EXPECT_EQ(calls(out), calls(fast));
    EXPECT_FALSE(calls(out).empty());
    for (const char* dump : {"02-placed-scene.json", "05-options-ui.json", "07-placed-again-scene.json"}) {
        std::string slowDump = ReadText(out / dump), fastDump = ReadText(fast / dump);
        // The content addresses name the relay's port instead of the gateway's.
        slowDump = std::regex_replace(slowDump, std::regex(std::to_string(slowNetwork.Port())), gateway->Port());
        EXPECT_EQ(slowDump, fastDump) << dump;
    }
}
