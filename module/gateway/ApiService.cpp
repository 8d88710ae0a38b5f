/*
 * Turns each gateway operation into a filled request body, an operation name and a result type,
 * and passes them to HttpRequest. Most operations go through PostAsUser, which stamps the user id
 * on the body and then calls Post; Post writes the JSON and sends it. No state is kept between
 * calls, so the answers reach the caller only through its callbacks.
 */
#include "module/gateway/ApiService.h"

#include <utility>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"

namespace orvex {

ApiService& ApiService::Instance(engine::Engine& engine) {
    return ModuleSingleton<ApiService>(engine, Mod(engine).apiService, OBJECT_NAME);
}

template <class T>
void ApiService::PostAsUser(const char* api, CommonRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError) {
    // Read at each call, so a changed id counts from the next request on. The write goes into the
    // body that was passed in, replacing any user id the caller had set.
    body.userId = Mod(*this).consts.USER_ID;
    Post<T>(api, body, std::move(onSuccess), std::move(onError));
}

template <class T>
void ApiService::Post(const char* api, const CommonRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError) {
    // The body is turned into JSON before this call returns, which is why the methods below can
    // pass a local one although the answer comes later.
    HttpRequest::Instance(GetEngine()).PostWithJson<T>(api, EncodeJson(body), std::move(onSuccess), std::move(onError));
}

void ApiService::GetGameDetail(SuccessCallback<GameDetailBean> onSuccess, ErrorCallback onError) {
    CommonRequestBody body;
    // The game goes into `id` here, while the ranking, round, share and group operations carry it
    // in `gameId`.
    body.id = GAME_ID;
    PostAsUser<GameDetailBean>("engine.zolvane.game.detail", body, std::move(onSuccess), std::move(onError));
}

void ApiService::GetGameRankDetail(CommonRequestBody& body, SuccessCallback<GameRankDetailBean> onSuccess, ErrorCallback onError) {
    // Only the game and user ids are overwritten; the page the caller set goes out as it is.
    body.gameId = GAME_ID;
    PostAsUser<GameRankDetailBean>("engine.zolvane.game.ranking.page", body, std::move(onSuccess), std::move(onError));
}

void ApiService::RequestGameStartDetail(SuccessCallback<GameStartDetaiBean> onSuccess, ErrorCallback onError) {
    CommonRequestBody body;
    body.gameId = GAME_ID;
    PostAsUser<GameStartDetaiBean>("engine.zolvane.game.round.start", body, std::move(onSuccess), std::move(onError));
}

void ApiService::RequestGameEndDetail(CommonRequestBody& body, SuccessCallback<GameStartDetaiBean> onSuccess, ErrorCallback onError) {
    body.gameId = GAME_ID;
    PostAsUser<GameStartDetaiBean>("engine.zolvane.game.round.end", body, std::move(onSuccess), std::move(onError));
}

void ApiService::GameShare(SuccessCallback<int32_t> onSuccess, ErrorCallback onError) {
    CommonRequestBody body;
    body.gameId = GAME_ID;
    // The result is a bare number here, not a record.
    PostAsUser<int32_t>("engine.zolvane.game.share", body, std::move(onSuccess), std::move(onError));
}

void ApiService::GameGroupCreate(SuccessCallback<GameShareGroupCreateBean> onSuccess, ErrorCallback onError) {
    CommonRequestBody body;
    body.gameId = GAME_ID;
    // Uses Post directly, so `userId` stays unset and goes out as null.
    Post<GameShareGroupCreateBean>("engine.zolvane.game.assistgroup.create", body, std::move(onSuccess), std::move(onError));
}

void ApiService::GetFireworksList(SuccessCallback<ModelListBean> onSuccess, ErrorCallback onError) {
    CommonRequestBody body;
    body.type = 2;
    // Pages count from 1, so page 1 with a size of 10 gives shows 1 to 10; a longer list would
    // need further calls with a higher `pn`.
    body.pn = 1;
    body.ps = 10;
    PostAsUser<ModelListBean>("engine.zolvane.model.page", body, std::move(onSuccess), std::move(onError));
}

void ApiService::GetModelDetail(const NullableString& modelId, SuccessCallback<ModelDetailBean> onSuccess, ErrorCallback onError) {
    CommonRequestBody body;
    // A show without an id is still asked for, with `id` sent as null.
    body.id = modelId;
    PostAsUser<ModelDetailBean>("engine.zolvane.model.detail", body, std::move(onSuccess), std::move(onError));
}

}  // namespace orvex
