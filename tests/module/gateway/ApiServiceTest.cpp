// The operation façades: the operation name, the exact body and the transport of every
// operation, and the answer's data type each one hands to its caller.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/GatewayFixture.h"
#include "module/gateway/ApiService.h"
#include "module/gateway/WWApiService.h"

using namespace gatewaytest;
using orvex::ApiService;
using orvex::BaseErrorResponseBean;
using orvex::CommonRequestBody;
using orvex::WWApiService;

namespace {

// Runs the two façades against a scripted gateway and checks both ends: the requests it captured
// and what reached the callbacks. The main test is a table whose rows pair a call with the name
// and body it must send and with a canned answer and the text the callback makes of it. Further
// tests cover error answers, bodies filled in for the caller and the lifetime of the façade
// objects. These ids appear in the expected bodies, so they have to equal the ones in the test
// deployment.
const std::string USER = "ConstsUser00000000001";
const std::string WW_USER = "WorldUser000000000002";
const std::string GAME = "1612379834439192577";

// A callback pair that writes what it got into `got`: the summary of the data, or the error.
struct Sink {
    std::string* got;
    std::function<void(const BaseErrorResponseBean&)> Error() const {
        // The init capture copies the pointer, not the Sink, so the callback stays usable after
        // the temporary Sink is gone. The string behind it must live until the answer arrives. The
        // "error " prefix keeps a failure from matching any expected summary.
        return [got = got](const BaseErrorResponseBean& e) { *got = "error " + e.code.value_or("null"); };
    }
};

struct Operation {
    const char* name;
    // The engine is a parameter because the table is built before the fixture that owns the
    // engine.
    std::function<void(engine::Engine&, Sink)> call;
    std::string api;
    std::string body;
    bool world;           // sent through the world window's transport
    // This is raw JSON pasted into the envelope unquoted, so a bare 3 or true gives a number or a
    // bool as data.
    std::string answer;   // the data of the scripted answer
    std::string summary;  // what the success callback makes of it
};

}  // namespace

