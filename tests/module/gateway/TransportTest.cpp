// The signed request transport against a scripted HTTPS gateway on loopback: headers and their
// signature on the wire, the diagnostics, and how each kind of answer becomes a callback.

#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/GatewayFixture.h"
#include "module/gateway/HttpRequest.h"
#include "module/records/StringUtil.h"
#include "module/gateway/WWHttpRequest.h"
#include "module/records/Records.h"

using namespace gatewaytest;
using engine::PlatformKind;
using orvex::BaseErrorResponseBean;
using orvex::EnvelopeData;
using orvex::GatewayTransport;
using orvex::HttpRequest;
using orvex::WWHttpRequest;

namespace {

// Sends requests through the two transports and compares what arrived at the gateway, what the
// callbacks received and what the log shows. Post starts one request and returns an Outcome that
// is filled in later, so a test runs the fixture until idle before it reads the result. The tests
// driven by a table build a new gateway and fixture for each case, so no answer, setting or log
// line carries over. The trace prefix here is followed by the reason, which is why it is matched
// at the start of a line.
const std::string EXCEPTION_LINE = "OrvexHTTP  Exception  数据解析异常: ";

// What came back through the callbacks of one request.
template <class T>
struct Outcome {
    // These are counters and not flags, so a callback that runs twice, or a success followed by an
    // error, is visible.
    int successes = 0;
    int errors = 0;
    // For records and lists this is an optional that can be empty. For bool and the integers it is
    // the bare value, which the braces set to false or 0.
    EnvelopeData<T> data{};
    std::optional<BaseErrorResponseBean> error;
};

template <class T>
std::shared_ptr<Outcome<T>> Post(GatewayTransport& transport, const std::string& api = "engine.zolvane.test",
                                 const std::string& body = "{}") {
    // Both callbacks share ownership of the outcome, so a late answer still has a place to write
    // to even if the test has dropped its own pointer.
    auto outcome = std::make_shared<Outcome<T>>();
    transport.PostWithJson<T>(
        api, body,
        [outcome](const EnvelopeData<T>& data) {
            ++outcome->successes;
            outcome->data = data;
        },
        [outcome](const BaseErrorResponseBean& error) {
            ++outcome->errors;
            outcome->error = error;
        });
    // At this point the counters are normally still zero, because the answer arrives while the
    // fixture runs frames.
    return outcome;
}

int CountStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    int n = 0;
    // Searching backwards from position 0 can match nowhere but at the start of the line. The
    // comparison adds 1 or 0.
    for (const std::string& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

// The lines written after the request went out (the answer's diagnostics).
std::vector<std::string> AnswerLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    bool afterBody = false;
    for (const std::string& line : lines) {
        // The line is stored before the marker is tested, so the RequestBody line itself stays
        // out. The flag is not reset, so with several requests in the log the later ones would be
        // included too. The callers here have sent just one.
        if (afterBody) out.push_back(line);
        if (line.rfind("OrvexHTTP RequestBody: ", 0) == 0) afterBody = true;
    }
    return out;
}

}  // namespace

