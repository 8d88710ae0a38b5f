// The headless player's screenshot step: the player draws off-screen only when a scenario takes
// screenshots (or --render is given), and writes the frame as a PNG of the screen's size.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/io/Io.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

using testsupport::ReadText;

// GoogleTest builds a new fixture object for each test, so the scenario, the output folder and
// err.txt of one test are separate from those of the next, while several runs inside one test
// share them.
class ScreenshotStep : public ::testing::Test {
protected:
    // Writes the scenario to disk and runs the player through the shell, with its error output
    // sent to err.txt. The temporary ofstream is destroyed at the end of its statement, so the
    // scenario is flushed and closed before the player starts.
    int Run(const std::string& scenario, const std::string& extra = "") {
        std::ofstream(dir / "scenario.json") << scenario;
        const std::string cmd = testsupport::ShellCommand(ORVEX_PLAYER) + " --scenario " + (dir / "scenario.json").string() + " --out " +
                                (dir / "out").string() + " --screen 390x844 " + extra + " 2>" + (dir / "err.txt").string();
        const int status = std::system(cmd.c_str());
        // std::system returns a wait status that has to be decoded before it can be compared with
        // 0 or 2. An exit code lies between 0 and 255, so -1 cannot be mistaken for one.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Log() const { return ReadText(dir / "out" / "log.txt"); }

    // Must stay above dir: members are initialised in declaration order, and dir takes its value
    // from temp.
    testsupport::TempDir temp{"orvex-screenshot-test"};
    fs::path dir = temp.Path();
};

}  // namespace

TEST_F(ScreenshotStep, WritesTheDrawnFrameAsAnRgbPngOfTheScreensSize) {
    ASSERT_EQ(Run(R"({"platform": "android", "steps": [
        {"frames": 2},
        {"host": {"object": "StartScenePlacement", "method": "StartSceneName", "arg": "Showcase"}},
        {"frames": 3},
        {"screenshot": "shots/showcase.png"},
        {"screen": [844, 390]},
        {"frames": 1},
        {"screenshot": "turned.png"}
    ]})"),
              0)
        << ReadText(dir / "err.txt");
    EXPECT_NE(Log().find("Renderer: "), std::string::npos) << "the run draws with the GL renderer";

    auto bytes = engine::io::ReadAllBytes((dir / "out" / "shots" / "showcase.png").string());
    ASSERT_TRUE(bytes.Ok());
    auto image = engine::io::DecodeImage(*bytes);
    ASSERT_TRUE(image.Ok()) << image.ErrorMessage();
    EXPECT_EQ(image->width, 390);
    EXPECT_EQ(image->height, 844);
    EXPECT_EQ(image->channels, 3);

    auto turned = engine::io::DecodeImage(*engine::io::ReadAllBytes((dir / "out" / "turned.png").string()));
    ASSERT_TRUE(turned.Ok());
    // Width and height are swapped against the first picture, so a screenshot has to follow the
    // scenario's latest screen step and not the --screen option.
    EXPECT_EQ(turned->width, 844);
    EXPECT_EQ(turned->height, 390);
}

TEST_F(ScreenshotStep, PlainScenariosDrawNothingUnlessAskedTo) {
    const std::string plain = R"([{"frames": 2}])";
    ASSERT_EQ(Run(plain), 0);
    EXPECT_EQ(Log().find("Renderer: "), std::string::npos);
    // Both runs use the same output folder, so the log of the plain run is checked before this one
    // starts.
    ASSERT_EQ(Run(plain, "--render"), 0);
    EXPECT_NE(Log().find("Renderer: "), std::string::npos);
}

TEST_F(ScreenshotStep, AFileOutsideTheOutputFolderStopsTheRun) {
    // Taken from the output folder, the path leads to outside.png directly in dir, which is where
    // the next line looks for it.
    EXPECT_EQ(Run(R"([{"frames": 1}, {"screenshot": "../outside.png"}])"), 2);
    EXPECT_FALSE(fs::exists(dir / "outside.png"));
    EXPECT_NE(ReadText(dir / "err.txt").find("inside the output folder"), std::string::npos);
}
