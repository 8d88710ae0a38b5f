#pragma once
// The fetch-and-cache procedure of the scene controllers: an asset package is downloaded once from
// its URL, kept as a file in the cache under a name that encodes its version, opened, and its
// first template (or all of them) handed to a callback. A file that exists under the wanted name
// is used without further check; a new version of a content item comes under a new name, and old
// files stay. docs/content-cache.md lists the cache names and folders of every experience.
//
// Every scene controller (`ARPlacement`, `FWARPlacement`, `TSARPlacement`, `WWPlacement`) embeds
// one `AssetFetcher` as a member and calls it from its own `RealLoad`. The fetcher owns the
// loading state; the controller and its screen read it from there:
//
//     class FWARPlacement : public engine::Component {
//         engine::Handle<engine::Object> statueText;
//         orvex::AssetFetcher fetcher{*this, {.statueText = &statueText,
//                                             .onFailure = [this](const std::string& t) { ShowToast(t); }}};
//         void Update() override {
//             if (fetcher.hadAB && orvex::AssetFetcher::SecondsSince(GetEngine(), fetcher.beiginTime) > 5) ...
//         }
//     };
//
// The fetcher keeps a reference to its controller (and to the status line handle it is given): it
// must not outlive them, which holds when it is a member of that controller. Its download runs as a routine of
// the controller, so it ends with the controller.
//
// Templates: opening a package makes its templates as objects under an inactive holder object
// ("AssetTemplates", a child of the controller's object), each with the active flag the package
// gives it. They neither draw nor collide nor run there; copies made with `engine::Instantiate`
// are ordinary scene objects. The templates belong to the controller: they go with its object.
// The package itself is released once its templates exist (they share its meshes and sounds).
//
// Failures (a connection or HTTP error, a transfer cut short, bytes that are not a package, a
// cached file that cannot be opened) end the fetch: no file is written (an unusable cached file is
// removed), the callback is not called, the in-flight flag is lowered so that the user can try
// again, one line is logged and `onFailure` receives the toast text "加载失败，请重试".

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Result.h"
#include "engine/core/Routine.h"

namespace engine {
class AssetPackage;
class Object;
}  // namespace engine

namespace orvex {

// Where the package files of a controller are kept.
enum class CacheFolder {
    TemporaryCache,  // the platform's cache directory (showcase, fireworks, world window)
    PersistentData,  // the persistent data directory (treasure hunt: packages survive restarts)
};

// Whether a fetch writes the controller's diagnostic status line and tells the host "开始加载".
enum class FetchDiagnostics { StatusAndHostLog, None };

// What becomes of the in-flight flag once a package has been opened.
enum class FlagAfterLoad {
    Lower,  // the next fetch may start (showcase, fireworks, world window)
    Keep,   // one package per round; the controller's reset lowers it (treasure hunt)
};

// Which in-flight flag a fetcher raises and honours.
enum class InFlightFlag {
    Shared,  // the module's shared `Consts.startLoad` (showcase and fireworks)
    Own,     // the fetcher's own (treasure hunt, world window)
};

struct AssetFetchOptions {
    CacheFolder cacheFolder = CacheFolder::TemporaryCache;
    FetchDiagnostics diagnostics = FetchDiagnostics::StatusAndHostLog;
    FlagAfterLoad flagAfterLoad = FlagAfterLoad::Lower;
    InFlightFlag inFlight = InFlightFlag::Shared;
    // The diagnostic status line (an object with a text), written with `FetchDiagnostics::
    // StatusAndHostLog`. Null or an empty handle: none.
    const engine::Handle<engine::Object>* statueText = nullptr;
    // Download progress from 0 to 1, on every frame a download is in progress.
    std::function<void(float progress)> onProgress{};
    // A download has ended (successfully or not) after progress was reported.
    std::function<void()> onDownloadEnd{};
    // A fetch failed; `toastText` is "加载失败，请重试" for the screen's toast.
    std::function<void(const std::string& toastText)> onFailure{};
};

class AssetFetcher {
public:
    // Receives a template of the package (an object to copy, see above).
    using TemplateCallback = std::function<void(engine::Object& template_)>;
    // Receives every template of the package, in the package's order (at least one).
    using TemplatesCallback = std::function<void(const std::vector<engine::Object*>& templates)>;

    static constexpr const char* FETCH_FAILED_TOAST = "加载失败，请重试";
    static constexpr const char* TEMPLATE_HOLDER_NAME = "AssetTemplates";

    explicit AssetFetcher(engine::Component& controller, AssetFetchOptions options = {});
    AssetFetcher(const AssetFetcher&) = delete;
    AssetFetcher& operator=(const AssetFetcher&) = delete;
    ~AssetFetcher();

