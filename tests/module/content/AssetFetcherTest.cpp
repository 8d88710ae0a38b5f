// The fetch-and-cache procedure as the scene controllers use it: cache hits, downloads, new
// versions under new names, failures that leave nothing behind and let the user try again, and
// cache names that try to leave the cache folder.

#include <filesystem>
#include <optional>

#include "ContentFixture.h"
#include "engine/assets/Assets.h"
#include "engine/net/NetSystem.h"
#include "engine/ui/Ui.h"
#include "module/content/AssetFetcher.h"

using namespace contenttest;
using orvex::AssetFetcher;
namespace fs = std::filesystem;

namespace {

// A scene controller as the experiences write them: a fetcher (which keeps the loading state) and
// what the screen was told.
class LoadingController : public engine::Component {
public:
    engine::Handle<engine::Object> statueText;

    std::vector<float> progress;
    int downloadEnds = 0;
    std::vector<std::string> toasts;
    std::optional<AssetFetcher> fetcher;

    // The showcase's form: shared flag, temporary cache, status line and host log.
    void UseShowcaseForm() { fetcher.emplace(*this, Sinks({.statueText = &statueText})); }
    // The treasure hunt's form: own flag kept after loading, persistent folder, no diagnostics.
    void UseTreasureForm() {
        fetcher.emplace(*this, Sinks({.cacheFolder = orvex::CacheFolder::PersistentData,
                                      .diagnostics = orvex::FetchDiagnostics::None,
                                      .flagAfterLoad = orvex::FlagAfterLoad::Keep,
                                      .inFlight = orvex::InFlightFlag::Own,
                                      .statueText = &statueText}));
    }

private:
    orvex::AssetFetchOptions Sinks(orvex::AssetFetchOptions o) {
        o.onProgress = [this](float p) { progress.push_back(p); };
        o.onDownloadEnd = [this] { ++downloadEnds; };
        o.onFailure = [this](const std::string& text) { toasts.push_back(text); };
        return o;
    }
};

// The fireworks controller's form, with the fetcher as a member.
class FireworksController : public engine::Component {
public:
    engine::Handle<engine::Object> statueText;
    std::vector<std::string> toasts;
    AssetFetcher fetcher{*this, {.statueText = &statueText, .onFailure = [this](const std::string& text) { toasts.push_back(text); }}};

    void RealLoad(const std::optional<std::string>& url, const std::string& name, AssetFetcher::TemplateCallback callBack) {
        fetcher.RealLoad(url, name, std::move(callBack));
    }
};

struct FetchTest : ::testing::Test {
    TempDir dir;
    ContentServer server;
    ModuleFixture f{dir.Path()};
    LoadingController* controller = nullptr;
    engine::ui::Text* status = nullptr;
    std::vector<std::string> loaded;  // names of the templates handed to callbacks, in order

    void SetUp() override {
        engine::Object* holder = f.Engine().CreateObject("ARPlacement");
        controller = holder->AddComponent<LoadingController>();
        engine::Object* line = f.Engine().CreateObject("statueText");
        status = line->AddComponent<engine::ui::Text>();
        controller->statueText = line->GetHandle();
        controller->UseShowcaseForm();
    }

    bool& SharedFlag() { return f.Mod().consts.startLoad; }
    AssetFetcher& Fetcher() { return *controller->fetcher; }
    void Load(const std::optional<std::string>& url, const std::string& name) {
        Fetcher().RealLoad(url, name, [this](engine::Object& t) { loaded.push_back(t.Name()); });
    }
    // Runs frames until the fetch has ended one way or the other.
    void Settle() {
        ASSERT_TRUE(f.RunUntil([&] { return !SharedFlag() && !controller->fetcher->StartLoad(); }));
        ASSERT_TRUE(f.RunUntilIdle());
    }
};

}  // namespace

