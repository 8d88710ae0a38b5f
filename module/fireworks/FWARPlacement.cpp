#include "module/fireworks/FWARPlacement.h"

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "module/ModuleInstance.h"
#include "module/fireworks/FWCanvasScript.h"
#include "module/gateway/ApiService.h"
#include "module/host/PlatformManager.h"
#include "module/placement/PlacementHelpers.h"

namespace orvex {

using engine::Handle;
using engine::Object;

// The screen shows no download progress; the end of a download runs the load-finished step, so that
// the loading overlay and the host's holding page go also after a download of many frames.
FWARPlacement::FWARPlacement() : FloorPlacement({.downloadReport = DownloadReport::EndOnly}) {
    // The preview burst over a show's rack is not part of the placed show.
    placed.hiddenChildParts.push_back("Fireworks");
}

// ---- Life --------------------------------------------------------------------------------------

void FWARPlacement::Awake() {
    FloorPlacement::Awake();
    GetEngine().FindInto(fwCanvasScript, true);
    RegisterEntryPoint(HAND_OVER_ENTRY, [this](const std::string& arg) { FireworksSceneAboutInfo(arg); });
    RegisterEntryPoint("FireworksSceneErrorMessage", [this](const std::string& arg) { FireworksSceneErrorMessage(arg); });
    RegisterEntryPoint("ShowAlertViewWithMessage", [this](const std::string& arg) { ShowAlertViewWithMessage(arg); });
    RegisterEntryPoint("ChangeTray", [this](const std::string& arg) { ChangeTray(arg); });
    RegisterEntryPoint("ChangeVisualAngle", [this](const std::string& arg) { ChangeVisualAngle(arg); });
    RegisterEntryPoint("ChangeAction", [this](const std::string& arg) { ChangeAction(arg); });
}

void FWARPlacement::Start() {
    PlatformManager::Instance(GetEngine()).SceneIsOKMessage(READY_MESSAGE);
    placed.outer = GetEngine().CreateObject("outer")->GetHandle();
    scene.SetStatus("start");
    // Detection is switched on and off again: planes and the scan hint stay away until a show has
    // loaded.
    SetAllPlaneActive(true);
    SetAllPlaneActive(false);
    if (scene.isTest) {
        Consts& consts = Mod(*this).consts;
        consts.isDebug = true;
        consts.USER_ID = testUserId;
        GetFireworksList();
    }
}

// ---- The session and the show list -------------------------------------------------------------

void FWARPlacement::FireworksSceneAboutInfo(const std::string& jsonStr) {
    auto parsed = DecodeJson<UserInfoBean>(jsonStr);
    if (!parsed) {
        // A session that does not parse changes nothing; the host may send another one.
        DebugLog("FireworksSceneAboutInfo: " + parsed.ErrorMessage());
        return;
    }
    userInfoBean = std::move(parsed.Value());
    Mod(*this).consts.ApplySession(*userInfoBean);
    GetFireworksList();
}

void FWARPlacement::GetFireworksList() {
    Handle<FWARPlacement> self = HandleAs<FWARPlacement>();
    ApiService::Instance(GetEngine())
        .GetFireworksList(
            [self](const EnvelopeData<ModelListBean>& data) {
                FWARPlacement* controller = self.Get();
                if (!controller) return;
                controller->DebugLog("success:" + ToText(data));
                const NullableList<ModelDetailBean> items = data ? data->items : std::nullopt;
                controller->fireworksList = items.value_or(std::vector<ModelDetailBean>{});
                if (FWCanvasScript* screen = controller->fwCanvasScript.Get()) screen->SetFireworksList(items);
            },
            [self](const BaseErrorResponseBean& error) {
                if (FWARPlacement* controller = self.Get()) controller->DebugLog("error:" + ToText(error));
            });
}

// ---- Starting a show ---------------------------------------------------------------------------

void FWARPlacement::StartFireworks(const ModelDetailBean& show) {
    Handle<FWARPlacement> self = HandleAs<FWARPlacement>();
    ApiService::Instance(GetEngine())
        .GetModelDetail(
            show.modelId,
            [self](const EnvelopeData<ModelDetailBean>& data) {
                FWARPlacement* controller = self.Get();
                if (!controller) return;
                if (!data) {
                    // An answer without a show leaves the list as it is; start can be pressed again.
                    controller->DebugLog("error:the answer holds no show");
                    return;
                }
                Consts& consts = Mod(*controller).consts;
                consts.modelDetailBean = *data;
                const ModelDetailBean& bean = *consts.modelDetailBean;
                // A show republished under the same id comes with a new stamp and so under a new cache
                // name: it is fetched again.
                controller->package.bundleName = bean.modelId.value_or("");
                if (bean.updatedAtStamp != 0) controller->package.bundleName += std::to_string(bean.updatedAtStamp);
                if (bean.config) {
                    switch (controller->GetEngine().GetPlatform().Kind()) {
                        case engine::PlatformKind::Android: controller->package.currentBundleURL = bean.config->modelUrlForAndroid; break;
                        case engine::PlatformKind::IOS: controller->package.currentBundleURL = bean.config->modelUrl; break;
                        case engine::PlatformKind::Other: break;
                    }
                }
                if (consts.startLoad) return;
                if (FWCanvasScript* screen = controller->fwCanvasScript.Get()) screen->HideFireworks();
                controller->package.fetcher.RealLoad(controller->package.currentBundleURL, controller->package.bundleName,
                                                     [controller](Object& tmp) { controller->loaded(tmp); });
            },
            [self](const BaseErrorResponseBean& error) {
                if (FWARPlacement* controller = self.Get()) controller->DebugLog("error:" + ToText(error));
            });
}

// ---- Differences from the shared floor placement ------------------------------------------------

void FWARPlacement::OnPlaced(Object& /*show*/) {
    if (FWCanvasScript* screen = fwCanvasScript.Get()) {
        screen->AddFireworksButton();
        screen->ReconfigureButtons();
    }
}

void FWARPlacement::OnPinchStart(float distance) {
    const Object* tmp = placed.arObjectToSpawn.Get();
    PlatformManager::Instance(GetEngine()).DebugMsg("pinch " + placement::NumberText(distance) + " " + (tmp ? tmp->Name() : std::string()));
}

void FWARPlacement::ScaleObj(float scaleFactor) {
    if (Object* show = placed.spawnedObject.Get()) show->SetLocalScale(placed.placedPose.InitObjLocalScale * scaleFactor);
    if (Object* wish = placed.newWish.Get()) wish->SetLocalScale(placed.InitTrayScale * scaleFactor);
}

void FWARPlacement::PlayFireworks() {
    // A firing replaces the sound of the one before, also one still waiting for its countdown, and
    // background music still on its way.
    sounds.StopFiringSounds();
    sounds.StopPendingMusic();
    FloorPlacement::PlayFireworks();
}

void FWARPlacement::PlayShowAnimation() {
    engine::Animation* animation = placed._animation.Get();
    if (!animation) return;
    // From the beginning, also while the show is still going.
    if (engine::AnimationState* state = animation->State(animation->defaultClip)) state->time = 0;
    animation->Play();
}

void FWARPlacement::OnReset() {
    sounds.StopFiringSounds();
    // The show's template goes too: the next show is picked from the list and loaded afresh.
    PlacedModel::Detach(GetEngine(), placed.arObjectToSpawn);
    SetAllPlaneActive(false);
    if (FWCanvasScript* screen = fwCanvasScript.Get()) {
        screen->RemoveEffectButtons();
        screen->ResetFireworks();
    }
}

void FWARPlacement::FireworksSceneErrorMessage(const std::string& message) { ShowScreenToast(message); }

void FWARPlacement::ShowScreenToast(const std::string& text) {
    if (FWCanvasScript* screen = fwCanvasScript.Get()) screen->ShowToast(text);
}

void FWARPlacement::OnFetchFailed(const std::string& toastText) {
    ShowScreenToast(toastText);
    // A show that did not load leaves the user the list, to start it (or another) again.
    if (!placed.arObjectToSpawn)
        if (FWCanvasScript* screen = fwCanvasScript.Get()) screen->ResetFireworks();
}

void FWARPlacement::ShowLoadProgress(float progress) {
    if (FWCanvasScript* screen = fwCanvasScript.Get()) screen->getSliderValue(progress);
}

void FWARPlacement::LoadFinished() {
    if (FWCanvasScript* screen = fwCanvasScript.Get()) screen->HiddenLoadScreen();
}

void FWARPlacement::DebugLog(const std::string& text) { GetEngine().GetLog().Info(text); }

}  // namespace orvex