TEST(ApiServices, EveryOperationSendsItsNameAndBodyAndHandsOverItsDataType) {
    // Bodies are compared as exact text, so the order of the fields and the explicit nulls are
    // part of what is checked.
    const Operation operations[] = {
        {"GetGameDetail",
         [](engine::Engine& e, Sink s) {
             // The game's id travels in id here and gameId stays null. The other game operations
             // below do the reverse.
             ApiService::Instance(e).GetGameDetail([got = s.got](const auto& d) { *got = d ? d->game.value().gameId.value() : "none"; },
                                                   s.Error());
         },
         "engine.zolvane.game.detail",
         R"({"id":")" + GAME + R"(","userId":")" + USER + R"(","gameId":null,"pn":0,"ps":0,"roundId":null,"detail":null,"type":0})", false,
         R"({"game":{"gameId":"g-1"}})", "g-1"},
        {"GetGameRankDetail",
         [](engine::Engine& e, Sink s) {
             // The caller supplies the paging. The expected body also holds the user and game ids,
             // which the façade adds.
             CommonRequestBody body;
             body.pn = 1;
             body.ps = 10;
             ApiService::Instance(e).GetGameRankDetail(
                 body,
                 [got = s.got](const auto& d) { *got = std::to_string(d.value().gameRankingPage.value().items.value().size()) + " rows"; },
                 s.Error());
         },
         "engine.zolvane.game.ranking.page",
         R"({"id":null,"userId":")" + USER + R"(","gameId":")" + GAME + R"(","pn":1,"ps":10,"roundId":null,"detail":null,"type":0})", false,
         R"({"gameRankingPage":{"items":[{"rank":1},{"rank":2}]}})", "2 rows"},
        {"RequestGameStartDetail",
         [](engine::Engine& e, Sink s) {
             ApiService::Instance(e).RequestGameStartDetail(
                 [got = s.got](const auto& d) { *got = d.value().gameRound.value().roundId.value(); }, s.Error());
         },
         "engine.zolvane.game.round.start",
         R"({"id":null,"userId":")" + USER + R"(","gameId":")" + GAME + R"(","pn":0,"ps":0,"roundId":null,"detail":null,"type":0})", false,
         R"({"gameRound":{"roundId":"r-9"}})", "r-9"},
        {"RequestGameEndDetail",
         [](engine::Engine& e, Sink s) {
             CommonRequestBody body;
             body.roundId = "r-9";
             // The detail is a string that happens to hold JSON, not a nested object, so its
             // quotes are escaped once more in the expected body: {\"collectBoxNum\":3}.
             body.detail = R"({"collectBoxNum":3})";
             ApiService::Instance(e).RequestGameEndDetail(
                 body, [got = s.got](const auto& d) { *got = d.value().gameRound.value().roundId.value(); }, s.Error());
         },
         "engine.zolvane.game.round.end",
         R"({"id":null,"userId":")" + USER + R"(","gameId":")" + GAME +
             R"(","pn":0,"ps":0,"roundId":"r-9","detail":"{\"collectBoxNum\":3}","type":0})",
         false, R"({"gameRound":{"roundId":"r-9"}})", "r-9"},
        {"GameShare",
         [](engine::Engine& e, Sink s) {
             // The data is a plain integer, so the callback gets an int32_t with no empty state to
             // test for.
             ApiService::Instance(e).GameShare([got = s.got](int32_t n) { *got = std::to_string(n); }, s.Error());
         },
         "engine.zolvane.game.share",
         R"({"id":null,"userId":")" + USER + R"(","gameId":")" + GAME + R"(","pn":0,"ps":0,"roundId":null,"detail":null,"type":0})", false,
         "3", "3"},
        {"GameGroupCreate",
         [](engine::Engine& e, Sink s) {
             // Of the operations sent through ApiService, this is the one whose expected body
             // leaves userId null.
             ApiService::Instance(e).GameGroupCreate([got = s.got](const auto& d) { *got = d.value().assistGroup.value().groupId.value(); },
                                                     s.Error());
         },
         "engine.zolvane.game.assistgroup.create",
         R"({"id":null,"userId":null,"gameId":")" + GAME + R"(","pn":0,"ps":0,"roundId":null,"detail":null,"type":0})", false,
         R"({"assistGroup":{"groupId":"grp"}})", "grp"},
        {"GetFireworksList",
         [](engine::Engine& e, Sink s) {
             // The caller passes no body, so the page 1, the size 10 and the type 2 in the
             // expected text come from the façade.
             ApiService::Instance(e).GetFireworksList(
                 [got = s.got](const auto& d) { *got = d.value().items.value().at(0).modelId.value(); }, s.Error());
         },
         "engine.zolvane.model.page",
         R"({"id":null,"userId":")" + USER + R"(","gameId":null,"pn":1,"ps":10,"roundId":null,"detail":null,"type":2})", false,
         R"({"items":[{"modelId":"fw001"}]})", "fw001"},
        {"GetModelDetail",
         [](engine::Engine& e, Sink s) {
             // The argument becomes id, and the paging fields keep their zero defaults.
             ApiService::Instance(e).GetModelDetail(
                 "fw002", [got = s.got](const auto& d) { *got = d.value().name.value(); }, s.Error());
         },
         "engine.zolvane.model.detail",
         R"({"id":"fw002","userId":")" + USER + R"(","gameId":null,"pn":0,"ps":0,"roundId":null,"detail":null,"type":0})", false,
         R"({"name":"倒数迎新"})", "倒数迎新"},
        {"GetWorldSceneList",
         [](engine::Engine& e, Sink s) {
             // World bodies have a shape of their own: userId comes first, and gameId, roundId,
             // detail and type are absent.
             WWApiService::Instance(e).GetWorldSceneList(
                 [got = s.got](const auto& d) { *got = d.value().items.value().at(0).sceneId.value(); }, s.Error());
         },
         "engine.zolvane.worldscene.page", R"({"userId":")" + WW_USER + R"(","id":null,"pn":1,"ps":10})", true,
         R"({"items":[{"sceneId":"ws01"}],"potalItemsCount":1})", "ws01"},
        {"GetWolrdSceneDetail",
         [](engine::Engine& e, Sink s) {
             WWApiService::Instance(e).GetWolrdSceneDetail(
                 "ws01", [got = s.got](const auto& d) { *got = d.value().name.value(); }, s.Error());
         },
         "engine.zolvane.worldscene.detail", R"({"userId":")" + WW_USER + R"(","id":"ws01","pn":0,"ps":0})", true,
         R"({"name":"欧洲风情园"})", "欧洲风情园"},
        {"UnlockLandmark",
         [](engine::Engine& e, Sink s) {
             // The answer is a bare bool. A false would give "kept", so the summary proves that
             // the value came through and not just that the callback ran.
             WWApiService::Instance(e).UnlockLandmark(
                 "lm0101", [got = s.got](bool ok) { *got = ok ? "unlocked" : "kept"; }, s.Error());
         },
         "engine.zolvane.worldscene.landmark.discover", R"({"userId":")" + WW_USER + R"(","id":"lm0101","pn":0,"ps":0})", true, "true",
         "unlocked"},
        {"GetLandMarkQuestions",
         [](engine::Engine& e, Sink s) {
             // The data is an array at the top level, with no items wrapper as in the page
             // operations.
             WWApiService::Instance(e).GetLandMarkQuestions(
                 "lm0102", [got = s.got](const auto& d) { *got = std::to_string(d.value().size()) + " questions"; }, s.Error());
         },
         "engine.zolvane.worldscene.landmark.question.randomlist", R"({"userId":")" + WW_USER + R"(","id":"lm0102","pn":0,"ps":0})", true,
         R"([{"questionId":"q1"},{"questionId":"q2"},{"questionId":"q3"}])", "3 questions"},
    };

    ScriptedGateway gateway;
    // Answers are stored by operation name, so the order in which requests arrive does not matter.
    // For GameShare the body becomes {"data":3,"code":"0","message":"ok"}.
    for (const Operation& op : operations) gateway.SetAnswer(op.api, {200, R"({"data":)" + op.answer + R"(,"code":"0","message":"ok"})"});
    ModuleFixture f(ModuleFixture::ForGateway(gateway));
    const orvex::DeploymentSettings d = TestDeployment();

    // All slots are created up front because the callbacks keep pointers to them. Growing the
    // vector after the calls have started would leave those pointers dangling.
    std::vector<std::string> got(std::size(operations));
    // All operations are started before the engine runs, so an answer handed to the wrong callback
    // would show up as a wrong summary.
    for (size_t i = 0; i < std::size(operations); ++i) operations[i].call(f.Engine(), Sink{&got[i]});
    ASSERT_TRUE(f.RunUntilIdle());

    const auto requests = gateway.Requests();
    // With equal counts and a match for each distinct name below, there can be neither a duplicate
    // nor an extra request.
    ASSERT_EQ(requests.size(), std::size(operations));
    for (size_t i = 0; i < std::size(operations); ++i) {
        const Operation& op = operations[i];
        SCOPED_TRACE(op.name);
        const CapturedRequest* sent = nullptr;
        // Requests are looked up by name because their arrival order need not be that of the
        // table.
        for (const CapturedRequest& r : requests)
            if (r.Header("x-api") == op.api) sent = &r;
        ASSERT_NE(sent, nullptr);
        EXPECT_EQ(sent->body, op.body);
        // The token tells which transport carried the request, which works as long as the two
        // configured tokens differ.
        EXPECT_EQ(sent->Header("x-token"), op.world ? d.wwconst.token : d.consts.token);
        EXPECT_EQ(got[i], op.summary);
    }
}

