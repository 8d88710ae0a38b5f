/*
 * Turns each world window operation into a filled request body and hands it to the WWHttpRequest
 * transport. A public method sets the fields its operation needs, PostAsUser adds the user, and
 * Post encodes the body and sends it. The type argument T travels the whole way down, because it
 * decides how the answer's data is decoded for the success callback.
 */
#include "module/gateway/WWApiService.h"

#include <utility>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"

namespace orvex {

WWApiService& WWApiService::Instance(engine::Engine& engine) {
    return ModuleSingleton<WWApiService>(engine, Mod(engine).wwApiService, OBJECT_NAME);
}

template <class T>
void WWApiService::PostAsUser(const char* api, WWRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError) {
    // Written into the caller's body just before encoding, so a later change of USER_ID doesn't
    // alter a request already posted.
    body.userId = Mod(*this).wwconst.USER_ID;
    Post<T>(api, body, std::move(onSuccess), std::move(onError));
}

template <class T>
void WWApiService::Post(const char* api, const WWRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError) {
    // The body becomes JSON text here, so the callers' local body objects need not outlive the
    // call.
    WWHttpRequest::Instance(GetEngine()).PostWithJson<T>(api, EncodeJson(body), std::move(onSuccess), std::move(onError));
}

void WWApiService::GetWorldSceneList(SuccessCallback<PageV0<WorldSceneBean>> onSuccess, ErrorCallback onError) {
    WWRequestBody body;
    body.pn = 1;
    body.ps = 10;
    PostAsUser<PageV0<WorldSceneBean>>("engine.zolvane.worldscene.page", body, std::move(onSuccess), std::move(onError));
}

void WWApiService::GetWolrdSceneDetail(const NullableString& SceneId, SuccessCallback<WorldSceneBean> onSuccess, ErrorCallback onError) {
    WWRequestBody body;
    body.id = SceneId;
    PostAsUser<WorldSceneBean>("engine.zolvane.worldscene.detail", body, std::move(onSuccess), std::move(onError));
}

void WWApiService::UnlockLandmark(const NullableString& LandmarkId, SuccessCallback<bool> onSuccess, ErrorCallback onError) {
    WWRequestBody body;
    body.id = LandmarkId;
    // With bool as T, an answer without data reaches onSuccess as false, the same as an explicit
    // false.
    PostAsUser<bool>("engine.zolvane.worldscene.landmark.discover", body, std::move(onSuccess), std::move(onError));
}

void WWApiService::GetLandMarkQuestions(const NullableString& LandmarkId, SuccessCallback<std::vector<LandmarkQuestionBean>> onSuccess,
                                        ErrorCallback onError) {
    WWRequestBody body;
    body.id = LandmarkId;
    PostAsUser<std::vector<LandmarkQuestionBean>>("engine.zolvane.worldscene.landmark.question.randomlist", body, std::move(onSuccess),
                                                  std::move(onError));
}

}  // namespace orvex
