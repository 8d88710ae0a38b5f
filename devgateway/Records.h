#pragma once
// The answer records of the gateway operations as JSON, keys spelled and ordered as the module
// declares them: strings as JSON strings (null when absent), longs and ints as JSON integers,
// doubles and floats as JSON numbers with a fraction, bools as true/false.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "devgateway/Store.h"

namespace devgateway {

using Json = nlohmann::ordered_json;

// Turns content paths kept in the database into URLs on this server.
class ContentUrls {
public:
    explicit ContentUrls(std::string base) : base(std::move(base)) {}
    std::string Url(const std::string& path) const { return base + path; }
    Json Optional(const std::optional<std::string>& path) const { return path ? Json(Url(*path)) : Json(nullptr); }
    Json List(const std::vector<std::string>& paths) const;

private:
    std::string base;
};

// Page arithmetic shared by the ranking page and the world-scene page.
struct PageInfo {
    std::int64_t pageNumber = 1;
    std::int64_t pageSize = 10;
    std::int64_t totalItems = 0;
    std::int64_t Offset() const { return (pageNumber - 1) * pageSize; }
};

enum class PageKeys { Total, Potal };  // "totalItemsCount" or "potalItemsCount"

Json PageJson(const PageInfo& page, Json items, PageKeys keys);

Json ModelDetailJson(const ModelRow& model, const ContentUrls& urls);
Json GameJson(const GameRow& game, std::int64_t resetSec, const ContentUrls& urls);

struct Quota {
    std::int64_t left = 0;
    std::int64_t total = 0;
    bool shared = false;
};
Json GameUserInfoJson(const GameRow& game, const std::string& userId, const Quota& quota);

// The deal rule of a new round; `antiques` and `halls` (place indexes) pair up in order.
Json DealRuleJson(const GameRow& game, const std::vector<const AntiqueRow*>& antiques, const std::vector<size_t>& halls,
                  const ContentUrls& urls);
Json RoundJson(const RoundRow& round, const GameRow& game, const ContentUrls& urls);

Json RankItemJson(const RankRow& row, std::int64_t rank, bool sessionUser, const ContentUrls& urls);

Json WorldSceneJson(const SceneRow& scene, const std::vector<LandmarkRow>& landmarks, const std::set<std::string>& discovered,
                    const ContentUrls& urls);
Json QuestionJson(const QuestionRow& question, const ContentUrls& urls);

}  // namespace devgateway
