#pragma once
// The gateway's state in SQLite: users, firework shows and other models, the treasure game with
// its halls, deal brackets and antiques, daily quotas, rounds, assist groups, world scenes with
// landmarks and questions, discoveries and recently seen nonces. Paths of content files are
// kept relative to the content folder; the answers put the server's content URL in front.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "devgateway/Database.h"
#include "devgateway/DevGateway.h"

namespace devgateway {

struct UserRow {
    std::string userId;
    std::string nickname;
    std::string avatar;
    std::int64_t number = 0;
};

struct ModelOptionRow {
    std::string list;  // "cameraList", "effectList", "trayList", "trayv2List", "actionList", "wishList"
    std::optional<std::string> cover;
    bool def = false;
    std::string key;
    std::string name;
    std::optional<std::string> modelUrl;
    std::optional<std::string> modelUrlForAndroid;
    std::optional<std::string> soundUrl;
};

struct ModelRow {
    std::string modelId;
    std::int64_t type = 0;
    std::string name;
    std::string description;
    std::optional<std::string> cover;
    std::optional<std::string> modelUrl;
    std::optional<std::string> modelUrlForAndroid;
    std::optional<std::string> backgroundMusicUrl;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    std::int64_t publishStatus = 0;
    std::int64_t sort = 0;
    std::int64_t status = 0;
    std::vector<ModelOptionRow> options;
};

struct PlaceRow {
    std::string placeId;
    std::string name;
    std::string desc;
    std::vector<std::string> pics;
};

struct BracketRow {
    std::int64_t boxNum = 0;
    std::int64_t perGoldCoinNum = 0;
};

struct AntiqueRow {
    std::string antiqueId;
    std::string name;
    std::string desc;
    std::string cover;
    std::int64_t goldCoinNum = 0;
};

struct GameRow {
    std::string gameId;
    std::string name;
    std::string shareIcon;
    std::int64_t type = 0;
    std::int64_t duration = 0;
    std::int64_t dailyQuota = 0;
    std::int64_t antiquesPerRound = 0;
    std::int64_t modelUpdatedAt = 0;
    std::string modelUrl;
    std::string modelUrlForAndroid;
    std::vector<std::string> music;
    std::vector<PlaceRow> places;
    std::vector<BracketRow> coinBrackets;
    std::vector<BracketRow> bombBrackets;
    std::vector<AntiqueRow> antiques;
};

struct DailyRow {
    std::int64_t started = 0;
    bool shared = false;
};

constexpr std::int64_t ROUND_OPEN = 1;
constexpr std::int64_t ROUND_CLOSED = 2;

struct RoundRow {
    std::string roundId;
    std::string userId;
    std::string gameId;
    std::int64_t status = ROUND_OPEN;
    std::int64_t startAt = 0;
    std::int64_t endAt = 0;
    std::int64_t expireAt = 0;
    std::string rule;                   // the deal rule as answered at the start, JSON text
    std::optional<std::string> detail;  // the end record as the client sent it
    std::int64_t coins = 0;
    std::int64_t boxNum = 0;
    std::int64_t bombBoxNum = 0;
    double duration = 0;
};

struct RoundEnd {
    std::string detail;
    std::int64_t coins = 0;
    std::int64_t boxNum = 0;
    std::int64_t bombBoxNum = 0;
    double duration = 0;
    std::int64_t endAt = 0;
};

struct RankRow {
    UserRow user;
    std::int64_t coins = 0;
};

struct SceneRow {
    std::string sceneId;
    std::string name;
    std::string icon;
    std::string subName;
    std::string modelUrlForAndroid;
    std::string modelUrlForIos;
    std::vector<std::string> music;
    std::int64_t sort = 0;
    std::int64_t status = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
    std::int64_t modelUpdatedAt = 0;
};

struct LandmarkRow {
    std::string landmarkId;
    std::string sceneId;
    std::string landmarkKey;
    std::string name;
    std::string desc;
    std::vector<std::string> audio;
    std::string image;
    double imageWidth = 0;
    double imageHeight = 0;
    double imageSize = 0;
    std::string coordinate;
    std::vector<std::string> music;
    std::int64_t status = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
};

struct QuestionRow {
    std::string questionId;
    std::string landmarkId;
    std::string title;
    std::string titleAudio;
    std::vector<std::pair<std::string, std::string>> options;  // (letter, text)
    std::vector<std::string> answer;
    std::int64_t status = 0;
    std::int64_t createdAt = 0;
    std::int64_t updatedAt = 0;
};

template <class T>
using Maybe = engine::Result<std::optional<T>>;

class Store {
public:
    // Opens the database file, creating the schema and the seeded data when the file is new,
    // and makes sure every configured user exists with its current token.
    static engine::Result<std::unique_ptr<Store>> Open(const std::string& path, const std::vector<ConfiguredUser>& users);

    Database& Db() { return *db; }

    Maybe<UserRow> FindUserByToken(std::string_view token);

    // Remembers a nonce seen at `nowMs`; false when it was already seen within `windowMs`.
    // Nonces older than the window are forgotten.
    engine::Result<bool> RememberNonce(std::string_view nonce, std::int64_t nowMs, std::int64_t windowMs);

    // Models of one type (0: every type), in sort order.
    engine::Result<std::vector<ModelRow>> Models(std::int64_t type, std::int64_t offset, std::int64_t limit);
    Maybe<ModelRow> FindModel(std::string_view modelId);

    Maybe<GameRow> FindGame(std::string_view gameId);
    engine::Result<DailyRow> Daily(std::string_view userId, std::string_view gameId, std::string_view day);
    engine::Result<void> CountStartedRound(std::string_view userId, std::string_view gameId, std::string_view day);
    // Marks today's share bonus used; false when it already was.
    engine::Result<bool> MarkShared(std::string_view userId, std::string_view gameId, std::string_view day);

    engine::Result<void> InsertRound(const RoundRow& round);
    Maybe<RoundRow> FindRound(std::string_view roundId);
    engine::Result<void> CloseRound(std::string_view roundId, const RoundEnd& end);
    // Coins of closed rounds summed per user, highest first (ties by user id).
    engine::Result<std::vector<RankRow>> Ranking(std::string_view gameId);

    engine::Result<void> InsertAssistGroup(std::string_view groupId, std::string_view userId, std::string_view gameId, std::int64_t nowMs);

    engine::Result<std::int64_t> CountScenes();
    engine::Result<std::vector<SceneRow>> Scenes(std::int64_t offset, std::int64_t limit);
    Maybe<SceneRow> FindScene(std::string_view sceneId);
    engine::Result<std::vector<LandmarkRow>> Landmarks(std::string_view sceneId);
    Maybe<LandmarkRow> FindLandmark(std::string_view landmarkId);
    engine::Result<std::set<std::string>> Discovered(std::string_view userId);
    engine::Result<void> Discover(std::string_view userId, std::string_view landmarkId, std::int64_t nowMs);
    engine::Result<std::vector<QuestionRow>> Questions(std::string_view landmarkId);

private:
    explicit Store(std::unique_ptr<Database> db) : db(std::move(db)) {}
    engine::Result<void> UpsertUser(const ConfiguredUser& user, std::int64_t number);
    std::unique_ptr<Database> db;
};

// Fills a new database with the development data set (Seed.cpp).
engine::Result<void> SeedDatabase(Database& db);

// Text of a list of strings as kept in the database, and back.
std::string EncodeList(const std::vector<std::string>& list);
std::vector<std::string> DecodeList(const std::string& text);

}  // namespace devgateway
