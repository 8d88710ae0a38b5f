// The records of the showcase, the treasure hunt and the world window, and the request bodies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/records/Records.h"

namespace {

// Walks one full description from the host: an undeclared key with nested content is skipped, and
// empty, null and missing values stay as they were sent instead of being filled in.
TEST(ShowcaseRecords, ModelDescriptionFromTheHost) {
    auto model = orvex::DecodeJson<orvex::ModelDetailBean>(R"({
        "modelId": "m1", "name": "Lion", "updatedAtStamp": 1700000000123, "sort": 3,
        "vendorField": {"anything": [1, 2]},
        "config": {
            "modelUrl": "https://cdn/ios/m1", "modelUrlForAndroid": "https://cdn/android/m1",
            "backgroundMusicUrl": "",
            "trayList": [],
            "trayv2List": [{"key": "tray_a", "name": "A", "def": true, "modelUrl": "i", "modelUrlForAndroid": "a"}],
            "actionList": [{"key": "Jump", "soundUrl": null}]
        }})");
    ASSERT_TRUE(model.Ok()) << model.ErrorMessage();
    EXPECT_EQ(model->modelId, "m1");
    // This stamp is far above 2147483647, so the property has to be a 64-bit integer.
    EXPECT_EQ(model->updatedAtStamp, 1700000000123LL);
    EXPECT_EQ(model->sort, 3);
    ASSERT_TRUE(model->config);
    const orvex::ModelConfigBean& config = *model->config;
    // An empty address stays an empty string and does not turn into null, so a test for presence
    // alone would accept it.
    EXPECT_EQ(config.backgroundMusicUrl, std::string());
    ASSERT_TRUE(config.trayList);
    EXPECT_TRUE(config.trayList->empty());  // an empty option list, not a missing one
    EXPECT_FALSE(config.cameraList);
    EXPECT_FALSE(config.wishList);
    ASSERT_EQ(config.trayv2List->size(), 1u);
    EXPECT_TRUE((*config.trayv2List)[0].def);
    EXPECT_EQ((*config.trayv2List)[0].key, "tray_a");
    // An explicit null reads just like a missing key.
    EXPECT_FALSE((*config.actionList)[0].soundUrl);
}

TEST(ShowcaseRecords, MissingUpdateStampReadsZero) {
    auto model = orvex::DecodeJson<orvex::ModelDetailBean>(R"({"modelId":"m1"})");
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(model->updatedAtStamp, 0);
    // A missing stamp adds the digit 0 to the joined text rather than nothing: "m1" and 0 give
    // "m10".
    EXPECT_EQ(*model->modelId + std::to_string(model->updatedAtStamp), "m10");
}

// Values are not converted to fit. A stamp in quotes is refused, and so is 1.7e12, although it is
// a whole number, because it is written in fractional form. One bad value deep inside config fails
// the whole model.
TEST(ShowcaseRecords, StrictTypesInTheModelDescription) {
    for (const char* text : {
             R"({"updatedAtStamp":"1700000000123"})",
             R"({"updatedAtStamp":1.7e12})",
             R"({"modelId":12})",
             R"({"config":{"trayList":[{"def":"true"}]}})",
             R"({"config":{"cameraList":{"key":"c"}}})",
         }) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(orvex::DecodeJson<orvex::ModelDetailBean>(text).Ok());
    }
}

// The session and the model each pick their own keys from the same text and skip the rest, so the
// host can send one merged object. This works only as long as unknown keys are not an error.
TEST(ShowcaseRecords, OneHostTextDecodesAsSessionAndAsModel) {
    const char* text = R"({"userId":"u1","token":"t1","isDebug":true,"modelId":"m1","config":{"modelUrl":"x"}})";
    auto session = orvex::DecodeJson<orvex::UserInfoBean>(text);
    auto model = orvex::DecodeJson<orvex::ModelDetailBean>(text);
    ASSERT_TRUE(session.Ok());
    ASSERT_TRUE(model.Ok());
    EXPECT_EQ(session->userId, "u1");
    EXPECT_EQ(session->token, "t1");
    EXPECT_TRUE(session->isDebug);
    EXPECT_EQ(model->modelId, "m1");
}

