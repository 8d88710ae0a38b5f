#pragma once
// The gateway operations of the world window, one method each. A method fills a `WWRequestBody`
// (all four keys go out on every request), writes it as JSON and posts it through WWHttpRequest
// under the operation's name, passing the caller's callbacks through unchanged (see
// GatewayTransport::PostWithJson). `userId` is always `WWConst.USER_ID` at the moment of the
// call, also when it is empty.
//
// One instance for the module's life, on its own persistent scene object named "ApiService".

#include <vector>

#include "engine/core/Component.h"
#include "module/gateway/WWHttpRequest.h"
#include "module/records/Records.h"

namespace orvex {

class WWApiService : public engine::Component {
public:
    static WWApiService& Instance(engine::Engine& engine);

    // The first ten world scenes.
    void GetWorldSceneList(SuccessCallback<PageV0<WorldSceneBean>> onSuccess, ErrorCallback onError);
    void GetWolrdSceneDetail(const NullableString& SceneId, SuccessCallback<WorldSceneBean> onSuccess, ErrorCallback onError);
    // Marks a landmark as discovered by the user.
    void UnlockLandmark(const NullableString& LandmarkId, SuccessCallback<bool> onSuccess, ErrorCallback onError);
    // A random quiz of the landmark's questions.
    void GetLandMarkQuestions(const NullableString& LandmarkId, SuccessCallback<std::vector<LandmarkQuestionBean>> onSuccess,
                              ErrorCallback onError);

    static constexpr const char* OBJECT_NAME = "ApiService";

private:
    // Sets the body's `userId` to `WWConst.USER_ID` as it is now, then posts it.
    template <class T>
    void PostAsUser(const char* api, WWRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError);
    template <class T>
    void Post(const char* api, const WWRequestBody& body, SuccessCallback<T> onSuccess, ErrorCallback onError);
};

}  // namespace orvex
