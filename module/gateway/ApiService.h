#pragma once
// The gateway operations of the fireworks and the treasure hunt, one method each. A method fills
// a `CommonRequestBody` (every key goes out, unset strings as null and numbers as 0), writes it
// as JSON and posts it through HttpRequest under the operation's name; the caller's callbacks
// pass through unchanged and the result arrives later through exactly one of them, or neither
// (see GatewayTransport::PostWithJson). `userId` is always `Consts.USER_ID` at the moment of the
// call.
//
// One instance for the module's life, on a persistent scene object named "ApiService".

#include "engine/core/Component.h"
#include "module/gateway/HttpRequest.h"
#include "module/records/Records.h"

namespace orvex {

class ApiService : public engine::Component {
public:
    static ApiService& Instance(engine::Engine& engine);

    // The treasure hunt's game description: `id` := the game id.
    void GetGameDetail(SuccessCallback<GameDetailBean> onSuccess, ErrorCallback onError);
    // The coin ranking. Writes `gameId` and `userId` into the caller's body, which carries the
    // page (`pn`, `ps`).
    void GetGameRankDetail(CommonRequestBody& body, SuccessCallback<GameRankDetailBean> onSuccess, ErrorCallback onError);
    // Starts a round within the daily quota.
    void RequestGameStartDetail(SuccessCallback<GameStartDetaiBean> onSuccess, ErrorCallback onError);
    // Ends a round. Writes `gameId` and `userId` into the caller's body, which carries `roundId`
    // and `detail`.
    void RequestGameEndDetail(CommonRequestBody& body, SuccessCallback<GameStartDetaiBean> onSuccess, ErrorCallback onError);
    void GameShare(SuccessCallback<int32_t> onSuccess, ErrorCallback onError);
    // Creates an assist group; the body carries the game id only (no user id).
    void GameGroupCreate(SuccessCallback<GameShareGroupCreateBean> onSuccess, ErrorCallback onError);
    // The first ten firework shows (model page of kind 2).
    void GetFireworksList(SuccessCallback<ModelListBean> onSuccess, ErrorCallback onError);
    void GetModelDetail(const NullableString& modelId, SuccessCallback<ModelDetailBean> onSuccess, ErrorCallback onError);

    // The treasure hunt's game on the gateway.
    static constexpr const char* GAME_ID = "1612379834439192577";
    static constexpr const char* OBJECT_NAME = "ApiService";

private:
    // Sets the body's `userId` to `Consts.USER_ID` as it is now, then posts it.
    template <class T>
    void PostAsUser(const char* api, CommonRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError);
    template <class T>
    void Post(const char* api, const CommonRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError);
};

}  // namespace orvex