// An error answer reaches the error callback with its code and message whatever the operation's
// data type, also with "data": null where a success would carry a bool or an integer.
TEST(ApiServices, ErrorAnswersWithNullDataReachTheErrorCallback) {
    ScriptedGateway gateway;
    // One and the same error goes to an integer, a bool and a record operation, so the data type
    // is all that differs between them.
    const std::string error = R"({"data":null,"code":"110502","message":"分享次数已达上限"})";
    gateway.SetAnswer("engine.zolvane.game.share", {200, error});
    gateway.SetAnswer("engine.zolvane.worldscene.landmark.discover", {200, error});
    gateway.SetAnswer("engine.zolvane.game.detail", {200, error});
    ModuleFixture f(ModuleFixture::ForGateway(gateway));

    std::vector<std::string> got;
    auto onError = [&](const BaseErrorResponseBean& e) { got.push_back(e.code.value_or("null") + " " + e.message.value_or("null")); };
    ApiService::Instance(f.Engine()).GameShare([&](int32_t) { got.push_back("share succeeded"); }, onError);
    WWApiService::Instance(f.Engine())
        .UnlockLandmark(
            "lm0101", [&](bool) { got.push_back("unlock succeeded"); }, onError);
    ApiService::Instance(f.Engine()).GetGameDetail([&](const auto&) { got.push_back("detail succeeded"); }, onError);
    ASSERT_TRUE(f.RunUntilIdle());
    // The three entries are alike, so the order of the answers is irrelevant, while a missing
    // callback, a second one or a success text breaks the comparison.
    EXPECT_EQ(got, std::vector<std::string>(3, "110502 分享次数已达上限"));
}

