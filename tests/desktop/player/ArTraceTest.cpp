// AR traces through the headless player: the three sample traces replayed under the three
// experiences that place on the floor, and a recorded simulated session replayed to the same
// outputs.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::ReadText;

struct Experience {
    const char* tour;        // scenarios/<tour>.json
    const char* placedDump;  // the tour's dump just after placement
    const char* placedPath;  // the placed object's path in it
};

constexpr Experience EXPERIENCES[] = {{"showcase-tour", "02-placed-scene.json", "outer"},
                                      {"fireworks-tour", "04-placed.json", "outer"},
                                      {"treasure-tour", "04-placed.json", "Palace"}};

class ArTraces : public ::testing::Test {
protected:
    void SetUp() override {
        gateway = std::make_unique<testsupport::DevGatewayProcess>(testsupport::DevGatewayProcess::Options{
            ORVEX_DEVGATEWAY_BIN, temp.Path(), ORVEX_SAMPLE_CONTENT_DIR, testsupport::TestCertificate::Get().certFile,
            testsupport::TestCertificate::Get().keyFile});
        ASSERT_FALSE(gateway->Port().empty()) << gateway->ErrorLog();
        testsupport::WritePlayerSettings(temp.Path() / "config.json", gateway->Port());
    }

    // The tour up to its placed dump, then ten seconds more and a last dump ("later.json").
    fs::path Scenario(const Experience& e) {
        json tour = json::parse(testsupport::WithGatewayPort(
            ReadText(fs::path(ORVEX_SOURCE_DIR) / "scenarios" / (std::string(e.tour) + ".json")), gateway->Port()));
        json steps = json::array();
        for (const json& step : tour["steps"]) {
            steps.push_back(step);
            if (step.contains("dump_scene") && step["dump_scene"] == e.placedDump) break;
        }
        steps.push_back({{"wait", 10}});
        steps.push_back({{"dump_scene", "later.json"}});
        tour["steps"] = steps;
        const fs::path file = temp.Path() / (std::string(e.tour) + ".json");
        std::ofstream(file) << tour.dump();
        return file;
    }

    int Play(const fs::path& scenario, const fs::path& out, const std::string& extra) {
        const std::string cmd = testsupport::ShellCommand(ORVEX_PLAYER) + " --scenario " + scenario.string() + " --out " + out.string() +
                                " --platform android --config " + (temp.Path() / "config.json").string() + " --ca-file " +
                                testsupport::TestCertificate::Get().certFile + " " + extra + " 2>" + (out.string() + ".err");
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // World positions of the active objects at `path` in a scene dump.
    static std::vector<json> Positions(const fs::path& dump, const std::string& path) {
        std::vector<json> out;
        const json scene = json::parse(ReadText(dump));
        for (const json& o : scene["objects"])
            if (o["path"] == path && o["activeInHierarchy"].get<bool>()) out.push_back(o["position"]);
        return out;
    }

    testsupport::TempDir temp{"orvex-ar-traces"};
    std::unique_ptr<testsupport::DevGatewayProcess> gateway;
};

bool Near(const json& position, double x, double y, double z) {
    return std::abs(position[0].get<double>() - x) < 1e-3 && std::abs(position[1].get<double>() - y) < 1e-3 &&
           std::abs(position[2].get<double>() - z) < 1e-3;
}

TEST_F(ArTraces, EachSampleTracePlacesEveryFloorExperienceWhereTheScreenCentreMeetsTheFloor) {
    // Every trace has the camera 1.5 m up looking 45 degrees down at the runtime's (0, 0, -1.5) once
    // the content is placed: the scene shows it at (0, 0, 1.5), and it stays there through the
    // growth, the tracking loss and the merge.
    for (const char* trace : {"floor-found-late", "tracking-lost", "floors-merging"}) {
        for (const Experience& e : EXPERIENCES) {
            SCOPED_TRACE(std::string(trace) + " on " + e.tour);
            const fs::path out = temp.Path() / (std::string(trace) + "-" + e.tour);
            const fs::path traceFile = fs::path(ORVEX_SOURCE_DIR) / "scenarios/ar-traces" / (std::string(trace) + ".jsonl");
            ASSERT_EQ(Play(Scenario(e), out, "--ar-trace " + traceFile.string()), 0) << ReadText(out.string() + ".err");
            for (const char* dump : {e.placedDump, "later.json"}) {
                bool found = false;
                for (const json& p : Positions(out / dump, e.placedPath)) found = found || Near(p, 0, 0, 1.5);
                EXPECT_TRUE(found) << dump;
            }
        }
    }
}

TEST_F(ArTraces, ARecordedSimulatedSessionReplaysToTheSameHostCallsAndDumps) {
    const Experience& e = EXPERIENCES[1];
    const fs::path scenario = Scenario(e);
    const fs::path simulated = temp.Path() / "simulated", replayed = temp.Path() / "replayed";
    const fs::path trace = temp.Path() / "session.jsonl";
    ASSERT_EQ(Play(scenario, simulated, "--record-ar " + trace.string()), 0) << ReadText(simulated.string() + ".err");
    ASSERT_EQ(Play(scenario, replayed, "--ar-trace " + trace.string()), 0) << ReadText(replayed.string() + ".err");
    // Signed requests carry the time of day; everything else is the same.
    auto calls = [](const fs::path& dir) {
        return std::regex_replace(ReadText(dir / "host-calls.jsonl"),
                                  std::regex("(x-ts - |x-nonce - |x-sign - |ts=|nonce=|sign=)[0-9a-f-]+"), "$1X");
    };
    EXPECT_EQ(calls(replayed), calls(simulated));
    for (const char* dump : {"03-loaded.json", e.placedDump, "later.json"})
        EXPECT_EQ(ReadText(replayed / dump), ReadText(simulated / dump)) << dump;
}

}  // namespace
