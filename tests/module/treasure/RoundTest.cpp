// Whole rounds against the development gateway on loopback: the session from the host, the quota
// on the start button, the palace downloaded from the gateway's content, a round played to its
// end with every box and antique, the round-end exchange and upload (as the gateway stored it),
// the settlement, and replays until the day's quota is used up.

#include <sqlite3.h>

#include <cstdlib>
#include <regex>

#include "TreasureFixture.h"

using namespace treasure_test;

namespace {

class TreasureRound : public ::testing::Test {
protected:
    void SetUp() override {
        temp = std::make_unique<testsupport::TempDir>("orvex-treasure-round");
        const fs::path dir = temp->Path();
        fs::create_directories(dir / "certs");
        const std::string certs =
            "bash " + std::string(ORVEX_SOURCE_DIR) + "/scripts/devgateway-certs " + (dir / "certs").string() + " >/dev/null 2>&1";
        ASSERT_EQ(std::system(certs.c_str()), 0) << "certificates";
        gateway = std::make_unique<testsupport::DevGatewayProcess>(
            testsupport::DevGatewayProcess::Options{ORVEX_DEVGATEWAY_BIN, dir, ORVEX_SAMPLE_CONTENT_DIR,
                                                    (dir / "certs" / "server.pem").string(), (dir / "certs" / "server.key").string()});
        ASSERT_FALSE(gateway->Port().empty()) << gateway->ErrorLog();
        deployment = json::parse(testsupport::ReadText(fs::path(ORVEX_SOURCE_DIR) / "config/development.json"));
        deployment["gateway"]["debugUrl"] = gateway->Origin() + "/gateway/api";
        deployment["gateway"]["releaseUrl"] = gateway->Origin() + "/gateway/api";
        deployment["gateway"]["caFile"] = (dir / "certs" / "ca.pem").string();
        session = {{"userId", deployment["consts"]["userId"]}, {"token", deployment["consts"]["token"]}, {"isDebug", true}};
    }