// The cached file is opened on a worker; its template is made in the next frame, and until then
// the package counts as content in flight, which a host that settles the network waits for.
TEST_F(FetchTest, ACacheHitCallsBackInTheNextFrameWithoutTheNetwork) {
    WriteFile(f.CacheDir() / "A71688707412000", PackageWith({"Car"}));
    f.Engine().Frame(2.5);
    const auto& net = f.Engine().System<engine::net::NetSystem>();

    Load(server.Url("never-asked"), "A71688707412000");
    EXPECT_TRUE(loaded.empty());
    EXPECT_TRUE(SharedFlag());
    EXPECT_EQ(net.ContentInFlight(), 1u);
    const float started = static_cast<float>(f.Engine().Time());
    f.Frame();

    EXPECT_EQ(loaded, std::vector<std::string>{"Car"});
    EXPECT_EQ(net.ContentInFlight(), 0u);
    EXPECT_TRUE(controller->fetcher->hadAB);
    EXPECT_FALSE(SharedFlag());
    EXPECT_FLOAT_EQ(controller->fetcher->beiginTime, started);
    EXPECT_EQ(status->text, "存在，开始检索");
    EXPECT_EQ(f.LogCount("开始加载"), 1);
    f.Frames(2);
    EXPECT_EQ(loaded.size(), 1u);
    EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(FetchTest, AControllerEmbedsItsFetcherAsAMember) {
    auto* fireworks = f.Engine().CreateObject("FWARPlacement")->AddComponent<FireworksController>();
    server.Serve("show.glb", {.body = PackageWith({"Show"})});
    fireworks->RealLoad(server.Url("no-show.glb"), "show", [&](engine::Object& t) { loaded.push_back(t.Name()); });
    Settle();
    EXPECT_EQ(fireworks->toasts, std::vector<std::string>{"加载失败，请重试"});
    fireworks->RealLoad(server.Url("show.glb"), "show", [&](engine::Object& t) { loaded.push_back(t.Name()); });
    Settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"Show"});
    // The loading bar is driven one way or the other: by progress, or by elapsed time.
    EXPECT_TRUE(fireworks->fetcher.hadAB || fireworks->fetcher.hadLoadInfo);
}

TEST_F(FetchTest, TemplatesStayInertAndTheirCopiesAreOrdinaryObjects) {
    WriteFile(f.CacheDir() / "car", PackageWith({"Car"}));
    engine::Object* tmpl = nullptr;
    Fetcher().RealLoad(server.Url("car"), "car", [&](engine::Object& t) { tmpl = &t; });
    f.Frame();
    ASSERT_NE(tmpl, nullptr);

    EXPECT_TRUE(tmpl->ActiveSelf());
    EXPECT_FALSE(tmpl->ActiveInHierarchy());
    ASSERT_NE(tmpl->Parent(), nullptr);
    EXPECT_EQ(tmpl->Parent()->Name(), AssetFetcher::TEMPLATE_HOLDER_NAME);
    EXPECT_EQ(tmpl->Parent()->Parent(), &controller->Owner());

    engine::Object* copy = engine::Instantiate(*tmpl, engine::Vec3(1, 0, 2), engine::Quat(1, 0, 0, 0));
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_NE(copy->GetComponent<engine::MeshRenderer>(), nullptr);
    EXPECT_NE(copy->Find("point_Car"), nullptr);

    // The templates go with their controller's object.
    engine::Handle<engine::Object> held = tmpl->GetHandle();
    f.Engine().Destroy(&controller->Owner());
    f.Frame();
    EXPECT_FALSE(held);
    EXPECT_TRUE(copy->GetHandle());
}

TEST_F(FetchTest, ADownloadIsCachedAndANewStampGetsANewFileBesideTheOld) {
    const Bytes v1 = PackageWith({"CarV1"});
    const Bytes v2 = PackageWith({"CarV2"});
    server.Serve("car-v1.glb", {.body = v1});
    server.Serve("car-v2.glb", {.body = v2});

    Load(server.Url("car-v1.glb"), "A71");
    EXPECT_TRUE(SharedFlag());
    EXPECT_EQ(status->text, "不存在，开始下载");
    EXPECT_TRUE(loaded.empty());
    Settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"CarV1"});
    EXPECT_EQ(FileBytes(f.CacheDir() / "A71"), v1);

    Load(server.Url("car-v2.glb"), "A72");
    Settle();
    EXPECT_EQ(loaded, (std::vector<std::string>{"CarV1", "CarV2"}));
    EXPECT_EQ(FileBytes(f.CacheDir() / "A71"), v1);
    EXPECT_EQ(FileBytes(f.CacheDir() / "A72"), v2);
    // Nothing but the two packages: no temporary file stayed behind.
    EXPECT_EQ(Listing(f.CacheDir()), (std::vector<std::string>{"A71", "A72"}));

    // A changed package under a name already cached is not fetched again.
    Load(server.Url("car-v2.glb"), "A71");
    f.Frame();
    EXPECT_EQ(loaded.back(), "CarV1");
    EXPECT_EQ(server.Hits("car-v1.glb"), 1);
    EXPECT_EQ(server.Hits("car-v2.glb"), 1);
}