TEST(GatewayTransport, SendsTheHeadersInOrderWithTheirValuesAndAValidSignature) {
    struct Case {
        PlatformKind kind;
        std::string token;
        std::string client;
        std::vector<std::string> names;
    };
    const std::vector<std::string> base{"Content-Type",  "x-gw-version", "x-ts",    "x-app",     "x-api",
                                        "x-app-version", "x-nonce",      "x-stage", "x-team-id", "x-client"};
    std::vector<std::string> withToken = base;
    // A token adds two headers and the signature stays last: 10 shared names become 13 with a
    // token and 11 without.
    withToken.insert(withToken.end(), {"x-token", "x-sign-headers", "x-sign"});
    std::vector<std::string> withoutToken = base;
    withoutToken.push_back("x-sign");

    // Platform and token are crossed, since the client name enters the signature as well as its
    // header, and the token changes the list of headers.
    const Case cases[] = {
        {PlatformKind::Android, "0a1b2c3d4e5f60718293a4b5c6d7e8f9", "ANDROID", withToken},
        {PlatformKind::Android, "", "ANDROID", withoutToken},
        {PlatformKind::IOS, "0a1b2c3d4e5f60718293a4b5c6d7e8f9", "IOS", withToken},
        {PlatformKind::IOS, "", "IOS", withoutToken},
    };
    const std::string api = "engine.zolvane.game.detail";
    const std::string body = R"({"id":"g1","userId":"u1"})";

    for (const Case& c : cases) {
        SCOPED_TRACE(c.client + (c.token.empty() ? " without token" : " with token"));
        ScriptedGateway gateway;
        ModuleFixture f(ModuleFixture::ForGateway(gateway), c.kind);
        orvex::Consts& consts = f.Mod().consts;
        // The token is changed after the fixture was built and still has to take effect, because
        // the transport reads the settings when it makes a request.
        consts.TOKEN = c.token;
        HttpRequest& transport = HttpRequest::Instance(f.Engine());

        std::vector<std::string> listed;
        // This is a direct look at the list without sending anything. It is what shows the order,
        // since the checks on the wire go by name.
        for (const auto& header : transport.GetHeaders(api)) listed.push_back(header.name);
        EXPECT_EQ(listed, c.names);

        // The clock is read before the request and again after the answer, so the time stamp on
        // the wire must lie between the two, whatever the speed of the machine.
        const int64_t before = orvex::StringUtil::getTime13();
        auto outcome = Post<bool>(transport, api, body);
        ASSERT_TRUE(f.RunUntilIdle());
        const int64_t after = orvex::StringUtil::getTime13();
        EXPECT_EQ(outcome->successes, 1);

        const auto requests = gateway.Requests();
        // The assertion is fatal because the next line takes the first element.
        ASSERT_EQ(requests.size(), 1u);
        const CapturedRequest& r = requests[0];
        EXPECT_EQ(r.path, "/gateway/api");
        EXPECT_EQ(r.body, body);

        // Values on the wire.
        EXPECT_EQ(r.Header("Content-Type"), "application/json");
        EXPECT_EQ(r.Header("x-gw-version"), "2");
        EXPECT_EQ(r.Header("x-app"), consts.APP_ID);
        EXPECT_EQ(r.Header("x-api"), api);
        EXPECT_EQ(r.Header("x-app-version"), "1.1.25");
        EXPECT_EQ(r.Header("x-stage"), "TEST");
        EXPECT_EQ(r.Header("x-team-id"), "0");
        EXPECT_EQ(r.Header("x-client"), c.client);
        EXPECT_EQ(r.HasHeader("x-token"), !c.token.empty());
        EXPECT_EQ(r.HasHeader("x-sign-headers"), !c.token.empty());
        if (!c.token.empty()) {
            EXPECT_EQ(r.Header("x-token"), c.token);
            EXPECT_EQ(r.Header("x-sign-headers"), "x-token");
        }
        const std::string ts = r.Header("x-ts");
        ASSERT_TRUE(std::regex_match(ts, std::regex("[0-9]{13}"))) << ts;
        EXPECT_GE(std::stoll(ts), before);
        EXPECT_LE(std::stoll(ts), after);
        const std::string nonce = r.Header("x-nonce");
        EXPECT_TRUE(std::regex_match(nonce, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}"))) << nonce;
        int gatewayHeaders = 0;
        for (const auto& [name, value] : r.headers) gatewayHeaders += name.rfind("x-", 0) == 0;
        // Counting whatever starts with x- also catches a header that nobody listed: 12 are
        // expected with a token and 10 without.
        EXPECT_EQ(gatewayHeaders, static_cast<int>(c.names.size()) - 1);  // all but Content-Type

        // The signature, computed here from the values on the wire and the configured secret.
        std::string signedText = "2&" + consts.APP_ID + "&" + consts.APP_SECRET + "&" + api + "&" + ts + "&" + nonce + "&" + c.client;
        if (!c.token.empty()) signedText += "&" + c.token;
        EXPECT_EQ(r.Header("x-sign"), Md5Hex(signedText));

        // The trace: the endpoint, every header but the token in order, the body, the answer.
        std::vector<std::string> expected{"OrvexHTTP POST: " + gateway.DebugUrl()};
        // The expected trace follows the same list of names as the wire check. With a token, 13
        // headers are sent but 12 are traced.
        for (const std::string& name : c.names) {
            if (name == "x-token") continue;
            expected.push_back("OrvexHTTP Header: " + name + " - " + r.Header(name));
        }
        expected.push_back("OrvexHTTP RequestBody: " + body);
        expected.push_back(R"(OrvexHTTP  SuccessResponse: {"code":"0","message":"ok"})");
        // The whole list is compared, so an extra, missing or misplaced line fails, not just a
        // wrong value.
        EXPECT_EQ(f.HttpLines(), expected);

        // Neither the secret, the token nor the signed text shows in any log.
        for (const std::string& line : f.AllLines()) {
            EXPECT_EQ(line.find(consts.APP_SECRET), std::string::npos) << line;
            // The guard is needed because searching for an empty string succeeds at position 0,
            // which would fail the check on every line.
            if (!c.token.empty()) {
                EXPECT_EQ(line.find(c.token), std::string::npos) << line;
            }
            EXPECT_EQ(line.find(signedText), std::string::npos) << line;
        }
    }
}

TEST(GatewayTransport, TwoRequestsOfOneFrameDifferInNonceAndSignature) {
    ScriptedGateway gateway;
    ModuleFixture f(ModuleFixture::ForGateway(gateway));
    HttpRequest& transport = HttpRequest::Instance(f.Engine());
    // Both requests are posted before a frame runs and have the same name, so their time stamps
    // may be equal. The nonce is then the one part that can make the signatures differ.
    auto first = Post<bool>(transport, "engine.zolvane.game.share");
    auto second = Post<bool>(transport, "engine.zolvane.game.share");
    ASSERT_TRUE(f.RunUntilIdle());
    EXPECT_EQ(first->successes, 1);
    EXPECT_EQ(second->successes, 1);

    const auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[0].Header("x-nonce"), requests[1].Header("x-nonce"));
    EXPECT_NE(requests[0].Header("x-sign"), requests[1].Header("x-sign"));
    const orvex::Consts& consts = f.Mod().consts;
    for (const CapturedRequest& r : requests) {
        // Each signature is recomputed from that request's own time stamp and nonce, so two
        // signatures that differ but belong to the wrong request would fail here.
        EXPECT_EQ(r.Header("x-sign"), Md5Hex("2&" + consts.APP_ID + "&" + consts.APP_SECRET + "&engine.zolvane.game.share&" +
                                             r.Header("x-ts") + "&" + r.Header("x-nonce") + "&ANDROID&" + consts.TOKEN));
    }
}

