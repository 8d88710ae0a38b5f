// The fireworks tour (scenarios/fireworks-tour.json) end to end: the headless player runs it
// against the development gateway serving the sample content, and its transcript and dumps show
// the list, the placed show, the countdown and the firing with their sounds, and the reset.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testsupport::ReadText;

// Plays a whole scripted session in a child process and judges it afterwards by the files it left.
// SetUp starts the gateway, Play writes the scenario and the settings with that gateway's port and
// runs the player, and the readers pull facts out of the dumps and the call log. Play has to come
// first, because it sets the output folder that the readers use.
class FireworksTour : public ::testing::Test {
protected:
    void SetUp() override {
        gateway = std::make_unique<testsupport::DevGatewayProcess>(testsupport::DevGatewayProcess::Options{
            ORVEX_DEVGATEWAY_BIN, temp.Path(), ORVEX_SAMPLE_CONTENT_DIR, testsupport::TestCertificate::Get().certFile,
            testsupport::TestCertificate::Get().keyFile});
        // An empty port counts as a gateway that did not start. The fatal failure here keeps the
        // test body from running, so no player is launched against it.
        ASSERT_FALSE(gateway->Port().empty()) << gateway->ErrorLog();
    }

    int Play(const std::string& platform) {
        const std::string scenario = ReadText(fs::path(ORVEX_SOURCE_DIR) / "scenarios/fireworks-tour.json");
        // The stream is a temporary, closed at the end of the statement, so the scenario is
        // complete on disk before the player opens it.
        std::ofstream(temp.Path() / "tour.json") << testsupport::WithGatewayPort(scenario, gateway->Port());
        // The module's settings with the gateway's address.
        testsupport::WritePlayerSettings(temp.Path() / "config.json", gateway->Port());
        out = temp.Path() / platform;
        const std::string cmd = testsupport::ShellCommand(ORVEX_PLAYER) + " --scenario " + (temp.Path() / "tour.json").string() +
                                " --out " + out.string() + " --platform " + platform + " --config " +
                                (temp.Path() / "config.json").string() + " --ca-file " + testsupport::TestCertificate::Get().certFile +
                                " 2>" + (temp.Path() / "player.err").string();
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status, not the exit code: an exit code of 3 arrives as 768
        // on Linux and has to be unpacked. A player killed by a signal has no exit code and gives
        // -1, which cannot pass for success.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // The active objects of a scene dump by path.
    std::multimap<std::string, json> Objects(const std::string& file) {
        // Siblings may share a name and so a path. The multimap keeps them all, which lets a count
        // of 1 prove that there is no second copy.
        std::multimap<std::string, json> objects;
        const json dump = json::parse(ReadText(out / file));
        // Inactive objects are left out, so a count of 0 means absent or hidden.
        for (const json& o : dump["objects"])
            if (o["activeInHierarchy"].get<bool>()) objects.emplace(o["path"].get<std::string>(), o);
        return objects;
    }
    // The controller's audio source in a scene dump.
    json Audio(const std::string& file) {
        const json dump = json::parse(ReadText(out / file));
        for (const json& o : dump["objects"])
            if (o["path"] == "FWARPlacement") return o["details"]["AudioSource"];
        // Without the controller the result is null, which equals none of the expected clips or
        // flags.
        return json();
    }
    std::vector<std::string> HostCalls() {
        std::vector<std::string> names;
        std::istringstream lines(ReadText(out / "host-calls.jsonl"));
        // The file holds one JSON object per line. Entries of other kinds are skipped and the
        // order is kept, so the result can be compared as a sequence.
        for (std::string line; std::getline(lines, line);) {
            const json call = json::parse(line);
            if (call["kind"] == "activity") names.push_back(call["name"].get<std::string>());
        }
        return names;
    }

    // Members are destroyed in reverse order, so the gateway goes before the folder it was given
    // to work in.
    testsupport::TempDir temp{"orvex-fireworks-tour"};
    fs::path out;
    std::unique_ptr<testsupport::DevGatewayProcess> gateway;
};

bool EndsWith(const std::string& text, const std::string& end) {
    // The size test comes first because the subtraction is unsigned: a text of 3 characters and an
    // end of 5 would wrap to a huge position.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

TEST_F(FireworksTour, ListsPlacesCountsDownFiresResetsAndLeaves) {
    // The dumps read below come from this run, so a failed player stops the test here and its
    // error output becomes the message.
    ASSERT_EQ(Play("android"), 0) << ReadText(temp.Path() / "player.err");
    EXPECT_EQ(HostCalls(), (std::vector<std::string>{"StartSceneIsOk", "FireworksSceneIsOk", "hideLoading", "finish"}));

    auto placed = Objects("04-placed.json");
    ASSERT_EQ(placed.count("outer/DJS_CountdownShow"), 1u);
    EXPECT_EQ(placed.count("outer/DJS_CountdownShow/Fireworks_Preview"), 0u) << "hidden at placement";
    EXPECT_EQ(Audio("04-placed.json")["loop"], true);

    EXPECT_EQ(Audio("10-countdown.json")["clip"], "Sound/countdown");
    EXPECT_EQ(Audio("10-countdown.json")["playing"], true);
    const json firing = Audio("11-firing.json");
    // The clip is compared by its end, so whatever folder or address stands before Sound/ does not
    // matter.
    EXPECT_TRUE(EndsWith(firing["clip"].get<std::string>(), "Sound/Fireworks.mp3")) << firing;
    EXPECT_EQ(firing["loop"], true);
    auto again = Objects("12-fired-again.json");
    const json animation = again.find("outer/DJS_CountdownShow")->second["details"]["Animation"];
    EXPECT_EQ(animation["clip"], "Fire");
    EXPECT_EQ(animation["playing"], true);
    // A time this close to zero shows that the second firing started the clip over instead of
    // letting the first run go on.
    EXPECT_LT(animation["time"].get<double>(), 0.05);

    auto reset = Objects("13-after-reset.json");
    // The name is searched anywhere in the path, so a leftover child of the show fails the check
    // as well as the show itself.
    for (const auto& [path, o] : reset) EXPECT_EQ(path.find("DJS_CountdownShow"), std::string::npos) << path;
    EXPECT_TRUE(EndsWith(Audio("15-burning.json")["clip"].get<std::string>(), "Sound/Burn_Fireworks.mp3"));
}

}  // namespace