    // Fetches the package at `url` into the cache file `name`, opens it and calls `callBack` with
    // its first template: in the next frame when the file is in the cache; in the frame after the
    // download ended otherwise. The file is opened (and a download flushed to disk) on one of the
    // engine's workers meanwhile; only the templates are made on the calling thread. Does nothing
    // when `url` is null or a fetch is in flight (an empty `url` is tried and fails). A cache name that is empty, contains '/', '\\' or "..", or would
    // resolve outside the cache folder is refused with a log line.
    void RealLoad(const std::optional<std::string>& url, const std::string& name, TemplateCallback callBack);
    // The same, handing over every template of the package (the treasure hunt's palace).
    void RealLoadAll(const std::optional<std::string>& url, const std::string& name, TemplatesCallback callBack);

    // The download routine, run on the controller: GETs `url` (HTTPS redirects only, at most the
    // `content.maxPackageBytes` setting) into a temporary file beside `savePath`, reports progress,
    // and when the file is a usable package renames it atomically to `savePath` (both on a
    // worker) and calls `callback` in the next frame. On failure the temporary file is removed, nothing is kept and `callback` is not
    // called. Temporary files left by a killed app are removed the first time a fetch uses the
    // cache folder in a module run.
    engine::Routine DownloadAB(std::string url, std::string savePath, std::function<void()> callback);

    // Opens the package file on the calling thread and returns its first template, or null when it
    // cannot be opened (the failure is reported as above). Lowers the in-flight flag on success
    // (unless FlagAfterLoad::Keep).
    engine::Object* LoadAB(const std::string& savePath);
    // The same with every template, in the package's order; empty on failure.
    std::vector<engine::Object*> LoadABAll(const std::string& savePath);

    // Destroys the templates made so far (at the end of the frame), with what only they hold of
    // their packages (meshes, textures, sounds). For a controller that copies a template once and
    // fetches again on the next visit (the world window), so that visits do not pile up.
    void ReleaseTemplates();

    // The cache file for `name`, or the reason it is refused.
    engine::Result<std::string> CachePath(const std::string& name) const;
    // The cache folder of this controller's packages.
    std::string CacheDirectory() const;
    // The in-flight flag this fetcher raises and honours.
    bool& StartLoad();
    bool StartLoad() const;

    // --- The loading state, as the controllers' screen logic reads it (the elapsed-time loading
    // bar runs from `beiginTime` while `hadAB` is set) ---
    // Set on a cache hit, or when a download ended before any progress was reported. Never
    // cleared by the fetcher: the controller lowers it when its bar has run.
    bool hadAB = false;
    // Set on every frame a download is reported in progress. Never cleared by the fetcher.
    bool hadLoadInfo = false;
    // Engine time (seconds) at which the current fetch started, as a float (timers' type). Read it
    // with `SecondsSince`, never against the engine's double clock directly.
    float beiginTime = 0;

    // Engine time since `beiginTime`, in the field's own type: the clock is rounded as the field
    // was, so the elapsed-time bar starts at exactly zero and never runs below it.
    static float SecondsSince(const engine::Engine& engine, float beiginTime);

private:
    enum class Take { First, All };

    void Fetch(const std::optional<std::string>& url, const std::string& name, Take take, TemplatesCallback callBack);
    void OpenCacheFolder();
    // The routine of a cache hit: the file opened on a worker, handed over in the next frame.
    engine::Routine OpenCached(std::string savePath, std::function<void()> callback);
    // Runs `callback` (which opens `savePath` through Open) with `package` as the opened file.
    void HandOver(const std::string& savePath, std::shared_ptr<const engine::AssetPackage> package, const std::function<void()>& callback);
    std::vector<engine::Object*> Open(const std::string& savePath, Take take);
    std::vector<engine::Object*> MakeTemplates(const engine::AssetPackage& package, Take take);
    engine::Object& TemplateHolder();
    void SetStatus(const std::string& text);
    void Diagnostic(const std::string& text);
    void LogLine(const std::string& line);
    void Fail(const std::string& what, const std::string& reason);

    engine::Component& controller;
    AssetFetchOptions options;
    // The flag of InFlightFlag::Own.
    bool ownStartLoad = false;
    engine::Handle<engine::Object> holder;
    // A package a worker has just opened, handed to Open for the same path so that it is not read
    // back and parsed a second time. Empty outside that hand-over.
    std::string checkedPath;
    std::shared_ptr<const engine::AssetPackage> checkedPackage;
};

}  // namespace orvex
