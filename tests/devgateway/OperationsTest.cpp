// All twelve operations answer code "0" with data shaped exactly as the module's records:
// every key spelled and ordered as declared, with the declared JSON type.

#include "GatewayClient.h"

namespace gwtest {
namespace {

using K = Kind;

const Shape MODEL_DETAIL = {{"config", K::Obj},  {"coverUrl", K::StrOrNull}, {"createdAtStamp", K::Long}, {"description", K::Str},
                            {"modelId", K::Str}, {"name", K::Str},           {"publishStatus", K::Long},  {"sort", K::Long},
                            {"status", K::Long}, {"updatedAtStamp", K::Long}};
const Shape MODEL_CONFIG = {{"modelUrl", K::StrOrNull},
                            {"modelUrlForAndroid", K::StrOrNull},
                            {"backgroundMusicUrl", K::StrOrNull},
                            {"cameraList", K::Arr},
                            {"effectList", K::Arr},
                            {"trayList", K::Arr},
                            {"trayv2List", K::Arr},
                            {"actionList", K::Arr},
                            {"wishList", K::Arr}};
const Shape CONFIG_ENTRY = {{"cover", K::StrOrNull},   {"def", K::Bool},           {"key", K::Str},
                            {"name", K::Str},          {"modelUrl", K::StrOrNull}, {"modelUrlForAndroid", K::StrOrNull},
                            {"soundUrl", K::StrOrNull}};
const Shape GAME = {{"gameId", K::Str}, {"name", K::Str}, {"rule", K::Obj}, {"config", K::Obj}, {"shareIcon", K::Str}, {"type", K::Long}};
const Shape RULE = {{"duration", K::Long}, {"gameDailyQuota", K::Long}, {"music", K::Arr}, {"resetSec", K::Long}};
const Shape GAME_CONFIG = {{"modelUpdatedAt", K::Long}, {"modelUrl", K::Str}, {"modelUrlForAndroid", K::Str}, {"placeList", K::Arr}};
const Shape PLACE = {{"desc", K::Str}, {"id", K::Str}, {"name", K::Str}, {"picList", K::Arr}};
const Shape GAME_USER_INFO = {
    {"gameDailyQuota", K::Long}, {"gameDailyShare", K::Bool}, {"gameId", K::Str}, {"userId", K::Str}, {"gameDailyTotal", K::Long}};
const Shape START_DETAIL = {{"game", K::Obj}, {"gameRound", K::Obj}, {"gameUserInfo", K::Obj}};
const Shape ROUND = {{"duration", K::Long},    {"endAtStamp", K::Long},    {"exprieAtStamp", K::Long},     {"gameId", K::Str},
                     {"gameType", K::Long},    {"music", K::StrOrNull},    {"result", K::StrOrNull},       {"roundId", K::Str},
                     {"roundStatus", K::Long}, {"startAtStampx", K::Long}, {"treasureHuntDetail", K::Obj}, {"userId", K::Str}};
const Shape HUNT_DETAIL = {{"detail", K::Obj}, {"rule", K::Obj}};
const Shape ROUND_DETAIL = {{"collectBoxNum", K::Long}, {"collectGoldCoinNum", K::Long}, {"duration", K::Double}};
const Shape DEAL_RULE = {
    {"boxAntiqueInfo", K::Arr},      {"boxBombInfo", K::Arr},      {"boxInfo", K::Arr},      {"totalAntiqueGoldCoinNum", K::Long},
    {"totalBoxAntiqueNum", K::Long}, {"totalBoxBombNum", K::Long}, {"totalBoxNum", K::Long}, {"totalGoldCoinNum", K::Long}};
const Shape BRACKET = {{"boxNum", K::Long}, {"perGoldCoinNum", K::Long}};
const Shape BOX_ANTIQUE = {{"antiqueId", K::Str}, {"antiqueInfo", K::Obj}, {"goldCoinNum", K::Long}, {"currentPlaceId", K::StrOrNull},
                           {"isFound", K::Bool},  {"isExchanged", K::Bool}};
const Shape ANTIQUE_INFO = {{"cover", K::Str}, {"desc", K::Str}, {"id", K::Str}, {"name", K::Str}};
const Shape RANK_DETAIL = {{"gameId", K::Str}, {"gameRankingPage", K::Obj}, {"sessionUserRanking", K::ObjOrNull}};
const Shape RANK_ITEM = {{"rank", K::Long}, {"score", K::Double}, {"sessionUser", K::Bool}, {"userId", K::Str}, {"userView", K::Obj}};
const Shape USER_VIEW = {{"avatar", K::Str}, {"nickname", K::Str}, {"number", K::Long}, {"userId", K::Str}};
const Shape GROUP_CREATE = {{"game", K::Obj}, {"assistGroup", K::Obj}};
const Shape WORLD_SCENE = {{"config", K::Obj},  {"createdAt", K::Long}, {"icon", K::Str},    {"landmarkList", K::Arr}, {"name", K::Str},
                           {"sceneId", K::Str}, {"sort", K::Long},      {"status", K::Long}, {"updatedAt", K::Long}};
const Shape ITEM_CONFIG = {
    {"modelUpdatedAt", K::Long}, {"modelUrlForAndroid", K::Str}, {"modelUrlForIos", K::Str}, {"musicList", K::Arr}, {"subName", K::Str}};
const Shape LANDMARK = {{"config", K::Obj}, {"createdAt", K::Long}, {"discover", K::Bool}, {"landmarkId", K::Str}, {"landmarkKey", K::Str},
                        {"name", K::Str},   {"sceneId", K::Str},    {"status", K::Long},   {"updatedAt", K::Long}};
const Shape LANDMARK_CONFIG = {{"desc", K::Str}, {"descAudioList", K::Arr}, {"descImageList", K::Arr}, {"musicList", K::Arr}};
const Shape LANDMARK_IMAGE = {{"coordinate", K::Str}, {"h", K::Double}, {"size", K::Double}, {"url", K::Str}, {"w", K::Double}};
const Shape QUESTION = {{"answer", K::Arr},      {"createdAt", K::Long}, {"landmarkId", K::Str},
                        {"optionItems", K::Arr}, {"questionId", K::Str}, {"status", K::Long},
                        {"title", K::Str},       {"titleAudio", K::Str}, {"updatedAt", K::Long}};
const Shape OPTION_ITEM = {{"c", K::Str}, {"n", K::Str}};

Shape PageShape(const char* totalItems, const char* totalPages) {
    return {{"empty", K::Bool},
            {"firstPage", K::Bool},
            {"firstPageNumber", K::Long},
            {"items", K::Arr},
            {"lastPage", K::Bool},
            {"lastPageNumber", K::Long},
            {"nextPageNumber", K::Long},
            {"nextPageStartIndex", K::Long},
            {"pageEndIndex", K::Long},
            {"pageNumber", K::Long},
            {"pageSize", K::Long},
            {"pageStartIndex", K::Long},
            {"prevPageEndIndex", K::Long},
            {"prevPageNumber", K::Long},
            {totalItems, K::Long},
            {totalPages, K::Long}};
}

class DevGatewayOperations : public GatewayFixture {
protected:
    // Every URL in an answer points at this server's content.
    void ExpectContentUrls(const Json& value, const std::string& where) {
        if (value.is_string()) {
            const std::string text = value.get<std::string>();
            if (text.rfind("https://", 0) == 0) {
                // Url puts the running server's origin in front, so a link to another host or port
                // fails, and so does one that leaves /content/.
                EXPECT_EQ(text.rfind(Url("/content/"), 0), 0u) << where << ": " << text;
            }
        } else if (value.is_structured()) {
            // Arrays are walked as well as objects, with the index as key. A bad cover in the
            // first show is therefore reported as "model page.items.0.coverUrl".
            for (const auto& [key, item] : value.items()) ExpectContentUrls(item, where + "." + key);
        }
    }

