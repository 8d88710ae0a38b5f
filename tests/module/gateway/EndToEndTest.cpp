// The façades against the real development gateway: the binary runs as a child process on a free
// loopback port with a database of its own, and the module talks to it with the development
// configuration. The gateway checks every signature, time stamp, nonce and session.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/GatewayFixture.h"
#include "module/gateway/ApiService.h"
#include "module/gateway/WWApiService.h"

using namespace gatewaytest;
using orvex::ApiService;
using orvex::BaseErrorResponseBean;
using orvex::WWApiService;

namespace {

// The development gateway with a database and content folder of its own in `dir`.
class DevGatewayProcess : public testsupport::DevGatewayProcess {
public:
    explicit DevGatewayProcess(const TempDir& dir)
        : testsupport::DevGatewayProcess(
              {ORVEX_DEVGATEWAY_BIN, dir.Path(), dir.Path(), TestCertificate::Get().certFile, TestCertificate::Get().keyFile}) {}
};

}  // namespace

TEST(GatewayEndToEnd, TheFacadesTalkToTheDevelopmentGateway) {
    TempDir dir;
    DevGatewayProcess gateway(dir);
    ASSERT_FALSE(gateway.Origin().empty()) << gateway.ErrorLog();

    auto deployment = orvex::LoadDeploymentSettings(std::string(ORVEX_SOURCE_DIR) + "/config/development.json");
    ASSERT_TRUE(deployment) << deployment.ErrorMessage();
    deployment->gateway.debugUrl = gateway.Origin() + "/gateway/api";
    deployment->gateway.releaseUrl = gateway.Origin() + "/gateway/api";
    deployment->gateway.caFile = TestCertificate::Get().certFile;
    ModuleFixture f(*deployment);
    engine::Engine& e = f.Engine();

    std::vector<std::string> errors;
    auto onError = [&](const BaseErrorResponseBean& error) {
        errors.push_back(error.code.value_or("null") + " " + error.message.value_or(""));
    };

    // Treasure hunt: the game, then one round from start to end.
    std::optional<orvex::GameDetailBean> game;
    std::optional<orvex::ModelListBean> shows;
    std::optional<orvex::GameStartDetaiBean> started, ended;
    ApiService::Instance(e).GetGameDetail([&](const auto& d) { game = d; }, onError);
    ApiService::Instance(e).GetFireworksList([&](const auto& d) { shows = d; }, onError);
    ApiService::Instance(e).RequestGameStartDetail(
        [&](const auto& d) {
            started = d;
            orvex::CommonRequestBody body;
            body.roundId = d.value().gameRound.value().roundId;
            orvex::GameEndRequestBean detail;
            detail.collectBoxNum = 2;
            detail.collectGoldCoinNum = 30;
            detail.collectAntiqueList = std::vector<int32_t>{};
            detail.duration = 42.5f;
            body.detail = orvex::EncodeJson(detail);
            ApiService::Instance(e).RequestGameEndDetail(
                body, [&](const auto& end) { ended = end; }, onError);
        },
        onError);

    // World window.
    std::optional<orvex::PageV0<orvex::WorldSceneBean>> scenes;
    std::optional<std::vector<orvex::LandmarkQuestionBean>> questions;
    std::optional<bool> unlocked;
    WWApiService::Instance(e).GetWorldSceneList([&](const auto& d) { scenes = d; }, onError);
    WWApiService::Instance(e).GetLandMarkQuestions(
        "lm0101", [&](const auto& d) { questions = d; }, onError);
    WWApiService::Instance(e).UnlockLandmark(
        "lm0101", [&](bool ok) { unlocked = ok; }, onError);

    ASSERT_TRUE(f.RunUntil([&] { return !errors.empty() || (ended && unlocked && questions && scenes && game && shows); }))
        << gateway.ErrorLog();
    ASSERT_TRUE(f.RunUntilIdle());
    EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors) << "\n" << gateway.ErrorLog();

    ASSERT_TRUE(game);
    EXPECT_EQ(game->game.value().gameId, ApiService::GAME_ID);
    ASSERT_TRUE(shows);
    std::vector<std::string> showIds;
    for (const auto& show : shows->items.value()) showIds.push_back(show.modelId.value_or(""));
    EXPECT_EQ(showIds, (std::vector<std::string>{"fw001", "fw002", "fw003"}));
    ASSERT_TRUE(started && ended);
    EXPECT_EQ(ended->gameRound.value().roundId, started->gameRound.value().roundId);
    EXPECT_EQ(ended->gameRound.value().roundStatus, 2);

    ASSERT_TRUE(scenes);
    EXPECT_EQ(scenes->items.value().at(0).sceneId, "ws01");
    ASSERT_TRUE(questions);
    EXPECT_EQ(questions->size(), 3u);
    EXPECT_EQ(unlocked, true);

    // A session the gateway does not know reaches the caller as the gateway's own code.
    f.Mod().wwconst.TOKEN = "00000000000000000000000000000000";
    std::optional<BaseErrorResponseBean> refused;
    WWApiService::Instance(e).GetWolrdSceneDetail(
        "ws01", [&](const auto&) {}, [&](const BaseErrorResponseBean& error) { refused = error; });
    ASSERT_TRUE(f.RunUntilIdle());
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->code, "401005");
}
