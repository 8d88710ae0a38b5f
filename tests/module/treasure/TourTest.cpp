// The demo's treasure hunt tour (scenarios/treasure-tour.json) end to end: the headless player
// plays one whole round against the development gateway on a free loopback port, on both phone
// platforms, and the dumps show the start screen, the deal, the settlement and the way back.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::ReadText;

// The parameter is the platform name handed to the player. Every test gets its own temp folder,
// certificates and gateway process, which the expected counters rely on: 0/3 before the round and
// 1/3 after it hold only for a gateway that has not yet served a round.
class TreasureTour : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        temp = std::make_unique<testsupport::TempDir>("orvex-treasure-tour");
        dir = temp->Path();
        fs::create_directories(dir / "certs");
        const std::string certs =
            "bash " + std::string(ORVEX_SOURCE_DIR) + "/scripts/devgateway-certs " + (dir / "certs").string() + " >/dev/null 2>&1";
        // The script's output is discarded, so its exit code is the only sign of failure. A fatal
        // assertion in SetUp also keeps the test body from running.
        ASSERT_EQ(std::system(certs.c_str()), 0);
        gateway = std::make_unique<testsupport::DevGatewayProcess>(
            testsupport::DevGatewayProcess::Options{ORVEX_DEVGATEWAY_BIN, dir, ORVEX_SAMPLE_CONTENT_DIR,
                                                    (dir / "certs" / "server.pem").string(), (dir / "certs" / "server.key").string()});
        ASSERT_FALSE(gateway->Port().empty()) << gateway->ErrorLog();
    }

    // The tour and the module's settings with the gateway's port; the player's exit code.
    int Play(const std::string& platform) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the player opens it.
        std::ofstream(dir / "tour.json") << testsupport::WithGatewayPort(
            ReadText(fs::path(ORVEX_SOURCE_DIR) / "scenarios/treasure-tour.json"), gateway->Port());
        testsupport::WritePlayerSettings(dir / "config.json", gateway->Port());
        out = dir / platform;
        const std::string cmd = testsupport::ShellCommand(ORVEX_PLAYER) + " --scenario " + (dir / "tour.json").string() + " --config " +
                                (dir / "config.json").string() + " --out " + out.string() + " --platform " + platform + " --ca-file " +
                                (dir / "certs" / "ca.pem").string() + " 2>" + (dir / "player.err").string();
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, whose exit code is meaningful only after a normal
        // exit. A player killed by a signal yields -1, which no real exit code equals.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The first element with the path wins. When none matches, the result is a null value, so a
    // text comparison fails and get<bool>() throws; either way the test fails.
    json Element(const std::string& file, const std::string& path) {
        const json dump = json::parse(ReadText(out / file));
        for (const json& e : dump["elements"])
            if (e["path"] == path) return e;
        return json();
    }

    // Members are destroyed in reverse order, so the gateway goes before the folder it works in.
    std::unique_ptr<testsupport::TempDir> temp;
    fs::path dir;
    fs::path out;
    std::unique_ptr<testsupport::DevGatewayProcess> gateway;
};

TEST_P(TreasureTour, PlaysARoundFromTheStartScreenToTheSettlementAndBack) {
    ASSERT_EQ(Play(GetParam()), 0) << ReadText(dir / "player.err");

    EXPECT_EQ(Element("01-start.json", "Canvas/background/btn_start/Text")["text"]["value"], "0/3");
    // The gateway's twelve coin boxes, one in each area.
    int boxes = 0;
    const json placed = json::parse(ReadText(out / "04-placed.json"));
    for (const json& o : placed["objects"]) {
        const std::string path = o["path"];
        // Exactly one slash means a direct child of a root object: "a/b" is counted, "a/b/c" is
        // not, so parts inside a box do not count it twice.
        if (!o["activeInHierarchy"].get<bool>() || std::count(path.begin(), path.end(), '/') != 1) continue;
        if (path.find("GoldCoin_Area") != std::string::npos) ++boxes;
    }
    EXPECT_EQ(boxes, 12);
    EXPECT_EQ(Element("09-antique.json", "Canvas/bgView/infoBgView/treasureImgView")["image"]["material"], "RoundRect");
    EXPECT_TRUE(Element("12-settlement.json", "Canvas/settleView")["activeSelf"].get<bool>());
    EXPECT_EQ(Element("12-settlement.json", "Canvas/settleView/settleBgView/againBtn/againText")["text"]["value"], "再玩一局");
    EXPECT_EQ(Element("13-back-to-start.json", "Canvas/background/btn_start/Text")["text"]["value"], "1/3");
    EXPECT_NE(ReadText(out / "host-calls.jsonl").find("engine.zolvane.game.round.end"), std::string::npos);
}

// The generator makes the platform the test's suffix, where gtest would otherwise use the index 0
// or 1.
INSTANTIATE_TEST_SUITE_P(Platforms, TreasureTour, ::testing::Values("android", "ios"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