    void ExpectModel(const Json& model, const std::string& where) {
        ExpectShape(model, MODEL_DETAIL, where);
        ExpectShape(model["config"], MODEL_CONFIG, where + ".config");
        for (const char* list : {"cameraList", "effectList", "trayList", "trayv2List", "actionList", "wishList"})
            for (const auto& entry : model["config"][list]) ExpectShape(entry, CONFIG_ENTRY, where + ".config." + list);
    }

    // Shared by the game detail, both round answers and the assist group, which all carry the
    // whole game record. The entries of rule.music are not looked into.
    void ExpectGame(const Json& game) {
        ExpectShape(game, GAME, "game");
        ExpectShape(game["rule"], RULE, "game.rule");
        ExpectShape(game["config"], GAME_CONFIG, "game.config");
        for (const auto& place : game["config"]["placeList"]) ExpectShape(place, PLACE, "place");
    }

    // Round start and round end answer with the same three parts, so one helper serves both. What
    // differs between them, such as roundStatus, is left to the test.
    void ExpectRoundDetail(const Json& data) {
        ExpectShape(data, START_DETAIL, "round answer");
        ExpectGame(data["game"]);
        ExpectShape(data["gameUserInfo"], GAME_USER_INFO, "gameUserInfo");
        const Json& round = data["gameRound"];
        ExpectShape(round, ROUND, "gameRound");
        ExpectShape(round["treasureHuntDetail"], HUNT_DETAIL, "treasureHuntDetail");
        ExpectShape(round["treasureHuntDetail"]["detail"], ROUND_DETAIL, "detail");
        const Json& rule = round["treasureHuntDetail"]["rule"];
        ExpectShape(rule, DEAL_RULE, "rule");
        for (const char* list : {"boxInfo", "boxBombInfo"})
            for (const auto& b : rule[list]) ExpectShape(b, BRACKET, list);
        // An antique entry wraps a second record, antiqueInfo, which BOX_ANTIQUE sees merely as an
        // object; hence the second check.
        for (const auto& a : rule["boxAntiqueInfo"]) {
            ExpectShape(a, BOX_ANTIQUE, "boxAntiqueInfo");
            ExpectShape(a["antiqueInfo"], ANTIQUE_INFO, "antiqueInfo");
        }
    }

