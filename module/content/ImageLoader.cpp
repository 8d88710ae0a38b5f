#include "module/content/ImageLoader.h"

#include <ctime>

#include "engine/core/Worker.h"
#include "engine/io/Io.h"
#include "engine/net/NetSystem.h"

namespace orvex {

namespace {

// The local date and time, as in "2024/05/01 10:20:30".
std::string LocalNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    std::strftime(text, sizeof(text), "%Y/%m/%d %H:%M:%S", &local);
    return text;
}

engine::Result<void> WritePngCopy(const std::string& path, const engine::ui::Picture& picture) {
    const engine::io::Image image{.width = picture.width, .height = picture.height, .channels = 4, .pixels = picture.rgba};
    return engine::io::WritePng(path, image);
}

}  // namespace

std::int32_t ImageLoader::UrlHash(std::string_view url) {
    std::uint32_t hash = 2166136261u;
    for (unsigned char c : url) {
        hash ^= c;
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash);
}

std::string ImageLoader::CachePathOf(engine::Engine& engine, std::string_view url) {
    const std::string& directory = engine.GetPlatform().CacheDir();
    if (directory.empty()) return {};
    return directory + std::to_string(UrlHash(url));
}

void ImageLoader::LoadImageThen(engine::Engine& engine, const std::optional<std::string>& url, const ImageCallback& callBack) {
    // Screens ask for pictures already in memory far more often than for new ones: this path
    // stays small, and everything else is left to functions of its own.
    if (url && !url->empty()) [[likely]] {
        ImageCache& cache = engine.System<ImageCache>();
        if (ImageLoader* loader = cache.Loader()) [[likely]] {
            if (const engine::ui::PicturePtr* known = cache.FindByUrl(*url)) [[likely]] {
                if (callBack) callBack(*known);
                return;
            }
            return LoadNotInMemory(engine, *loader, *url, callBack);
        }
    }
    Refuse(engine, url);
}

void ImageLoader::Refuse(engine::Engine& engine, const std::optional<std::string>& url) {
    if (!url || url->empty()) {
        engine.GetLog().Warning("URL is empty or null.");
        return;
    }
    engine.GetLog().Error("ImageLoader instance not found in the scene.");
}

void ImageLoader::LoadNotInMemory(engine::Engine& engine, ImageLoader& loader, const std::string& url, const ImageCallback& callBack) {
    ImageCache& cache = engine.System<ImageCache>();
    std::string path = CachePathOf(engine, url);
    // Without a cache directory pictures are kept in memory only, under their URL.
    const std::string key = path.empty() ? url : path;
    auto& loads = cache.m_TextureLoads;
    if (auto it = loads.find(key); it != loads.end()) {
        // Another URL with the same cache path brought this picture in.
        cache.RememberUrl(url, it->second);
        if (callBack) callBack(it->second);
        return;
    }
    if (!path.empty() && engine::io::FileExists(path)) {
        LoadFromDisk(engine, path, callBack);
        if (auto it = loads.find(path); it != loads.end()) {
            cache.RememberUrl(url, it->second);
            return;
        }
        // A disk copy that does not decode is fetched again, and replaced.
    }
    loader.StartRoutine(loader.FetchImage(url, path, callBack));
}

void ImageCache::RememberUrl(const std::string& url, const engine::ui::PicturePtr& picture) { byUrl.try_emplace(url, picture); }

ImageLoader* ImageCache::FindLoader() {
    ImageLoader* found = engine.FindObjectOfType<ImageLoader>();
    loader = found ? found->HandleAs<ImageLoader>() : engine::Handle<ImageLoader>();
    return found;
}

void ImageLoader::LoadFromDisk(engine::Engine& engine, const std::string& path, const ImageCallback& callBack) {
    engine::Log& log = engine.GetLog();
    log.Info("StartImg:" + LocalNow());
    auto bytes = engine::io::ReadAllBytes(path);
    if (!bytes) {
        log.Warning("Picture copy " + path + " not read: " + bytes.ErrorMessage());
        return;
    }
    auto picture = engine::ui::DecodePicture(bytes.Value(), path);
    if (!picture) {
        log.Warning("Picture copy " + path + " not usable: " + picture.ErrorMessage());
        return;
    }
    engine.System<ImageCache>().m_TextureLoads.emplace(path, picture.Value());
    if (callBack) callBack(picture.Value());
    log.Info("EndImg:" + LocalNow());
}

engine::Routine ImageLoader::FetchImage(std::string url, std::string path, ImageCallback callBack) {
    engine::Engine& engine = GetEngine();
    engine::net::WebRequest request = engine.System<engine::net::NetSystem>().Client().Get(url);
    co_await request;

    engine::Log& log = engine.GetLog();
    // An error answer is not kept as the URL's picture, even when its body happens to be one.
    if (!request.Succeeded()) {
        log.Warning("Picture " + url + " not loaded: " + request.ErrorText());
        co_return;
    }
    // Decoded on a worker while the frame goes on; the picture is delivered in the next frame.
    auto decoding = engine::RunOnWorker(engine.Workers(), [bytes = request.Body(), url] { return engine::ui::DecodePicture(bytes, url); });
    co_await engine::NextFrame();
    auto decoded = decoding.Take();
    if (!decoded) {
        log.Warning("Picture " + url + " not loaded: " + decoded.ErrorMessage());
        co_return;
    }
    const std::string key = path.empty() ? url : path;
    auto& loads = engine.System<ImageCache>().m_TextureLoads;
    // Two overlapping requests for one URL both fetch it; the first to arrive is the picture of the
    // URL from then on, and the later one is handed that same picture.
    auto [entry, added] = loads.emplace(key, decoded.Value());
    engine.System<ImageCache>().RememberUrl(url, entry->second);
    if (added && !path.empty()) {
        if (engine::Result<void> written = WritePngCopy(path, *entry->second); !written)
            log.Warning("Picture " + url + " not kept on disk: " + written.ErrorMessage());
    }
    if (callBack) callBack(entry->second);
}

}  // namespace orvex
