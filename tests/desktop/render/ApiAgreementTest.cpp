// The screenshot tours drawn through an OpenGL ES 3.0 context and through a desktop GL 3.3 core one
// agree: the headless player runs each tour twice (--gl es3, --gl gl33) against its own development
// gateway on a free loopback port, and every screenshot of one run is compared with the other's.
// Both gateways deal from one seed, so both runs show the same states: the dumps taken with each
// screenshot (the files of the same number) are the same in both runs but for the gateways'
// addresses and the texts that show the wall clock, whose rectangles are left out of the pixel
// comparison.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/io/Io.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::ReadText;

namespace {

// Two drawings of one frame agree when no more than this share of pixels differs by more than
// this many levels in any channel (rounding in the two shader compilers moves a few edge pixels).
constexpr int LEVELS = 8;
constexpr double SHARE = 0.001;
// Both runs' gateways deal from one seed, so both draw the same rounds, antiques and questions.
constexpr std::uint64_t GATEWAY_SEED = 20270102;

struct Difference {
    long pixels = 0;  // differing by more than LEVELS
    long total = 0;
    int largest = 0;
};

// `skipped`: rectangles in screen pixels (origin bottom-left, as the UI dump gives them) left out.
Difference Compare(const engine::io::Image& a, const engine::io::Image& b, const std::vector<json>& skipped) {
    struct Box {
        float x0, y0, x1, y1;
    };
    std::vector<Box> boxes;
    for (const json& r : skipped) {
        const float x = r["x"].get<float>(), y = r["y"].get<float>();
        boxes.push_back({x, y, x + r["w"].get<float>(), y + r["h"].get<float>()});
    }
    Difference d;
    d.total = static_cast<long>(a.width) * a.height;
    for (size_t i = 0; i + 2 < a.pixels.size(); i += 3) {
        const long pixel = static_cast<long>(i / 3);
        const float x = static_cast<float>(pixel % a.width) + 0.5f;
        const float y = static_cast<float>(a.height - 1 - pixel / a.width) + 0.5f;
        if (std::any_of(boxes.begin(), boxes.end(),
                        [&](const Box& box) { return x >= box.x0 && x <= box.x1 && y >= box.y0 && y <= box.y1; }))
            continue;
        int most = 0;
        for (size_t c = 0; c < 3; ++c) most = std::max(most, std::abs(int(a.pixels[i + c]) - int(b.pixels[i + c])));
        d.largest = std::max(d.largest, most);
        if (most > LEVELS) ++d.pixels;
    }
    return d;
}

struct Tour {
    const char* name;
    // A smaller screen than a phone's keeps two software-drawn tours quick where the tour's steps
    // allow it (the UI scales to it); tours that tap at screen points or turn the screen themselves
    // play on the player's default, the phone's screen (empty here).
    const char* screen;
};
// Names the tour in test listings (the default would print the pointers' bytes).
void PrintTo(const Tour& tour, std::ostream* out) { *out << tour.name; }

class ApiAgreement : public ::testing::TestWithParam<Tour> {
protected:
    // Plays the tour through one API with a gateway of its own (a tour spends the day's rounds, so
    // the second run must not meet the first one's records); the player's exit code.
    int Play(const std::string& api) {
        const fs::path dir = temp.Path() / api;
        fs::create_directories(dir / "certs");
        const std::string certs =
            "bash " + std::string(ORVEX_SOURCE_DIR) + "/scripts/devgateway-certs " + (dir / "certs").string() + " >/dev/null 2>&1";
        if (std::system(certs.c_str()) != 0) return -1;
        testsupport::DevGatewayProcess gateway({ORVEX_DEVGATEWAY_BIN, dir, ORVEX_SAMPLE_CONTENT_DIR,
                                                (dir / "certs" / "server.pem").string(), (dir / "certs" / "server.key").string(),
                                                GATEWAY_SEED});
        if (gateway.Port().empty()) {
            ADD_FAILURE() << gateway.ErrorLog();
            return -1;
        }
        origins[api] = gateway.Origin();
        const std::string scenario =
            ReadText(fs::path(ORVEX_SOURCE_DIR) / "scenarios/screenshots" / (std::string(GetParam().name) + ".json"));
        std::ofstream(dir / "tour.json") << testsupport::WithGatewayPort(scenario, gateway.Port());
        // The module's settings with the gateway's address.
        testsupport::WritePlayerSettings(dir / "config.json", gateway.Port());
        const std::string screen = GetParam().screen;
        const std::string screenOption = screen.empty() ? "" : " --screen " + screen;
        const std::string cmd = testsupport::ShellCommand(ORVEX_PLAYER) + " --scenario " + (dir / "tour.json").string() + " --out " +
                                (dir / "out").string() + " --platform android --fps 20" + screenOption + " --config " +
                                (dir / "config.json").string() + " --gl " + api + " --ca-file " + (dir / "certs" / "ca.pem").string() +
                                " 2>" + (dir / "player.err").string();
        const int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    testsupport::TempDir temp{"orvex-api-agreement"};
    // Each run's gateway address, which its dumps name in content addresses.
    std::map<std::string, std::string> origins;
};

// A text that shows the wall clock: the countdown to the treasure hunt's daily reset under its
// start button ("20:50:21 后重置", "05:09 后重置").
bool ShowsTheClock(const std::string& text) {
    static const std::regex clock("[0-9]{2}:[0-9]{2}");
    return std::regex_search(text, clock);
}

// Where two dumps first differ: a path of keys and indices with both values ("" when they are the same).
std::string FirstDifference(const json& a, const json& b, const std::string& path = "") {
    if (a.type() == b.type() && a.is_object()) {
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (!b.contains(it.key())) return path + "/" + it.key() + ": only in the first";
            const std::string d = FirstDifference(*it, b[it.key()], path + "/" + it.key());
            if (!d.empty()) return d;
        }
        for (auto it = b.begin(); it != b.end(); ++it)
            if (!a.contains(it.key())) return path + "/" + it.key() + ": only in the second";
        return "";
    }
    if (a.type() == b.type() && a.is_array() && a.size() == b.size()) {
        for (size_t i = 0; i < a.size(); ++i) {
            const std::string d = FirstDifference(a[i], b[i], path + "/" + std::to_string(i));
            if (!d.empty()) return d;
        }
        return "";
    }
    if (a == b) return "";
    const std::string left = a.dump(), right = b.dump();
    return path + ": " + left.substr(0, 120) + " / " + right.substr(0, 120);
}

// What the two runs showed with a screenshot, from the dumps written with it (the JSON files whose
// names start with its number): what differs between them but for texts that show the wall clock,
// and the screen rectangles of those texts, which are left out of the pixel comparison.
struct Shown {
    std::vector<std::string> differences;  // a dump's name, or a text's path with both values
    std::vector<json> clockTexts;          // screenRect of each
};

// A dump with its run's gateway address written as "GATEWAY" (the two gateways listen on other ports).
json ReadDump(const fs::path& file, const std::string& origin) {
    std::string text = ReadText(file);
    for (size_t at = text.find(origin); !origin.empty() && at != std::string::npos; at = text.find(origin, at))
        text.replace(at, origin.size(), "GATEWAY");
    return json::parse(text, nullptr, false);
}

// `a` and `b`: the two runs' output folders, with their gateways' addresses.
Shown CompareDumps(const fs::path& a, const std::string& originA, const fs::path& b, const std::string& originB,
                   const fs::path& screenshot) {
    Shown shown;
    const std::string number = screenshot.filename().string().substr(0, 3);  // "07-"
    for (const auto& entry : fs::directory_iterator(a)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".json" || name.rfind(number, 0) != 0) continue;
        json left = ReadDump(entry.path(), originA);
        json right = ReadDump(b / name, originB);
        const size_t before = shown.differences.size();
        if (left.contains("elements") && right.contains("elements") && left["elements"].size() == right["elements"].size()) {
            // A UI dump: the same elements, clocks aside.
            for (size_t i = 0; i < left["elements"].size(); ++i) {
                json& l = left["elements"][i];
                json& r = right["elements"][i];
                if (!l.contains("text") || !r.contains("text") || l["text"]["value"] == r["text"]["value"]) continue;
                const std::string lv = l["text"]["value"].dump(), rv = r["text"]["value"].dump();
                if (!ShowsTheClock(lv) || !ShowsTheClock(rv)) {
                    shown.differences.push_back(name + " " + l["path"].dump() + ": " + lv + " / " + rv);
                    continue;
                }
                if (l["visible"] == true) shown.clockTexts.push_back(l["screenRect"]);
                l["text"].erase("value");
                r["text"].erase("value");
            }
        }
        // Beyond the texts named above (a scene dump, or elements that differ otherwise).
        if (left != right && shown.differences.size() == before) shown.differences.push_back(name + " " + FirstDifference(left, right));
    }
    return shown;
}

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
        const Shown shown = CompareDumps(es, origins["es3"], gl, origins["gl33"], entry.path());
        std::string differences;
        for (const std::string& d : shown.differences) differences += "\n  " + d;
        EXPECT_TRUE(shown.differences.empty()) << entry.path().filename() << " shows other states:" << differences;
        const engine::io::Image a = Load(entry.path());
        const engine::io::Image b = Load(gl / entry.path().filename());
        ASSERT_GT(a.width, 0) << entry.path();
        ASSERT_EQ(b.width, a.width) << entry.path().filename();
        ASSERT_EQ(b.height, a.height) << entry.path().filename();
        const Difference d = Compare(a, b, shown.clockTexts);
        EXPECT_LE(static_cast<double>(d.pixels), SHARE * static_cast<double>(d.total))
            << entry.path().filename() << ": " << d.pixels << " of " << d.total << " pixels differ by more than " << LEVELS << " (at most "
            << d.largest << ")";
        ++compared;
    }
    std::cout << GetParam().name << ": " << compared << " screenshots compared\n";
    EXPECT_GT(compared, 0) << "the tour takes screenshots";

    // A photo taken on the way is read back from the frame: the same PNG through either API.
    const fs::path photo = "cache/ARPhoto.png";
    if (fs::exists(es / photo) || fs::exists(gl / photo)) {
        const std::string esPhoto = ReadText(es / photo), glPhoto = ReadText(gl / photo);
        EXPECT_FALSE(esPhoto.empty());
        EXPECT_TRUE(esPhoto == glPhoto) << "the photos differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Tours, ApiAgreement,
                         ::testing::Values(Tour{"showcase", "390x844"}, Tour{"fireworks", "390x844"}, Tour{"treasure", ""},
                                           Tour{"world", ""}),
                         [](const auto& info) { return std::string(info.param.name); });
