#pragma once
// The records the palace treasure hunt exchanges with the gateway: the game description with
// the player's daily quota, the round with its deal rule, the round-end upload, the coin
// ranking and the sharing records.

#include <cstdint>
#include <string>

#include "module/records/EnvelopeRecords.h"
#include "module/records/JsonMapping.h"
#include "module/records/ShowcaseRecords.h"

namespace orvex {

// ---- Game description ----------------------------------------------------------------------

// One palace hall.
struct PlaceListBean {
    NullableString desc;
    NullableString id;  // an antique placed in this hall carries it as `currentPlaceId`
    NullableString name;
    NullableList<std::string> picList;

    ORVEX_RECORD(PlaceListBean, desc, id, name, picList)
};

// The palace model and its halls.
struct GameConfigBean {
    int64_t modelUpdatedAt = 0;  // appended to `gameId` to name the cached package
    NullableString modelUrl;
    NullableString modelUrlForAndroid;
    NullableList<PlaceListBean> placeList;

    ORVEX_RECORD(GameConfigBean, modelUpdatedAt, modelUrl, modelUrlForAndroid, placeList)
};

struct RuleBean {
    int64_t duration = 0;
    int64_t gameDailyQuota = 0;
    NullableList<std::string> music;
    int64_t resetSec = 0;  // seconds until the daily quota is reset

    ORVEX_RECORD(RuleBean, duration, gameDailyQuota, music, resetSec)
};

struct GameBean {
    NullableString gameId;
    NullableString name;
    std::optional<RuleBean> rule;
    std::optional<GameConfigBean> config;
    NullableString shareIcon;
    int64_t type = 0;

    ORVEX_RECORD(GameBean, gameId, name, rule, config, shareIcon, type)
};

// The player's quota for today.
struct GameUserInfoBean {
    int64_t gameDailyQuota = 0;  // rounds the player may still start today
    bool gameDailyShare = false;
    NullableString gameId;
    NullableString userId;
    int64_t gameDailyTotal = 0;  // rounds allowed today

    ORVEX_RECORD(GameUserInfoBean, gameDailyQuota, gameDailyShare, gameId, userId, gameDailyTotal)
};

// Answer of the game description.
struct GameDetailBean {
    std::optional<GameBean> game;
    std::optional<GameUserInfoBean> gameUserInfo;

    ORVEX_RECORD(GameDetailBean, game, gameUserInfo)
};

// ---- Round -----------------------------------------------------------------------------------

// Collected totals of a round as the gateway keeps them.
struct GameRoundDetailBean {
    int32_t collectBoxNum = 0;
    int32_t collectGoldCoinNum = 0;
    double duration = 0.0;

    ORVEX_RECORD(GameRoundDetailBean, collectBoxNum, collectGoldCoinNum, duration)
};

// A coin-box bracket: `boxNum` boxes worth `perGoldCoinNum` coins each.
struct BoxInfoBean {
    int64_t boxNum = 0;
    int64_t perGoldCoinNum = 0;

    ORVEX_RECORD(BoxInfoBean, boxNum, perGoldCoinNum)
};

// A bomb-box bracket: `boxNum` boxes costing `perGoldCoinNum` coins each.
struct BoxBombInfoBean {
    int64_t boxNum = 0;
    int64_t perGoldCoinNum = 0;

    ORVEX_RECORD(BoxBombInfoBean, boxNum, perGoldCoinNum)
};

struct AntiqueInfoBean {
    NullableString cover;
    NullableString desc;
    NullableString id;
    NullableString name;

    ORVEX_RECORD(AntiqueInfoBean, cover, desc, id, name)
};

// One antique of a round. The gateway fills the first three properties; the client writes
// the hall it was placed in and the player's progress into the last three.
struct BoxAntiqueInfo {
    NullableString antiqueId;
    std::optional<AntiqueInfoBean> antiqueInfo;
    int64_t goldCoinNum = 0;
    NullableString currentPlaceId;
    bool isFound = false;
    bool isExchanged = false;

    ORVEX_RECORD(BoxAntiqueInfo, antiqueId, antiqueInfo, goldCoinNum, currentPlaceId, isFound, isExchanged)
};

// The deal rule of one round: how many coin boxes, bomb boxes and antiques it holds.
struct TreasureHuntDetailRule {
    NullableList<BoxAntiqueInfo> boxAntiqueInfo;
    NullableList<BoxBombInfoBean> boxBombInfo;
    NullableList<BoxInfoBean> boxInfo;
    int64_t totalAntiqueGoldCoinNum = 0;
    int64_t totalBoxAntiqueNum = 0;  // 0 turns the antique part of the round off
    int64_t totalBoxBombNum = 0;
    int64_t totalBoxNum = 0;
    int64_t totalGoldCoinNum = 0;

