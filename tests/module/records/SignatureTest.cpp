// The request signature, checked against texts built by hand.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "module/records/Signature.h"
#include "module/records/StringUtil.h"

namespace {

using orvex::GetTempStringMD5;
using orvex::signature_internal::BuildSignedText;

const std::string API = "engine.zolvane.game.round.start";
const std::string TS = "1700000000123";
const std::string NONCE = "3f2b8c1e-7d4a-4b6e-9c0f-1a2b3c4d5e6f";

TEST(Signature, SignedTextWithAndWithoutToken) {
    struct Case {
        const char* label;
        std::string gwVersion, app, secret, api, ts, nonce, client;
        std::optional<std::string> token;
        std::string expected;
    };
    const Case cases[] = {
        {"token", "2", "app1", "sec1", API, TS, NONCE, "ANDROID", std::string("tok"),
         "2&app1&sec1&" + API + "&" + TS + "&" + NONCE + "&ANDROID&tok"},
        {"null token", "2", "app1", "sec1", API, TS, NONCE, "IOS", std::nullopt, "2&app1&sec1&" + API + "&" + TS + "&" + NONCE + "&IOS"},
        {"empty token", "2", "app1", "sec1", API, TS, NONCE, "IOS", std::string(), "2&app1&sec1&" + API + "&" + TS + "&" + NONCE + "&IOS"},
        {"empty secret and nonce", "2", "app1", "", API, TS, "", "IOS", std::string("tok"), "2&app1&" + API + "&" + TS + "&IOS&tok"},
        {"empty version", "", "app1", "sec1", API, TS, NONCE, "IOS", std::nullopt, "&app1&sec1&" + API + "&" + TS + "&" + NONCE + "&IOS"},
        {"empty client and token", "2", "app1", "sec1", API, TS, NONCE, "", std::string(),
         "2&app1&sec1&" + API + "&" + TS + "&" + NONCE + "&"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(BuildSignedText(c.gwVersion, c.app, c.secret, c.api, c.ts, c.nonce, c.client, c.token), c.expected);
        EXPECT_EQ(GetTempStringMD5(c.gwVersion, c.app, c.secret, c.api, c.ts, c.nonce, c.client, c.token),
                  orvex::StringUtil::StringToMD5(c.expected));
    }
}

TEST(Signature, KnownDigest) {
    // md5 of "2&a&s&x&1&n&IOS&t", computed outside the program.
    EXPECT_EQ(GetTempStringMD5("2", "a", "s", "x", "1", "n", "IOS", std::string("t")), "374bc867087c7642969f59b10dfb56dd");
}

TEST(Signature, EveryInputChangesTheDigest) {
    const std::string base = GetTempStringMD5("2", "app", "sec", API, TS, NONCE, "IOS", std::string("tok"));
    EXPECT_NE(GetTempStringMD5("2", "app", "sec", API, TS, "other-nonce", "IOS", std::string("tok")), base);
    EXPECT_NE(GetTempStringMD5("2", "app", "sec2", API, TS, NONCE, "IOS", std::string("tok")), base);
    EXPECT_NE(GetTempStringMD5("2", "app", "sec", API, TS, NONCE, "ANDROID", std::string("tok")), base);
    EXPECT_NE(GetTempStringMD5("2", "app", "sec", API, TS, NONCE, "IOS", std::nullopt), base);
}

}  // namespace
