#pragma once
// The gateway's answers of the treasure hunt as JSON, for the round's tests with and without a
// scene: the game description and a round's deal rule.

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace treasure_test {

using json = nlohmann::json;

constexpr const char* GAME_ID = "1612379834439192577";
constexpr std::int64_t MODEL_STAMP = 77;

// A game description as the gateway gives it, with the eight halls in hall order.
inline json GameDetail(int quota = 3, int total = 3, std::int64_t resetSec = 3725) {
    static const char* names[8] = {"神武门", "乾清宫", "乾清门", "保和殿", "太和殿", "午门", "慈宁宫", "宁寿宫"};
    json places = json::array();
    for (int i = 0; i < 8; ++i)
        places.push_back({{"id", "place0" + std::to_string(i + 1)},
                          {"name", names[i]},
                          {"desc", "殿的介绍"},
                          {"picList", {"https://127.0.0.1:9/a.png", "https://127.0.0.1:9/b.png", "https://127.0.0.1:9/c.png"}}});
    return {{"game",
             {{"gameId", GAME_ID},
              {"rule", {{"resetSec", resetSec}}},
              {"config",
               {{"modelUpdatedAt", MODEL_STAMP},
                {"modelUrl", "https://127.0.0.1:9/palace.glb"},
                {"modelUrlForAndroid", "https://127.0.0.1:9/palace.glb"},
                {"placeList", places}}}}},
            {"gameUserInfo", {{"gameDailyQuota", quota}, {"gameDailyTotal", total}}}};
}

// A round's deal rule: coin and bomb brackets as {boxNum, coins} pairs, and antiques by their coins.
inline json Round(std::vector<std::pair<int, int>> coins, std::vector<std::pair<int, int>> bombs, std::vector<int> antiques) {
    json rule;
    int boxes = 0, bombCount = 0;
    rule["boxInfo"] = json::array();
    for (auto [n, v] : coins) {
        rule["boxInfo"].push_back({{"boxNum", n}, {"perGoldCoinNum", v}});
        boxes += n;
    }
    rule["boxBombInfo"] = json::array();
    for (auto [n, v] : bombs) {
        rule["boxBombInfo"].push_back({{"boxNum", n}, {"perGoldCoinNum", v}});
        bombCount += n;
    }
    rule["boxAntiqueInfo"] = json::array();
    for (size_t i = 0; i < antiques.size(); ++i)
        rule["boxAntiqueInfo"].push_back(
            {{"antiqueId", "a" + std::to_string(i)},
             {"goldCoinNum", antiques[i]},
             {"antiqueInfo", {{"name", "宝物" + std::to_string(i)}, {"desc", "说明"}, {"cover", "https://127.0.0.1:9/c.png"}}}});
    rule["totalBoxNum"] = boxes;
    rule["totalBoxBombNum"] = bombCount;
    rule["totalBoxAntiqueNum"] = antiques.size();
    return {{"gameRound", {{"roundId", "r1"}, {"treasureHuntDetail", {{"rule", rule}}}}}};
}

}  // namespace treasure_test