// PackageUrl answers on two levels. A null pointer means the platform has no address property at
// all; a pointer to a null string means the property was chosen but holds no address. A caller has
// to check both before using the text.
TEST(ShowcaseRecords, PackageUrlFollowsThePlatform) {
    orvex::ModelConfigBean config;
    config.modelUrl = "ios";
    config.modelUrlForAndroid = "android";
    EXPECT_EQ(*orvex::PackageUrl(config, orvex::RecordPlatform::Android), "android");
    EXPECT_EQ(*orvex::PackageUrl(config, orvex::RecordPlatform::IOS), "ios");
    // Other has neither address, so even a fully filled config gives a null pointer.
    EXPECT_EQ(orvex::PackageUrl(config, orvex::RecordPlatform::Other), nullptr);

    orvex::ConfigBean entry;
    // Only the iOS address is set, and the Android lookup does not fall back to it.
    entry.modelUrl = "ios";
    const orvex::NullableString* android = orvex::PackageUrl(entry, orvex::RecordPlatform::Android);
    ASSERT_NE(android, nullptr);
    EXPECT_FALSE(*android);  // chosen, but the entry has no Android address
}

// The second entry has nothing but its id, which is enough: the name and cover it lacks do not
// fail the list.
TEST(ShowcaseRecords, FireworkListAnswer) {
    auto list = orvex::DecodeEnvelope<orvex::ModelListBean>(
        R"({"code":"0","message":"","data":{"items":[{"modelId":"f1","name":"A","coverUrl":"c"},{"modelId":"f2"}],"total":2}})");
    ASSERT_TRUE(list.Ok()) << list.ErrorMessage();
    ASSERT_TRUE(list->data && list->data->items);
    ASSERT_EQ(list->data->items->size(), 2u);
    EXPECT_EQ((*list->data->items)[1].modelId, "f2");
}

// Decodes a whole round with its nested rule. The record members are spelled exactly like the
// keys, exprieAtStamp and startAtStampx included; correcting a spelling on one side would leave
// the value at its default without an error.
TEST(TreasureRecords, RoundStartAnswerWithItsDealRule) {
    auto round = orvex::DecodeEnvelope<orvex::GameStartDetaiBean>(R"({"code":"0","data":{
        "gameUserInfo": {"gameDailyQuota": 2, "gameDailyTotal": 3, "gameDailyShare": false},
        "gameRound": {"roundId": "r9", "exprieAtStamp": 1700000000999, "startAtStampx": 1700000000000,
            "treasureHuntDetail": {
                "detail": {"collectBoxNum": 0, "collectGoldCoinNum": 0, "duration": 0.0},
                "rule": {"totalBoxNum": 5, "totalBoxBombNum": 2, "totalBoxAntiqueNum": 0,
                    "boxInfo": [{"boxNum": 3, "perGoldCoinNum": 10}, {"boxNum": 1, "perGoldCoinNum": 50}],
                    "boxBombInfo": [{"boxNum": 2, "perGoldCoinNum": 20}],
                    "boxAntiqueInfo": []}}}}})");
    ASSERT_TRUE(round.Ok()) << round.ErrorMessage();
    ASSERT_TRUE(round->data && round->data->gameRound);
    const orvex::GameRoundBean& r = *round->data->gameRound;
    EXPECT_EQ(r.roundId, "r9");
    EXPECT_EQ(r.exprieAtStamp, 1700000000999LL);
    EXPECT_EQ(r.startAtStampx, 1700000000000LL);
    // This reference, like r above, points into the decoded result, so round has to outlive both.
    const orvex::TreasureHuntDetailRule& rule = *r.treasureHuntDetail->rule;
    // Totals are taken as sent and not summed from the lists: here the lists hold 3 + 1 boxes and
    // 2 more with bombs, while the total says 5.
    EXPECT_EQ(rule.totalBoxNum, 5);
    EXPECT_EQ(rule.totalBoxAntiqueNum, 0);
    ASSERT_TRUE(rule.boxAntiqueInfo);
    // A rule without antiques sends an empty list, which stays distinct from null.
    EXPECT_TRUE(rule.boxAntiqueInfo->empty());
    ASSERT_EQ(rule.boxInfo->size(), 2u);
    EXPECT_EQ((*rule.boxInfo)[1].perGoldCoinNum, 50);
    EXPECT_EQ((*rule.boxBombInfo)[0].boxNum, 2);
    EXPECT_EQ(round->data->gameUserInfo->gameDailyTotal, 3);

    // The gateway's collected totals are 32-bit integers.
    EXPECT_FALSE(orvex::DecodeJson<orvex::GameRoundDetailBean>(R"({"collectBoxNum":1.5})").Ok());
}

