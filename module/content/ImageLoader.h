#pragma once
// Remote pictures (covers, avatars, landmark and antique images) by URL. Every picture the loader
// has produced stays in memory for the life of the module, and a PNG copy of it stays on disk, so
// that a URL is fetched from the network at most once per device while its disk copy exists.
// There is no expiry: a changed picture behind an unchanged URL is not fetched again.
//
// The disk copy of a URL lies at the platform's cache directory path immediately followed by the
// decimal text of the URL's 32-bit hash (`UrlHash`), with no separator: for the cache directory
// "/data/app/cache" and a hash of -1234 it is "/data/app/cache-1234", beside the directory. The
// hash text holds only digits and a minus sign, so no URL can steer the path elsewhere.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/core/Component.h"
#include "engine/ui/Ui.h"

namespace orvex {

class ImageLoader;

// The pictures loaded so far in this module instance, by cache path. Never cleared; pictures are
// never released. Obtained with engine.System<ImageCache>().
class ImageCache : public engine::EngineSystem {
public:
    explicit ImageCache(engine::Engine& engine) : engine(engine) {}
    std::map<std::string, engine::ui::PicturePtr> m_TextureLoads;

    // The picture already handed out for this URL, or null. A screen asks for the same covers and
    // avatars over and over; this answers without building the URL's cache path.
    const engine::ui::PicturePtr* FindByUrl(const std::string& url) const {
        auto it = byUrl.find(url);
        return it == byUrl.end() ? nullptr : &it->second;
    }
    void RememberUrl(const std::string& url, const engine::ui::PicturePtr& picture);
    // The loader of the running scene, looked up once per scene; null when there is none.
    ImageLoader* Loader();

private:
    ImageLoader* FindLoader();

    engine::Engine& engine;
    std::unordered_map<std::string, engine::ui::PicturePtr> byUrl;
    engine::Handle<ImageLoader> loader;
};

// At least one loader must be in the running scene: network fetches run as its routines.
class ImageLoader : public engine::Component {
public:
    // Receives the picture (never null).
    using ImageCallback = std::function<void(const engine::ui::PicturePtr& picture)>;

    // Delivers the picture of `url` to `callBack`, at most once: before returning when it is in
    // memory (the same picture object every time) or on disk, on a later frame when it comes from
    // the network. A null or empty URL, or no loader in the scene, is logged and calls nothing; a
    // fetch that yields no picture calls nothing.
    static void LoadImageThen(engine::Engine& engine, const std::optional<std::string>& url, const ImageCallback& callBack);

    // FNV-1a over the URL's bytes, read as a signed 32-bit number: the same in every run.
    static std::int32_t UrlHash(std::string_view url);
    // The disk copy's path for `url` (see above); empty when the platform gave no cache directory.
    static std::string CachePathOf(engine::Engine& engine, std::string_view url);

private:
    // Logs why a request calls nothing: no URL, or no loader in the scene.
    [[gnu::cold, gnu::noinline]] static void Refuse(engine::Engine& engine, const std::optional<std::string>& url);
    [[gnu::noinline]] static void LoadNotInMemory(engine::Engine& engine, ImageLoader& loader, const std::string& url,
                                                  const ImageCallback& callBack);
    static void LoadFromDisk(engine::Engine& engine, const std::string& path, const ImageCallback& callBack);
    engine::Routine FetchImage(std::string url, std::string path, ImageCallback callBack);
};

// Every picture request asks for the loader first: the one found before answers inline while it
// is still in the scene and shown.
inline ImageLoader* ImageCache::Loader() {
    if (ImageLoader* known = loader.Get(); known && !known->IsPendingDestroy() && known->Owner().ActiveInHierarchy()) [[likely]]
        return known;
    return FindLoader();
}

}  // namespace orvex