    void ExpectScene(const Json& scene, const std::string& where) {
        ExpectShape(scene, WORLD_SCENE, where);
        ExpectShape(scene["config"], ITEM_CONFIG, where + ".config");
        for (const auto& l : scene["landmarkList"]) {
            ExpectShape(l, LANDMARK, where + ".landmark");
            ExpectShape(l["config"], LANDMARK_CONFIG, where + ".landmark.config");
            for (const auto& image : l["config"]["descImageList"]) ExpectShape(image, LANDMARK_IMAGE, where + ".landmark.image");
        }
    }
};

TEST_F(DevGatewayOperations, AllTwelveAnswerDataShapedAsTheRecords) {
    const auto& c = DevConfig::Get();
    const std::string token = c.token;
    const std::string ww = c.wwToken;

    // Firework shows: the model page of type 2, and one model's details.
    Json shows = Ok("engine.zolvane.model.page", CommonBody({{"userId", c.userId}, {"pn", 1}, {"ps", 10}, {"type", 2}}), token);
    ExpectShape(shows, {{"items", K::Arr}}, "ModelListBean");
    ASSERT_EQ(shows["items"].size(), 3u);
    for (const auto& show : shows["items"]) ExpectModel(show, "show");
    EXPECT_EQ(shows["items"][0]["modelId"], "fw001");
    EXPECT_EQ(shows["items"][0]["config"]["modelUrlForAndroid"], Url("/content/fireworks/fw001_android.glb"));
    ExpectContentUrls(shows, "model page");
    Json detail = Ok("engine.zolvane.model.detail", CommonBody({{"id", "fw002"}, {"userId", c.userId}}), token);
    ExpectModel(detail, "model detail");
    EXPECT_EQ(detail["modelId"], "fw002");

    // The treasure game: description, round start and end, ranking, share, assist group.
    Json game = Ok("engine.zolvane.game.detail", CommonBody({{"id", GAME_ID}, {"userId", c.userId}}), token);
    ExpectShape(game, {{"game", K::Obj}, {"gameUserInfo", K::Obj}}, "GameDetailBean");
    ExpectGame(game["game"]);
    ExpectShape(game["gameUserInfo"], GAME_USER_INFO, "gameUserInfo");
    ExpectContentUrls(game, "game detail");
    std::vector<std::string> halls;
    for (const auto& place : game["game"]["config"]["placeList"]) halls.push_back(place["name"]);
    EXPECT_EQ(halls, (std::vector<std::string>{"神武门", "乾清宫", "乾清门", "保和殿", "太和殿", "午门", "慈宁宫", "宁寿宫"}));

    Json start = Ok("engine.zolvane.game.round.start", CommonBody({{"gameId", GAME_ID}, {"userId", c.userId}}), token);
    ExpectRoundDetail(start);
    ExpectContentUrls(start, "round start");
    const std::string roundId = start["gameRound"]["roundId"];
    Json end = Ok("engine.zolvane.game.round.end",
                  CommonBody({{"gameId", GAME_ID},
                              {"userId", c.userId},
                              {"roundId", roundId},
                              {"detail", R"({"collectBoxNum":12,"collectBombBoxNum":1,)"
                                         R"("collectAntiqueList":[],"collectGoldCoinNum":215,)"
                                         R"("duration":93.5})"}}),
                  token);
    ExpectRoundDetail(end);
    EXPECT_EQ(end["gameRound"]["roundStatus"], 2);

    Json ranking =
        Ok("engine.zolvane.game.ranking.page", CommonBody({{"gameId", GAME_ID}, {"userId", c.userId}, {"pn", 1}, {"ps", 10}}), token);
    ExpectShape(ranking, RANK_DETAIL, "GameRankDetailBean");
    ExpectShape(ranking["gameRankingPage"], PageShape("totalItemsCount", "totalPageCount"), "PageVOBean");
    for (const auto& item : ranking["gameRankingPage"]["items"]) {
        ExpectShape(item, RANK_ITEM, "RankItem");
        ExpectShape(item["userView"], USER_VIEW, "UserViewBean");
    }
    ExpectShape(ranking["sessionUserRanking"], RANK_ITEM, "sessionUserRanking");

    Json share = Ok("engine.zolvane.game.share", CommonBody({{"gameId", GAME_ID}, {"userId", c.userId}}), token);
    EXPECT_TRUE(share.is_number_integer()) << share.dump();
    Json group = Ok("engine.zolvane.game.assistgroup.create", CommonBody({{"gameId", GAME_ID}}), token);
    ExpectShape(group, GROUP_CREATE, "GameShareGroupCreateBean");
    ExpectGame(group["game"]);
    ExpectShape(group["assistGroup"], {{"groupId", K::Str}}, "TreasureAssistGroupBean");

    // The world window: scene page and detail, questions, discovery.
    Json scenes = Ok("engine.zolvane.worldscene.page", WorldBody({{"userId", c.wwUserId}, {"pn", 1}, {"ps", 10}}), ww);
    ExpectShape(scenes, PageShape("potalItemsCount", "potalPageCount"), "PageV0");
    ASSERT_EQ(scenes["items"].size(), 10u) << "twelve parks, a page of ten";
    for (const auto& scene : scenes["items"]) ExpectScene(scene, "scene page item");
    ExpectContentUrls(scenes, "scene page");
    Json scene = Ok("engine.zolvane.worldscene.detail", WorldBody({{"userId", c.wwUserId}, {"id", "ws01"}}), ww);
    ExpectScene(scene, "scene detail");
    ASSERT_FALSE(scene["landmarkList"].empty());
    const std::string landmarkId = scene["landmarkList"][0]["landmarkId"];

    Json questions =
        Ok("engine.zolvane.worldscene.landmark.question.randomlist", WorldBody({{"userId", c.wwUserId}, {"id", landmarkId}}), ww);
    ASSERT_TRUE(questions.is_array());
    for (const auto& q : questions) {
        ExpectShape(q, QUESTION, "LandmarkQuestionBean");
        for (const auto& option : q["optionItems"]) ExpectShape(option, OPTION_ITEM, "OptionItem");
    }
    ExpectContentUrls(questions, "questions");
    Json discovered = Ok("engine.zolvane.worldscene.landmark.discover", WorldBody({{"userId", c.wwUserId}, {"id", landmarkId}}), ww);
    EXPECT_EQ(discovered, Json(true));
}

TEST_F(DevGatewayOperations, ModelPageFiltersByTypeAndUnknownIdsAnswerNotFound) {
    const auto& c = DevConfig::Get();
    auto ids = [](const Json& page) {
        std::vector<std::string> out;
        for (const auto& item : page["items"]) out.push_back(item["modelId"]);
        return out;
    };
    using Ids = std::vector<std::string>;
    EXPECT_EQ(ids(Ok("engine.zolvane.model.page", CommonBody({{"type", 1}}), c.token)), Ids{"sc001"});
    EXPECT_EQ(ids(Ok("engine.zolvane.model.page", CommonBody({{"type", 2}, {"pn", 1}, {"ps", 2}}), c.token)), (Ids{"fw001", "fw002"}));
    EXPECT_EQ(ids(Ok("engine.zolvane.model.page", CommonBody({{"type", 2}, {"pn", 2}, {"ps", 2}}), c.token)), Ids{"fw003"});
    EXPECT_EQ(ids(Ok("engine.zolvane.model.page", CommonBody({{"type", 0}}), c.token)).size(), 4u);

    struct Case {
        const char* api;
        Json body;
        const char* code;
    };
    const std::vector<Case> cases = {
        {"engine.zolvane.model.detail", CommonBody({{"id", "fw999"}}), "404002"},
        {"engine.zolvane.model.detail", CommonBody(), "400003"},
        {"engine.zolvane.game.detail", CommonBody({{"id", "1"}}), "404002"},
        {"engine.zolvane.game.round.start", CommonBody({{"gameId", "1"}}), "404002"},
        {"engine.zolvane.game.ranking.page", CommonBody(), "400003"},
        {"engine.zolvane.worldscene.detail", WorldBody({{"id", "ws99"}}), "404002"},
        {"engine.zolvane.worldscene.landmark.discover", WorldBody({{"id", "lm9999"}}), "404002"},
        {"engine.zolvane.worldscene.landmark.question.randomlist", WorldBody({{"id", "lm9999"}}), "404002"},
    };
    for (const auto& testCase : cases) {
        SCOPED_TRACE(std::string(testCase.api) + " " + testCase.body.dump());
        EXPECT_EQ(Send(testCase.api, testCase.body, c.token).Code(), testCase.code);
    }
}

}  // namespace
}  // namespace gwtest
