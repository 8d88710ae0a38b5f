/*
 * Carries the world scene from the host's session to a started exploration. The session string is
 * decoded and applied, the park list goes into the state shared through Mod(*this).wwconst, and a
 * picked park then passes through SelectScene, RealLoad, Loaded and DoStart in that order. A reply
 * or timer of one step starts the next, so the gateway callbacks hold a handle to the component
 * and stop when it is gone. Failures after a pick meet in LoadFailed, which brings the user back
 * to the selection.
 */
#include "module/world/WWPlacement.h"

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/nav/Navigation.h"
#include "module/ModuleInstance.h"
#include "module/gateway/WWApiService.h"
#include "module/host/PlatformManager.h"
#include "module/world/MapCameraController.h"
#include "module/world/WWCanvasController.h"

namespace orvex {

using engine::Object;
using engine::Vec3;

// Registering here puts the entry point in place before Start sends READY_MESSAGE, so a host that
// answers that message at once finds a receiver.
void WWPlacement::Awake() {
    PlatformManager::Instance(GetEngine()).SceneIsOKMessage(LANDSCAPE_MESSAGE);
    RegisterEntryPoint(HAND_OVER_ENTRY, [this](const std::string& arg) { WorldWindowSceneAboutInfo(arg); });
}

void WWPlacement::Start() {
    engine::Engine& engine = GetEngine();
    engine.FindInto(mapCameraController, true);
    engine.FindInto(wWCanvasController, true);
    PlatformManager::Instance(engine).SceneIsOKMessage(READY_MESSAGE);
    if (isTest) GetSceneList();
}

void WWPlacement::Update() {
    // The guide belongs to a started park: it goes with the park when the user leaves it.
    if (Object* guide = routeGuide.Get(); guide && guide->ActiveSelf() && !Mod(*this).wwconst.WWmodel) guide->SetActive(false);
    if (!fetcher.hadAB) return;
    // This bar follows the clock, not the transfer: 2 seconds after beiginTime the slider gets 2 /
    // 5 = 0.4. From 5 seconds on nothing more is written here.
    const double elapsed = AssetFetcher::SecondsSince(GetEngine(), fetcher.beiginTime);
    if (elapsed < START_DELAY_SECONDS)
        if (WWCanvasController* screen = wWCanvasController.Get())
            screen->GetSliderValue(static_cast<float>(elapsed / START_DELAY_SECONDS));
}

void WWPlacement::WorldWindowSceneAboutInfo(const std::string& jsonStr) {
    auto parsed = DecodeJson<UserInfoBean>(jsonStr);
    if (!parsed) {
        // A session that does not parse changes nothing; the host may hand it over again.
        GetEngine().GetLog().Error("WorldWindowSceneAboutInfo: " + parsed.ErrorMessage());
        return;
    }
    userInfoBean = std::move(parsed.Value());
    // The session is applied before the request, so the park list is asked for with the new
    // session already in the shared state.
    Mod(*this).wwconst.ApplySession(*userInfoBean);
    GetSceneList();
}

void WWPlacement::GetSceneList() {
    // The reply may arrive after the component is destroyed; the handle then yields null and the
    // callback returns, where a captured this would dangle.
    auto self = HandleAs<WWPlacement>();
    WWApiService::Instance(GetEngine())
        .GetWorldSceneList(
            [self](const std::optional<PageV0<WorldSceneBean>>& page) {
                WWPlacement* placement = self.Get();
                if (!placement) return;
                WWConst& state = Mod(*placement).wwconst;
                placement->sceneListFailed = false;
                // A missing page or one without items becomes an empty list, so parks from an
                // earlier request do not linger. The screen is told after the replacement.
                state.worldSceneBeans = page && page->items ? *page->items : std::vector<WorldSceneBean>{};
                if (WWCanvasController* screen = placement->wWCanvasController.Get()) screen->SetSelecting();
            },
            [self](const BaseErrorResponseBean& error) {
                WWPlacement* placement = self.Get();
                if (!placement) return;
                // The selection stays waiting; its exit button still leaves, and a tap on the
                // picture asks for the list again.
                placement->sceneListFailed = true;
                const std::string line = "GetWorldSceneList:" + error.message.value_or("");
                placement->GetEngine().GetLog().Info(line);
                PlatformManager::Instance(placement->GetEngine()).ShowToastForDebug(line);
            });
}

void WWPlacement::SelectScene(const NullableString& id) {
    auto self = HandleAs<WWPlacement>();
    WWApiService::Instance(GetEngine())
        .GetWolrdSceneDetail(
            id,
            [self](const std::optional<WorldSceneBean>& detail) {
                WWPlacement* placement = self.Get();
                if (!placement) return;
                engine::Engine& engine = placement->GetEngine();
                WWConst& state = Mod(*placement).wwconst;
                if (!detail) {
                    placement->LoadFailed();
                    return;
                }
                state.nowWorldBean = *detail;
                const WorldSceneBean& bean = *state.nowWorldBean;
                // updatedAt is part of the name, so a changed park gets a new one: sceneId "p7"
                // gives "p71500" with updatedAt 1500 and "p71600" with 1600.
                placement->bundleName = bean.sceneId.value_or("") + std::to_string(bean.updatedAt);
                engine.GetLog().Info("GetWolrdSceneDetail:Success");
                const std::optional<ItemConfig>& config = bean.config;
                // A detail without config leaves the URL unset in each case, and the check after
                // the switch turns that into LoadFailed. Platforms other than Android and iOS use
                // the iOS package.
                switch (engine.GetPlatform().Kind()) {
                    case engine::PlatformKind::Android:
                        placement->currentBundleURL = config ? config->modelUrlForAndroid : std::nullopt;
                        engine.GetLog().Info("currentBundleURL:Android" + placement->currentBundleURL.value_or(""));
                        break;
                    case engine::PlatformKind::IOS:
                        placement->currentBundleURL = config ? config->modelUrlForIos : std::nullopt;
                        engine.GetLog().Info("currentBundleURL:IOS" + placement->currentBundleURL.value_or(""));
                        break;
                    case engine::PlatformKind::Other:
                        placement->currentBundleURL = config ? config->modelUrlForIos : std::nullopt;
                        engine.GetLog().Info("currentBundleURL:default" + placement->currentBundleURL.value_or(""));
                        break;
                }
                if (!placement->currentBundleURL) {
                    // Nothing to load for this platform: the user goes back to the selection.
                    placement->LoadFailed();
                    return;
                }
                placement->RealLoad(placement->currentBundleURL, placement->bundleName, [self](Object& tmp) {
                    if (WWPlacement* p = self.Get()) p->Loaded(tmp);
                });
            },
            [self](const BaseErrorResponseBean& error) {
                WWPlacement* placement = self.Get();
                if (!placement) return;
                const std::string line = "GetWolrdSceneDetail:" + error.message.value_or("");
                placement->GetEngine().GetLog().Info(line);
                PlatformManager::Instance(placement->GetEngine()).ShowToastForDebug(line);
                placement->LoadFailed();
            });
}

void WWPlacement::RealLoad(const NullableString& url, const std::string& name, std::function<void(Object&)> callBack) {
    fetcher.RealLoad(url, name, std::move(callBack));
}

void WWPlacement::ReportProgress(float progress) {
    if (WWCanvasController* screen = wWCanvasController.Get()) screen->GetSliderValue(progress);
}

void WWPlacement::ReportFailure(const std::string& toastText) {
    if (WWCanvasController* screen = wWCanvasController.Get()) screen->ShowToast(toastText);
    LoadFailed();
}

void WWPlacement::LoadFailed() {
    // StartLoad() yields the flag itself, so this assignment lowers it. It stands outside the
    // screen check, so the flag drops even when the screen is gone.
    fetcher.StartLoad() = false;
    if (WWCanvasController* screen = wWCanvasController.Get()) {
        screen->GetSliderValue(0.0f);
        screen->ShowSelecting();
    }
}

void WWPlacement::Loaded(Object& tmp) {
    WWConst& state = Mod(*this).wwconst;
    Object* world = engine::Instantiate(tmp);
    // The template's name is read before ReleaseTemplates runs; tmp must not be used after that
    // call.
    world->SetName(tmp.Name());
    state.WWmodel = world->GetHandle();
    // The park is copied once per visit and read again from its cache file on the next one: its
    // template goes now, and what it shares with the copy goes with the copy when the user leaves.
    fetcher.ReleaseTemplates();
    PlatformManager::Instance(GetEngine()).HiddenHoldPage();
    // The handle records which world this timer belongs to. If the user leaves and loads another
    // park within the five seconds, WWmodel no longer equals it and the old timer does nothing;
    // the new world has its own timer.
    Invoke(START_DELAY_SECONDS, [this, created = world->GetHandle()] {
        // A world left through the exit dialog before its start does not start.
        if (created && created == Mod(*this).wwconst.WWmodel) DoStart();
    });
}

void WWPlacement::DoStart() {
    Object* world = Mod(*this).wwconst.WWmodel.Get();
    if (!world) return;
    // Direct children are searched, not deeper ones, and the loop does not stop at a match, so the
    // last of two StartPoint children wins.
    Object* start = nullptr;
    for (const auto& child : world->Children())
        if (child->Name() == START_POINT) start = child.get();
    if (!start) {
        GetEngine().GetLog().Warning("WWPlacement: the world has no StartPoint; the explorer starts at its origin");
        start = world;
    }
    if (WWCanvasController* screen = wWCanvasController.Get()) screen->HiddenLoadScreen();
    if (MapCameraController* camera = mapCameraController.Get()) camera->SetStart(*start);
    if (Object* guide = routeGuide.Get()) {
        // The mesh is built from this park before the guide is placed and switched on. A failed
        // build is logged and the guide still appears.
        if (auto built = GetEngine().System<engine::Navigation>().BuildFrom(*world); !built)
            GetEngine().GetLog().Warning("WWPlacement: no navigation mesh for the park: " + built.ErrorMessage());
        if (auto* agent = guide->GetComponent<engine::NavMeshAgent>()) agent->ResetPath();
        // The guide stands one unit along x from the start: a StartPoint at (10, 0, 4) puts it at
        // (11, 0, 4), beside the explorer's start.
        guide->SetPosition(start->Position() + Vec3(1.0f, 0.0f, 0.0f));
        guide->SetActive(true);
    }
}

void WWPlacement::SetJsonData() {
    auto parsed = DecodeJson<WWModelBean>(sampleDescription);
    if (!parsed) {
        GetEngine().GetLog().Error("WWPlacement: the sample description does not parse: " + parsed.ErrorMessage());
        return;
    }
    Mod(*this).wwconst.WWModelBean = std::move(parsed.Value());
}

}  // namespace orvex
