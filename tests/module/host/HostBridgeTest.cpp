/*
 * Drives the module against a recording host and compares the calls it received, in order, with
 * the expected ones. Messages from the host go in through PostHostMessage and take effect as
 * frames are run, while calls on PlatformManager reach the host at once, with no frame between.
 * The host's call list grows for the life of a fixture, so tests clear it where they want just the
 * later calls.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/host/PlatformManager.h"
#include "module/scenes/Scenes.h"
#include "support/RecordingHost.h"

using namespace engine;
using orvex::ModuleInstance;
using orvex::PlatformManager;

namespace {

// A host app that records what it is asked and has only some activity methods.
struct RecordingHost : testsupport::RecordingHost {
    RecordingHost() : testsupport::RecordingHost({.onlyListedMethods = true}) {
        // Names must match exactly, including the capital K in WorldWindowSceneIsOK. A method left
        // out of this set counts as missing on the activity.
        activityMethods = {
            "StartSceneIsOk", "CarOuterSceneIsOk", "FireworksSceneIsOk", "TreasureSceneIsOk",    "SetLandscape", "WorldWindowSceneIsOK",
            "finish",         "hideLoading",       "saveImage",          "TreasureGameShareInfo"};
    }
};

// The host is declared before the engine, so it is destroyed after it and the pointer given to
// SetHost stays valid while the engine is torn down. The host is set before the module is created,
// so the module finds it in place from the start.
struct Fixture {
    explicit Fixture(PlatformKind kind) : engine(EngineSettings{.platform = {.kind = kind}}) {
        engine.GetPlatform().SetHost(&host);
        orvex::CreateModule(engine, {});
    }
    RecordingHost host;
    Engine engine;
};

}  // namespace

TEST(HostBridge, StartSceneReportsReadyAndLoadsTheNamedScene) {
    Fixture f(PlatformKind::Android);
    f.engine.Frame(0.1);
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"activity StartSceneIsOk"});

    const std::pair<const char*, std::vector<std::string>> scenes[] = {
        {"Showcase", {"activity CarOuterSceneIsOk"}},
        {"Fireworks", {"activity FireworksSceneIsOk"}},
        {"Treasure", {"activity TreasureSceneIsOk"}},
        {"WorldWindow", {"activity SetLandscape", "activity WorldWindowSceneIsOK"}},
    };
    // A new fixture per scene makes each load begin from the start scene. The list is cleared
    // after the first frame, so StartSceneIsOk doesn't appear in the expected calls; for
    // WorldWindow the order counts too, landscape before the ready report.
    for (const auto& [scene, expected] : scenes) {
        Fixture g(PlatformKind::Android);
        g.engine.Frame(0.1);
        g.host.calls.clear();
        g.engine.PostHostMessage("StartScenePlacement", "StartSceneName", scene);
        g.engine.Frame(0.1);  // the message runs; the scene is replaced at the end of the frame
        g.engine.Frame(0.1);  // the new scene's controller starts
        EXPECT_EQ(g.engine.CurrentSceneName(), scene);
        EXPECT_EQ(g.host.calls, expected) << scene;
    }
}

TEST(HostBridge, UnknownSceneNameIsLoggedAndTheStartSceneStays) {
    Fixture f(PlatformKind::Android);
    f.engine.PostHostMessage("StartScenePlacement", "StartSceneName", "Moon");
    // Two frames, as many as a successful load needs to replace the scene and start its
    // controller, so a late change of scene would show here too.
    f.engine.Frame(0.1);
    f.engine.Frame(0.1);
    EXPECT_EQ(f.engine.CurrentSceneName(), "Start");
    EXPECT_TRUE(f.engine.GetLog().Contains("Scene 'Moon' couldn't be loaded"));
}

TEST(HostBridge, OneInstanceSurvivesSceneChanges) {
    Fixture f(PlatformKind::Other);
    PlatformManager* first = &PlatformManager::Instance(f.engine);
    f.engine.LoadScene("Showcase");
    f.engine.Frame(0.1);
    EXPECT_EQ(&PlatformManager::Instance(f.engine), first);
    // The same address alone would not rule out a second manager created with the new scene, so
    // the number of instances and the object found by name are checked as well.
    EXPECT_EQ(f.engine.FindObjectsOfType<PlatformManager>().size(), 1u);
    EXPECT_EQ(f.engine.FindObject("PlatformManager"), &first->Owner());
}

TEST(HostBridge, EachOperationPerPlatform) {
    // The expected result of one run of the seven operations below: calls holds what reaches the
    // host, engineLog what is written to the engine's own log instead.
    struct Case {
        PlatformKind kind;
        bool debug;
        std::vector<std::string> calls;
        std::vector<std::string> engineLog;
    };
    // The two Android rows differ just in the final toast, which needs debug on. The iOS row has
    // debug on as well but expects no toast, and on Other the share text and the diagnostic go to
    // the engine log while the remaining operations leave no trace.
    const Case cases[] = {
        {PlatformKind::Android,
         false,
         {"activity X", "activity finish", "activity hideLoading", "activity saveImage(/p/ARPhoto.png)",
          "activity TreasureGameShareInfo(share)", "log OrvexInner diag"},
         {}},
        {PlatformKind::Android,
         true,
         {"activity X", "activity finish", "activity hideLoading", "activity saveImage(/p/ARPhoto.png)",
          "activity TreasureGameShareInfo(share)", "log OrvexInner diag", "toast debug"},
         {}},
        {PlatformKind::IOS,
         true,
         {"ios iOSLog(X)", "ios iOSLog(finish)", "ios iOSLog(hideLoading)", "ios iOSScreenShotImgPath(/p/ARPhoto.png)",
          "ios iOSTreasureGameShare(share)", "ios iOSLog(diag)"},
         {"IOS"}},
        {PlatformKind::Other, true, {}, {"share", "diag"}},
    };
    for (const Case& c : cases) {
        Fixture f(c.kind);
        orvex::Mod(f.engine).wwconst.isDebug = c.debug;
        PlatformManager& pm = PlatformManager::Instance(f.engine);
        // Creating the module may already have logged something, so the lines from this index on
        // are the ones compared. No frame is run in this test, which keeps the start scene's
        // StartSceneIsOk out of the host's calls.
        const size_t logBefore = f.engine.GetLog().Recent().size();
        pm.SceneIsOKMessage("X");
        pm.GoBack();
        pm.HiddenHoldPage();
        pm.SaveImg("/p/ARPhoto.png");
        pm.TreasureGameShareInfo("share");
        pm.DebugMsg("diag");
        pm.ShowToastForDebug("debug");
        EXPECT_EQ(f.host.calls, c.calls) << PlatformKindName(c.kind) << " debug=" << c.debug;
        std::vector<std::string> logged;
        const auto& recent = f.engine.GetLog().Recent();
        for (size_t i = logBefore; i < recent.size(); ++i) logged.push_back(recent[i].text);
        EXPECT_EQ(logged, c.engineLog) << PlatformKindName(c.kind);
    }
}

TEST(HostBridge, HostFailuresDoNotStopTheModule) {
    Fixture f(PlatformKind::Android);
    // With the list empty, any activity method counts as missing. The host still records the
    // attempt before it fails, which is why "activity Missing" appears in the expected calls.
    f.host.activityMethods.clear();
    orvex::Mod(f.engine).wwconst.isDebug = true;
    PlatformManager& pm = PlatformManager::Instance(f.engine);
    pm.SceneIsOKMessage("Missing");  // swallowed
    pm.SaveImg("/p/ARPhoto.png");    // reported as a debug toast and a diagnostic
    EXPECT_EQ(f.host.calls, (std::vector<std::string>{"activity Missing", "activity saveImage(/p/ARPhoto.png)", "toast no method saveImage",
                                                      "log OrvexInner no method saveImage"}));
    f.host.calls.clear();
    // StartSceneIsOk is missing now as well, yet the frame completes and the attempt is recorded,
    // so the earlier failures have not stopped the start scene.
    f.engine.Frame(0.1);
    EXPECT_EQ(f.host.calls, std::vector<std::string>{"activity StartSceneIsOk"});
}
