#pragma once
// The model description records (a showcase model or a firework show), the session record the
// host hands over, and the public face of a user in the coin ranking.

#include <cstdint>

#include "module/records/JsonMapping.h"

namespace orvex {

// One entry of an option list: a camera angle, a tray, an action, a wish or an effect.
struct ConfigBean {
    NullableString cover;
    bool def = false;
    NullableString key;
    NullableString name;
    NullableString modelUrl;
    NullableString modelUrlForAndroid;
    NullableString soundUrl;

    ORVEX_RECORD(ConfigBean, cover, def, key, name, modelUrl, modelUrlForAndroid, soundUrl)
};

// The package addresses, the background music and the option lists of a model.
struct ModelConfigBean {
    NullableString modelUrl;
    NullableString modelUrlForAndroid;
    NullableString backgroundMusicUrl;
    NullableList<ConfigBean> cameraList;
    NullableList<ConfigBean> effectList;
    NullableList<ConfigBean> trayList;
    NullableList<ConfigBean> trayv2List;
    NullableList<ConfigBean> actionList;
    NullableList<ConfigBean> wishList;

    ORVEX_RECORD(ModelConfigBean, modelUrl, modelUrlForAndroid, backgroundMusicUrl, cameraList, effectList, trayList, trayv2List,
                 actionList, wishList)
};

// One model of the showcase or one firework show.
struct ModelDetailBean {
    std::optional<ModelConfigBean> config;
    NullableString coverUrl;
    int64_t createdAtStamp = 0;
    NullableString description;
    NullableString modelId;
    NullableString name;
    int64_t publishStatus = 0;
    int64_t sort = 0;
    int64_t status = 0;
    int64_t updatedAtStamp = 0;

    ORVEX_RECORD(ModelDetailBean, config, coverUrl, createdAtStamp, description, modelId, name, publishStatus, sort, status, updatedAtStamp)
};

// The answer of the firework show list: the shows in the order received.
struct ModelListBean {
    NullableList<ModelDetailBean> items;

    ORVEX_RECORD(ModelListBean, items)
};

// The session the host hands over to fireworks, treasure hunt and world window.
struct UserInfoBean {
    NullableString userId;
    NullableString token;
    bool isDebug = false;

    ORVEX_RECORD(UserInfoBean, userId, token, isDebug)
};

// A user as shown in a ranking row; distinct from the session record.
struct UserViewBean {
    NullableString avatar;
    NullableString nickname;
    int64_t number = 0;
    NullableString userId;

    ORVEX_RECORD(UserViewBean, avatar, nickname, number, userId)
};

// The platform kinds that choose between the package addresses of a record.
enum class RecordPlatform { Android, IOS, Other };

// A record that carries one asset-package address per platform build.
template <class T>
concept PlatformPackageRecord = requires(const T& r) {
    { r.modelUrl } -> std::same_as<const NullableString&>;
    { r.modelUrlForAndroid } -> std::same_as<const NullableString&>;
};

// The package address a platform reads: Android reads `modelUrlForAndroid`, iOS reads
// `modelUrl`. Other platforms have no address of their own and get nullptr; each caller decides
// what that means (keep the previous address, use "", or load nothing). The pointer borrows
// from `record`.
template <PlatformPackageRecord T>
const NullableString* PackageUrl(const T& record, RecordPlatform platform) {
    switch (platform) {
        case RecordPlatform::Android: return &record.modelUrlForAndroid;
        case RecordPlatform::IOS: return &record.modelUrl;
        case RecordPlatform::Other: break;
    }
    return nullptr;
}

}  // namespace orvex