TEST(GatewayTransport, EachAnswerGivesExactlyOneCallbackOrOnlyTheDiagnostic) {
    struct Case {
        const char* name;
        CannedAnswer answer;
        int successes;
        // The outer optional says whether onError is expected at all. The inner strings can be
        // null by themselves, as for an answer that has a code but no message.
        std::optional<std::pair<orvex::NullableString, orvex::NullableString>> error;
        bool exceptionLine;
    };
    // A missing code counts as an error whose code is null. A code of the wrong JSON type, 0
    // instead of "0", makes the answer unreadable instead, and then neither callback runs.
    const Case cases[] = {
        {"success with data", {200, R"({"data":{"game":{"gameId":"g1"}},"code":"0","message":"ok"})"}, 1, {}, false},
        {"error code with message",
         {200, R"({"code":"110501","message":"今日寻宝次数已用完"})"},
         0,
         {{"110501", "今日寻宝次数已用完"}},
         false},
        {"error code without message", {200, R"({"code":"7"})"}, 0, {{"7", std::nullopt}}, false},
        {"no code at all", {200, R"({"message":"m"})"}, 0, {{std::nullopt, "m"}}, false},
        {"not JSON", {200, "<html>busy</html>"}, 0, {}, true},
        {"code as a number", {200, R"({"code":0,"message":"ok"})"}, 0, {}, true},
        {"data of the wrong shape", {200, R"({"data":[1,2],"code":"0"})"}, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGateway gateway;
        gateway.SetDefaultAnswer(c.answer);
        ModuleFixture f(ModuleFixture::ForGateway(gateway));
        auto outcome = Post<orvex::GameDetailBean>(HttpRequest::Instance(f.Engine()));
        ASSERT_TRUE(f.RunUntilIdle());
        // The extra frames give a late second callback the chance to show up in the counters.
        for (int i = 0; i < 5; ++i) f.Engine().Frame(1.0 / 60);

        EXPECT_EQ(outcome->successes, c.successes);
        EXPECT_EQ(outcome->errors, c.error ? 1 : 0);
        // If the error is missing, the count above has already failed. This guard keeps the test
        // from reading an empty optional on top of that.
        if (c.error && outcome->error) {
            EXPECT_EQ(outcome->error->code, c.error->first);
            EXPECT_EQ(outcome->error->message, c.error->second);
        }
        const std::vector<std::string> answerLines = AnswerLines(f.HttpLines());
        // The raw answer is logged before it is judged, so that line is present even for text that
        // is not JSON. An answer that cannot be read adds one more line.
        ASSERT_EQ(answerLines.size(), c.exceptionLine ? 2u : 1u);
        EXPECT_EQ(answerLines[0], "OrvexHTTP  SuccessResponse: " + c.answer.body);
        if (c.exceptionLine) {
            EXPECT_EQ(answerLines[1].rfind(EXCEPTION_LINE, 0), 0u) << answerLines[1];
            EXPECT_GT(answerLines[1].size(), EXCEPTION_LINE.size()) << "the reason is missing";
        }
    }
}

TEST(GatewayTransport, SuccessWithoutDataGivesTheDefaultOfTheDataType) {
    ScriptedGateway gateway;
    ModuleFixture f(ModuleFixture::ForGateway(gateway));
    HttpRequest& transport = HttpRequest::Instance(f.Engine());

    // One answer without data serves all five types, so the differences below come from the types
    // alone.
    gateway.SetDefaultAnswer({200, R"({"code":"0"})"});
    auto record = Post<orvex::GameDetailBean>(transport);
    auto list = Post<std::vector<orvex::LandmarkQuestionBean>>(transport);
    auto flag = Post<bool>(transport);
    auto small = Post<int32_t>(transport);
    auto large = Post<int64_t>(transport);
    ASSERT_TRUE(f.RunUntilIdle());
    EXPECT_EQ(record->successes, 1);
    // A record reports missing data as an empty optional, and so does a list. The bool and integer
    // callbacks cannot tell missing data from a real false or 0.
    EXPECT_FALSE(record->data.has_value());
    EXPECT_EQ(list->successes, 1);
    EXPECT_FALSE(list->data.has_value());
    EXPECT_EQ(flag->successes, 1);
    EXPECT_FALSE(flag->data);
    EXPECT_EQ(small->successes, 1);
    EXPECT_EQ(small->data, 0);
    EXPECT_EQ(large->successes, 1);
    EXPECT_EQ(large->data, 0);

    // The same types with data.
    gateway.SetAnswer("list", {200, R"({"data":[{"questionId":"q1"},{"questionId":"q2"}],"code":"0"})"});
    gateway.SetAnswer("flag", {200, R"({"data":true,"code":"0"})"});
    gateway.SetAnswer("small", {200, R"({"data":3,"code":"0"})"});
    // The number is larger than 2147483647, the largest int32_t, so a detour through 32 bits would
    // damage it.
    gateway.SetAnswer("large", {200, R"({"data":1690000000000,"code":"0"})"});
    // Each new Post returns a fresh outcome, so the counters and values of the first round are not
    // mixed in.
    list = Post<std::vector<orvex::LandmarkQuestionBean>>(transport, "list");
    flag = Post<bool>(transport, "flag");
    small = Post<int32_t>(transport, "small");
    large = Post<int64_t>(transport, "large");
    ASSERT_TRUE(f.RunUntilIdle());
    ASSERT_TRUE(list->data.has_value());
    // The size is asserted because the next line reads the second element.
    ASSERT_EQ(list->data->size(), 2u);
    EXPECT_EQ((*list->data)[1].questionId, "q2");
    EXPECT_TRUE(flag->data);
    EXPECT_EQ(small->data, 3);
    EXPECT_EQ(large->data, 1690000000000);
}

TEST(GatewayTransport, TransportFailuresGiveTheNetworkError) {
    struct Case {
        const char* name;
        // When false, the client is given no certificate file, so the connection fails before a
        // request is sent.
        bool trustCertificate;
        bool serverUp;
        CannedAnswer answer;
        std::string errorResponseLine;
        // Left empty where the exact wording is not checked. The two redirect cases set it to
        // prove that the target was recognised and refused.
        std::string reason{};  // in the engine log's line on the failure
    };
    const Case cases[] = {
        {"HTTP 500", true, true, {500, "upstream down"}, "OrvexHTTP  ErrorResponse: upstream down"},
        {"HTTP 404 with an envelope", true, true, {404, R"({"code":"0"})"}, R"(OrvexHTTP  ErrorResponse: {"code":"0"})"},
        {"connection refused", true, false, {}, "OrvexHTTP  ErrorResponse: "},
        {"untrusted certificate", false, true, {}, "OrvexHTTP  ErrorResponse: "},
        // A redirect is not followed: the signed headers and the token stay with the endpoint.
        {"307 to plain HTTP",
         true,
         true,
         {307, "moved", "http://127.0.0.1:9/gateway/api"},
         "OrvexHTTP  ErrorResponse: moved",
         "failed: HTTP 307 (redirect to http://127.0.0.1:9/gateway/api not followed)"},
        {"307 to HTTPS",
         true,
         true,
         {307, "moved", "/release/gateway/api"},
         "OrvexHTTP  ErrorResponse: moved",
         "failed: HTTP 307 (redirect to /release/gateway/api not followed)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGateway gateway;
        // This also applies to the cases that fail earlier, where the answer stays unused.
        gateway.SetDefaultAnswer(c.answer);
        orvex::DeploymentSettings deployment = ModuleFixture::ForGateway(gateway);
        if (!c.trustCertificate) deployment.gateway.caFile.clear();
        // The settings were taken from the gateway before it stops, so the address is a real one
        // on which nothing listens any more.
        if (!c.serverUp) gateway.Stop();
        ModuleFixture f(deployment);
        auto outcome = Post<orvex::GameDetailBean>(HttpRequest::Instance(f.Engine()));
        ASSERT_TRUE(f.RunUntilIdle());
        EXPECT_EQ(outcome->successes, 0);
        EXPECT_EQ(outcome->errors, 1);
        ASSERT_TRUE(outcome->error.has_value());
        // The code and message are the same for all these failures. In the 404 case the body holds
        // the code "0", which must not be read as a success.
        EXPECT_EQ(outcome->error->code, "-999");
        EXPECT_EQ(outcome->error->message, "网络错误");
        // The trace shows the body that came with the failure, or nothing after the colon when no
        // answer arrived at all.
        EXPECT_EQ(AnswerLines(f.HttpLines()), std::vector<std::string>{c.errorResponseLine});
        int reasons = 0;
        // An empty reason is found in any text, so cases without one just require the line about
        // the request. Counting exactly one rules out a failure that is reported twice.
        for (const auto& line : f.Engine().GetLog().Recent())
            if (line.text.find("Gateway request engine.") != std::string::npos && line.text.find(c.reason) != std::string::npos) ++reasons;
        EXPECT_EQ(reasons, 1);
        if (!c.serverUp || !c.trustCertificate) {
            EXPECT_TRUE(gateway.Requests().empty());
        } else {
            // This check matters most for the redirect to /release/gateway/api, which points back
            // at the same gateway: following it would add a second request here.
            EXPECT_EQ(gateway.Requests().size(), 1u);
        }
    }
}

TEST(GatewayTransport, AnExceptionInACallbackEndsAtTheTransport) {
    struct Case {
        const char* name;
        CannedAnswer answer;
        // Picks the callback that throws. In the other two cases an error is the expected outcome,
        // so onError throws.
        bool throwInSuccess;
    };
    const Case cases[] = {
        {"in onSuccess", {200, R"({"code":"0"})"}, true},
        {"in onError for an error code", {200, R"({"code":"110501","message":"m"})"}, false},
        {"in onError for a transport failure", {500, ""}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedGateway gateway;
        gateway.SetDefaultAnswer(c.answer);
        ModuleFixture f(ModuleFixture::ForGateway(gateway));
        int successes = 0, errors = 0;
        // The request is made directly and not through Post, because its callbacks have to throw.
        HttpRequest::Instance(f.Engine())
            .PostWithJson<bool>(
                "engine.zolvane.test", "{}",
                [&](bool) {
                    // The counter goes up before the throw, so the call is counted although it
                    // does not finish.
                    ++successes;
                    if (c.throwInSuccess) throw std::runtime_error("screen gone");
                },
                [&](const BaseErrorResponseBean&) {
                    ++errors;
                    if (!c.throwInSuccess) throw std::runtime_error("screen gone");
                });
        ASSERT_TRUE(f.RunUntilIdle());
        for (int i = 0; i < 5; ++i) f.Engine().Frame(1.0 / 60);

        // The sum is what matters: an exception in onSuccess must not be turned into a call of
        // onError for the same request.
        EXPECT_EQ(successes + errors, 1);
        const std::vector<std::string> lines = f.HttpLines();
        // The text of the exception follows the same prefix as an answer that cannot be parsed,
        // and nothing is traced after it.
        EXPECT_EQ(lines.back(), EXCEPTION_LINE + "screen gone");
        EXPECT_EQ(CountStartingWith(lines, EXCEPTION_LINE), 1);
        // The web client's own last-resort guard never saw it.
        EXPECT_FALSE(f.Engine().GetLog().Contains("web request callback failed"));
    }
}

TEST(GatewayTransport, EachTransportReadsItsOwnConfigurationAtEveryRequest) {
    ScriptedGateway gateway;
    ModuleFixture f(ModuleFixture::ForGateway(gateway));
    f.Mod().consts.CURRENT_ENV = "PROD";
    // The short names serve as keys for finding the four requests again below.
    auto consts = Post<bool>(HttpRequest::Instance(f.Engine()), "a");
    auto world = Post<bool>(WWHttpRequest::Instance(f.Engine()), "b");
    ASSERT_TRUE(f.RunUntilIdle());
    // The two environments now change places, and the world token is cleared as well. If the
    // transports shared settings or kept old ones, at least one of the four requests would show
    // the wrong path, stage or token.
    f.Mod().consts.CURRENT_ENV = "TEST";
    f.Mod().wwconst.CURRENT_ENV = "PROD";
    f.Mod().wwconst.TOKEN = "";
    auto consts2 = Post<bool>(HttpRequest::Instance(f.Engine()), "c");
    auto world2 = Post<bool>(WWHttpRequest::Instance(f.Engine()), "d");
    ASSERT_TRUE(f.RunUntilIdle());

    auto requests = gateway.Requests();
    ASSERT_EQ(requests.size(), 4u);
    std::map<std::string, CapturedRequest> byApi;
    // All four names differ, so the map keeps each request whatever order they arrived in.
    for (const CapturedRequest& r : requests) byApi[r.Header("x-api")] = r;
    const orvex::DeploymentSettings d = TestDeployment();

    EXPECT_EQ(byApi["a"].path, "/release/gateway/api");
    EXPECT_EQ(byApi["a"].Header("x-stage"), "PROD");
    // The first transport sends its own token under PROD as well, so the environment affects the
    // path and stage but not the session.
    EXPECT_EQ(byApi["a"].Header("x-token"), d.consts.token);
    EXPECT_EQ(byApi["b"].path, "/gateway/api");
    EXPECT_EQ(byApi["b"].Header("x-stage"), "TEST");
    EXPECT_EQ(byApi["b"].Header("x-token"), d.wwconst.token);
    EXPECT_EQ(byApi["c"].path, "/gateway/api");
    EXPECT_EQ(byApi["c"].Header("x-stage"), "TEST");
    EXPECT_EQ(byApi["d"].path, "/release/gateway/api");
    EXPECT_EQ(byApi["d"].Header("x-stage"), "PROD");
    // An empty token removes the header altogether instead of sending it with an empty value.
    EXPECT_FALSE(byApi["d"].HasHeader("x-token"));
    // The two are a, sent while the first transport was on PROD, and d, sent after the world
    // transport had switched to it.
    EXPECT_EQ(CountStartingWith(f.HttpLines(), "OrvexHTTP POST: " + gateway.ReleaseUrl()), 2);
}

TEST(GatewayTransport, TransportsArePersistentAndAnswerAfterTheCallersSceneIsGone) {
    ScriptedGateway gateway;
    ModuleFixture f(ModuleFixture::ForGateway(gateway));
    engine::Engine& e = f.Engine();
    HttpRequest& consts = HttpRequest::Instance(e);
    WWHttpRequest& world = WWHttpRequest::Instance(e);
    EXPECT_EQ(&HttpRequest::Instance(e), &consts);
    // The owners have the same name, so comparing addresses is what proves that each transport has
    // an object of its own.
    EXPECT_NE(&consts.Owner(), &world.Owner());
    EXPECT_EQ(consts.Owner().Name(), "HttpRequest");
    EXPECT_EQ(world.Owner().Name(), "HttpRequest");
    const auto persistent = e.PersistentRoots();
    // Being among the persistent roots is what keeps the owners alive when another scene is
    // loaded.
    EXPECT_NE(std::find(persistent.begin(), persistent.end(), &consts.Owner()), persistent.end());
    EXPECT_NE(std::find(persistent.begin(), persistent.end(), &world.Owner()), persistent.end());

    auto outcome = Post<bool>(consts);
    // The scene changes while the request is still open, so its answer has to be delivered after
    // the scene that asked for it is gone.
    e.LoadScene("Showcase");
    ASSERT_TRUE(f.RunUntilIdle());
    EXPECT_EQ(e.CurrentSceneName(), "Showcase");
    EXPECT_EQ(outcome->successes, 1);
    // The same address after the load means that the transport which started the request also
    // finished it, with no replacement created in between.
    EXPECT_EQ(&HttpRequest::Instance(e), &consts);
    EXPECT_EQ(&WWHttpRequest::Instance(e), &world);
}