TEST_F(FetchTest, NothingNewStartsWhileAFetchIsInFlight) {
    server.Serve("car.glb", {.body = PackageWith({"Car"})});
    server.Serve("tray.glb", {.body = PackageWith({"Tray"})});
    Load(server.Url("car.glb"), "car");
    Load(server.Url("tray.glb"), "tray");
    Load(std::nullopt, "other");  // a null URL is refused in any case
    Settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"Car"});
    EXPECT_EQ(server.Hits("tray.glb"), 0);
    EXPECT_EQ(Listing(f.CacheDir()), std::vector<std::string>{"car"});
}

TEST_F(FetchTest, ProgressGoesToTheScreenWhileADownloadRuns) {
    server.Serve("big.glb", {.body = PackageWith({"Big", "Other"}), .slow = true});
    Load(server.Url("big.glb"), "big");
    Settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"Big"});
    EXPECT_TRUE(controller->fetcher->hadLoadInfo);
    EXPECT_FALSE(controller->fetcher->hadAB);
    ASSERT_FALSE(controller->progress.empty());
    for (float p : controller->progress) {
        EXPECT_GE(p, 0.0f);
        EXPECT_LE(p, 1.0f);
    }
    EXPECT_EQ(controller->downloadEnds, 1);
}

// A download is never held in memory as a whole: it grows in a temporary file beside its cache
// file, which takes the cache name only once the package is complete and opens.
TEST_F(FetchTest, ADownloadGrowsInATemporaryFileBesideTheCacheFileAndIsRenamedWhenComplete) {
    const Bytes package = PackageWith({"Big", "Other"});
    server.Serve("big.glb", {.body = package, .slow = true});
    Load(server.Url("big.glb"), "big");
    // Half the package is on disk while the server holds the rest back.
    std::vector<std::string> whileRunning;
    ASSERT_TRUE(f.RunUntil([&] {
        whileRunning = Listing(f.CacheDir());
        std::error_code error;
        return whileRunning.size() == 1 && fs::file_size(f.CacheDir() / whileRunning.front(), error) >= package.size() / 2;
    }));
    EXPECT_TRUE(whileRunning.front().starts_with(".big.tmp-")) << whileRunning.front();
    EXPECT_TRUE(SharedFlag()) << "still downloading";
    Settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"Big"});
    EXPECT_EQ(Listing(f.CacheDir()), std::vector<std::string>{"big"});
    EXPECT_EQ(FileBytes(f.CacheDir() / "big"), package);
}

// Temporary files of downloads cut short by a killed app go the first time a fetch uses the
// folder; nothing else in it is touched.
TEST_F(FetchTest, LeftoversOfKilledDownloadsAreRemovedWhenTheCacheFolderIsFirstUsed) {
    const Bytes package = PackageWith({"Car"});
    WriteFile(f.CacheDir() / ".car.tmp-a1B2c3", TextBytes("half a package"));
    WriteFile(f.CacheDir() / ".old.tmp-zzzzzz", TextBytes("another half"));
    WriteFile(f.CacheDir() / "car", package);
    WriteFile(f.CacheDir() / ".notes.tmp-toolong", TextBytes("not ours"));
    WriteFile(f.CacheDir() / "tray.tmp-abcdef", TextBytes("a cache name"));
    Load(server.Url("car.glb"), "car");
    f.Frame();
    EXPECT_EQ(loaded, std::vector<std::string>{"Car"});
    EXPECT_EQ(Listing(f.CacheDir()), (std::vector<std::string>{".notes.tmp-toolong", "car", "tray.tmp-abcdef"}));
    EXPECT_EQ(f.LogCount("removed 2 unfinished download(s)"), 1);
}

TEST(FetchLimits, APackageOverTheSizeSettingIsRefusedAndNothingIsKept) {
    const TempDir dir;
    ContentServer server;
    const Bytes package = PackageWith({"Car"});
    server.Serve("car.glb", {.body = package});
    ModuleFixture f(dir.Path(), {.content = {.maxPackageBytes = static_cast<std::int64_t>(package.size()) - 1}});
    engine::Object* holder = f.Engine().CreateObject("ARPlacement");
    auto* controller = holder->AddComponent<LoadingController>();
    controller->UseTreasureForm();
    std::vector<std::string> loaded;
    controller->fetcher->RealLoad(server.Url("car.glb"), "car", [&](engine::Object& t) { loaded.push_back(t.Name()); });
    ASSERT_TRUE(f.RunUntil([&] { return !controller->fetcher->StartLoad(); }));
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(controller->toasts, std::vector<std::string>{"加载失败，请重试"});
    EXPECT_EQ(f.LogCount("not loaded: body longer than the limit of " + std::to_string(package.size() - 1) + " bytes"), 1);
    EXPECT_TRUE(Listing(f.DataDir()).empty());
}

