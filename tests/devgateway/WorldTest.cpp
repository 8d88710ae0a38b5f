// The world window's scenes, landmark discovery remembered per user, and quiz questions.

#include "GatewayClient.h"

namespace gwtest {
namespace {

// Reads scenes, marks landmarks as discovered and draws quiz questions, each through its own
// operation. Discovery is the only state these tests change: DISCOVER writes it for the user of
// the token, and both the scene detail and the scene page must show it afterwards. The other tests
// read scenes and questions only, so they depend on the content the server comes with.
constexpr const char* PAGE = "engine.zolvane.worldscene.page";
constexpr const char* DETAIL = "engine.zolvane.worldscene.detail";
constexpr const char* DISCOVER = "engine.zolvane.worldscene.landmark.discover";
constexpr const char* QUESTIONS = "engine.zolvane.worldscene.landmark.question.randomlist";

class DevGatewayWorld : public GatewayFixture {
protected:
    // Keyed by landmark id, so comparisons do not depend on the order in which the scene lists its
    // landmarks.
    std::map<std::string, bool> Discovered(const std::string& token, const std::string& sceneId) {
        std::map<std::string, bool> flags;
        Json scene = Ok(DETAIL, WorldBody({{"id", sceneId}}), token);
        for (const auto& l : scene["landmarkList"]) flags[l["landmarkId"]] = l["discover"];
        return flags;
    }
};

TEST_F(DevGatewayWorld, DiscoveryIsRememberedPerUserAcrossRestarts) {
    const auto& c = DevConfig::Get();
    auto flags = Discovered(c.wwToken, "ws01");
    ASSERT_EQ(flags.size(), 4u);
    for (const auto& [id, discovered] : flags) EXPECT_FALSE(discovered) << id;

    // Discovering the same landmark a second time gives the same answer as the first and is no
    // error.
    EXPECT_EQ(Ok(DISCOVER, WorldBody({{"userId", c.wwUserId}, {"id", "lm0102"}}), c.wwToken), Json(true));
    EXPECT_EQ(Ok(DISCOVER, WorldBody({{"userId", c.wwUserId}, {"id", "lm0102"}}), c.wwToken), Json(true));

    const std::map<std::string, bool> expected = {{"lm0101", false}, {"lm0102", true}, {"lm0103", false}, {"lm0104", false}};
    EXPECT_EQ(Discovered(c.wwToken, "ws01"), expected);
    Json page = Ok(PAGE, WorldBody({{"pn", 1}, {"ps", 10}}), c.wwToken);
    // The page must carry the same flag as the detail; index 1 is lm0102, the second landmark of
    // the first scene.
    EXPECT_EQ(page["items"][0]["landmarkList"][1]["discover"], true);

    // Another user has discovered nothing.
    for (const auto& [id, discovered] : Discovered(c.token, "ws01")) EXPECT_FALSE(discovered) << id;

    // Replaces the running server, so flags kept only in memory would be lost here.
    StartServer();
    EXPECT_EQ(Discovered(c.wwToken, "ws01"), expected);
}

TEST_F(DevGatewayWorld, ScenePageCountsInPotalKeys) {
    const std::string token = DevConfig::Get().wwToken;
    // With one scene to a page, the second page holds just ws02 and there are as many pages as
    // scenes.
    Json second = Ok(PAGE, WorldBody({{"pn", 2}, {"ps", 1}}), token);
    ASSERT_EQ(second["items"].size(), 1u);
    EXPECT_EQ(second["items"][0]["sceneId"], "ws02");
    EXPECT_EQ(second["potalItemsCount"], 12);
    EXPECT_EQ(second["potalPageCount"], 12);
    EXPECT_EQ(second["pageNumber"], 2);
    EXPECT_EQ(second["lastPage"], false);
    // Twelve parks: a page of ten leaves two for the second page.
    Json tail = Ok(PAGE, WorldBody({{"pn", 2}, {"ps", 10}}), token);
    ASSERT_EQ(tail["items"].size(), 2u);
    EXPECT_EQ(tail["items"][1]["sceneId"], "ws12");
    EXPECT_EQ(tail["lastPage"], true);
    // This page uses the "potal" keys in place of the "total" ones that the treasure ranking has;
    // a client looks for them by exactly these names.
    EXPECT_FALSE(second.contains("totalItemsCount"));

    Json scene = Ok(DETAIL, WorldBody({{"id", "ws01"}}), token);
    // The model addresses are complete URLs on this server, so they change with the port it was
    // given.
    EXPECT_EQ(scene["config"]["modelUrlForAndroid"], Url("/content/world/ws01_android.glb"));
    EXPECT_EQ(scene["config"]["modelUrlForIos"], Url("/content/world/ws01_ios.glb"));
    for (const auto& l : scene["landmarkList"]) EXPECT_EQ(l["landmarkKey"].get<std::string>().rfind("building_", 0), 0u) << l.dump();
}

TEST_F(DevGatewayWorld, EveryLandmarkHasAtLeastThreeAnsweredQuestionsInRandomOrder) {
    const std::string token = DevConfig::Get().wwToken;
    std::vector<std::string> landmarks;
    for (const char* sceneId : {"ws01", "ws02"}) {
        const Json scene = Ok(DETAIL, WorldBody({{"id", sceneId}}), token);
        for (const auto& l : scene["landmarkList"]) landmarks.push_back(l["landmarkId"]);
    }
    // Four landmarks in ws01 and three in ws02.
    ASSERT_EQ(landmarks.size(), 7u);

    for (const auto& landmarkId : landmarks) {
        SCOPED_TRACE(landmarkId);
        Json list = Ok(QUESTIONS, WorldBody({{"id", landmarkId}}), token);
        // Each draw returns exactly three questions, and the set of ids makes sure that they
        // differ.
        ASSERT_EQ(list.size(), 3u);
        std::set<std::string> ids;
        for (const auto& q : list) {
            ids.insert(q["questionId"].get<std::string>());
            EXPECT_EQ(q["landmarkId"], landmarkId);
            // The answer is a list even though it holds a single letter, which must be one of the
            // options offered.
            ASSERT_EQ(q["answer"].size(), 1u);
            const std::string answer = q["answer"][0];
            std::set<std::string> letters;
            for (const auto& option : q["optionItems"]) letters.insert(option["n"].get<std::string>());
            EXPECT_EQ(letters, (std::set<std::string>{"A", "B", "C", "D"}));
            EXPECT_TRUE(letters.count(answer)) << answer;
            EXPECT_FALSE(q["title"].get<std::string>().empty());
        }
        EXPECT_EQ(ids.size(), 3u);
    }

    // Each draw's ids are joined into one string, so two draws count as equal only if their order
    // is the same too. Three questions have six orders; if all were equally likely, ten identical
    // draws would come up about once in ten million runs (6^9).
    std::set<std::string> orders;
    for (int i = 0; i < 10; ++i) {
        std::string order;
        for (const auto& q : Ok(QUESTIONS, WorldBody({{"id", "lm0101"}}), token)) order += q["questionId"].get<std::string>() + " ";
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u);
}

}  // namespace
}  // namespace gwtest
