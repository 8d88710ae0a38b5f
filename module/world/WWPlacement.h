#pragma once
// The scene controller of the world window tour. It asks the host for landscape as soon as it is
// created, tells the host the scene is ready when it starts, takes the host's session and fetches
// the list of parks for the selection screen. When the user picks a park it fetches the park's
// detail (with the user's landmarks), fetches and caches the park's asset package, creates the
// world behind the load screen and, five seconds later, starts the exploration at the park's
// "StartPoint".
//
// A failed download (or a package without objects) lowers the load flag, tells the user
// "加载失败，请重试" and returns to the selection screen with the park last shown, so another try
// can start at once.

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "module/content/AssetFetcher.h"
#include "module/host/HostContract.h"
#include "module/records/Records.h"

namespace orvex {

class MapCameraController;
class WWCanvasController;

class WWPlacement : public engine::Component {
public:
    static constexpr const char* LANDSCAPE_MESSAGE = HOST_SET_LANDSCAPE;
    static constexpr const char* READY_MESSAGE = "WorldWindowSceneIsOK";
    // The scene object that holds this controller, and the entry point the host hands the scene over to.
    static constexpr const char* OBJECT_NAME = "WWPlacement";
    static constexpr const char* HAND_OVER_ENTRY = "WorldWindowSceneAboutInfo";
    static constexpr const char* START_POINT = "StartPoint";
    // The elapsed-time loading bar runs this long, and the exploration starts this long after the
    // world was created.
    static constexpr double START_DELAY_SECONDS = 5.0;

    std::string bundleName;
    NullableString currentBundleURL;
    // The park's fetch with its loading state (`hadAB`, `hadLoadInfo`, `beiginTime`, its own
    // in-flight flag).
    AssetFetcher fetcher{*this,
                         {.diagnostics = FetchDiagnostics::None,
                          .inFlight = InFlightFlag::Own,
                          .onProgress = [this](float progress) { ReportProgress(progress); },
                          .onFailure = [this](const std::string& text) { ReportFailure(text); }}};
    engine::Handle<MapCameraController> mapCameraController;
    engine::Handle<WWCanvasController> wWCanvasController;
    // Set in the scene: fetch the park list at scene start without waiting for the host.
    bool isTest = false;
    std::optional<UserInfoBean> userInfoBean;
    // The last park list request failed (a tap on the selection picture asks again).
    bool sceneListFailed = false;
    // Set in the scene: the guide that walks the route line; it waits at the start point when the
    // exploration begins, on the navigation mesh of the park's walkable ground.
    engine::Handle<engine::Object> routeGuide;
    // Set in the scene: the development sample that SetJsonData decodes (JSON text).
    std::string sampleDescription;

    // --- Host entry point ---
    void WorldWindowSceneAboutInfo(const std::string& jsonStr);

    void SelectScene(const NullableString& id);
    void RealLoad(const NullableString& url, const std::string& name, std::function<void(engine::Object&)> callBack);
    void SetJsonData();
    // The park list, first page of ten.
    void GetSceneList();

protected:
    void Awake() override;
    void Start() override;
    void Update() override;

private:
    void Loaded(engine::Object& tmp);
    void DoStart();
    void LoadFailed();

    void ReportProgress(float progress);
    void ReportFailure(const std::string& toastText);
};

}  // namespace orvex
