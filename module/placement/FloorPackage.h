#pragma once
// A scene controller's asset package: which package it is (its cache name and this platform's
// URL), the fetcher that brings it with its loading state (`hadAB`, `hadLoadInfo`, `beiginTime`,
// the in-flight flag), and, for a controller that keeps its package for longer, where it is kept
// and whether its template has arrived.
//
//     FloorPackage package{*this, FloorFetchOptions(setup, &scene.statueText, {...})};
//     package.bundleName = bean.modelId.value_or("");
//     package.currentBundleURL = FloorPackage::PlatformUrl(kind, config.modelUrl, config.modelUrlForAndroid);
//     package.fetcher.RealLoad(package.currentBundleURL, package.bundleName, loaded);
//
// The showcase and fireworks fetch several packages (the model, its trays and wishes) through the
// one fetcher and look at their placed template; the treasure hunt keeps its palace in the
// persistent data folder for the whole round and records `savePath` and `loadFinished`.

#include <string>

#include "engine/platform/Platform.h"
#include "module/content/AssetFetcher.h"
#include "module/records/ShowcaseRecords.h"

namespace engine {
class Component;
}  // namespace engine

namespace orvex {

class FloorPackage {
public:
    // A package found in the cache shows an elapsed-time progress for this long before its
    // load-finished step.
    static constexpr double ELAPSED_BAR_SECONDS = 5.0;

    // The fetch runs on controller, with options.
    FloorPackage(engine::Component& controller, AssetFetchOptions options);

    NullableString currentBundleURL;
    std::string bundleName;
    // Where the package is kept once RecordSavePath has run (the cache folder, under its name).
    std::string savePath;
    // The template has arrived, for a controller that waits on it (it stays set after a reset).
    bool loadFinished = false;
    AssetFetcher fetcher;

    // Records where the package `bundleName` is kept.
    void RecordSavePath();

    // The package URL of this platform: the Android one on Android, the other on iOS, none elsewhere.
    static NullableString PlatformUrl(engine::PlatformKind kind, const NullableString& modelUrl, const NullableString& modelUrlForAndroid);
};

}  // namespace orvex
