#include "module/content/AssetFetcher.h"

#include <algorithm>
#include <cstdio>
#include <set>

#include "engine/Engine.h"
#include "engine/assets/Assets.h"
#include "engine/core/Worker.h"
#include "engine/io/Io.h"
#include "engine/net/NetSystem.h"
#include "engine/ui/Ui.h"
#include "module/ModuleInstance.h"
#include "module/content/SoundResources.h"
#include "module/host/PlatformManager.h"

namespace orvex {

AssetFetcher::AssetFetcher(engine::Component& controller, AssetFetchOptions options)
    : controller(controller), options(std::move(options)) {}

AssetFetcher::~AssetFetcher() = default;

bool& AssetFetcher::StartLoad() {
    if (options.inFlight == InFlightFlag::Own) return ownStartLoad;
    return Mod(controller).consts.startLoad;
}

bool AssetFetcher::StartLoad() const {
    if (options.inFlight == InFlightFlag::Own) return ownStartLoad;
    return Mod(controller).consts.startLoad;
}

float AssetFetcher::SecondsSince(const engine::Engine& engine, float beiginTime) { return static_cast<float>(engine.Time()) - beiginTime; }

std::string AssetFetcher::CacheDirectory() const {
    const engine::Platform& platform = controller.GetEngine().GetPlatform();
    return options.cacheFolder == CacheFolder::PersistentData ? platform.PersistentDir() : platform.CacheDir();
}

engine::Result<std::string> AssetFetcher::CachePath(const std::string& name) const {
    const std::string directory = CacheDirectory();
    if (directory.empty()) return engine::MakeError("the platform gave no folder for asset packages");
    return engine::io::SafeFilePath(directory, name);
}

void AssetFetcher::RealLoad(const std::optional<std::string>& url, const std::string& name, TemplateCallback callBack) {
    Fetch(url, name, Take::First, [callBack = std::move(callBack)](const std::vector<engine::Object*>& templates) {
        if (callBack) callBack(*templates.front());
    });
}

void AssetFetcher::RealLoadAll(const std::optional<std::string>& url, const std::string& name, TemplatesCallback callBack) {
    Fetch(url, name, Take::All, std::move(callBack));
}

void AssetFetcher::Fetch(const std::optional<std::string>& url, const std::string& name, Take take, TemplatesCallback callBack) {
    if (!url || StartLoad()) return;
    Diagnostic("开始加载");
    engine::Result<std::string> path = CachePath(name);
    if (!path) {
        // Cache names come from content and host records: one that could reach another file is
        // not used. Nothing was raised yet, so the next fetch may start at once.
        LogLine("Asset package cache name '" + name + "' refused: " + path.ErrorMessage());
        if (options.onFailure) options.onFailure(FETCH_FAILED_TOAST);
        return;
    }
    const std::string savePath = path.Value();
    OpenCacheFolder();
    StartLoad() = true;
    SetStatus("start2: " + *url);
    beiginTime = static_cast<float>(controller.GetEngine().Time());

    auto open = [this, savePath, take, callBack = std::move(callBack)] {
        std::vector<engine::Object*> templates = Open(savePath, take);
        if (!templates.empty() && callBack) callBack(templates);
    };
    if (!engine::io::FileExists(savePath)) {
        SetStatus("不存在，开始下载");
        controller.StartRoutine(DownloadAB(*url, savePath, std::move(open)));
        return;
    }
    hadAB = true;
    SetStatus("存在，开始检索");
    controller.StartRoutine(OpenCached(savePath, std::move(open)));
}

namespace {

// What a worker hands back of a package file: the opened package, or why it does not open; and for
// a download, whether it was kept in the cache.
struct OpenedFile {
    engine::Result<std::shared_ptr<const engine::AssetPackage>> package = engine::MakeError("not opened");
    engine::Result<void> kept;
};

}  // namespace

engine::Routine AssetFetcher::OpenCached(std::string savePath, std::function<void()> callback) {
    // The file is read and parsed on a worker while this frame goes on; the templates are made in
    // the next frame, whatever the speed of the machine (Take waits for a worker that is late).
    engine::Engine& engine = controller.GetEngine();
    const engine::net::NetSystem::ContentHold hold = engine.System<engine::net::NetSystem>().HoldContent();
    engine::WorkerResult<OpenedFile> opening = engine::RunOnWorker(
        engine.Workers(), [savePath] { return OpenedFile{.package = engine::OpenAssetPackage(std::filesystem::path(savePath))}; });
    co_await engine::NextFrame();
    OpenedFile opened = opening.Take();
    if (!opened.package) {
        // A cached file that does not open would fail every later fetch of the same name: it
        // goes, so that the next try downloads the package again.
        std::remove(savePath.c_str());
        Fail(savePath, opened.package.ErrorMessage());
        co_return;
    }
    HandOver(savePath, std::move(opened.package.Value()), callback);
}

void AssetFetcher::HandOver(const std::string& savePath, std::shared_ptr<const engine::AssetPackage> package,
                            const std::function<void()>& callback) {
    checkedPath = savePath;
    checkedPackage = std::move(package);
    if (callback) callback();
    checkedPath.clear();
    checkedPackage.reset();
}

namespace {

// The cache folders whose leftovers have been cleared in this module run.
class PackageCacheFolders : public engine::EngineSystem {
public:
    explicit PackageCacheFolders(engine::Engine&) {}
    std::set<std::string> opened;
};

}  // namespace

void AssetFetcher::OpenCacheFolder() {
    const std::string directory = CacheDirectory();
    if (directory.empty() || !controller.GetEngine().System<PackageCacheFolders>().opened.insert(directory).second) return;
    // Downloads cut short by a killed app leave their temporary files; nothing else will use them.
    if (const int removed = engine::io::RemoveStaleTemporaries(directory); removed > 0)
        controller.GetEngine().GetLog().Info("Asset package cache " + directory + ": removed " + std::to_string(removed) +
                                             " unfinished download(s)");
}

engine::Routine AssetFetcher::DownloadAB(std::string url, std::string savePath, std::function<void()> callback) {
    engine::Engine& engine = controller.GetEngine();
    // The body goes to a temporary file beside the cache file, never into memory as a whole, and
    // is renamed into place only once it is complete and opens as a package.
    engine::Result<void> made = engine::io::MakeDirectories(CacheDirectory());
    engine::Result<std::string> temporary = made ? engine::io::MakeTemporaryBeside(savePath) : engine::Result<std::string>(made.GetError());
    if (!temporary) {
        Fail(url, temporary.ErrorMessage());
        co_return;
    }
    const std::string partPath = temporary.Value();
    engine::net::WebRequest request = engine.System<engine::net::NetSystem>().Client().Send({
        .url = url,
        .policy = engine::net::TransferPolicy::Download,
        .redirects = engine::net::RedirectPolicy::HttpsToHttps,
        .maxBodyBytes = Mod(controller).Deployment().content.maxPackageBytes,
        .bodyFile = partPath,
    });
    co_await engine::NextFrame();
    while (!request.IsDone()) {
        hadLoadInfo = true;
        if (options.onProgress) options.onProgress(request.Progress());
        co_await engine::NextFrame();
    }
    if (hadLoadInfo) {
        if (options.onDownloadEnd) options.onDownloadEnd();
    } else {
        hadAB = true;
    }
    if (!request.Succeeded()) {
        std::remove(partPath.c_str());
        Fail(url, request.ErrorText());
        co_return;
    }
    // Only a package that opens is kept: a page of an error, a cut transfer or a broken file
    // kept here would be taken from the cache on every later fetch. Opening it and flushing it to
    // disk take milliseconds: a worker does both while this frame goes on, and the package is
    // handed over in the next frame.
    const engine::net::NetSystem::ContentHold hold = engine.System<engine::net::NetSystem>().HoldContent();
    engine::WorkerResult<OpenedFile> opening = engine::RunOnWorker(engine.Workers(), [partPath, savePath] {
        OpenedFile opened{.package = engine::OpenAssetPackage(std::filesystem::path(partPath))};
        if (!opened.package) {
            std::remove(partPath.c_str());
            return opened;
        }
        // The rename is atomic: a crash or a full disk leaves the old state, never a part of a
        // file. When it fails the package is still used now, and fetched again next time.
        opened.kept = engine::io::CommitTemporary(partPath, savePath);
        return opened;
    });
    co_await engine::NextFrame();
    OpenedFile opened = opening.Take();
    if (!opened.package) {
        Fail(url, opened.package.ErrorMessage());
        co_return;
    }
    if (!opened.kept) engine.GetLog().Warning("Asset package " + url + " not kept in the cache: " + opened.kept.ErrorMessage());
    HandOver(savePath, std::move(opened.package.Value()), callback);
}

engine::Object* AssetFetcher::LoadAB(const std::string& savePath) {
    std::vector<engine::Object*> templates = Open(savePath, Take::First);
    return templates.empty() ? nullptr : templates.front();
}

std::vector<engine::Object*> AssetFetcher::LoadABAll(const std::string& savePath) { return Open(savePath, Take::All); }

std::vector<engine::Object*> AssetFetcher::Open(const std::string& savePath, Take take) {
    std::shared_ptr<const engine::AssetPackage> package;
    if (!checkedPath.empty() && checkedPath == savePath) {
        package = checkedPackage;
    } else {
        auto opened = engine::OpenAssetPackage(std::filesystem::path(savePath));
        if (!opened) {
            // A cached file that does not open would fail every later fetch of the same name: it
            // goes, so that the next try downloads the package again.
            std::remove(savePath.c_str());
            Fail(savePath, opened.ErrorMessage());
            return {};
        }
        package = std::move(opened.Value());
    }
    std::vector<engine::Object*> templates = MakeTemplates(*package, take);
    if (templates.empty()) {
        Fail(savePath, "the package holds no object");
        return {};
    }
    if (options.flagAfterLoad == FlagAfterLoad::Lower) StartLoad() = false;
    // `package` is released here; the templates keep what they share with it.
    return templates;
}

std::vector<engine::Object*> AssetFetcher::MakeTemplates(const engine::AssetPackage& package, Take take) {
    engine::Engine& engine = controller.GetEngine();
    engine::Object& parent = TemplateHolder();
    const size_t count = take == Take::First ? std::min<size_t>(1, package.TemplateCount()) : package.TemplateCount();
    engine::InstantiateOptions instantiate{
        .parent = &parent,
        .active = true,
        .resolveClip = [&engine](const std::string& clipName) { return engine.System<SoundResources>().GetSound(clipName); },
    };
    std::vector<engine::Object*> templates;
    for (size_t i = 0; i < count; ++i) {
        engine::Object* made = package.Instantiate(engine, i, instantiate);
        // A template keeps the active flag of its package; the holder keeps it from running.
        if (made) templates.push_back(made);
    }
    return templates;
}

void AssetFetcher::ReleaseTemplates() {
    engine::Object* templates = holder.Get();
    if (!templates) return;
    engine::Engine& engine = controller.GetEngine();
    for (const auto& made : templates->Children()) engine.Destroy(made.get());
}

engine::Object& AssetFetcher::TemplateHolder() {
    if (engine::Object* existing = holder.Get()) return *existing;
    engine::Object* made = controller.GetEngine().CreateObject(TEMPLATE_HOLDER_NAME, &controller.Owner());
    made->SetActive(false);
    holder = made->GetHandle();
    return *made;
}

void AssetFetcher::SetStatus(const std::string& text) {
    if (options.diagnostics != FetchDiagnostics::StatusAndHostLog || !options.statueText) return;
    engine::Object* line = options.statueText->Get();
    if (!line) return;
    if (auto* label = line->GetComponent<engine::ui::Text>()) label->text = text;
}

void AssetFetcher::Diagnostic(const std::string& text) {
    if (options.diagnostics != FetchDiagnostics::StatusAndHostLog) return;
    PlatformManager::Instance(controller.GetEngine()).DebugMsg(text);
}

void AssetFetcher::LogLine(const std::string& line) {
    // Controllers with diagnostics report to the host's log; the others to the engine log.
    if (options.diagnostics == FetchDiagnostics::StatusAndHostLog)
        PlatformManager::Instance(controller.GetEngine()).DebugMsg(line);
    else
        controller.GetEngine().GetLog().Warning(line);
}

void AssetFetcher::Fail(const std::string& what, const std::string& reason) {
    StartLoad() = false;
    LogLine("Asset package " + what + " not loaded: " + reason);
    if (options.onFailure) options.onFailure(FETCH_FAILED_TOAST);
}

}  // namespace orvex
