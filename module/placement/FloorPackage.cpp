/*
 * Ties an asset fetcher to its controller, notes where the package is cached and picks its URL by
 * platform.
 */
#include "module/placement/FloorPackage.h"

#include <utility>

namespace orvex {

FloorPackage::FloorPackage(engine::Component& controller, AssetFetchOptions options) : fetcher{controller, std::move(options)} {}

void FloorPackage::RecordSavePath() {
    // Set bundleName first, since the path is looked up by it; if the lookup fails, savePath keeps
    // its earlier value.
    if (auto path = fetcher.CachePath(bundleName); path.Ok()) savePath = path.Value();
}

NullableString FloorPackage::PlatformUrl(engine::PlatformKind kind, const NullableString& modelUrl,
                                         const NullableString& modelUrlForAndroid) {
    switch (kind) {
        case engine::PlatformKind::Android: return modelUrlForAndroid;
        case engine::PlatformKind::IOS: return modelUrl;
        case engine::PlatformKind::Other: break;
    }
    return std::nullopt;
}

}  // namespace orvex
