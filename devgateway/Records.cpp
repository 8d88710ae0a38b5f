/*
 * Builds the JSON objects of the responses from rows, quotas and page data that the caller has
 * already loaded. The functions keep no state between calls and read no clock or store, so times,
 * ranks and discovered ids arrive as arguments. Nested parts are filled first and then moved into
 * the outer object, so a field added to a part must be set before that move. Stored content paths
 * pass through ContentUrls on their way out. The helpers in unnamed namespaces build entries and
 * sums for the public function that follows them.
 */
#include "devgateway/Records.h"

#include <algorithm>

namespace devgateway {

// Keeps order and duplicates, one URL per path. Starting from Json::array() makes an empty input
// come out as [] and not null, which is what a default Json would give.
Json ContentUrls::List(const std::vector<std::string>& paths) const {
    Json list = Json::array();
    for (const auto& path : paths) list.push_back(Url(path));
    return list;
}

// Wraps one page of items with its navigation fields. With 45 items in total and a page size of
// 20, totalPages is (45 + 19) / 20 = 3. The keys argument changes only the names of the two total
// fields, not their values.
Json PageJson(const PageInfo& page, Json items, PageKeys keys) {
    // Has to be read before items is moved into the result below; afterwards the size would no
    // longer be the page's.
    const std::int64_t count = static_cast<std::int64_t>(items.size());
    // Rounds up, so a partly filled last page counts. A page size of zero or less gives 0 pages
    // instead of a division by zero.
    const std::int64_t totalPages = page.pageSize > 0 ? (page.totalItems + page.pageSize - 1) / page.pageSize : 0;
    // An empty result has 0 pages but still a last page number of 1, so page 1 of nothing is both
    // first and last.
    const std::int64_t lastPageNumber = std::max<std::int64_t>(1, totalPages);
    const std::int64_t start = page.Offset();
    const std::int64_t end = start + count;  // one past the last item of the page
    // Uses >= so that a page number past the end also counts as last, and nextPageNumber then
    // stays where it is.
    const bool lastPage = page.pageNumber >= lastPageNumber;

    Json json;
    json["empty"] = count == 0;
    json["firstPage"] = page.pageNumber == 1;
    json["firstPageNumber"] = 1;
    json["items"] = std::move(items);
    json["lastPage"] = lastPage;
    json["lastPageNumber"] = lastPageNumber;
    json["nextPageNumber"] = lastPage ? page.pageNumber : page.pageNumber + 1;
    // The end indexes are exclusive: a page starting at 40 with 5 items reports 45 here and in
    // pageEndIndex. By the same rule prevPageEndIndex equals this page's start.
    json["nextPageStartIndex"] = end;
    json["pageEndIndex"] = end;
    json["pageNumber"] = page.pageNumber;
    json["pageSize"] = page.pageSize;
    json["pageStartIndex"] = start;
    json["prevPageEndIndex"] = start;
    json["prevPageNumber"] = page.pageNumber > 1 ? page.pageNumber - 1 : 1;
    json[keys == PageKeys::Potal ? "potalItemsCount" : "totalItemsCount"] = page.totalItems;
    json[keys == PageKeys::Potal ? "potalPageCount" : "totalPageCount"] = totalPages;
    return json;
}

namespace {

Json ConfigEntryJson(const ModelOptionRow& o, const ContentUrls& urls) {
    Json json;
    json["cover"] = urls.Optional(o.cover);
    json["def"] = o.def;
    json["key"] = o.key;
    json["name"] = o.name;
    json["modelUrl"] = urls.Optional(o.modelUrl);
    json["modelUrlForAndroid"] = urls.Optional(o.modelUrlForAndroid);
    json["soundUrl"] = urls.Optional(o.soundUrl);
    return json;
}

}  // namespace

Json ModelDetailJson(const ModelRow& m, const ContentUrls& urls) {
    Json config;
    config["modelUrl"] = urls.Optional(m.modelUrl);
    config["modelUrlForAndroid"] = urls.Optional(m.modelUrlForAndroid);
    config["backgroundMusicUrl"] = urls.Optional(m.backgroundMusicUrl);
    // Every one of these keys is written, with [] when no option belongs to it. An option whose
    // list value is not named here is left out without notice, so a new kind of list must be added
    // to this line.
    for (const char* list : {"cameraList", "effectList", "trayList", "trayv2List", "actionList", "wishList"}) {
        Json entries = Json::array();
        for (const auto& o : m.options)
            if (o.list == list) entries.push_back(ConfigEntryJson(o, urls));
        config[list] = std::move(entries);
    }

    Json json;
    json["config"] = std::move(config);
    json["coverUrl"] = urls.Optional(m.cover);
    json["createdAtStamp"] = m.createdAt;
    json["description"] = m.description;
    json["modelId"] = m.modelId;
    json["name"] = m.name;
    json["publishStatus"] = m.publishStatus;
    json["sort"] = m.sort;
    json["status"] = m.status;
    json["updatedAtStamp"] = m.updatedAt;
    return json;
}

// The rule's gameDailyQuota is the game's configured quota, the same for all users. What one user
// has left comes from GameUserInfoJson.
Json GameJson(const GameRow& g, std::int64_t resetSec, const ContentUrls& urls) {
    Json rule;
    rule["duration"] = g.duration;
    rule["gameDailyQuota"] = g.dailyQuota;
    rule["music"] = urls.List(g.music);
    rule["resetSec"] = resetSec;

    Json places = Json::array();
    for (const auto& p : g.places) {
        Json place;
        place["desc"] = p.desc;
        place["id"] = p.placeId;
        place["name"] = p.name;
        place["picList"] = urls.List(p.pics);
        places.push_back(std::move(place));
    }
    Json config;
    config["modelUpdatedAt"] = g.modelUpdatedAt;
    config["modelUrl"] = urls.Url(g.modelUrl);
    config["modelUrlForAndroid"] = urls.Url(g.modelUrlForAndroid);
    config["placeList"] = std::move(places);

    Json json;
    json["gameId"] = g.gameId;
    json["name"] = g.name;
    json["rule"] = std::move(rule);
    json["config"] = std::move(config);
    json["shareIcon"] = urls.Url(g.shareIcon);
    json["type"] = g.type;
    return json;
}

Json GameUserInfoJson(const GameRow& game, const std::string& userId, const Quota& quota) {
    Json json;
    // Same key as in GameJson's rule, but here it holds the user's remaining plays; the full
    // allowance goes under gameDailyTotal.
    json["gameDailyQuota"] = quota.left;
    json["gameDailyShare"] = quota.shared;
    json["gameId"] = game.gameId;
    json["userId"] = userId;
    json["gameDailyTotal"] = quota.total;
    return json;
}

namespace {

Json BracketsJson(const std::vector<BracketRow>& brackets) {
    Json list = Json::array();
    for (const auto& b : brackets) {
        Json bracket;
        bracket["boxNum"] = b.boxNum;
        bracket["perGoldCoinNum"] = b.perGoldCoinNum;
        list.push_back(std::move(bracket));
    }
    return list;
}

std::int64_t SumBoxes(const std::vector<BracketRow>& brackets) {
    std::int64_t sum = 0;
    for (const auto& b : brackets) sum += b.boxNum;
    return sum;
}

// Each bracket stands for boxNum boxes of perGoldCoinNum coins: 3 boxes of 10 and 2 boxes of 50
// make 30 + 100 = 130, where SumBoxes gives 5.
std::int64_t SumCoins(const std::vector<BracketRow>& brackets) {
    std::int64_t sum = 0;
    for (const auto& b : brackets) sum += b.boxNum * b.perGoldCoinNum;
    return sum;
}

}  // namespace

// The two vectors run in parallel: halls[i] is the index in game.places where antiques[i] lies.
// The antique pointers are dereferenced unchecked, so none may be null.
Json DealRuleJson(const GameRow& game, const std::vector<const AntiqueRow*>& antiques, const std::vector<size_t>& halls,
                  const ContentUrls& urls) {
    Json antiqueList = Json::array();
    std::int64_t antiqueCoins = 0;
    for (size_t i = 0; i < antiques.size(); ++i) {
        const AntiqueRow& a = *antiques[i];
        Json info;
        info["cover"] = urls.Url(a.cover);
        info["desc"] = a.desc;
        info["id"] = a.antiqueId;
        info["name"] = a.name;
        Json entry;
        entry["antiqueId"] = a.antiqueId;
        entry["antiqueInfo"] = std::move(info);
        entry["goldCoinNum"] = a.goldCoinNum;
        // Both at() calls throw std::out_of_range when halls is shorter than antiques or names a
        // place the game lacks.
        entry["currentPlaceId"] = game.places.at(halls.at(i)).placeId;
        entry["isFound"] = false;
        entry["isExchanged"] = false;
        antiqueList.push_back(std::move(entry));
        antiqueCoins += a.goldCoinNum;
    }

    Json rule;
    rule["boxAntiqueInfo"] = std::move(antiqueList);
    rule["boxBombInfo"] = BracketsJson(game.bombBrackets);
    rule["boxInfo"] = BracketsJson(game.coinBrackets);
    rule["totalAntiqueGoldCoinNum"] = antiqueCoins;
    rule["totalBoxAntiqueNum"] = static_cast<std::int64_t>(antiques.size());
    rule["totalBoxBombNum"] = SumBoxes(game.bombBrackets);
    // Counts coin boxes only. Bombs and antiques have totals of their own, and totalGoldCoinNum
    // likewise leaves out the antiques' coins.
    rule["totalBoxNum"] = SumBoxes(game.coinBrackets);
    rule["totalGoldCoinNum"] = SumCoins(game.coinBrackets);
    return rule;
}

// Carries two durations: the outer one is the game's setting, the one inside detail is the round's
// own value.
Json RoundJson(const RoundRow& r, const GameRow& game, const ContentUrls& urls) {
    Json detail;
    detail["collectBoxNum"] = r.boxNum;
    detail["collectGoldCoinNum"] = r.coins;
    detail["duration"] = r.duration;
    // With exceptions switched off, unparsable text yields a discarded value instead of throwing.
    // That, and valid JSON of another kind such as [] or null, becomes {}, so rule is an object in
    // every case.
    Json rule = Json::parse(r.rule, nullptr, false);
    if (rule.is_discarded() || !rule.is_object()) rule = Json::object();
    Json hunt;
    hunt["detail"] = std::move(detail);
    hunt["rule"] = std::move(rule);

    Json json;
    json["duration"] = game.duration;
    json["endAtStamp"] = r.endAt;
    // The spelling of this key, like startAtStampx below, is part of the output; correcting it
    // would take the field away from clients that read it.
    json["exprieAtStamp"] = r.expireAt;
    json["gameId"] = r.gameId;
    json["gameType"] = game.type;
    // The emptiness check must come first, since front() on an empty list is undefined. Only the
    // first track is sent, or null without one.
    json["music"] = game.music.empty() ? Json(nullptr) : Json(urls.Url(game.music.front()));
    json["result"] = r.status == ROUND_CLOSED ? Json("finished") : Json(nullptr);
    json["roundId"] = r.roundId;
    json["roundStatus"] = r.status;
    json["startAtStampx"] = r.startAt;
    json["treasureHuntDetail"] = std::move(hunt);
    json["userId"] = r.userId;
    return json;
}

Json RankItemJson(const RankRow& row, std::int64_t rank, bool sessionUser, const ContentUrls& urls) {
    Json view;
    view["avatar"] = urls.Url(row.user.avatar);
    view["nickname"] = row.user.nickname;
    view["number"] = row.user.number;
    view["userId"] = row.user.userId;
    Json json;
    json["rank"] = rank;
    // The cast makes the score a floating-point JSON number, so 120 coins are written as 120.0.
    json["score"] = static_cast<double>(row.coins);
    json["sessionUser"] = sessionUser;
    json["userId"] = row.user.userId;
    json["userView"] = std::move(view);
    return json;
}

namespace {

Json LandmarkJson(const LandmarkRow& l, bool discover, const ContentUrls& urls) {
    Json image;
    image["coordinate"] = l.coordinate;
    image["h"] = l.imageHeight;
    image["size"] = l.imageSize;
    image["url"] = urls.Url(l.image);
    image["w"] = l.imageWidth;
    Json config;
    config["desc"] = l.desc;
    config["descAudioList"] = urls.List(l.audio);
    // A landmark row has one image, yet the key holds a list, so the image is wrapped in an array
    // of one.
    config["descImageList"] = Json::array({std::move(image)});
    config["musicList"] = urls.List(l.music);

    Json json;
    json["config"] = std::move(config);
    json["createdAt"] = l.createdAt;
    json["discover"] = discover;
    json["landmarkId"] = l.landmarkId;
    json["landmarkKey"] = l.landmarkKey;
    json["name"] = l.name;
    json["sceneId"] = l.sceneId;
    json["status"] = l.status;
    json["updatedAt"] = l.updatedAt;
    return json;
}

}  // namespace

// Lists the given landmarks in their order without comparing their sceneId to the scene, so the
// caller must pass the right ones. Ids in discovered that match no landmark have no effect.
Json WorldSceneJson(const SceneRow& s, const std::vector<LandmarkRow>& landmarks, const std::set<std::string>& discovered,
                    const ContentUrls& urls) {
    Json config;
    config["modelUpdatedAt"] = s.modelUpdatedAt;
    config["modelUrlForAndroid"] = urls.Url(s.modelUrlForAndroid);
    config["modelUrlForIos"] = urls.Url(s.modelUrlForIos);
    config["musicList"] = urls.List(s.music);
    config["subName"] = s.subName;

    Json list = Json::array();
    for (const auto& l : landmarks) list.push_back(LandmarkJson(l, discovered.count(l.landmarkId) > 0, urls));

    Json json;
    json["config"] = std::move(config);
    json["createdAt"] = s.createdAt;
    json["icon"] = urls.Url(s.icon);
    json["landmarkList"] = std::move(list);
    json["name"] = s.name;
    json["sceneId"] = s.sceneId;
    json["sort"] = s.sort;
    json["status"] = s.status;
    json["updatedAt"] = s.updatedAt;
    return json;
}

Json QuestionJson(const QuestionRow& q, const ContentUrls& urls) {
    Json options = Json::array();
    // Each option is a letter and text pair, sent as n for the letter and c for the text, in the
    // order of q.options.
    for (const auto& [letter, text] : q.options) {
        Json option;
        option["c"] = text;
        option["n"] = letter;
        options.push_back(std::move(option));
    }
    Json json;
    json["answer"] = q.answer;
    json["createdAt"] = q.createdAt;
    json["landmarkId"] = q.landmarkId;
    json["optionItems"] = std::move(options);
    json["questionId"] = q.questionId;
    json["status"] = q.status;
    json["title"] = q.title;
    json["titleAudio"] = urls.Url(q.titleAudio);
    json["updatedAt"] = q.updatedAt;
    return json;
}

}  // namespace devgateway
