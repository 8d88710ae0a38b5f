#include "devgateway/Store.h"

#include <nlohmann/json.hpp>

#include "devgateway/Signature.h"

namespace devgateway {

using engine::MakeError;
using engine::Result;

namespace {

// Runs at each opening, which is why the statements say IF NOT EXISTS. That also means an edited
// column list has no effect on a database that already has the table; such a change needs its own
// migration. The columns music, pics, audio and answer hold JSON arrays of strings, and
// questions.options holds an array of pairs. token_sha256 is UNIQUE yet may be NULL in many rows,
// so users without a token do not collide.
constexpr const char* SCHEMA = R"SQL(
CREATE TABLE IF NOT EXISTS meta (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS users (
  user_id TEXT PRIMARY KEY,
  token_sha256 TEXT UNIQUE,
  nickname TEXT NOT NULL,
  avatar TEXT NOT NULL,
  number INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS nonces (
  nonce TEXT PRIMARY KEY,
  seen_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS nonces_seen_at ON nonces(seen_at);
CREATE TABLE IF NOT EXISTS models (
  model_id TEXT PRIMARY KEY,
  type INTEGER NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  cover TEXT,
  model_url TEXT,
  model_url_android TEXT,
  background_music TEXT,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  publish_status INTEGER NOT NULL,
  sort INTEGER NOT NULL,
  status INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS model_options (
  model_id TEXT NOT NULL REFERENCES models(model_id),
  list TEXT NOT NULL,
  position INTEGER NOT NULL,
  cover TEXT,
  def INTEGER NOT NULL,
  key TEXT NOT NULL,
  name TEXT NOT NULL,
  model_url TEXT,
  model_url_android TEXT,
  sound_url TEXT,
  PRIMARY KEY (model_id, list, position)
);
CREATE TABLE IF NOT EXISTS games (
  game_id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  share_icon TEXT NOT NULL,
  type INTEGER NOT NULL,
  duration INTEGER NOT NULL,
  daily_quota INTEGER NOT NULL,
  antiques_per_round INTEGER NOT NULL,
  model_updated_at INTEGER NOT NULL,
  model_url TEXT NOT NULL,
  model_url_android TEXT NOT NULL,
  music TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS places (
  place_id TEXT PRIMARY KEY,
  game_id TEXT NOT NULL REFERENCES games(game_id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  pics TEXT NOT NULL
);
CREATE TABLE IF NOT EXISTS brackets (
  game_id TEXT NOT NULL REFERENCES games(game_id),
  kind TEXT NOT NULL CHECK (kind IN ('coin', 'bomb')),
  position INTEGER NOT NULL,
  box_num INTEGER NOT NULL,
  per_gold_coin_num INTEGER NOT NULL,
  PRIMARY KEY (game_id, kind, position)
);
CREATE TABLE IF NOT EXISTS antiques (
  antique_id TEXT PRIMARY KEY,
  game_id TEXT NOT NULL REFERENCES games(game_id),
  position INTEGER NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  cover TEXT NOT NULL,
  gold_coin_num INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS daily_quota (
  user_id TEXT NOT NULL REFERENCES users(user_id),
  game_id TEXT NOT NULL REFERENCES games(game_id),
  day TEXT NOT NULL,
  rounds_started INTEGER NOT NULL DEFAULT 0,
  shared INTEGER NOT NULL DEFAULT 0,
  PRIMARY KEY (user_id, game_id, day)
);
CREATE TABLE IF NOT EXISTS rounds (
  round_id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(user_id),
  game_id TEXT NOT NULL REFERENCES games(game_id),
  status INTEGER NOT NULL,
  start_at INTEGER NOT NULL,
  end_at INTEGER NOT NULL,
  expire_at INTEGER NOT NULL,
  rule TEXT NOT NULL,
  detail TEXT,
  coins INTEGER NOT NULL DEFAULT 0,
  box_num INTEGER NOT NULL DEFAULT 0,
  bomb_box_num INTEGER NOT NULL DEFAULT 0,
  duration REAL NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS rounds_ranking ON rounds(game_id, status, user_id);
CREATE TABLE IF NOT EXISTS assist_groups (
  group_id TEXT PRIMARY KEY,
  user_id TEXT NOT NULL REFERENCES users(user_id),
  game_id TEXT NOT NULL REFERENCES games(game_id),
  created_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS scenes (
  scene_id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL,
  sub_name TEXT NOT NULL,
  model_url_android TEXT NOT NULL,
  model_url_ios TEXT NOT NULL,
  music TEXT NOT NULL,
  sort INTEGER NOT NULL,
  status INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL,
  model_updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS landmarks (
  landmark_id TEXT PRIMARY KEY,
  scene_id TEXT NOT NULL REFERENCES scenes(scene_id),
  position INTEGER NOT NULL,
  landmark_key TEXT NOT NULL,
  name TEXT NOT NULL,
  description TEXT NOT NULL,
  audio TEXT NOT NULL,
  image TEXT NOT NULL,
  image_width REAL NOT NULL,
  image_height REAL NOT NULL,
  image_size REAL NOT NULL,
  coordinate TEXT NOT NULL,
  music TEXT NOT NULL,
  status INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS questions (
  question_id TEXT PRIMARY KEY,
  landmark_id TEXT NOT NULL REFERENCES landmarks(landmark_id),
  position INTEGER NOT NULL,
  title TEXT NOT NULL,
  title_audio TEXT NOT NULL,
  options TEXT NOT NULL,
  answer TEXT NOT NULL,
  status INTEGER NOT NULL,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS discoveries (
  user_id TEXT NOT NULL REFERENCES users(user_id),
  landmark_id TEXT NOT NULL REFERENCES landmarks(landmark_id),
  discovered_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, landmark_id)
);
)SQL";

// Configured users are numbered from here by their place in the list: the first gets 10001, the
// third 10003. The number is written when the user is first inserted and stays as stored
// afterwards, even if the list is reordered.
constexpr std::int64_t FIRST_CONFIGURED_USER_NUMBER = 10001;

UserRow ReadUser(const Statement& s) {
    return UserRow{.userId = s.Text(0), .nickname = s.Text(1), .avatar = s.Text(2), .number = s.Int(3)};
}

}  // namespace

std::string EncodeList(const std::vector<std::string>& list) { return nlohmann::json(list).dump(); }

// The false argument turns off parse exceptions: malformed text yields a discarded value, which is
// not an array and so gives an empty list. Items that are not strings are skipped, so ["a",1,"b"]
// becomes a and b. A caller cannot tell damaged text from an empty list.
std::vector<std::string> DecodeList(const std::string& text) {
    auto parsed = nlohmann::json::parse(text, nullptr, false);
    std::vector<std::string> list;
    if (!parsed.is_array()) return list;
    for (const auto& item : parsed)
        if (item.is_string()) list.push_back(item.get<std::string>());
    return list;
}

Result<std::unique_ptr<Store>> Store::Open(const std::string& path, const std::vector<ConfiguredUser>& users) {
    DG_ASSIGN(db, Database::Open(path));
    std::unique_ptr<Store> store(new Store(std::move(db)));
    ORVEX_TRY(store->db->Exec(SCHEMA));

    DG_ASSIGN(tx, Transaction::Begin(*store->db));
    DG_ASSIGN(seeded, store->db->Prepare("SELECT value FROM meta WHERE key = 'seeded'"));
    DG_ASSIGN(hasSeed, seeded.Step());
    if (!hasSeed) {
        ORVEX_TRY(SeedDatabase(*store->db));
        DG_ASSIGN(mark, store->db->Prepare("INSERT INTO meta(key, value) VALUES ('seeded', '1')"));
        ORVEX_TRY(mark.Run());
    }
    for (size_t i = 0; i < users.size(); ++i)
        ORVEX_TRY(store->UpsertUser(users[i], FIRST_CONFIGURED_USER_NUMBER + static_cast<std::int64_t>(i)));
    ORVEX_TRY(tx.Commit());
    return store;
}

Result<void> Store::UpsertUser(const ConfiguredUser& user, std::int64_t number) {
    std::optional<std::string> hash;
    if (!user.token.empty()) hash = Sha256Hex(user.token);
    if (hash) {
        // A token belongs to one user: take it from whoever held it before.
        DG_ASSIGN(release, db->Prepare("UPDATE users SET token_sha256 = NULL WHERE token_sha256 = ?1 AND user_id <> ?2"));
        ORVEX_TRY(release.Bind(1, *hash).Bind(2, user.userId).Run());
    }
    DG_ASSIGN(upsert, db->Prepare("INSERT INTO users(user_id, token_sha256, nickname, avatar, number) "
                                  "VALUES (?1, ?2, ?3, ?4, ?5) "
                                  "ON CONFLICT(user_id) DO UPDATE SET token_sha256 = COALESCE(excluded.token_sha256, "
                                  "users.token_sha256)"));
    return upsert.Bind(1, user.userId).Bind(2, hash).Bind(3, user.nickname).Bind(4, "users/" + user.userId + ".png").Bind(5, number).Run();
}

Maybe<UserRow> Store::FindUserByToken(std::string_view token) {
    DG_ASSIGN(s, db->Prepare("SELECT user_id, nickname, avatar, number FROM users WHERE token_sha256 = ?1"));
    s.Bind(1, Sha256Hex(token));
    DG_ASSIGN(row, s.Step());
    if (!row) return std::optional<UserRow>();
    return std::optional<UserRow>(ReadUser(s));
}

Result<bool> Store::RememberNonce(std::string_view nonce, std::int64_t nowMs, std::int64_t windowMs) {
    DG_ASSIGN(prune, db->Prepare("DELETE FROM nonces WHERE seen_at < ?1"));
    ORVEX_TRY(prune.Bind(1, nowMs - windowMs).Run());
    DG_ASSIGN(insert, db->Prepare("INSERT INTO nonces(nonce, seen_at) VALUES (?1, ?2) ON CONFLICT(nonce) DO NOTHING"));
    ORVEX_TRY(insert.Bind(1, nonce).Bind(2, nowMs).Run());
    return db->Changes() == 1;
}

namespace {

// Shared by Models and FindModel, which append their own WHERE; the space at the end keeps the two
// parts separate. ReadModel reads by position, so a column added or moved here must be changed
// there too.
constexpr const char* MODEL_COLUMNS =
    "SELECT model_id, type, name, description, cover, model_url, model_url_android, "
    "background_music, created_at, updated_at, publish_status, sort, status FROM models ";

// Leaves options empty, as they live in a table of their own. LoadOptions has to run on the result
// before the model is complete.
ModelRow ReadModel(const Statement& s) {
    return ModelRow{.modelId = s.Text(0),
                    .type = s.Int(1),
                    .name = s.Text(2),
                    .description = s.Text(3),
                    .cover = s.OptionalText(4),
                    .modelUrl = s.OptionalText(5),
                    .modelUrlForAndroid = s.OptionalText(6),
                    .backgroundMusicUrl = s.OptionalText(7),
                    .createdAt = s.Int(8),
                    .updatedAt = s.Int(9),
                    .publishStatus = s.Int(10),
                    .sort = s.Int(11),
                    .status = s.Int(12),
                    .options = {}};
}

Result<void> LoadOptions(Database& db, ModelRow& model) {
    DG_ASSIGN(s, db.Prepare("SELECT list, cover, def, key, name, model_url, model_url_android, sound_url "
                            "FROM model_options WHERE model_id = ?1 ORDER BY list, position"));
    s.Bind(1, model.modelId);
    for (;;) {
        DG_ASSIGN(row, s.Step());
        if (!row) break;
        model.options.push_back(ModelOptionRow{.list = s.Text(0),
                                               .cover = s.OptionalText(1),
                                               .def = s.Int(2) != 0,
                                               .key = s.Text(3),
                                               .name = s.Text(4),
                                               .modelUrl = s.OptionalText(5),
                                               .modelUrlForAndroid = s.OptionalText(6),
                                               .soundUrl = s.OptionalText(7)});
    }
    return {};
}

}  // namespace

Result<std::vector<ModelRow>> Store::Models(std::int64_t type, std::int64_t offset, std::int64_t limit) {
    DG_ASSIGN(s, db->Prepare(std::string(MODEL_COLUMNS) + "WHERE (?1 = 0 OR type = ?1) ORDER BY sort, model_id "
                                                          "LIMIT ?2 OFFSET ?3"));
    s.Bind(1, type).Bind(2, limit).Bind(3, offset);
    std::vector<ModelRow> models;
    for (;;) {
        DG_ASSIGN(row, s.Step());
        if (!row) break;
        models.push_back(ReadModel(s));
    }
    for (auto& model : models) ORVEX_TRY(LoadOptions(*db, model));
    return models;
}

Maybe<ModelRow> Store::FindModel(std::string_view modelId) {
    DG_ASSIGN(s, db->Prepare(std::string(MODEL_COLUMNS) + "WHERE model_id = ?1"));
    s.Bind(1, modelId);
    DG_ASSIGN(row, s.Step());
    if (!row) return std::optional<ModelRow>();
    ModelRow model = ReadModel(s);
    ORVEX_TRY(LoadOptions(*db, model));
    return std::optional<ModelRow>(std::move(model));
}

Maybe<GameRow> Store::FindGame(std::string_view gameId) {
    DG_ASSIGN(s, db->Prepare("SELECT game_id, name, share_icon, type, duration, daily_quota, antiques_per_round, "
                             "model_updated_at, model_url, model_url_android, music FROM games WHERE game_id = ?1"));
    s.Bind(1, gameId);
    DG_ASSIGN(row, s.Step());
    if (!row) return std::optional<GameRow>();
    GameRow game{.gameId = s.Text(0),
                 .name = s.Text(1),
                 .shareIcon = s.Text(2),
                 .type = s.Int(3),
                 .duration = s.Int(4),
                 .dailyQuota = s.Int(5),
                 .antiquesPerRound = s.Int(6),
                 .modelUpdatedAt = s.Int(7),
                 .modelUrl = s.Text(8),
                 .modelUrlForAndroid = s.Text(9),
                 .music = DecodeList(s.Text(10)),
                 .places = {},
                 .coinBrackets = {},
                 .bombBrackets = {},
                 .antiques = {}};

    DG_ASSIGN(places, db->Prepare("SELECT place_id, name, description, pics FROM places "
                                  "WHERE game_id = ?1 ORDER BY position"));
    places.Bind(1, gameId);
    for (;;) {
        DG_ASSIGN(more, places.Step());
        if (!more) break;
        game.places.push_back(
            PlaceRow{.placeId = places.Text(0), .name = places.Text(1), .desc = places.Text(2), .pics = DecodeList(places.Text(3))});
    }
    DG_ASSIGN(brackets, db->Prepare("SELECT kind, box_num, per_gold_coin_num FROM brackets "
                                    "WHERE game_id = ?1 ORDER BY kind, position"));
    brackets.Bind(1, gameId);
    for (;;) {
        DG_ASSIGN(more, brackets.Step());
        if (!more) break;
        BracketRow bracket{.boxNum = brackets.Int(1), .perGoldCoinNum = brackets.Int(2)};
        (brackets.Text(0) == "coin" ? game.coinBrackets : game.bombBrackets).push_back(bracket);
    }
    DG_ASSIGN(antiques, db->Prepare("SELECT antique_id, name, description, cover, gold_coin_num FROM antiques "
                                    "WHERE game_id = ?1 ORDER BY position"));
    antiques.Bind(1, gameId);
    for (;;) {
        DG_ASSIGN(more, antiques.Step());
        if (!more) break;
        game.antiques.push_back(AntiqueRow{.antiqueId = antiques.Text(0),
                                           .name = antiques.Text(1),
                                           .desc = antiques.Text(2),
                                           .cover = antiques.Text(3),
                                           .goldCoinNum = antiques.Int(4)});
    }
    return std::optional<GameRow>(std::move(game));
}

Result<DailyRow> Store::Daily(std::string_view userId, std::string_view gameId, std::string_view day) {
    DG_ASSIGN(s, db->Prepare("SELECT rounds_started, shared FROM daily_quota "
                             "WHERE user_id = ?1 AND game_id = ?2 AND day = ?3"));
    s.Bind(1, userId).Bind(2, gameId).Bind(3, day);
    DG_ASSIGN(row, s.Step());
    if (!row) return DailyRow{};
    return DailyRow{.started = s.Int(0), .shared = s.Int(1) != 0};
}

Result<void> Store::CountStartedRound(std::string_view userId, std::string_view gameId, std::string_view day) {
    DG_ASSIGN(s, db->Prepare("INSERT INTO daily_quota(user_id, game_id, day, rounds_started) VALUES (?1, ?2, ?3, 1) "
                             "ON CONFLICT(user_id, game_id, day) DO UPDATE SET rounds_started = rounds_started + 1"));
    return s.Bind(1, userId).Bind(2, gameId).Bind(3, day).Run();
}

Result<bool> Store::MarkShared(std::string_view userId, std::string_view gameId, std::string_view day) {
    DG_ASSIGN(s, db->Prepare("INSERT INTO daily_quota(user_id, game_id, day, shared) VALUES (?1, ?2, ?3, 1) "
                             "ON CONFLICT(user_id, game_id, day) DO UPDATE SET shared = 1 WHERE shared = 0"));
    ORVEX_TRY(s.Bind(1, userId).Bind(2, gameId).Bind(3, day).Run());
    return db->Changes() == 1;
}

Result<void> Store::InsertRound(const RoundRow& r) {
    DG_ASSIGN(s, db->Prepare("INSERT INTO rounds(round_id, user_id, game_id, status, start_at, end_at, expire_at, "
                             "rule, detail, coins, box_num, bomb_box_num, duration) "
                             "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)"));
    return s.Bind(1, r.roundId)
        .Bind(2, r.userId)
        .Bind(3, r.gameId)
        .Bind(4, r.status)
        .Bind(5, r.startAt)
        .Bind(6, r.endAt)
        .Bind(7, r.expireAt)
        .Bind(8, r.rule)
        .Bind(9, r.detail)
        .Bind(10, r.coins)
        .Bind(11, r.boxNum)
        .Bind(12, r.bombBoxNum)
        .Bind(13, r.duration)
        .Run();
}

Maybe<RoundRow> Store::FindRound(std::string_view roundId) {
    DG_ASSIGN(s, db->Prepare("SELECT round_id, user_id, game_id, status, start_at, end_at, expire_at, rule, detail, "
                             "coins, box_num, bomb_box_num, duration FROM rounds WHERE round_id = ?1"));
    s.Bind(1, roundId);
    DG_ASSIGN(row, s.Step());
    if (!row) return std::optional<RoundRow>();
    return std::optional<RoundRow>(RoundRow{.roundId = s.Text(0),
                                            .userId = s.Text(1),
                                            .gameId = s.Text(2),
                                            .status = s.Int(3),
                                            .startAt = s.Int(4),
                                            .endAt = s.Int(5),
                                            .expireAt = s.Int(6),
                                            .rule = s.Text(7),
                                            .detail = s.OptionalText(8),
                                            .coins = s.Int(9),
                                            .boxNum = s.Int(10),
                                            .bombBoxNum = s.Int(11),
                                            .duration = s.Real(12)});
}

Result<void> Store::CloseRound(std::string_view roundId, const RoundEnd& end) {
    DG_ASSIGN(s, db->Prepare("UPDATE rounds SET status = ?2, detail = ?3, coins = ?4, box_num = ?5, "
                             "bomb_box_num = ?6, duration = ?7, end_at = ?8 WHERE round_id = ?1 AND status = ?9"));
    ORVEX_TRY(s.Bind(1, roundId)
                  .Bind(2, ROUND_CLOSED)
                  .Bind(3, end.detail)
                  .Bind(4, end.coins)
                  .Bind(5, end.boxNum)
                  .Bind(6, end.bombBoxNum)
                  .Bind(7, end.duration)
                  .Bind(8, end.endAt)
                  .Bind(9, ROUND_OPEN)
                  .Run());
    if (db->Changes() != 1) return MakeError("round is no longer open");
    return {};
}

Result<std::vector<RankRow>> Store::Ranking(std::string_view gameId) {
    DG_ASSIGN(s, db->Prepare("SELECT u.user_id, u.nickname, u.avatar, u.number, SUM(r.coins) AS total "
                             "FROM rounds r JOIN users u ON u.user_id = r.user_id "
                             "WHERE r.game_id = ?1 AND r.status = ?2 "
                             "GROUP BY u.user_id ORDER BY total DESC, u.user_id"));
    s.Bind(1, gameId).Bind(2, ROUND_CLOSED);
    std::vector<RankRow> rows;
    for (;;) {
        DG_ASSIGN(row, s.Step());
        if (!row) break;
        rows.push_back(RankRow{.user = ReadUser(s), .coins = s.Int(4)});
    }
    return rows;
}

Result<void> Store::InsertAssistGroup(std::string_view groupId, std::string_view userId, std::string_view gameId, std::int64_t nowMs) {
    DG_ASSIGN(s, db->Prepare("INSERT INTO assist_groups(group_id, user_id, game_id, created_at) "
                             "VALUES (?1, ?2, ?3, ?4)"));
    return s.Bind(1, groupId).Bind(2, userId).Bind(3, gameId).Bind(4, nowMs).Run();
}

namespace {

// The column order is tied to the indexes in ReadScene; Scenes and FindScene add their own ending
// after the closing space.
constexpr const char* SCENE_COLUMNS =
    "SELECT scene_id, name, icon, sub_name, model_url_android, model_url_ios, music, sort, "
    "status, created_at, updated_at, model_updated_at FROM scenes ";

SceneRow ReadScene(const Statement& s) {
    return SceneRow{.sceneId = s.Text(0),
                    .name = s.Text(1),
                    .icon = s.Text(2),
                    .subName = s.Text(3),
                    .modelUrlForAndroid = s.Text(4),
                    .modelUrlForIos = s.Text(5),
                    .music = DecodeList(s.Text(6)),
                    .sort = s.Int(7),
                    .status = s.Int(8),
                    .createdAt = s.Int(9),
                    .updatedAt = s.Int(10),
                    .modelUpdatedAt = s.Int(11)};
}

// position is used for sorting in Landmarks but is not selected, so a LandmarkRow does not know
// its place. The indexes in ReadLandmark follow this list.
constexpr const char* LANDMARK_COLUMNS =
    "SELECT landmark_id, scene_id, landmark_key, name, description, audio, image, image_width, "
    "image_height, image_size, coordinate, music, status, created_at, updated_at "
    "FROM landmarks ";

LandmarkRow ReadLandmark(const Statement& s) {
    return LandmarkRow{.landmarkId = s.Text(0),
                       .sceneId = s.Text(1),
                       .landmarkKey = s.Text(2),
                       .name = s.Text(3),
                       .desc = s.Text(4),
                       .audio = DecodeList(s.Text(5)),
                       .image = s.Text(6),
                       .imageWidth = s.Real(7),
                       .imageHeight = s.Real(8),
                       .imageSize = s.Real(9),
                       .coordinate = s.Text(10),
                       .music = DecodeList(s.Text(11)),
                       .status = s.Int(12),
                       .createdAt = s.Int(13),
                       .updatedAt = s.Int(14)};
}

}  // namespace

// Counts scenes of any status, matching Scenes, which does not filter either, so the count can
// serve as the total for its pages.
Result<std::int64_t> Store::CountScenes() {
    DG_ASSIGN(s, db->Prepare("SELECT COUNT(*) FROM scenes"));
    DG_ASSIGN(row, s.Step());
    return row ? s.Int(0) : std::int64_t{0};
}

Result<std::vector<SceneRow>> Store::Scenes(std::int64_t offset, std::int64_t limit) {
    DG_ASSIGN(s, db->Prepare(std::string(SCENE_COLUMNS) + "ORDER BY sort, scene_id LIMIT ?1 OFFSET ?2"));
    s.Bind(1, limit).Bind(2, offset);
    std::vector<SceneRow> scenes;
    for (;;) {
        DG_ASSIGN(row, s.Step());
        if (!row) break;
        scenes.push_back(ReadScene(s));
    }
    return scenes;
}

Maybe<SceneRow> Store::FindScene(std::string_view sceneId) {
    DG_ASSIGN(s, db->Prepare(std::string(SCENE_COLUMNS) + "WHERE scene_id = ?1"));
    s.Bind(1, sceneId);
    DG_ASSIGN(row, s.Step());
    if (!row) return std::optional<SceneRow>();
    return std::optional<SceneRow>(ReadScene(s));
}

Result<std::vector<LandmarkRow>> Store::Landmarks(std::string_view sceneId) {
    DG_ASSIGN(s, db->Prepare(std::string(LANDMARK_COLUMNS) + "WHERE scene_id = ?1 ORDER BY position"));
    s.Bind(1, sceneId);
    std::vector<LandmarkRow> landmarks;
    for (;;) {
        DG_ASSIGN(row, s.Step());
        if (!row) break;
        landmarks.push_back(ReadLandmark(s));
    }
    return landmarks;
}

Maybe<LandmarkRow> Store::FindLandmark(std::string_view landmarkId) {
    DG_ASSIGN(s, db->Prepare(std::string(LANDMARK_COLUMNS) + "WHERE landmark_id = ?1"));
    s.Bind(1, landmarkId);
    DG_ASSIGN(row, s.Step());
    if (!row) return std::optional<LandmarkRow>();
    return std::optional<LandmarkRow>(ReadLandmark(s));
}

// Returns the landmark ids of one user across all scenes, as a set, so that a caller can test
// membership while walking a list of landmarks.
Result<std::set<std::string>> Store::Discovered(std::string_view userId) {
    DG_ASSIGN(s, db->Prepare("SELECT landmark_id FROM discoveries WHERE user_id = ?1"));
    s.Bind(1, userId);
    std::set<std::string> ids;
    for (;;) {
        DG_ASSIGN(row, s.Step());
        if (!row) break;
        ids.insert(s.Text(0));
    }
    return ids;
}

Result<void> Store::Discover(std::string_view userId, std::string_view landmarkId, std::int64_t nowMs) {
    DG_ASSIGN(s, db->Prepare("INSERT INTO discoveries(user_id, landmark_id, discovered_at) VALUES (?1, ?2, ?3) "
                             "ON CONFLICT(user_id, landmark_id) DO NOTHING"));
    return s.Bind(1, userId).Bind(2, landmarkId).Bind(3, nowMs).Run();
}

Result<std::vector<QuestionRow>> Store::Questions(std::string_view landmarkId) {
    DG_ASSIGN(s, db->Prepare("SELECT question_id, landmark_id, title, title_audio, options, answer, status, "
                             "created_at, updated_at FROM questions WHERE landmark_id = ?1 ORDER BY position"));
    s.Bind(1, landmarkId);
    std::vector<QuestionRow> questions;
    for (;;) {
        DG_ASSIGN(row, s.Step());
        if (!row) break;
        QuestionRow q{.questionId = s.Text(0),
                      .landmarkId = s.Text(1),
                      .title = s.Text(2),
                      .titleAudio = s.Text(3),
                      .options = {},
                      .answer = DecodeList(s.Text(5)),
                      .status = s.Int(6),
                      .createdAt = s.Int(7),
                      .updatedAt = s.Int(8)};
        auto options = nlohmann::json::parse(s.Text(4), nullptr, false);
        if (options.is_array())
            for (const auto& o : options)
                if (o.is_array() && o.size() == 2 && o[0].is_string() && o[1].is_string())
                    q.options.emplace_back(o[0].get<std::string>(), o[1].get<std::string>());
        questions.push_back(std::move(q));
    }
    return questions;
}

}  // namespace devgateway