// A download the disk refuses (here the process's file size limit, below the package's size) is
// logged with its cause, and nothing is kept.
TEST(FetchLimits, ADownloadTheDiskRefusesIsLoggedWithItsCause) {
    const TempDir dir;
    ContentServer server;
    const Bytes package = PackageWith({"Car"});
    server.Serve("car.glb", {.body = package});
    ModuleFixture f(dir.Path());
    engine::Object* holder = f.Engine().CreateObject("ARPlacement");
    auto* controller = holder->AddComponent<LoadingController>();
    controller->UseTreasureForm();
    std::vector<std::string> loaded;

    bool ended = false;
    {
        const testsupport::FileSizeLimit limit(package.size() / 2);
        ASSERT_TRUE(limit.Active());
        controller->fetcher->RealLoad(server.Url("car.glb"), "car", [&](engine::Object& t) { loaded.push_back(t.Name()); });
        ended = f.RunUntil([&] { return !controller->fetcher->StartLoad(); });
    }

    ASSERT_TRUE(ended);
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(controller->toasts, std::vector<std::string>{"加载失败，请重试"});
    EXPECT_EQ(f.LogCount("not loaded: body not written to "), 1);
    EXPECT_EQ(f.LogCount(": the file size limit was reached"), 1);
    EXPECT_TRUE(Listing(f.DataDir()).empty());
}

// A fetch that fails leaves no file, calls nothing back, and lets the user try again.
struct FailureCase {
    enum Source { Server, Unreachable, EmptyUrl };
    const char* name;
    std::optional<Served> served;  // none: the name is not served (404)
    Source source = Server;
};

TEST_F(FetchTest, AFailedFetchLeavesNothingAndCanBeTriedAgain) {
    const Bytes good = PackageWith({"Car"});
    Bytes truncated = good;
    truncated.resize(good.size() / 2);
    const FailureCase cases[] = {
        {"not-found", std::nullopt},
        {"server-error", Served{.status = 500, .body = good}},
        {"cut-short", Served{.body = good, .cutShort = true}},
        {"truncated-package", Served{.body = truncated}},
        {"a-web-page", Served{.body = TextBytes("<html>maintenance</html>")}},
        {"no-objects", Served{.body = PackageWith({})}},
        // Crafted packages: a picture read from far outside its buffer, a picture in an outside file.
        {"picture-outside-its-buffer",
         Served{.body = FileBytes(fs::path(ORVEX_SOURCE_DIR) / "tests/engine/assets/regressions/image-view-far-offset.glb")}},
        {"picture-in-an-outside-file",
         Served{.body = FileBytes(fs::path(ORVEX_SOURCE_DIR) / "tests/engine/assets/regressions/image-outside-file.glb")}},
        // A package that requires a glTF extension the reader does not implement.
        {"requires-an-unknown-extension",
         Served{.body = FileBytes(fs::path(ORVEX_SOURCE_DIR) / "tests/engine/assets/regressions/requires-unknown-extension.glb")}},
        {"unreachable", std::nullopt, FailureCase::Unreachable},
        {"empty-url", std::nullopt, FailureCase::EmptyUrl},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        loaded.clear();
        controller->toasts.clear();
        if (c.served) server.Serve(c.name, *c.served);
        const std::string url = c.source == FailureCase::Server        ? server.Url(c.name)
                                : c.source == FailureCase::Unreachable ? "http://127.0.0.1:1/content/unreachable"
                                                                       : "";
        const int failuresLogged = f.LogCount("not loaded");

        Load(url, c.name);
        Settle();

        EXPECT_TRUE(loaded.empty());
        EXPECT_FALSE(SharedFlag());
        EXPECT_EQ(controller->toasts, std::vector<std::string>{"加载失败，请重试"});
        EXPECT_EQ(f.LogCount("not loaded"), failuresLogged + 1);
        EXPECT_TRUE(Listing(f.CacheDir()).empty());

        // Once the content is right, the same fetch succeeds.
        if (c.source == FailureCase::Server) {
            server.Serve(c.name, {.body = good});
            Load(url, c.name);
            Settle();
            EXPECT_EQ(loaded, std::vector<std::string>{"Car"});
            fs::remove(f.CacheDir() / c.name);
        }
    }
}