    // The round-end records the gateway stored for the session's user, oldest first.
    std::vector<std::string> StoredRoundEnds() {
        std::vector<std::string> out;
        sqlite3* db = nullptr;
        if (sqlite3_open_v2((temp->Path() / "gateway.db").string().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return out;
        sqlite3_stmt* statement = nullptr;
        sqlite3_prepare_v2(db, "SELECT detail FROM rounds WHERE user_id = ?1 AND detail IS NOT NULL ORDER BY end_at", -1, &statement,
                           nullptr);
        const std::string user = session["userId"];
        sqlite3_bind_text(statement, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(statement) == SQLITE_ROW) out.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
        sqlite3_close(db);
        return out;
    }

    // From the start screen: a round starts, the palace loads and is placed, the countdown goes.
    void StartAndPlace(TreasureFixture& f) {
        f.Click("btn_start");
        ASSERT_TRUE(f.RunUntil(
            [&] { return f.controller->package.loadFinished && f.controller->palace.arObjectToSpawn && !f.Visible("background"); }));
        f.engine.System<ARSession>().Simulation()->SetDevicePose(ARSession::DefaultDevicePose());
        f.Run(0.6);
        f.Tap(f.Centre());
        ASSERT_NE(f.Palace(), nullptr);
        // The 3-2-1 overlay: 53 frames at 18 a second, one step per screen frame at most.
        f.Run(3.7);
    }

    std::unique_ptr<testsupport::TempDir> temp;
    std::unique_ptr<testsupport::DevGatewayProcess> gateway;
    json deployment;
    json session;
};

TEST_F(TreasureRound, ARoundIsPlayedToItsEndAndTheDayGoesOnUntilTheQuotaIsUsedUp) {
    TreasureFixture f(deployment);
    f.engine.PostHostMessage("TSARPlacement", "TreasurSceneAboutInfo", session.dump());
    ASSERT_TRUE(f.RunUntil([&] { return f.controller->round->quota.gameDetailBean.has_value(); }));
    f.Frame();
    EXPECT_EQ(f.Text("btn_start/Text"), "0/3");
    EXPECT_TRUE(f.Text("btn_start/resetTime").ends_with(" 后重置"));
    EXPECT_EQ(f.Consts().CURRENT_ENV, "TEST");

    // Round one: every coin box and every antique.
    ASSERT_NO_FATAL_FAILURE(StartAndPlace(f));
    EXPECT_TRUE(fs::exists(f.controller->package.savePath)) << "the palace is kept in the persistent folder";
    for (Object* box : f.Shown("Gold")) f.TapPart(*box);
    EXPECT_EQ(f.controller->round->state.boxTotal, 0);
    const int boxCoins = f.controller->round->state.coinNum;
    int antiqueCoins = 0;
    for (const auto& antique : *f.controller->round->record.currentStartBean->gameRound->treasureHuntDetail->rule->boxAntiqueInfo)
        antiqueCoins += static_cast<int>(antique.goldCoinNum);
    const std::set<int> halls = f.screen->labels.relicNums;
    ASSERT_EQ(halls.size(), 3u);
    for (int hall : halls) {
        f.screen->OpenHall(hall);
        f.Click("tsButton");
        f.Click("addTreasureBtn_text");
    }
    // The last antique ends the round: the three are offered for exchange before the upload.
    ASSERT_TRUE(f.Visible("toviArtifactPopBgView"));
    f.Click("exchangeTextView");
    ASSERT_TRUE(f.RunUntil([&] { return f.Visible("settleView"); }));
    EXPECT_EQ(f.controller->round->state.coinNum, boxCoins + antiqueCoins);
    EXPECT_EQ(f.Text("coinText"), "获得<color=#B71106>" + std::to_string(boxCoins + antiqueCoins) + "</color>金币");
    EXPECT_EQ(f.Text("againText"), "再玩一局");
    EXPECT_FALSE(f.Visible("runOutText"));
    std::vector<std::string> ends = StoredRoundEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(std::regex_match(
        ends[0], std::regex(R"(\{"collectBoxNum":12,"collectBombBoxNum":0,"collectAntiqueList":\[\],"collectGoldCoinNum":)" +
                            std::to_string(boxCoins + antiqueCoins) + R"(,"duration":[0-9.e+-]+\})")))
        << ends[0];
    EXPECT_EQ(f.Text("btn_start/Text"), "1/3");

    // Rounds two and three: the player leaves at once.
    for (int round = 2; round <= 3; ++round) {
        f.Click("againBtn");
        ASSERT_NO_FATAL_FAILURE(StartAndPlace(f));
        f.Click("backBtn");
        f.Click("backText");
        ASSERT_TRUE(f.RunUntil([&] { return f.Visible("settleView"); })) << "round " << round;
    }
    ends = StoredRoundEnds();
    ASSERT_EQ(ends.size(), 3u);
    EXPECT_TRUE(ends[2].starts_with(R"({"collectBoxNum":0,"collectBombBoxNum":0,"collectAntiqueList":[],"collectGoldCoinNum":0,)"))
        << ends[2];
    EXPECT_EQ(f.Text("againText"), "分享好友");
    EXPECT_TRUE(f.Visible("runOutText"));
    EXPECT_TRUE(f.Visible("shareHint"));

    // No round is left: the kept quota says so at once...
    f.Click("againBtn");
    f.Frame();
    EXPECT_TRUE(f.Visible("background"));
    auto toastShown = [&] {
        for (const ui::ElementInfo& e : f.engine.System<ui::UiSystem>().Elements())
            if (auto* text = e.object->GetComponent<ui::Text>(); text && e.activeInHierarchy && text->text == "今日寻宝次数已用完")
                return true;
        return false;
    };
    EXPECT_TRUE(toastShown());
    EXPECT_EQ(f.Text("btn_start/Text"), "3/3");
    // ...and a start the kept quota still allowed is refused by the gateway, after which the game
    // description is read again.
    f.Run(2.1);
    f.controller->round->quota.gameDetailBean->gameUserInfo->gameDailyQuota = 1;
    f.Click("btn_start");
    ASSERT_TRUE(f.RunUntil([&] { return f.controller->round->quota.gameDetailBean->gameUserInfo->gameDailyQuota == 0; }));
    EXPECT_FALSE(f.controller->package.loadFinished && f.controller->palace.arObjectToSpawn);
    f.Click("btn_start");
    EXPECT_TRUE(toastShown());
}

TEST_F(TreasureRound, ARoundLeftAfterABombUploadsTheLossAsANegativeCount) {
    TreasureFixture f(deployment);
    f.engine.PostHostMessage("TSARPlacement", "TreasurSceneAboutInfo", session.dump());
    ASSERT_TRUE(f.RunUntil([&] { return f.controller->round->quota.gameDetailBean.has_value(); }));
    ASSERT_NO_FATAL_FAILURE(StartAndPlace(f));
    std::vector<Object*> bombs = f.Shown("Bomb");
    ASSERT_FALSE(bombs.empty());
    f.TapPart(*bombs.front());
    ASSERT_EQ(f.controller->round->state.clickBombNum, 1);
    const int coins = f.controller->round->state.coinNum;
    EXPECT_LT(coins, 0);
    f.Run(2.0);
    f.Click("backBtn");
    f.Click("backText");
    ASSERT_TRUE(f.RunUntil([&] { return f.Visible("settleView"); }));
    const std::vector<std::string> ends = StoredRoundEnds();
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_TRUE(ends[0].starts_with(R"({"collectBoxNum":0,"collectBombBoxNum":1,"collectAntiqueList":[],"collectGoldCoinNum":)" +
                                    std::to_string(coins) + ","))
        << ends[0];
    EXPECT_EQ(f.Text("coinText"), "获得<color=#B71106>" + std::to_string(coins) + "</color>金币");
}

}  // namespace
