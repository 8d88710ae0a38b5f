// The façades against the real development gateway: the binary runs as a child process on a free
// loopback port with a database of its own, and the module talks to it with the development
// configuration. The gateway checks every signature, time stamp, nonce and session.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "GatewayFixture.h"
#include "module/gateway/ApiService.h"
#include "module/gateway/WWApiService.h"

extern char** environ;

using namespace gatewaytest;
using orvex::ApiService;
using orvex::BaseErrorResponseBean;
using orvex::WWApiService;

namespace {

// The development gateway as a child process; stopped with SIGTERM when the object goes.
class DevGatewayProcess {
public:
    explicit DevGatewayProcess(const TempDir& dir) : errorLog((dir.Path() / "gateway.log").string()) {
        int out[2];
        if (::pipe(out) != 0) return;
        const std::vector<std::string> args{ORVEX_DEVGATEWAY_BIN,
                                            "--config",
                                            std::string(ORVEX_SOURCE_DIR) + "/config/development.json",
                                            "--port",
                                            "0",
                                            "--db",
                                            (dir.Path() / "gateway.db").string(),
                                            "--content-dir",
                                            dir.Path().string(),
                                            "--cert",
                                            Certificate::Get().certFile,
                                            "--key",
                                            Certificate::Get().keyFile};
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errorLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        if (spawned != 0) {
            pid = -1;
            ::close(out[0]);
            return;
        }
        stdoutFd = out[0];
        origin = ReadOrigin();
    }

    ~DevGatewayProcess() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
        }
        if (stdoutFd >= 0) ::close(stdoutFd);
    }

    // "https://127.0.0.1:PORT", or empty when the gateway did not come up.
    const std::string& Origin() const { return origin; }
    std::string ErrorLog() const {
        std::ifstream in(errorLog);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    // The first line on standard output: "listening https://127.0.0.1:PORT".
    std::string ReadOrigin() {
        std::string line;
        char c = 0;
        while (true) {
            pollfd p{stdoutFd, POLLIN, 0};
            if (::poll(&p, 1, 20'000) <= 0) return "";
            if (::read(stdoutFd, &c, 1) != 1) return "";
            if (c == '\n') break;
            line += c;
        }
        const std::string prefix = "listening ";
        return line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : "";
    }

    std::string errorLog;
    pid_t pid = -1;
    int stdoutFd = -1;
    std::string origin;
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
    deployment->gateway.caFile = Certificate::Get().certFile;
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
            ApiService::Instance(e).RequestGameEndDetail(body, [&](const auto& end) { ended = end; }, onError);
        },
        onError);

    // World window.
    std::optional<orvex::PageV0<orvex::WorldSceneBean>> scenes;
    std::optional<std::vector<orvex::LandmarkQuestionBean>> questions;
    std::optional<bool> unlocked;
    WWApiService::Instance(e).GetWorldSceneList([&](const auto& d) { scenes = d; }, onError);
    WWApiService::Instance(e).GetLandMarkQuestions("lm0101", [&](const auto& d) { questions = d; }, onError);
    WWApiService::Instance(e).UnlockLandmark("lm0101", [&](bool ok) { unlocked = ok; }, onError);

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
