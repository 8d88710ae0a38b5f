// The screenshot tours drawn through an OpenGL ES 3.0 context and through a desktop GL 3.3 core one
// agree: the headless player runs each tour twice (--gl es3, --gl gl33) against its own development
// gateway on a free loopback port, and every screenshot of one run is compared with the other's.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>

#include "engine/io/Io.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using testsupport::ReadText;

namespace {

// Two drawings of one frame agree when no more than this share of pixels differs by more than
// this many levels in any channel (rounding in the two shader compilers moves a few edge pixels).
constexpr int LEVELS = 8;
constexpr double SHARE = 0.001;

struct Difference {
    long pixels = 0;  // differing by more than LEVELS
    long total = 0;
    int largest = 0;
};

Difference Compare(const engine::io::Image& a, const engine::io::Image& b) {
    Difference d;
    d.total = static_cast<long>(a.width) * a.height;
    for (size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        d.largest = std::max(d.largest, most);
        if (most > LEVELS) ++d.pixels;
    }
    return d;
}

class ApiAgreement : public ::testing::TestWithParam<const char*> {
protected:
    // Plays the tour through one API with a gateway of its own (a tour spends the day's rounds, so
    // the second run must not meet the first one's records); the player's exit code.
    int Play(const std::string& api) {
        const fs::path dir = temp.Path() / api;
        fs::create_directories(dir / "certs");
        const std::string certs = "bash " + std::string(ORVEX_SOURCE_DIR) + "/scripts/devgateway-certs " +
                                  (dir / "certs").string() + " >/dev/null 2>&1";
        if (std::system(certs.c_str()) != 0) return -1;
        testsupport::DevGatewayProcess gateway({ORVEX_DEVGATEWAY_BIN, dir, ORVEX_SAMPLE_CONTENT_DIR,
                                                (dir / "certs" / "server.pem").string(),
                                                (dir / "certs" / "server.key").string()});
        if (gateway.Port().empty()) {
            ADD_FAILURE() << gateway.ErrorLog();
            return -1;
        }
        std::string scenario =
            ReadText(fs::path(ORVEX_SOURCE_DIR) / "scenarios/screenshots" / (std::string(GetParam()) + ".json"));
        const std::regex address("(127\\.0\\.0\\.1|localhost):18443");
        scenario = std::regex_replace(scenario, address, "$1:" + gateway.Port());
        std::ofstream(dir / "tour.json") << scenario;
        // The module's settings with the gateway's address.
        const std::string config = ReadText(fs::path(ORVEX_SOURCE_DIR) / "config/development.json");
        std::ofstream(dir / "config.json") << std::regex_replace(config, address, "$1:" + gateway.Port());
        // A smaller screen than a phone's keeps two software-drawn tours quick where the tour's
        // steps allow it (the UI scales to it); the others are played on the phone's screen.
        const std::string screen = std::getenv("ORVEX_AGREEMENT_SCREEN") ? std::getenv("ORVEX_AGREEMENT_SCREEN") : "390x844";
        const std::string cmd = std::string(ORVEX_PLAYER) + " --scenario " + (dir / "tour.json").string() + " --out " +
                                (dir / "out").string() + " --platform android --fps 20 --screen " + screen + " --config " +
                                (dir / "config.json").string() + " --gl " + api +
                                " --ca-file " + (dir / "certs" / "ca.pem").string() + " 2>" +
                                (dir / "player.err").string();
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempDir temp{"orvex-api-agreement"};
};

engine::io::Image Load(const fs::path& file) {
    auto bytes = engine::io::ReadAllBytes(file.string());
    if (!bytes) return {};
    auto image = engine::io::DecodeImage(*bytes);
    return image ? std::move(image).Value() : engine::io::Image{};
}

}  // namespace

TEST_P(ApiAgreement, EveryScreenshotOfTheTourAgreesAndThePhotoIsTheSame) {
    ASSERT_EQ(Play("es3"), 0) << ReadText(temp.Path() / "es3" / "player.err");
    ASSERT_EQ(Play("gl33"), 0) << ReadText(temp.Path() / "gl33" / "player.err");
    const fs::path es = temp.Path() / "es3" / "out", gl = temp.Path() / "gl33" / "out";
    EXPECT_NE(ReadText(es / "log.txt").find("Renderer: llvmpipe"), std::string::npos);
    EXPECT_NE(ReadText(es / "log.txt").find("OpenGL ES 3"), std::string::npos) << "the es3 run draws through ES";
    EXPECT_EQ(ReadText(gl / "log.txt").find("OpenGL ES"), std::string::npos) << "the gl33 run draws through GL";

    int compared = 0;
    for (const auto& entry : fs::directory_iterator(es)) {
        if (entry.path().extension() != ".png") continue;
        const engine::io::Image a = Load(entry.path());
        const engine::io::Image b = Load(gl / entry.path().filename());
        ASSERT_GT(a.width, 0) << entry.path();
        ASSERT_EQ(b.width, a.width) << entry.path().filename();
        ASSERT_EQ(b.height, a.height) << entry.path().filename();
        const Difference d = Compare(a, b);
        EXPECT_LE(static_cast<double>(d.pixels), SHARE * static_cast<double>(d.total))
            << entry.path().filename() << ": " << d.pixels << " of " << d.total << " pixels differ by more than "
            << LEVELS << " (at most " << d.largest << ")";
        ++compared;
    }
    EXPECT_GT(compared, 2) << "the tour takes screenshots";

    // A photo taken on the way is read back from the frame: the same PNG through either API.
    const fs::path photo = "cache/ARPhoto.png";
    if (fs::exists(es / photo) || fs::exists(gl / photo)) {
        const std::string esPhoto = ReadText(es / photo), glPhoto = ReadText(gl / photo);
        EXPECT_FALSE(esPhoto.empty());
        EXPECT_TRUE(esPhoto == glPhoto) << "the photos differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Tours, ApiAgreement, ::testing::Values("showcase", "fireworks", "treasure", "world"),
                         [](const auto& info) { return std::string(info.param); });
