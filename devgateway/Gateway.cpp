/*
 * Answers a signed gateway request: from a header lookup and a body it makes a JSON envelope, plus
 * a reason that stays out of the envelope. Handle takes the mutex, and HandleLocked runs the
 * checks in a fixed order, from headers and signature to token, body and nonce, before the
 * Operations table picks the function to run. That function gets a Call with the store, the random
 * generator, the decoded body, the user and one reading of the clock, and gives back a Reply.
 * Changes to a round run in a Transaction, which rolls back on an early return.
 */
#include "devgateway/Gateway.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <ctime>
#include <exception>
#include <limits>
#include <map>
#include <numeric>

#include "devgateway/Records.h"
#include "devgateway/Signature.h"

namespace devgateway {

namespace {

constexpr std::int64_t DEFAULT_PAGE_SIZE = 10;
constexpr std::int64_t MAX_PAGE_SIZE = 100;
constexpr size_t QUIZ_QUESTIONS = 3;
constexpr size_t HALLS_FOR_ANTIQUES = 7;  // antiques are hidden in the first seven halls only
constexpr const char* GATEWAY_VERSION = "2";

// Headers that every client request carries; x-token and x-sign-headers come as a pair.
constexpr const char* REQUIRED_HEADERS[] = {"x-gw-version", "x-ts",    "x-app",     "x-api",    "x-app-version",
                                            "x-nonce",      "x-stage", "x-team-id", "x-client", "x-sign"};

// What an operation gives back before HandleLocked wraps it. `data`, `code` and `message` go into
// the envelope; `reason` is only copied to GatewayAnswer::reason.
struct Reply {
    std::string code = codes::OK;
    std::string message = "success";
    Json data;
    std::string reason;
};

Reply Fail(const char* code, std::string message, std::string reason = {}) {
    return Reply{.code = code, .message = std::move(message), .data = nullptr, .reason = std::move(reason)};
}

Reply Internal(const std::string& reason) { return Fail(codes::INTERNAL, "服务器内部错误", reason); }

Reply Success(Json data) { return Reply{.data = std::move(data)}; }

// A string made safe for one log line.
std::string Printable(std::string_view text) {
    std::string out;
    // Keeps the first 96 bytes and turns each one outside printable ASCII into '?', line breaks
    // included, so header text cannot start a log line of its own.
    for (char c : text.substr(0, 96)) out.push_back(c >= 0x20 && c < 0x7f ? c : '?');
    return out;
}

// The key of the daily counters, in the server's local time zone. Reading the quota, counting a
// round and marking a share must use the same key within one request, which holds because all of
// them derive it from Call::now.
std::string LocalDay(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &local);
    return text;
}

// Whole seconds, rounded up, from `ms` to the next local midnight.
std::int64_t SecondsToLocalMidnight(std::int64_t ms) {
    std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm next{};
    localtime_r(&seconds, &next);
    next.tm_mday += 1;
    next.tm_hour = 0;
    next.tm_min = 0;
    next.tm_sec = 0;
    // -1 makes mktime work out daylight saving for the new day instead of reusing today's flag,
    // which would miss midnight by an hour when the clocks change in between. mktime also
    // normalizes a day past the month's end.
    next.tm_isdst = -1;
    const std::int64_t midnightMs = static_cast<std::int64_t>(std::mktime(&next)) * 1000;
    // Adding 999 before dividing rounds up: with 500 ms left, 1499 / 1000 gives 1, not 0.
    return (midnightMs - ms + 999) / 1000;
}

std::optional<std::int64_t> ParseTimestamp(const std::string& text) {
    // Eighteen digits stay below the 64-bit limit of about 9.2 × 10^18, so the loop cannot
    // overflow. The digit check also refuses a sign, a space or a decimal point, so the result is
    // never negative.
    if (text.empty() || text.size() > 18) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The body fields of both request records (the world window's is a subset).
struct RequestBody {
    std::optional<std::string> id;
    std::optional<std::string> userId;
    std::optional<std::string> gameId;
    std::int64_t pn = 0;
    std::int64_t ps = 0;
    std::optional<std::string> roundId;
    std::optional<std::string> detail;
    std::int64_t type = 0;
};

constexpr std::int64_t LONG_MIN_ = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t LONG_MAX_ = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t INT_MIN_ = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t INT_MAX_ = std::numeric_limits<std::int32_t>::max();

// A whole number within [min, max], the width of the record field it lands in; a value that a
// client's record could not hold is refused rather than stored and echoed back out of range.
bool IntegerIn(const nlohmann::json& value, std::int64_t min, std::int64_t max) {
    // The parser stores non-negative numbers as unsigned, so they are compared as such:
    // 18446744073709551615 is refused rather than wrapping to -1. `min` goes unchecked on this
    // path, which is right only while callers pass a `min` of zero or less.
    if (value.is_number_unsigned()) return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(max);
    if (!value.is_number_integer()) return false;
    const std::int64_t n = value.get<std::int64_t>();
    return n >= min && n <= max;
}

// Reads an optional whole-number key (null counts as absent) into `out`; false when it is there
// with a wrong type or out of range.
bool ReadInteger(const nlohmann::json& json, const char* key, std::int64_t& out, std::int64_t min, std::int64_t max) {
    auto it = json.find(key);
    if (it == json.end() || it->is_null()) return true;
    if (!IntegerIn(*it, min, max)) return false;
    out = it->get<std::int64_t>();
    return true;
}

// Reads the declared keys with their JSON types (null counts as absent); unknown keys are
// skipped. Returns the name of the first key of a wrong type.
std::optional<std::string> DecodeBody(const nlohmann::json& json, RequestBody& body) {
    auto text = [&](const char* key, std::optional<std::string>& out) {
        auto it = json.find(key);
        if (it == json.end() || it->is_null()) return true;
        if (!it->is_string()) return false;
        out = it->get<std::string>();
        return true;
    };
    if (!text("id", body.id)) return "id";
    if (!text("userId", body.userId)) return "userId";
    if (!text("gameId", body.gameId)) return "gameId";
    if (!ReadInteger(json, "pn", body.pn, LONG_MIN_, LONG_MAX_)) return "pn";
    if (!ReadInteger(json, "ps", body.ps, LONG_MIN_, LONG_MAX_)) return "ps";
    if (!text("roundId", body.roundId)) return "roundId";
    if (!text("detail", body.detail)) return "detail";
    if (!ReadInteger(json, "type", body.type, INT_MIN_, INT_MAX_)) return "type";
    return std::nullopt;
}

// Absent fields arrive as 0, so pn 0 and ps 0 give page 1 with 10 items; a ps of 500 is cut to
// 100.
PageInfo PageOf(const RequestBody& body, std::int64_t totalItems) {
    PageInfo page;
    page.pageNumber = std::max<std::int64_t>(1, body.pn);
    page.pageSize = body.ps <= 0 ? DEFAULT_PAGE_SIZE : std::min(body.ps, MAX_PAGE_SIZE);
    // Far pages are empty; keep the offset arithmetic clear of overflow.
    page.pageNumber = std::min<std::int64_t>(page.pageNumber, 1'000'000'000);
    page.totalItems = totalItems;
    return page;
}

// The round-end record the client sends as the `detail` text.
std::optional<RoundEnd> ParseRoundEnd(const std::string& text) {
    auto json = nlohmann::json::parse(text, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return std::nullopt;
    RoundEnd end;
    end.detail = text;
    // The totals land in 32-bit fields of the round record the client reads back.
    if (!ReadInteger(json, "collectBoxNum", end.boxNum, 0, INT_MAX_)) return std::nullopt;
    if (!ReadInteger(json, "collectBombBoxNum", end.bombBoxNum, 0, INT_MAX_)) return std::nullopt;
    if (!ReadInteger(json, "collectGoldCoinNum", end.coins, INT_MIN_, INT_MAX_)) return std::nullopt;
    if (auto it = json.find("collectAntiqueList"); it != json.end() && !it->is_null()) {
        if (!it->is_array()) return std::nullopt;
        for (const auto& item : *it)
            if (!IntegerIn(item, INT_MIN_, INT_MAX_)) return std::nullopt;
    }
    if (auto it = json.find("duration"); it != json.end() && !it->is_null()) {
        if (!it->is_number()) return std::nullopt;
        end.duration = it->get<double>();
        if (!std::isfinite(end.duration)) return std::nullopt;
    }
    return end;
}

// The most coins a round's deal (the rule answered at its start) could give: every box at the
// highest coin bracket, plus every antique's coins. Saturates instead of overflowing.
std::int64_t MostCoinsOfDeal(const std::string& ruleText) {
    // With 20 boxes, brackets of 2 and 5 coins and 30 coins of antiques, the result is 20 × 5 + 30
    // = 130. A rule that cannot be read gives 0, and RoundEndOp then refuses every positive claim.
    const auto rule = nlohmann::json::parse(ruleText, nullptr, false);
    if (rule.is_discarded() || !rule.is_object()) return 0;
    auto integer = [](const nlohmann::json& object, const char* key) -> std::int64_t {
        auto it = object.find(key);
        return it != object.end() && it->is_number_integer() ? it->get<std::int64_t>() : 0;
    };
    std::int64_t highest = 0;
    if (auto brackets = rule.find("boxInfo"); brackets != rule.end() && brackets->is_array())
        for (const auto& bracket : *brackets)
            if (bracket.is_object()) highest = std::max(highest, integer(bracket, "perGoldCoinNum"));
    const std::int64_t boxes = std::max<std::int64_t>(0, integer(rule, "totalBoxNum"));
    const std::int64_t antiques = std::max<std::int64_t>(0, integer(rule, "totalAntiqueGoldCoinNum"));
    std::int64_t most = 0;
    if (__builtin_mul_overflow(boxes, highest, &most) || __builtin_add_overflow(most, antiques, &most))
        return std::numeric_limits<std::int64_t>::max();
    return most;
}

}  // namespace

// The state of one request, built by HandleLocked while the mutex is held. It refers to the
// gateway's own store and generator, so it must not outlive that call.
struct Gateway::Call {
    Store& store;
    std::mt19937_64& random;
    RequestBody body;
    std::optional<UserRow> user;  // set for operations on a user's state
    // Read once per request, so the record stamps, the day key and the seconds to midnight agree
    // even when the request straddles midnight.
    std::int64_t now = 0;
    ContentUrls urls;

    // Dereferences `user` without a check, so only an operation registered with Needs::User may
    // call it.
    const std::string& UserId() const { return user->userId; }
};

namespace {

using Call = Gateway::Call;

// Works like DG_ASSIGN but turns the failure into an Internal reply, so it fits only functions
// that return a Reply. It expands to several statements, the last of which declares `var`, and
// therefore needs braces around it in a loop or condition.
#define DB_ASSIGN(var, expr)                                              \
    auto var##Result_ = (expr);                                           \
    if (!var##Result_.Ok()) return Internal(var##Result_.ErrorMessage()); \
    auto var = std::move(var##Result_).Value()

#define DB_TRY(expr)                                                          \
    do {                                                                      \
        auto dbTryResult_ = (expr);                                           \
        if (!dbTryResult_.Ok()) return Internal(dbTryResult_.ErrorMessage()); \
    } while (0)

std::optional<Reply> RequireText(const std::optional<std::string>& value, const char* field) {
    if (!value || value->empty()) return Fail(codes::BAD_PARAMETER, std::string("参数错误: ") + field, std::string("missing ") + field);
    return std::nullopt;
}

// Loads the game named by a body field into `game`, or gives the failure to answer.
std::optional<Reply> LoadGame(Call& c, const std::optional<std::string>& gameId, const char* field, GameRow& game) {
    if (auto missing = RequireText(gameId, field)) return missing;
    auto found = c.store.FindGame(*gameId);
    if (!found) return Internal(found.ErrorMessage());
    if (!found.Value()) return Fail(codes::NOT_FOUND, "游戏不存在", "unknown game");
    game = std::move(*found.Value());
    return std::nullopt;
}

// Sharing adds one round to the day: with a daily quota of 3, a share and 2 rounds started,
// `total` is 4 and `left` is 2. RoundStart calls this before and after counting its round, so the
// check sees the old figure and the answer shows the new one.
engine::Result<Quota> QuotaOf(Call& c, const GameRow& game) {
    auto daily = c.store.Daily(c.UserId(), game.gameId, LocalDay(c.now));
    if (!daily) return daily.GetError();
    Quota quota;
    quota.shared = daily->shared;
    quota.total = game.dailyQuota + (daily->shared ? 1 : 0);
    quota.left = std::max<std::int64_t>(0, quota.total - daily->started);
    return quota;
}

Reply ModelPage(Call& c) {
    // Only the offset and the size are used; the total is passed as 0 because this answer carries
    // just the items.
    PageInfo page = PageOf(c.body, 0);
    DB_ASSIGN(models, c.store.Models(c.body.type, page.Offset(), page.pageSize));
    Json items = Json::array();
    for (const auto& m : models) items.push_back(ModelDetailJson(m, c.urls));
    Json data;
    data["items"] = std::move(items);
    return Success(std::move(data));
}

Reply ModelDetail(Call& c) {
    if (auto missing = RequireText(c.body.id, "id")) return *missing;
    DB_ASSIGN(model, c.store.FindModel(*c.body.id));
    if (!model) return Fail(codes::NOT_FOUND, "模型不存在", "unknown model");
    return Success(ModelDetailJson(*model, c.urls));
}

Reply GameDetail(Call& c) {
    GameRow game;
    if (auto failed = LoadGame(c, c.body.id, "id", game)) return *failed;
    DB_ASSIGN(quota, QuotaOf(c, game));
    Json data;
    data["game"] = GameJson(game, SecondsToLocalMidnight(c.now), c.urls);
    data["gameUserInfo"] = GameUserInfoJson(game, c.UserId(), quota);
    return Success(std::move(data));
}

// Picks `count` distinct indexes of 0 … n−1, in ascending order.
std::vector<size_t> PickDistinct(std::mt19937_64& random, size_t n, size_t count) {
    std::vector<size_t> all(n);
    std::iota(all.begin(), all.end(), size_t{0});
    // Shuffles all n indexes, keeps the first `count` and sorts those: for n = 7 and count = 3, a
    // shuffle starting 5, 1, 4 gives 1, 4, 5. Asking for more than n gives all n.
    std::shuffle(all.begin(), all.end(), random);
    all.resize(std::min(count, n));
    std::sort(all.begin(), all.end());
    return all;
}

Json RoundAnswer(Call& c, const GameRow& game, const RoundRow& round, const Quota& quota) {
    Json data;
    data["game"] = GameJson(game, SecondsToLocalMidnight(c.now), c.urls);
    data["gameRound"] = RoundJson(round, game, c.urls);
    data["gameUserInfo"] = GameUserInfoJson(game, c.UserId(), quota);
    return data;
}

Reply RoundStart(Call& c) {
    GameRow game;
    if (auto failed = LoadGame(c, c.body.gameId, "gameId", game)) return *failed;
    // The quota is read after the write lock is taken, so the check, the new round and its count
    // form one unit. An early return below destroys `tx`, which rolls all of it back.
    DB_ASSIGN(tx, Transaction::Begin(c.store.Db()));
    DB_ASSIGN(quota, QuotaOf(c, game));
    // Refused before any random draw, so a refused start leaves the seeded sequence where it was.
    if (quota.left <= 0) return Fail(codes::QUOTA_USED_UP, "今日寻宝次数已用完", "quota used up");

    // The antiques of the round, each hidden in a hall of its own.
    const size_t halls = std::min(HALLS_FOR_ANTIQUES, game.places.size());
    // The smallest of three limits: 3 antiques per round, 10 in the game and 9 halls (cut to 7)
    // give 3. A negative setting is raised to 0 before the cast, which would otherwise turn it
    // into a huge number.
    const size_t count =
        std::min<size_t>({static_cast<size_t>(std::max<std::int64_t>(0, game.antiquesPerRound)), game.antiques.size(), halls});
    // These pointers lead into `game.antiques`, so `game` must stay unchanged until the rule has
    // been built.
    std::vector<const AntiqueRow*> antiques;
    for (size_t index : PickDistinct(c.random, game.antiques.size(), count)) antiques.push_back(&game.antiques[index]);
    // PickDistinct returns ascending indexes. Without this second shuffle, antiques and halls
    // would both be in ascending order, and the same picks would always be matched in the same
    // way.
    std::shuffle(antiques.begin(), antiques.end(), c.random);
    const std::vector<size_t> hallIndexes = PickDistinct(c.random, halls, count);

    // Stamps are in milliseconds and the game's duration is in seconds: 60 adds 60,000 to
    // `startAt`. The rule is stored as text with the round because RoundEndOp reads it again to
    // limit the claimed coins.
    RoundRow round{.roundId = RandomHexId(),
                   .userId = c.UserId(),
                   .gameId = game.gameId,
                   .status = ROUND_OPEN,
                   .startAt = c.now,
                   .endAt = 0,
                   .expireAt = c.now + game.duration * 1000,
                   .rule = DealRuleJson(game, antiques, hallIndexes, c.urls).dump(),
                   .detail = std::nullopt};
    DB_TRY(c.store.InsertRound(round));
    DB_TRY(c.store.CountStartedRound(c.UserId(), game.gameId, LocalDay(c.now)));
    DB_ASSIGN(after, QuotaOf(c, game));
    DB_TRY(tx.Commit());
    return Success(RoundAnswer(c, game, round, after));
}

// The checks go from identity to content: whose round it is, whether it is open, and only then the
// client's record. The `detail` of a round that is closed or belongs to someone else is therefore
// not examined.
Reply RoundEndOp(Call& c) {
    if (auto missing = RequireText(c.body.roundId, "roundId")) return *missing;
    DB_ASSIGN(found, c.store.FindRound(*c.body.roundId));
    // Another player's round is answered like an unknown one.
    if (!found || found->userId != c.UserId() || (c.body.gameId && !c.body.gameId->empty() && *c.body.gameId != found->gameId))
        return Fail(codes::NOT_FOUND, "本局不存在", "unknown round");
    if (found->status != ROUND_OPEN) return Fail(codes::ROUND_NOT_OPEN, "本局已结束", "round closed");
    if (auto missing = RequireText(c.body.detail, "detail")) return *missing;
    auto end = ParseRoundEnd(*c.body.detail);
    if (!end) return Fail(codes::BAD_PARAMETER, "参数错误: detail", "invalid round-end detail");
    end->endAt = c.now;
    // A claim equal to the limit passes; only a higher one is refused. The limit comes from the
    // rule stored at the start of the round, so a later change to the game's data does not move
    // it.
    if (const std::int64_t most = MostCoinsOfDeal(found->rule); end->coins > most)
        return Fail(codes::CLAIM_BEYOND_DEAL, "参数错误: collectGoldCoinNum",
                    "claimed " + std::to_string(end->coins) + " coins, the round's deal gives at most " + std::to_string(most));

    GameRow game;
    if (auto failed = LoadGame(c, found->gameId, "gameId", game)) return *failed;
    DB_ASSIGN(tx, Transaction::Begin(c.store.Db()));
    DB_TRY(c.store.CloseRound(found->roundId, *end));
    // Read back before the commit, so the answer shows what was stored, and a failed read undoes
    // the closing as well.
    DB_ASSIGN(closed, c.store.FindRound(found->roundId));
    DB_ASSIGN(quota, QuotaOf(c, game));
    DB_TRY(tx.Commit());
    if (!closed) return Internal("closed round vanished");
    return Success(RoundAnswer(c, game, *closed, quota));
}

Reply RankingPage(Call& c) {
    GameRow game;
    if (auto failed = LoadGame(c, c.body.gameId, "gameId", game)) return *failed;
    DB_ASSIGN(rows, c.store.Ranking(game.gameId));
    PageInfo page = PageOf(c.body, static_cast<std::int64_t>(rows.size()));

    Json items = Json::array();
    // `i` runs over the complete ranking, not the page, so i + 1 is the rank: an offset of 10
    // starts at rank 11. An offset past the last row leaves the items empty.
    for (std::int64_t i = page.Offset(); i < page.Offset() + page.pageSize && i < static_cast<std::int64_t>(rows.size()); ++i) {
        const auto& row = rows[static_cast<size_t>(i)];
        items.push_back(RankItemJson(row, i + 1, row.user.userId == c.UserId(), c.urls));
    }
    // Searched over all rows, so the player's own place is given even when it lies on another
    // page. It stays null for a player who has no row.
    Json own = nullptr;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].user.userId == c.UserId()) own = RankItemJson(rows[i], static_cast<std::int64_t>(i) + 1, true, c.urls);

    Json data;
    data["gameId"] = game.gameId;
    data["gameRankingPage"] = PageJson(page, std::move(items), PageKeys::Total);
    data["sessionUserRanking"] = std::move(own);
    return Success(std::move(data));
}

Reply Share(Call& c) {
    GameRow game;
    if (auto failed = LoadGame(c, c.body.gameId, "gameId", game)) return *failed;
    DB_ASSIGN(granted, c.store.MarkShared(c.UserId(), game.gameId, LocalDay(c.now)));
    return Success(granted ? 1 : 0);
}

Reply AssistGroupCreate(Call& c) {
    GameRow game;
    if (auto failed = LoadGame(c, c.body.gameId, "gameId", game)) return *failed;
    const std::string groupId = RandomHexId();
    DB_TRY(c.store.InsertAssistGroup(groupId, c.UserId(), game.gameId, c.now));
    Json group;
    group["groupId"] = groupId;
    Json data;
    data["game"] = GameJson(game, SecondsToLocalMidnight(c.now), c.urls);
    data["assistGroup"] = std::move(group);
    return Success(std::move(data));
}

Reply WorldScenePage(Call& c) {
    DB_ASSIGN(total, c.store.CountScenes());
    PageInfo page = PageOf(c.body, total);
    DB_ASSIGN(scenes, c.store.Scenes(page.Offset(), page.pageSize));
    // Loaded once for the user and reused for each scene, while landmarks are queried scene by
    // scene. An error in one of those queries drops the items gathered so far.
    DB_ASSIGN(discovered, c.store.Discovered(c.UserId()));
    Json items = Json::array();
    for (const auto& scene : scenes) {
        DB_ASSIGN(landmarks, c.store.Landmarks(scene.sceneId));
        items.push_back(WorldSceneJson(scene, landmarks, discovered, c.urls));
    }
    return Success(PageJson(page, std::move(items), PageKeys::Potal));
}

Reply WorldSceneDetail(Call& c) {
    if (auto missing = RequireText(c.body.id, "id")) return *missing;
    DB_ASSIGN(scene, c.store.FindScene(*c.body.id));
    if (!scene) return Fail(codes::NOT_FOUND, "场景不存在", "unknown scene");
    DB_ASSIGN(landmarks, c.store.Landmarks(scene->sceneId));
    DB_ASSIGN(discovered, c.store.Discovered(c.UserId()));
    return Success(WorldSceneJson(*scene, landmarks, discovered, c.urls));
}

Reply LandmarkDiscover(Call& c) {
    if (auto missing = RequireText(c.body.id, "id")) return *missing;
    DB_ASSIGN(landmark, c.store.FindLandmark(*c.body.id));
    if (!landmark) return Fail(codes::NOT_FOUND, "地标不存在", "unknown landmark");
    DB_TRY(c.store.Discover(c.UserId(), landmark->landmarkId, c.now));
    return Success(true);
}

Reply QuestionRandomList(Call& c) {
    if (auto missing = RequireText(c.body.id, "id")) return *missing;
    DB_ASSIGN(landmark, c.store.FindLandmark(*c.body.id));
    if (!landmark) return Fail(codes::NOT_FOUND, "地标不存在", "unknown landmark");
    DB_ASSIGN(questions, c.store.Questions(landmark->landmarkId));
    // Shuffled before the cut below, so what remains is a random selection: with ps 0 and 8
    // questions, 3 are kept; with ps 5 and 2 questions, both are.
    std::shuffle(questions.begin(), questions.end(), c.random);
    const size_t wanted = c.body.ps > 0 ? static_cast<size_t>(std::min(c.body.ps, MAX_PAGE_SIZE)) : QUIZ_QUESTIONS;
    questions.resize(std::min(wanted, questions.size()));
    Json list = Json::array();
    for (const auto& q : questions) list.push_back(QuestionJson(q, c.urls));
    return Success(std::move(list));
}

// What HandleLocked must establish before an operation runs. User stands for a known token, and it
// is what makes Call::UserId usable.
enum class Needs { Nothing, User };

struct Operation {
    Needs needs;
    Reply (*run)(Call&);
};

// Built once on first use and only read afterwards. A new operation is reachable only through an
// entry here, and one that calls UserId must be entered with Needs::User.
const std::map<std::string, Operation, std::less<>>& Operations() {
    static const std::map<std::string, Operation, std::less<>> operations = {
        {"engine.zolvane.model.page", {Needs::Nothing, ModelPage}},
        {"engine.zolvane.model.detail", {Needs::Nothing, ModelDetail}},
        {"engine.zolvane.game.detail", {Needs::User, GameDetail}},
        {"engine.zolvane.game.round.start", {Needs::User, RoundStart}},
        {"engine.zolvane.game.round.end", {Needs::User, RoundEndOp}},
        {"engine.zolvane.game.ranking.page", {Needs::User, RankingPage}},
        {"engine.zolvane.game.share", {Needs::User, Share}},
        {"engine.zolvane.game.assistgroup.create", {Needs::User, AssistGroupCreate}},
        {"engine.zolvane.worldscene.page", {Needs::User, WorldScenePage}},
        {"engine.zolvane.worldscene.detail", {Needs::User, WorldSceneDetail}},
        {"engine.zolvane.worldscene.landmark.discover", {Needs::User, LandmarkDiscover}},
        {"engine.zolvane.worldscene.landmark.question.randomlist", {Needs::Nothing, QuestionRandomList}},
    };
    return operations;
}

}  // namespace

std::string EnvelopeText(std::string_view code, std::string_view message) {
    Json envelope;
    envelope["data"] = nullptr;
    envelope["code"] = code;
    envelope["message"] = message;
    return envelope.dump();
}

Gateway::Gateway(Store& store, const Settings& settings, Clock clock, std::string contentBaseUrl)
    : store(store),
      settings(settings),
      clock(std::move(clock)),
      contentBaseUrl(std::move(contentBaseUrl)),
      random(settings.seed != 0 ? settings.seed : std::random_device{}()) {}

GatewayAnswer Gateway::Handle(const HeaderLookup& headers, std::string_view body) {
    // One lock covers the whole request, because each draw changes the generator's state and an
    // operation's check and write are separate store calls. Requests therefore run one after
    // another.
    std::lock_guard lock(mutex);
    try {
        return HandleLocked(headers, body);
    } catch (const std::exception& e) {
        // Starts from a new answer, so `api` and `userId` are not filled in here even if
        // HandleLocked had got that far. A transaction still open at the throw has already been
        // rolled back, since unwinding destroyed it.
        GatewayAnswer answer;
        answer.code = codes::INTERNAL;
        answer.body = EnvelopeText(codes::INTERNAL, "服务器内部错误");
        answer.reason = Printable(e.what());
        return answer;
    }
}

// Each check leaves through `finish` at the first failure, so their order decides which error a
// client sees when several apply. The store is not asked anything until the signature matches, and
// the operation runs only after all the checks have passed.
GatewayAnswer Gateway::HandleLocked(const HeaderLookup& headers, std::string_view body) {
    GatewayAnswer answer;
    auto finish = [&](Reply reply) {
        Json envelope;
        envelope["data"] = std::move(reply.data);
        envelope["code"] = reply.code;
        envelope["message"] = reply.message;
        answer.body = envelope.dump();
        answer.code = reply.code;
        answer.reason = std::move(reply.reason);
        return answer;
    };
    auto header = [&](const char* name) { return headers(name); };

    const auto api = header("x-api");
    // Filled in before the first check, so that even a refusal names the operation that was asked
    // for.
    answer.api = Printable(api.value_or(""));

    std::map<std::string, std::string, std::less<>> h;
    // An empty value counts as missing, and the first gap in array order is the one reported.
    // After the loop, every name in the array is a key of `h`, which the lookups with [] below
    // rely on.
    for (const char* name : REQUIRED_HEADERS) {
        auto value = header(name);
        if (!value || value->empty())
            return finish(Fail(codes::MISSING_HEADER, std::string("缺少请求头: ") + name, std::string("missing header ") + name));
        h[name] = std::move(*value);
    }
    std::string token = header("x-token").value_or("");
    if (!token.empty()) {
        auto signHeaders = header("x-sign-headers");
        if (!signHeaders || signHeaders->empty())
            return finish(Fail(codes::MISSING_HEADER, "缺少请求头: x-sign-headers", "missing header x-sign-headers"));
    }

    if (h["x-gw-version"] != GATEWAY_VERSION) return finish(Fail(codes::UNSUPPORTED_VERSION, "不支持的网关版本", "gateway version"));
    if (h["x-app"] != settings.appId) return finish(Fail(codes::UNKNOWN_APP, "未知的应用", "unknown app"));

    // Recomputed from the received header values, the token and the configured secret, then
    // compared with x-sign. This comes before the token lookup, so a mismatch ends the request
    // without a query.
    const std::string expected = ExpectedSignature({.gwVersion = h["x-gw-version"],
                                                    .app = h["x-app"],
                                                    .secretKey = settings.appSecret,
                                                    .api = h["x-api"],
                                                    .ts = h["x-ts"],
                                                    .nonce = h["x-nonce"],
                                                    .client = h["x-client"],
                                                    .token = token});
    if (!ConstantTimeEquals(h["x-sign"], expected)) return finish(Fail(codes::BAD_SIGNATURE, "签名错误", "signature mismatch"));

    const std::int64_t now = clock();
    const auto ts = ParseTimestamp(h["x-ts"]);
    // The distance counts both ways, so a stamp too far in the future is refused like an old one.
    if (!ts || std::llabs(now - *ts) > TIMESTAMP_WINDOW_MS)
        return finish(Fail(codes::STALE_TIMESTAMP, "请求时间戳无效或已过期", "time stamp outside window"));

    std::optional<UserRow> tokenUser;
    // A token that is sent must be known, even for an operation that needs no user:
    // engine.zolvane.model.page is refused with an unknown token but may go on without one.
    // LOGIN_REQUIRED comes later, and only for operations that need a user.
    if (!token.empty()) {
        auto found = store.FindUserByToken(token);
        if (!found) return finish(Internal(found.ErrorMessage()));
        if (!found.Value()) return finish(Fail(codes::UNKNOWN_TOKEN, "登录已失效", "unknown token"));
        tokenUser = std::move(found.Value());
        answer.userId = tokenUser->userId;
    }

    // Exceptions are switched off, so an empty body or broken text comes back as a discarded
    // value. Arrays and bare values are refused along with it, because DecodeBody looks up keys in
    // an object.
    auto json = nlohmann::json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object())
        return finish(Fail(codes::MALFORMED_JSON, "请求体不是合法的JSON对象", "malformed JSON body"));

    const auto& operations = Operations();
    auto operation = operations.find(h["x-api"]);
    if (operation == operations.end()) return finish(Fail(codes::UNKNOWN_API, "未知的接口", "unknown api"));

    Call call{.store = store, .random = random, .body = {}, .user = std::nullopt, .now = now, .urls = ContentUrls(contentBaseUrl)};
    if (auto wrongField = DecodeBody(json, call.body))
        return finish(Fail(codes::BAD_PARAMETER, "参数错误: " + *wrongField, "wrong type of " + *wrongField));

    if (operation->second.needs == Needs::User) {
        // The session token names the user; a body that names someone else is refused.
        if (!tokenUser) return finish(Fail(codes::LOGIN_REQUIRED, "请先登录", "no token"));
        if (call.body.userId && !call.body.userId->empty() && *call.body.userId != tokenUser->userId)
            return finish(Fail(codes::USER_MISMATCH, "用户与登录信息不符", "userId does not match token"));
        call.user = tokenUser;
    }

    // Comes after the other checks, so a request refused above does not use up its nonce, and
    // before the operation, so a repeat is stopped before it can change anything a second time. It
    // also lies outside the operation's own transaction: a rollback there does not give the nonce
    // back.
    auto fresh = store.RememberNonce(h["x-nonce"], now, NONCE_MEMORY_MS);
    if (!fresh) return finish(Internal(fresh.ErrorMessage()));
    if (!fresh.Value()) return finish(Fail(codes::REPLAYED_NONCE, "重复的请求", "replayed nonce"));

    return finish(operation->second.run(call));
}

}  // namespace devgateway
