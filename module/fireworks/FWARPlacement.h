#pragma once
// The scene controller of the AR fireworks: it tells the host the scene is ready, takes the host's
// session, asks the gateway for the show list, loads the show the user starts (its asset package
// and music), places it on a detected floor at the next touch, and fires it: a countdown show (one
// whose name says "DJS") after the 3-2-1 overlay with its sound, any other show with the burning
// fuse at once. The placed show can be turned, pinched, scaled 1X to 4X and dressed with a wish;
// reset takes the show away and brings the list back.
//
// It is a floor-placed controller (module/placement) with these differences: planes and the scan
// hint stay hidden until a show has loaded (also after a reset); a single touch only turns the
// show; children named "Fireworks" are hidden at placement too; the scale buttons act at once; the
// show template goes on reset, so the next show is picked from the list; firing rewinds the show.

#include <optional>
#include <string>
#include <vector>

#include "module/placement/FloorPlacement.h"
#include "module/records/ShowcaseRecords.h"

namespace orvex {

class FWCanvasScript;

class FWARPlacement : public FloorPlacement {
public:
    static constexpr const char* READY_MESSAGE = "FireworksSceneIsOk";
    // The scene object that holds this controller, and the entry point the host hands the scene over to.
    static constexpr const char* OBJECT_NAME = "FWARPlacement";
    static constexpr const char* HAND_OVER_ENTRY = "FireworksSceneAboutInfo";

    FWARPlacement();

    // --- Settings set in the scene ---
    // The user id the test switch (`isTest`) starts as.
    std::string testUserId;

    // --- Found when the controller is created ---
    engine::Handle<FWCanvasScript> fwCanvasScript;

    // --- Session and shows ---
    std::optional<UserInfoBean> userInfoBean;
    std::vector<ModelDetailBean> fireworksList;

    // --- Host entry points ---
    void FireworksSceneAboutInfo(const std::string& jsonStr);
    void FireworksSceneErrorMessage(const std::string& message);

    // --- The screen ---
    // Asks for the chosen show's details, makes it the current show and loads its package
    // (unless a package is loading).
    void StartFireworks(const ModelDetailBean& show);
    // Sets the show's (and its wish's) scale at once to its placement scale times scaleFactor.
    void ScaleObj(float scaleFactor) override;
    void PlayFireworks() override;

    // --- Steps, public for tests ---
    // The first ten shows of the gateway, handed to the screen.
    void GetFireworksList();

protected:
    void Awake() override;
    void Start() override;

    void ShowScreenToast(const std::string& text) override;
    void ShowLoadProgress(float progress) override;
    void LoadFinished() override;
    void OnFetchFailed(const std::string& toastText) override;
    void OnPlaced(engine::Object& show) override;
    void OnPinchStart(float distance) override;
    void OnReset() override;
    void PlayShowAnimation() override;

private:
    void DebugLog(const std::string& text);
};

}  // namespace orvex
