/*
 * Names and fetches a palace's asset package and drives the loading overlay. Describe or
 * DescribeSample must set the name and URL first; Load then opens the overlay and hands both to
 * the fetcher. From there ShowSimulatedProgress times a cached package, while ShowLoadProgress and
 * LoadFinished report a download. The fetcher's hadAB flag is the state that ShowSimulatedProgress
 * and BackToStartScreen share.
 */
#include "module/treasure/PalacePackage.h"

#include <cstdio>

#include "engine/Engine.h"
#include "module/treasure/TreasureScreens.h"

namespace orvex {

namespace {

std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

// The package URL of this platform: the Android one on Android, the other on iOS, none elsewhere.
NullableString PlatformUrl(engine::PlatformKind kind, const NullableString& modelUrl, const NullableString& modelUrlForAndroid) {
    switch (kind) {
        case engine::PlatformKind::Android: return modelUrlForAndroid;
        case engine::PlatformKind::IOS: return modelUrl;
        case engine::PlatformKind::Other: break;
    }
    // No URL for this platform, which makes Load return before it touches the overlay.
    return std::nullopt;
}

}  // namespace

PalacePackage::PalacePackage(engine::Component& controller, FloorFetchSteps steps)
    : fetcher{controller, FloorFetchOptions({.downloadReport = DownloadReport::ProgressAndEnd,
                                             .cacheFolder = CacheFolder::PersistentData,
                                             .diagnostics = FetchDiagnostics::None,
                                             .flagAfterLoad = FlagAfterLoad::Keep,
                                             .inFlight = InFlightFlag::Own},
                                            nullptr, std::move(steps))} {}

void PalacePackage::Describe(const GameDetailBean& detail, engine::PlatformKind kind) {
    const GameBean game = detail.game.value_or(GameBean{});
    const GameConfigBean config = game.config.value_or(GameConfigBean{});
    // A changed modelUpdatedAt gives a new name, and Load asks the fetcher for the cache path by
    // that name.
    bundleName = game.gameId.value_or("") + std::to_string(config.modelUpdatedAt);
    currentBundleURL = PlatformUrl(kind, config.modelUrl, config.modelUrlForAndroid);
}

void PalacePackage::DescribeSample(const ModelDetailBean& bean, engine::PlatformKind kind) {
    bundleName = bean.modelId.value_or("");
    if (bean.config) currentBundleURL = PlatformUrl(kind, bean.config->modelUrl, bean.config->modelUrlForAndroid);
}

void PalacePackage::Load(TreasureScreens& screens, AssetFetcher::TemplatesCallback loaded) {
    if (!currentBundleURL || fetcher.StartLoad()) return;
    // Cleared before the overlay opens, so an earlier load's text does not show.
    screens.SetLoadingText("");
    screens.ShowLoading();
    // A failed path lookup keeps the old savePath and does not stop the fetch.
    if (auto path = fetcher.CachePath(bundleName); path.Ok()) savePath = path.Value();
    fetcher.RealLoadAll(currentBundleURL, bundleName, std::move(loaded));
}

void PalacePackage::ShowSimulatedProgress(const engine::Engine& engine, TreasureScreens& screens) {
    if (!fetcher.hadAB) return;
    const double elapsed = engine.Time() - static_cast<double>(fetcher.beiginTime);
    if (elapsed <= SIMULATED_LOAD_SECONDS) {
        // After 1.25 s this writes 1.25 / 5 * 100, that is 25.00%.
        screens.SetLoadingText(Percent(elapsed / SIMULATED_LOAD_SECONDS * 100.0));
        return;
    }
    // Cleared so that later frames return at the top and leave the start background alone.
    fetcher.hadAB = false;
    screens.HideLoading();
    screens.SetStartBackground(false);
}

void PalacePackage::ShowLoadProgress(TreasureScreens& screens, float progress) { screens.SetLoadingText(Percent(progress * 100.0)); }

void PalacePackage::LoadFinished(TreasureScreens& screens) {
    screens.SetLoadingText("100%");
    screens.HideLoading();
    screens.SetStartBackground(false);
}

void PalacePackage::BackToStartScreen(TreasureScreens& screens) {
    // With hadAB still set, ShowSimulatedProgress would hide the start background again.
    fetcher.hadAB = false;
    screens.HideLoading();
    screens.SetStartBackground(true);
}

}  // namespace orvex