TEST_F(FetchTest, AnUnusableCachedFileIsRemovedSoThatTheNextTryDownloads) {
    WriteFile(f.CacheDir() / "tray_gold", TextBytes("glTF but not really a package"));
    server.Serve("tray.glb", {.body = PackageWith({"Tray"})});

    Load(server.Url("tray.glb"), "tray_gold");
    f.Frame();
    EXPECT_TRUE(loaded.empty());
    EXPECT_EQ(controller->toasts, std::vector<std::string>{"加载失败，请重试"});
    EXPECT_FALSE(SharedFlag());
    EXPECT_FALSE(fs::exists(f.CacheDir() / "tray_gold"));

    Load(server.Url("tray.glb"), "tray_gold");
    Settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"Tray"});
}

TEST_F(FetchTest, ACraftedCacheNameCannotWriteOutsideTheCacheFolder) {
    server.Serve("car.glb", {.body = PackageWith({"Car"})});
    const fs::path outside = dir.Path() / "outside";
    fs::create_directories(outside);
    const Bytes precious = TextBytes("someone else's file");
    WriteFile(outside / "target", precious);
    fs::create_symlink(outside / "target", f.CacheDir() / "link");
    const std::string names[] = {"", ".", "..", "../outside/evil", "a/b", "/tmp/evil", "a\\b", "..\\evil", "x..y", "link"};
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        controller->toasts.clear();
        const int refusals = f.LogCount("refused");
        Load(server.Url("car.glb"), name);
        f.Frames(3);
        EXPECT_TRUE(loaded.empty());
        EXPECT_FALSE(SharedFlag());
        EXPECT_EQ(f.LogCount("refused"), refusals + 1);
        EXPECT_EQ(controller->toasts, std::vector<std::string>{"加载失败，请重试"});
    }
    EXPECT_EQ(server.TotalHits(), 0);
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"cache", "data", "outside"}));

    // A link to nowhere is replaced by the package, not followed.
    fs::create_symlink(outside / "nowhere", f.CacheDir() / "dangling");
    Load(server.Url("car.glb"), "dangling");
    Settle();
    EXPECT_EQ(loaded, std::vector<std::string>{"Car"});
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(f.CacheDir() / "dangling")));
    EXPECT_EQ(Listing(outside), std::vector<std::string>{"target"});
    EXPECT_EQ(FileBytes(outside / "target"), precious);
}

TEST_F(FetchTest, TheTreasureFormTakesEveryTemplateFromThePersistentFolder) {
    controller->UseTreasureForm();
    status->text = "untouched";
    const Bytes palace = PackageWith({"Palace", "Mascot", "Gate"});
    server.Serve("palace.glb", {.body = palace});
    std::vector<std::string> names;
    auto take = [&](const std::vector<engine::Object*>& templates) {
        for (engine::Object* t : templates) names.push_back(t->Name());
    };

    Fetcher().RealLoadAll(server.Url("palace.glb"), "G11700000000000", take);
    EXPECT_TRUE(controller->fetcher->StartLoad());
    EXPECT_FALSE(SharedFlag());
    ASSERT_TRUE(f.RunUntil([&] { return !names.empty(); }));
    EXPECT_EQ(names, (std::vector<std::string>{"Palace", "Mascot", "Gate"}));
    EXPECT_EQ(FileBytes(f.DataDir() / "G11700000000000"), palace);
    EXPECT_TRUE(Listing(f.CacheDir()).empty());
    // One package per round: the flag stays up until the controller's reset.
    EXPECT_TRUE(controller->fetcher->StartLoad());
    Fetcher().RealLoadAll(server.Url("palace.glb"), "G11700000000000", take);
    EXPECT_EQ(names.size(), 3u);
    EXPECT_EQ(status->text, "untouched");
    EXPECT_EQ(f.LogCount("开始加载"), 0);

    // After the reset the package comes from the persistent folder.
    controller->fetcher->StartLoad() = false;
    Fetcher().RealLoadAll(server.Url("palace.glb"), "G11700000000000", take);
    f.Frame();
    EXPECT_EQ(names.size(), 6u);
    EXPECT_TRUE(controller->fetcher->hadAB);
    EXPECT_EQ(server.Hits("palace.glb"), 1);
}