// The gameId is a string of digits, not a number, and has to stay in quotes in the text, since a
// string property refuses a number.
TEST(TreasureRecords, GameDescriptionWithHallsAndAntiques) {
    auto detail = orvex::DecodeJson<orvex::GameDetailBean>(R"({
        "game": {"gameId": "1612379834439192577", "type": 1,
            "rule": {"resetSec": 3600, "music": ["m.mp3"]},
            "config": {"modelUpdatedAt": 1690000000000, "modelUrlForAndroid": "a",
                "placeList": [{"id": "p1", "name": "Hall", "picList": ["x.png", "y.png"]}]}},
        "gameUserInfo": {"gameDailyQuota": 0, "gameDailyTotal": 3}})");
    ASSERT_TRUE(detail.Ok()) << detail.ErrorMessage();
    const orvex::GameConfigBean& config = *detail->game->config;
    EXPECT_EQ(config.modelUpdatedAt, 1690000000000LL);
    // The pictures keep the order in which they were sent.
    EXPECT_EQ((*config.placeList)[0].picList, (std::vector<std::string>{"x.png", "y.png"}));
    EXPECT_EQ(*orvex::PackageUrl(config, orvex::RecordPlatform::Android), "a");
    // The game's config goes through the same PackageUrl rules: the iOS property is chosen but was
    // not sent, so the pointer is valid and the string behind it is null.
    EXPECT_FALSE(*orvex::PackageUrl(config, orvex::RecordPlatform::IOS));
    EXPECT_EQ(detail->game->rule->resetSec, 3600);

    auto antique =
        orvex::DecodeJson<orvex::BoxAntiqueInfo>(R"({"antiqueId":"a1","goldCoinNum":30,"antiqueInfo":{"name":"Vase","cover":"c"}})");
    ASSERT_TRUE(antique.Ok());
    EXPECT_EQ(antique->antiqueInfo->name, "Vase");
    // Keys the text leaves out read as their defaults: not found, and no place.
    EXPECT_FALSE(antique->isFound);
    EXPECT_FALSE(antique->currentPlaceId);
}

TEST(TreasureRecords, RoundEndUploadIsEncodedInOrder) {
    orvex::GameEndRequestBean end;
    end.collectBoxNum = 4;
    end.collectBombBoxNum = 3;
    // The list is set to an empty one on purpose, so that it is written as []; left unset, it
    // would be written as null.
    end.collectAntiqueList = std::vector<int32_t>{};
    // A negative total is valid and goes out with its sign.
    end.collectGoldCoinNum = -20;
    end.duration = 61.5f;
    EXPECT_EQ(orvex::EncodeJson(end),
              R"({"collectBoxNum":4,"collectBombBoxNum":3,"collectAntiqueList":[],"collectGoldCoinNum":-20,"duration":61.5})");

    // A float duration is written in its shortest form, not widened to double digits.
    end.duration = 12.3f;
    // The closing brace in the searched text matters: 12.3f widened to a double would be written
    // as 12.30000019..., which also begins with 12.3.
    EXPECT_NE(orvex::EncodeJson(end).find(R"("duration":12.3})"), std::string::npos) << orvex::EncodeJson(end);
}

