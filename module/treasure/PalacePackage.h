#pragma once
// The palace's asset package for a round: which package it is (from the game description, or the
// test switch's sample), the fetch into the persistent data folder with its loading state, and the
// loading overlay it drives. Loading starts once a round (`fetcher.StartLoad()`; only a reset clears
// it); a cached package shows a simulated progress for 5 s, a download its real one.

#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "module/content/AssetFetcher.h"
#include "module/placement/FloorParts.h"
#include "module/records/ShowcaseRecords.h"
#include "module/records/TreasureRecords.h"

namespace engine {
class Component;
class Engine;
class Object;
}  // namespace engine

namespace orvex {

struct TreasureScreens;

class PalacePackage {
public:
    // Simulated loading progress on a cache hit runs this long.
    static constexpr double SIMULATED_LOAD_SECONDS = 5.0;

    // The fetch runs on controller and reports to steps.
    PalacePackage(engine::Component& controller, FloorFetchSteps steps);

    NullableString currentBundleURL;
    std::string bundleName;
    // Where the package is kept: the persistent data folder, under its cache name.
    std::string savePath;
    // The palace template has arrived (it stays set after a reset).
    bool loadFinished = false;
    AssetFetcher fetcher;

    // The palace of a game description: its package name and this platform's URL.
    void Describe(const GameDetailBean& detail, engine::PlatformKind kind);
    // The palace of the test switch's sample description.
    void DescribeSample(const ModelDetailBean& bean, engine::PlatformKind kind);
    // Shows the loading overlay and fetches the package, unless it is unknown or loading has
    // started this round.
    void Load(TreasureScreens& screens, AssetFetcher::TemplatesCallback loaded);
    // Every frame: the simulated progress while `hadAB` is set; then the overlay and the start
    // background go.
    void ShowSimulatedProgress(const engine::Engine& engine, TreasureScreens& screens);
    // A download's progress (0 to 1), and its end.
    static void ShowLoadProgress(TreasureScreens& screens, float progress);
    static void LoadFinished(TreasureScreens& screens);
    // Back to the start screen, whose start button can start again (a download that ended in a
    // failure after reporting progress has already hidden it).
    void BackToStartScreen(TreasureScreens& screens);
};

}  // namespace orvex
