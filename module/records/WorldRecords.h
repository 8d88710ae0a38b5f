#pragma once
// The records of the world window tour: world scenes with their landmarks and the user's
// discovery state, and the quiz questions of a landmark. The scene list arrives as a
// PageV0<WorldSceneBean>; the unlock answer is a bare bool.

#include <cstdint>
#include <string>

#include "module/records/JsonMapping.h"

namespace orvex {

// ---- World scene -----------------------------------------------------------------------------

// Download addresses of a world scene's package. iOS and every platform other than Android
// read `modelUrlForIos`.
struct ItemConfig {
    int64_t modelUpdatedAt = 0;
    NullableString modelUrlForAndroid;
    NullableString modelUrlForIos;
    NullableList<std::string> musicList;
    NullableString subName;

    ORVEX_RECORD(ItemConfig, modelUpdatedAt, modelUrlForAndroid, modelUrlForIos, musicList, subName)
};

struct LandmarkImage {
    NullableString coordinate;
    double h = 0.0;
    double size = 0.0;
    NullableString url;
    double w = 0.0;

    ORVEX_RECORD(LandmarkImage, coordinate, h, size, url, w)
};

// The introduction content of a landmark.
struct LandmarkConfig {
    NullableString desc;
    NullableList<std::string> descAudioList;    // narration, played one after the other
    NullableList<LandmarkImage> descImageList;  // only the first is shown
    NullableList<std::string> musicList;

    ORVEX_RECORD(LandmarkConfig, desc, descAudioList, descImageList, musicList)
};

struct Landmark {
    std::optional<LandmarkConfig> config;
    int64_t createdAt = 0;
    bool discover = false;  // this user has already unlocked the landmark
    NullableString landmarkId;
    NullableString landmarkKey;  // name of the landmark's "building_" object in the scene package
    NullableString name;
    NullableString sceneId;
    int64_t status = 0;
    int64_t updatedAt = 0;

    ORVEX_RECORD(Landmark, config, createdAt, discover, landmarkId, landmarkKey, name, sceneId, status, updatedAt)
};

struct WorldSceneBean {
    std::optional<ItemConfig> config;
    int64_t createdAt = 0;
    NullableString icon;
    NullableList<Landmark> landmarkList;
    NullableString name;
    NullableString sceneId;  // first part of the package's cache name
    int64_t sort = 0;
    int64_t status = 0;
    int64_t updatedAt = 0;  // appended to `sceneId` to name the cached package

    ORVEX_RECORD(WorldSceneBean, config, createdAt, icon, landmarkList, name, sceneId, sort, status, updatedAt)
};

// ---- Quiz ------------------------------------------------------------------------------------

struct OptionItem {
    NullableString c;  // the option's text
    NullableString n;  // the option's letter, "A" to "D"

    ORVEX_RECORD(OptionItem, c, n)
};

struct LandmarkQuestionBean {
    NullableList<std::string> answer;  // correct letters; the first one counts
    int64_t createdAt = 0;
    NullableString landmarkId;
    NullableList<OptionItem> optionItems;
    NullableString questionId;
    int64_t status = 0;
    NullableString title;
    NullableString titleAudio;
    int64_t updatedAt = 0;

    ORVEX_RECORD(LandmarkQuestionBean, answer, createdAt, landmarkId, optionItems, questionId, status, title, titleAudio, updatedAt)
};

// ---- Sample scene description (development fixture) ----------------------------------------

struct WWConfigBean {
    NullableString modelUrl;
    NullableString modelUrlForAndroid;
    NullableString backgroundMusicUrl;

    ORVEX_RECORD(WWConfigBean, modelUrl, modelUrlForAndroid, backgroundMusicUrl)
};

struct WWModelBean {
    std::optional<WWConfigBean> config;
    NullableString coverUrl;
    int64_t createdAtStamp = 0;
    NullableString description;
    NullableString modelId;
    NullableString name;
    int64_t publishStatus = 0;
    int64_t sort = 0;
    int64_t status = 0;
    int64_t updatedAtStamp = 0;
    bool userData = false;

    ORVEX_RECORD(WWModelBean, config, coverUrl, createdAtStamp, description, modelId, name, publishStatus, sort, status, updatedAtStamp,
                 userData)
};

}  // namespace orvex