    ORVEX_RECORD(TreasureHuntDetailRule, boxAntiqueInfo, boxBombInfo, boxInfo, totalAntiqueGoldCoinNum, totalBoxAntiqueNum, totalBoxBombNum,
                 totalBoxNum, totalGoldCoinNum)
};

struct TreasureHuntDetailBean {
    std::optional<GameRoundDetailBean> detail;
    std::optional<TreasureHuntDetailRule> rule;

    ORVEX_RECORD(TreasureHuntDetailBean, detail, rule)
};

struct GameRoundBean {
    int64_t duration = 0;
    int64_t endAtStamp = 0;
    int64_t exprieAtStamp = 0;
    NullableString gameId;
    int64_t gameType = 0;
    NullableString music;
    NullableString result;
    NullableString roundId;  // sent back with the round end
    int64_t roundStatus = 0;
    int64_t startAtStampx = 0;
    std::optional<TreasureHuntDetailBean> treasureHuntDetail;
    NullableString userId;

    ORVEX_RECORD(GameRoundBean, duration, endAtStamp, exprieAtStamp, gameId, gameType, music, result, roundId, roundStatus, startAtStampx,
                 treasureHuntDetail, userId)
};

// Answer of the round start, and of the round end.
struct GameStartDetaiBean {
    std::optional<GameBean> game;
    std::optional<GameRoundBean> gameRound;
    std::optional<GameUserInfoBean> gameUserInfo;

    ORVEX_RECORD(GameStartDetaiBean, game, gameRound, gameUserInfo)
};

// Declared with the same keys as the round-start answer; the round-end answer is read as a
// GameStartDetaiBean.
struct GameEndDetailBean {
    std::optional<GameBean> game;
    std::optional<GameRoundBean> gameRound;
    std::optional<GameUserInfoBean> gameUserInfo;

    ORVEX_RECORD(GameEndDetailBean, game, gameRound, gameUserInfo)
};

// What the client uploads when a round ends, as the JSON text of the body's `detail`.
struct GameEndRequestBean {
    int64_t collectBoxNum = 0;      // coin boxes opened
    int32_t collectBombBoxNum = 0;  // bomb boxes opened
    NullableList<int32_t> collectAntiqueList;
    int32_t collectGoldCoinNum = 0;  // the round's coins; negative when bombs cost more
    float duration = 0.0f;           // seconds from placing the palace to the upload

    ORVEX_RECORD(GameEndRequestBean, collectBoxNum, collectBombBoxNum, collectAntiqueList, collectGoldCoinNum, duration)
};

// ---- Ranking ---------------------------------------------------------------------------------

struct RankItem {
    int64_t rank = 0;          // 1-based place
    double score = 0.0;        // coin total
    bool sessionUser = false;  // the row is the current player's
    NullableString userId;
    std::optional<UserViewBean> userView;

    ORVEX_RECORD(RankItem, rank, score, sessionUser, userId, userView)
};

// Answer of the ranking page.
struct GameRankDetailBean {
    NullableString gameId;
    std::optional<PageVOBean<RankItem>> gameRankingPage;  // rows in rank order
    std::optional<RankItem> sessionUserRanking;           // the current player's own row

    ORVEX_RECORD(GameRankDetailBean, gameId, gameRankingPage, sessionUserRanking)
};

// ---- Sharing ---------------------------------------------------------------------------------

struct TreasureAssistGroupBean {
    NullableString groupId;

    ORVEX_RECORD(TreasureAssistGroupBean, groupId)
};

// Answer of the assist-group creation.
struct GameShareGroupCreateBean {
    std::optional<GameBean> game;
    std::optional<TreasureAssistGroupBean> assistGroup;

    ORVEX_RECORD(GameShareGroupCreateBean, game, assistGroup)
};

// Share information of the kind the host's share message takes.
struct GameShareInfoModel {
    NullableString title;
    NullableString image;
    NullableString path;
    NullableString appid;

    ORVEX_RECORD(GameShareInfoModel, title, image, path, appid)

    // The one-line form the host reads:
    //     {"title":"T", "image":"I", "path":"P","appid":"A"}
    // The values are written as JSON strings (quotes, backslashes and control characters escaped),
    // so any title gives valid JSON; a null value reads as nothing.
    std::string ToString() const;
};

// A hall introduction; the hall pop-up shows a PlaceListBean instead.
struct PalaceintroducteBean {
    NullableList<std::string> imgs;
    NullableString name;
    NullableString desc;

    ORVEX_RECORD(PalaceintroducteBean, imgs, name, desc)
};

}  // namespace orvex
