// The checks every gateway request passes: headers, application, signature, time stamp,
// token, nonce and body. A refused request answers its code and changes nothing.

#include <functional>

#include "GatewayClient.h"

namespace gwtest {
namespace {

constexpr const char* ROUND_START = "engine.zolvane.game.round.start";
constexpr const char* GAME_DETAIL = "engine.zolvane.game.detail";
constexpr std::int64_t MINUTE_MS = 60 * 1000;

class DevGatewayChecks : public GatewayFixture {
protected:
    // A valid request that the tests then alter. It sets neither nonce nor time stamp, so
    // SignedHeaders fills both in at sending time and the same Request can be sent repeatedly
    // without repeating a nonce.
    Request RoundStart() {
        const auto& c = DevConfig::Get();
        Request r;
        r.api = ROUND_START;
        r.body = CommonBody({{"gameId", GAME_ID}, {"userId", c.userId}}).dump();
        r.token = c.token;
        return r;
    }
    // Asks the gateway itself rather than its database. The detail operation does not use up a
    // round, so reading the quota leaves it as it was.
    std::int64_t QuotaLeft() {
        const auto& c = DevConfig::Get();
        Json data = Ok(GAME_DETAIL, CommonBody({{"id", GAME_ID}, {"userId", c.userId}}), c.token);
        return data["gameUserInfo"]["gameDailyQuota"].get<std::int64_t>();
    }
};

// One row of the refusal table. A change to app, secret, token, ts, api, version or body happens
// before signing, so the signature matches the altered request; replace and drop act on the
// finished headers, after x-sign was computed.
struct RefusalCase {
    const char* name;
    std::function<void(Request&, std::int64_t now)> change;
    const char* code;
};

TEST_F(DevGatewayChecks, RefusedRequestsAnswerTheirCodeAndChangeNothing) {
    const auto& c = DevConfig::Get();
    const std::vector<RefusalCase> cases = {
        {"tampered signature", [](Request& r, auto) { r.replace["x-sign"] = Md5("tampered"); }, "401001"},
        {"signed with another secret", [](Request& r, auto) { r.secret = "00000000000000000000000000000000"; }, "401001"},
        {"operation changed after signing", [](Request& r, auto) { r.replace["x-api"] = "engine.zolvane.game.share"; }, "401001"},
        {"token changed after signing", [&](Request& r, auto) { r.replace["x-token"] = c.testToken; }, "401001"},
        {"nonce changed after signing", [](Request& r, auto) { r.replace["x-nonce"] = "00000000-0000-0000-0000-000000000000"; }, "401001"},
        {"time stamp over five minutes old", [](Request& r, std::int64_t now) { r.ts = now - 5 * MINUTE_MS - 1000; }, "401002"},
        {"time stamp over five minutes ahead", [](Request& r, std::int64_t now) { r.ts = now + 5 * MINUTE_MS + 1000; }, "401002"},
        {"unknown application", [](Request& r, auto) { r.app = "ffffffffffffffffffffffffffffffff"; }, "401004"},
        {"unknown token", [](Request& r, auto) { r.token = "0123456789abcdef0123456789abcdef"; }, "401005"},
        {"no x-sign", [](Request& r, auto) { r.drop.insert("x-sign"); }, "400001"},
        {"no x-nonce", [](Request& r, auto) { r.drop.insert("x-nonce"); }, "400001"},
        {"no x-ts", [](Request& r, auto) { r.drop.insert("x-ts"); }, "400001"},
        {"no x-app", [](Request& r, auto) { r.drop.insert("x-app"); }, "400001"},
        {"no x-client", [](Request& r, auto) { r.drop.insert("x-client"); }, "400001"},
        {"x-token without x-sign-headers", [](Request& r, auto) { r.drop.insert("x-sign-headers"); }, "400001"},
        {"gateway version 3", [](Request& r, auto) { r.version = "3"; }, "400004"},
        {"body that is not JSON", [](Request& r, auto) { r.body = "{\"gameId\":"; }, "400002"},
        {"body that is a JSON array", [](Request& r, auto) { r.body = "[]"; }, "400002"},
        {"page number as a string",
         [](Request& r, auto) {
             // The body is not part of the signed text, so a changed body still passes the
             // signature check and reaches the check of its field types.
             r.body = CommonBody({{"gameId", GAME_ID}, {"pn", "1"}}).dump();
         },
         "400003"},
        {"game id as a number",
         [](Request& r, auto) {
             // The literal fits a 64-bit integer and is sent as bare digits without quotes.
             r.body = CommonBody({{"gameId", 1612379834439192577}}).dump();
         },
         "400003"},
        {"unknown operation", [](Request& r, auto) { r.api = "engine.zolvane.game.nothing"; }, "404001"},
        {"user operation without a session", [](Request& r, auto) { r.token.clear(); }, "401007"},
        {"body naming another user than the token",
         [&](Request& r, auto) {
             // The token and its signature are valid here; just the user named in the body
             // disagrees with the token.
             r.body = CommonBody({{"gameId", GAME_ID}, {"userId", c.testUserId}}).dump();
         },
         "401006"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(testCase.name);
        // Starting from a new valid request keeps the changes of one case out of the next.
        Request r = RoundStart();
        // The server reads this same clock, which stands still during the test, so an offset of
        // 301000 ms is over the limit by exactly one second.
        testCase.change(r, nowMs.load());
        Answer answer = Send(r);
        // Refusals travel as HTTP 200 too; the outcome is in the envelope's code.
        EXPECT_EQ(answer.http.status, 200);
        EXPECT_EQ(answer.Code(), testCase.code);
        // Fatal on purpose, because the lookups below need an object.
        ASSERT_TRUE(answer.envelope.is_object());
        EXPECT_TRUE(answer.envelope["data"].is_null());
        EXPECT_TRUE(answer.envelope["message"].is_string());
    }
    // None of them started a round.
    EXPECT_EQ(QuotaLeft(), 3);
}

TEST_F(DevGatewayChecks, CorrectlySignedRequestsAreAccepted) {
    const auto& c = DevConfig::Get();
    Answer started = Send(RoundStart());
    EXPECT_EQ(started.http.status, 200);
    EXPECT_EQ(started.Code(), "0");
    EXPECT_EQ(started.envelope["message"], "success");
    // The full quota is 3, and the one accepted start leaves 2.
    EXPECT_EQ(QuotaLeft(), 2);

    // Time stamps inside the five minutes either side, the iOS client kind, and no session
    // for an operation that needs none.
    Request late = RoundStart();
    late.api = GAME_DETAIL;
    late.body = CommonBody({{"id", GAME_ID}, {"userId", c.userId}}).dump();
    // 299000 ms behind the server's clock. The refusal table uses 301000 ms, so the two tests hold
    // the limit between them.
    late.ts = nowMs.load() - 5 * MINUTE_MS + 1000;
    EXPECT_EQ(Send(late).Code(), "0");
    Request early = late;
    early.nonce.clear();
    early.ts = nowMs.load() + 5 * MINUTE_MS - 1000;
    early.client = "IOS";
    EXPECT_EQ(Send(early).Code(), "0");
    Request anonymous;
    anonymous.api = "engine.zolvane.model.page";
    anonymous.body = CommonBody({{"type", 2}, {"pn", 1}, {"ps", 10}}).dump();
    EXPECT_EQ(Send(anonymous).Code(), "0");

    // A body with an empty user id acts for the token's user; the test user has its own quota.
    Request emptyUser = RoundStart();
    emptyUser.body = CommonBody({{"gameId", GAME_ID}, {"userId", ""}}).dump();
    EXPECT_EQ(Send(emptyUser).Code(), "0");
    // Down from 2, so the round was charged to the token's user although the body named nobody.
    EXPECT_EQ(QuotaLeft(), 1);
    Json other = Ok(GAME_DETAIL, CommonBody({{"id", GAME_ID}, {"userId", c.testUserId}}), c.testToken);
    EXPECT_EQ(other["gameUserInfo"]["gameDailyQuota"], 3);
}

// Moves the clock by hand: the nonce is used at 0, tried again at 6 minutes and accepted at 10
// minutes and 1 second.
TEST_F(DevGatewayChecks, NonceIsRefusedWhenSeenInTheLastTenMinutes) {
    Request first = RoundStart();
    first.api = GAME_DETAIL;
    first.body = CommonBody({{"id", GAME_ID}}).dump();
    first.nonce = "8c4b6a0e-3f5d-4c1e-9a7b-2d6f0e1c3b5a";
    EXPECT_EQ(Send(first).Code(), "0");
    EXPECT_EQ(Send(first).Code(), "401003");

    // Six minutes later, with a fresh time stamp, the nonce is still remembered, also across
    // a restart of the server.
    nowMs += 6 * MINUTE_MS;
    Request again = first;
    // Without a stamp of its own the request gets the moved clock's time. A stamp from the first
    // sending would be six minutes old and bring 401002 instead of the nonce's code.
    again.ts.reset();
    EXPECT_EQ(Send(again).Code(), "401003");
    // The new server opens the same database file, so the nonce has to survive outside the old
    // server's memory.
    StartServer();
    EXPECT_EQ(Send(again).Code(), "401003");

    // After ten minutes it is forgotten.
    nowMs += 4 * MINUTE_MS + 1000;
    EXPECT_EQ(Send(again).Code(), "0");

    // A refused request does not use its nonce up.
    Request broken = RoundStart();
    broken.nonce = "0f9e8d7c-6b5a-4938-8271-605f4e3d2c1b";
    broken.body = "not json";
    EXPECT_EQ(Send(broken).Code(), "400002");
    Request fixed = broken;
    fixed.body = CommonBody({{"gameId", GAME_ID}}).dump();
    EXPECT_EQ(Send(fixed).Code(), "0");
    EXPECT_EQ(Send(fixed).Code(), "401003");
    // Of all the requests in this test one round start was accepted: the earlier ones asked for
    // game details, and the broken and repeated ones were refused.
    EXPECT_EQ(QuotaLeft(), 2);
}

}  // namespace
}  // namespace gwtest