// The ranking mixes entries with and without their optional parts, and reads its page through the
// record that uses the "total" keys.
TEST(TreasureRecords, RankingAnswer) {
    auto rank = orvex::DecodeEnvelope<orvex::GameRankDetailBean>(R"({"code":"0","data":{
        "gameId": "g",
        "gameRankingPage": {"pageNumber": 1, "pageSize": 10, "totalItemsCount": 2, "items": [
            {"rank": 1, "score": 120.0, "userView": {"nickname": "Ann", "avatar": "a.png", "number": 7}},
            {"rank": 2, "score": 80, "sessionUser": true, "userId": "u2"}]},
        "sessionUserRanking": {"rank": 2, "score": 80, "sessionUser": true}}})");
    ASSERT_TRUE(rank.Ok()) << rank.ErrorMessage();
    // A reference into rank, which has to stay alive while items is used.
    const auto& items = *rank->data->gameRankingPage->items;
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].userView->nickname, "Ann");
    EXPECT_EQ(items[0].userView->number, 7);
    EXPECT_EQ(items[0].score, 120.0);
    EXPECT_EQ(items[1].score, 80.0);  // a double property takes a JSON integer
    // The second entry was sent without a userView, so code that shows a name has to test for it.
    EXPECT_FALSE(items[1].userView);
    EXPECT_TRUE(rank->data->sessionUserRanking->sessionUser);
    EXPECT_EQ(rank->data->gameRankingPage->totalItemsCount, 2);
}

// The one-line form has fixed spacing, with a space after the first two commas and none before
// "appid", and the comparison is exact, so the spacing is part of what the host receives.
TEST(TreasureRecords, ShareInfoOneLineForm) {
    const orvex::GameShareInfoModel share{.title = "寻宝", .image = "https://i/x.png", .path = "/p?a=1", .appid = "wx1"};
    EXPECT_EQ(share.ToString(), R"({"title":"寻宝", "image":"https://i/x.png", "path":"/p?a=1","appid":"wx1"})");
    // A quote, a backslash or a line break in a value is escaped, so the host always gets JSON
    // that reads back as the same values.
    const orvex::GameShareInfoModel quoted{.title = "a\"b\\c\nd", .image = "", .path = std::nullopt, .appid = "x"};
    // A null path is written here as an empty string, unlike in EncodeJson, which writes null.
    EXPECT_EQ(quoted.ToString(), R"({"title":"a\"b\\c\nd", "image":"", "path":"","appid":"x"})");
    auto back = orvex::DecodeJson<orvex::GameShareInfoModel>(quoted.ToString());
    ASSERT_TRUE(back.Ok());
    // Reading the text back yields the quote, the backslash and the line break as single
    // characters again.
    EXPECT_EQ(back.Value().title, "a\"b\\c\nd");
}

// The group and the game come side by side in one answer, each as a nested record.
TEST(TreasureRecords, AssistGroupAnswer) {
    auto group = orvex::DecodeEnvelope<orvex::GameShareGroupCreateBean>(
        R"({"code":"0","data":{"assistGroup":{"groupId":"grp"},"game":{"gameId":"g"}}})");
    ASSERT_TRUE(group.Ok());
    EXPECT_EQ(group->data->assistGroup->groupId, "grp");
}

TEST(WorldRecords, SceneDetailWithLandmarks) {
    auto scene = orvex::DecodeEnvelope<orvex::WorldSceneBean>(R"({"code":"0","data":{
        "sceneId": "s1", "updatedAt": 1695000000000, "icon": "i.png",
        "config": {"modelUrlForIos": "ios.glb", "musicList": []},
        "landmarkList": [
            {"landmarkId": "l1", "landmarkKey": "building_tower", "name": "Tower", "discover": true,
             "config": {"desc": "tall", "descAudioList": ["a1.mp3", "a2.mp3"],
                        "descImageList": [{"url": "p.png", "w": 640, "h": 480.5, "size": 1024}]}},
            {"landmarkId": "l2", "landmarkKey": "building_gate"}]}})");
    ASSERT_TRUE(scene.Ok()) << scene.ErrorMessage();
    const orvex::WorldSceneBean& s = *scene->data;
    // The stamp needs 64 bits, like the one in the model description.
    EXPECT_EQ(s.updatedAt, 1695000000000LL);
    EXPECT_FALSE(s.config->modelUrlForAndroid);  // on Android this scene has nothing to load
    EXPECT_EQ(s.config->modelUrlForIos, "ios.glb");
    // A reference into the decoded scene, so the result has to outlive it.
    const auto& landmarks = *s.landmarkList;
    ASSERT_EQ(landmarks.size(), 2u);
    EXPECT_TRUE(landmarks[0].discover);
    EXPECT_FALSE(landmarks[1].discover);  // missing reads as not discovered
    const orvex::LandmarkImage& image = (*landmarks[0].config->descImageList)[0];
    EXPECT_EQ(image.url, "p.png");
    // 640 is sent as an integer and 480.5 as a fraction; both land in fractional properties, so a
    // host may write either form.
    EXPECT_EQ(image.w, 640.0);
    EXPECT_EQ(image.h, 480.5);
    EXPECT_EQ(landmarks[0].config->descAudioList->size(), 2u);
}