TEST(ApiServices, CallersBodiesCarryTheFieldsAndEachCallReadsTheUserIdOfItsMoment) {
    ScriptedGateway gateway;
    ModuleFixture f(ModuleFixture::ForGateway(gateway));
    engine::Engine& e = f.Engine();

    CommonRequestBody rank;
    rank.pn = 1;
    rank.ps = 10;
    // The body is passed as an object that the façade fills in. The ids can be read back right
    // after the call, before any frame has run. Both callbacks may be null.
    ApiService::Instance(e).GetGameRankDetail(rank, nullptr, nullptr);
    EXPECT_EQ(rank.gameId, GAME);
    EXPECT_EQ(rank.userId, USER);
    CommonRequestBody end;
    end.roundId = "r1";
    ApiService::Instance(e).RequestGameEndDetail(end, nullptr, nullptr);
    EXPECT_EQ(end.gameId, GAME);
    EXPECT_EQ(end.userId, USER);

    // A hand-over changes the user between two calls; the world window's empty user goes out as "".
    f.Mod().consts.USER_ID = "SecondUser00000000003";
    // This call follows the change of user, while the two above were made before it, although none
    // of them has been waited for yet.
    ApiService::Instance(e).GetFireworksList(nullptr, nullptr);
    f.Mod().wwconst.USER_ID = "";
    WWApiService::Instance(e).GetWorldSceneList(nullptr, nullptr);
    ASSERT_TRUE(f.RunUntilIdle());

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 4u);
    std::map<std::string, std::string> bodies;
    // The four operations have different names, so no entry overwrites another.
    for (const CapturedRequest& r : requests) bodies[r.Header("x-api")] = r.body;
    // The ranking request still carries the first user, so its body was fixed at the moment of the
    // call and not when it was sent or answered.
    EXPECT_NE(bodies["engine.zolvane.game.ranking.page"].find(R"("userId":")" + USER + "\""), std::string::npos);
    EXPECT_EQ(bodies["engine.zolvane.model.page"],
              R"({"id":null,"userId":"SecondUser00000000003","gameId":null,"pn":1,"ps":10,"roundId":null,"detail":null,"type":2})");
    EXPECT_EQ(bodies["engine.zolvane.worldscene.page"], R"({"userId":"","id":null,"pn":1,"ps":10})");
}

TEST(ApiServices, FacadesArePersistentObjectsOfTheirOwn) {
    ScriptedGateway gateway;
    ModuleFixture f(ModuleFixture::ForGateway(gateway));
    engine::Engine& e = f.Engine();
    ApiService& api = ApiService::Instance(e);
    WWApiService& world = WWApiService::Instance(e);
    // Both owners are named ApiService, so the name cannot tell them apart. Comparing addresses
    // proves that there are two objects.
    EXPECT_NE(&api.Owner(), &world.Owner());
    EXPECT_EQ(api.Owner().Name(), "ApiService");
    EXPECT_EQ(world.Owner().Name(), "ApiService");
    e.LoadScene("Fireworks");
    e.Frame(1.0 / 60);
    e.Frame(1.0 / 60);
    // This makes sure that the scene change really happened. Without it the checks below would say
    // nothing about surviving one.
    EXPECT_EQ(e.CurrentSceneName(), "Fireworks");
    EXPECT_EQ(&ApiService::Instance(e), &api);
    EXPECT_EQ(&WWApiService::Instance(e), &world);
    // A single instance of each type shows that the look-ups after the scene change found the old
    // object and did not create another.
    EXPECT_EQ(e.FindObjectsOfType<ApiService>().size(), 1u);
    EXPECT_EQ(e.FindObjectsOfType<WWApiService>().size(), 1u);
}
