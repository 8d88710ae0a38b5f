/*
 * Checks three small helpers that work without a running engine or gateway: parsing of hex colors,
 * loading of deployment settings and toggling of an option key. Settings go from JSON text or a
 * file into one settings object, whose gateway part is then applied to both configurations along
 * with a section for each. Bad input is reported without exceptions: a color falls back to white
 * and logs an error, while settings come back as a failed result that must be tested before use.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/core/Log.h"
#include "module/Consts.h"
#include "module/DeploymentSettings.h"
#include "module/host/ColorUtil.h"

using orvex::ColorUtil;

TEST(HexToColor, ParsesSixAndEightDigitsAndFallsBackToWhite) {
    struct Case {
        const char* hex;
        engine::Vec4 color;
        bool logsError;
    };
    // Each pair of digits is one channel divided by 255: in 006EE0, 6E is 110 and E0 is 224. Six
    // digits give alpha 1, and a final 33 gives 51 / 255, or 0.2. Leading "#" signs are optional
    // and may repeat. The three-digit short form is not expanded.
    const Case cases[] = {
        {"#006EE0", {0, 110 / 255.0f, 224 / 255.0f, 1}, false},
        {"#FFFFFF33", {1, 1, 1, 51 / 255.0f}, false},
        {"##ffffffff", {1, 1, 1, 1}, false},
        {"006ee0", {0, 110 / 255.0f, 224 / 255.0f, 1}, false},
        {"#FFF", {1, 1, 1, 1}, true},
        {"", {1, 1, 1, 1}, true},
    };
    for (const Case& c : cases) {
        // A new log for each case keeps an earlier error from counting for a later one. The log
        // matters because the fallback white equals a valid white.
        engine::Log log;
        const engine::Vec4 got = ColorUtil::HexToColor(c.hex, log);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.color[i], 1e-6f) << c.hex;
        EXPECT_EQ(log.Contains("Invalid hex color format. Please use either 6 or 8 characters."), c.logsError) << c.hex;
    }
}

TEST(DeploymentSettings, TheDevelopmentFileFillsBothConfigurations) {
    auto settings = orvex::LoadDeploymentSettings(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
    ASSERT_TRUE(settings) << settings.ErrorMessage();
    orvex::Consts consts;
    orvex::WWConst ww;
    consts.ApplySettings(settings->gateway, settings->consts);
    ww.ApplySettings(settings->gateway, settings->wwconst);
    EXPECT_EQ(consts.APP_ID.size(), 32u);
    EXPECT_EQ(consts.APP_SECRET, ww.APP_SECRET);
    EXPECT_NE(consts.TOKEN, ww.TOKEN);
    EXPECT_EQ(consts.USER_ID.size(), 21u);
    EXPECT_EQ(settings->testUserId.size(), 21u);

    // The stage picks the endpoint for every request afresh.
    EXPECT_EQ(consts.CURRENT_ENV, "TEST");
    EXPECT_EQ(consts.NETWORK_BASE_URL(), settings->gateway.debugUrl);
    // Only this configuration changes its stage. The last check shows that the other still points
    // to the debug endpoint.
    consts.CURRENT_ENV = consts.ENV_PROD;
    EXPECT_EQ(consts.NETWORK_BASE_URL(), settings->gateway.releaseUrl);
    EXPECT_EQ(ww.NETWORK_BASE_URL(), settings->gateway.debugUrl) << "the world window keeps its own stage";
}

TEST(DeploymentSettings, ContentLimitsHaveDefaultsAPhoneCanAffordAndComeFromTheFile) {
    auto defaults = orvex::ParseDeploymentSettings("{}");
    ASSERT_TRUE(defaults);
    // The defaults are 16777216 pixels and 268435456 bytes, and an empty object is enough to get
    // them.
    EXPECT_EQ(defaults->content.maxPicturePixels, 4096 * 4096);
    EXPECT_EQ(defaults->content.maxPackageBytes, 256ll * 1024 * 1024);
    // 5000000000 is above the unsigned 32-bit maximum of 4294967295, so the byte limit has to be
    // kept in 64 bits.
    auto set = orvex::ParseDeploymentSettings(R"({"content": {"maxPicturePixels": 1000000, "maxPackageBytes": 5000000000}})");
    ASSERT_TRUE(set) << set.ErrorMessage();
    EXPECT_EQ(set->content.maxPicturePixels, 1000000);
    EXPECT_EQ(set->content.maxPackageBytes, 5000000000ll);
}

TEST(DeploymentSettings, MalformedFilesAreErrors) {
    // Each text fails for its own reason: no JSON, an array at the top, a number for a string, a
    // fraction, a limit of zero and a text for a number.
    for (const char* text : {"not json", "[]", R"({"gateway": {"appId": 5}})", R"({"gateway": {"totalTimeoutMs": 1.5}})",
                             R"({"content": {"maxPicturePixels": 0}})", R"({"content": {"maxPackageBytes": "1 GB"}})"})
        EXPECT_FALSE(orvex::ParseDeploymentSettings(text)) << text;
    EXPECT_FALSE(orvex::LoadDeploymentSettings("/nonexistent/orvex.json"));
    auto ok = orvex::ParseDeploymentSettings(R"({"fireworks": {"soundUrlA": "https://x/a.mp3"}})");
    ASSERT_TRUE(ok);
    // The path names section and key with a dot between them. A missing key gives the fallback
    // passed in.
    EXPECT_EQ(ok->GetString("fireworks.soundUrlA"), "https://x/a.mp3");
    EXPECT_EQ(ok->GetString("fireworks.missing", "fallback"), "fallback");
}

// The result tells whether the key is applied afterwards. A different key replaces the old one
// directly, as trayB does with trayA, and only repeating the current key clears it.
TEST(OptionKeys, ApplyingTheAppliedKeyRemovesIt) {
    std::string nowTray;
    EXPECT_TRUE(orvex::ToggleOptionKey(nowTray, "trayA"));
    EXPECT_EQ(nowTray, "trayA");
    EXPECT_TRUE(orvex::ToggleOptionKey(nowTray, "trayB"));
    EXPECT_EQ(nowTray, "trayB");
    EXPECT_FALSE(orvex::ToggleOptionKey(nowTray, "trayB"));
    EXPECT_EQ(nowTray, "");
}