TEST(WorldRecords, QuizQuestions) {
    auto questions = orvex::DecodeEnvelope<std::vector<orvex::LandmarkQuestionBean>>(R"({"code":"0","data":[
        {"questionId": "q1", "title": "Which?", "titleAudio": "q.mp3", "answer": ["C", "A"],
         "optionItems": [{"n": "A", "c": "one"}, {"n": "C", "c": "three"}, {"n": "E", "c": "extra"}]}]})");
    ASSERT_TRUE(questions.Ok()) << questions.ErrorMessage();
    const orvex::LandmarkQuestionBean& q = (*questions->data)[0];
    // The answers keep the order in which they were sent, "C" before "A"; they are not sorted.
    EXPECT_EQ(q.answer->front(), "C");
    ASSERT_EQ(q.optionItems->size(), 3u);
    EXPECT_EQ((*q.optionItems)[2].n, "E");
    EXPECT_EQ((*q.optionItems)[2].c, "extra");
}

// The sample model's config declares fewer properties than ModelConfigBean. The actionList and
// wishList keys are therefore skipped, and the decoding still succeeds.
TEST(WorldRecords, SampleModelSkipsItsUndeclaredKeys) {
    auto sample = orvex::DecodeJson<orvex::WWModelBean>(R"({"modelId":"t","userData":true,
        "config":{"modelUrl":"i","backgroundMusicUrl":"b","actionList":[{"key":"a"}],"wishList":[]}})");
    ASSERT_TRUE(sample.Ok()) << sample.ErrorMessage();
    EXPECT_TRUE(sample->userData);
    EXPECT_EQ(sample->config->backgroundMusicUrl, "b");
}

// A request body writes all its keys, also those the request does not use: strings that were not
// set go out as null and numbers as 0. The receiver sees the same shape each time.
TEST(RequestBodies, CarryEveryKeyInOrder) {
    orvex::CommonRequestBody fireworks;
    fireworks.userId = "u";
    fireworks.pn = 1;
    fireworks.ps = 10;
    fireworks.type = 2;
    EXPECT_EQ(orvex::EncodeJson(fireworks),
              R"({"id":null,"userId":"u","gameId":null,"pn":1,"ps":10,"roundId":null,"detail":null,"type":2})");

    orvex::CommonRequestBody end;
    end.gameId = "1612379834439192577";
    end.userId = "u";
    end.roundId = "r";
    // The detail is JSON carried as a string. Encoding the body escapes its quotes, so a reader
    // has to decode twice: first the body, then the text inside detail.
    end.detail = R"({"collectBoxNum":1})";
    EXPECT_EQ(orvex::EncodeJson(end), R"({"id":null,"userId":"u","gameId":"1612379834439192577","pn":0,"ps":0,"roundId":"r",)"
                                      R"("detail":"{\"collectBoxNum\":1}","type":0})");

    orvex::WWRequestBody world;
    world.userId = "";
    world.id = "l1";
    // An empty user id is written as "" and not as null, so the two can be told apart. This body
    // has its own key order, with userId before id.
    EXPECT_EQ(orvex::EncodeJson(world), R"({"userId":"","id":"l1","pn":0,"ps":0})");
}

}  // namespace
