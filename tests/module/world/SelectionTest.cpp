// Choosing a park and loading it, through the world window scene against the development gateway.

#include <set>

#include "WorldFixture.h"
#include "engine/assets/Assets.h"

using namespace world_test;

TEST(WorldSelection, TheSceneAsksForLandscapeAndOffersTheFirstTenParksWithArrowsOffAtBothEnds) {
    WorldFixture f;
    EXPECT_TRUE(f.host.Called("iOSLog(SetLandscape)"));
    EXPECT_TRUE(f.host.Called("iOSLog(WorldWindowSceneIsOK)"));
    EXPECT_TRUE(f.Shown("SelectingScreen"));
    EXPECT_TRUE(f.Shown("loadScreen"));
    // The development sample of the settings decodes, undeclared keys and all.
    f.controller->SetJsonData();
    ASSERT_TRUE(f.State().WWModelBean.has_value());
    EXPECT_EQ(f.State().WWModelBean->modelId, "ws01");

    f.HandOver();
    // The gateway holds twelve parks; a page of ten is asked for.
    ASSERT_EQ(f.State().worldSceneBeans.size(), 10u);
    // maxSelect is the last index, not a count: ten parks give 9.
    EXPECT_EQ(f.screen->selection.maxSelect, 9);
    EXPECT_EQ(f.Picture("LeftBtn"), "WorldWindow/left_btn_off");
    EXPECT_EQ(f.Picture("RightBtn"), "WorldWindow/right_btn_on");

    f.Click("LeftBtn");
    EXPECT_EQ(f.screen->selection.nowSelect, 0) << "the left arrow does nothing at the first park";
    // Nine clicks lead from index 0 to index 9; the other three must be ignored at the last park.
    for (int i = 0; i < 12; ++i) f.Click("RightBtn");
    EXPECT_EQ(f.screen->selection.nowSelect, 9);
    EXPECT_EQ(f.Picture("LeftBtn"), "WorldWindow/left_btn_on");
    EXPECT_EQ(f.Picture("RightBtn"), "WorldWindow/right_btn_off");
}

TEST(WorldSelection, ACachedParkFillsTheBarOverFiveSecondsAndTheLoadScreenGoesAtTheStart) {
    WorldFixture f;
    f.HandOver();
    f.Serve("ws01");  // would be downloaded if the cache were not looked at first
    const std::string name = f.CacheName(0);
    // The cached package has a root name of its own, while Serve uses the default "TestPark", so
    // the world's name tells which of the two was loaded.
    WriteFile(f.CacheFile(name), ParkPackage("CachedPark"));
    f.ChooseAndWaitForWorld();
    EXPECT_FALSE(f.Shown("SelectingScreen"));
    EXPECT_TRUE(f.Shown("loadScreen"));
    EXPECT_EQ(f.State().WWmodel->Name(), "CachedPark");
    EXPECT_EQ(f.controller->bundleName, name);
    EXPECT_FALSE(f.controller->fetcher.StartLoad());
    EXPECT_TRUE(f.controller->fetcher.hadAB);
    EXPECT_TRUE(f.host.Called("iOSLog(hideLoading)"));

    // The bar follows the elapsed time, linearly, and stops short of 100 %.
    const double begin = f.controller->fetcher.beiginTime;
    float last = -1;
    for (double at : {1.0, 2.5, 4.0, 4.9, 5.5}) {
        // Run takes a duration, so the time already elapsed is taken off: with 1.0 s behind it,
        // the step to 2.5 s runs another 1.5 s.
        f.Run(at - (f.engine.Time() - begin));
        // The cap lies one frame short of 5 s: 2.5 s gives 0.5, while 5.5 s is held at 4.983 / 5 =
        // 0.997.
        const float expected = static_cast<float>(std::min(at, 5.0 - 1.0 / 60) / 5.0);
        EXPECT_NEAR(f.screen->selection.sliderValue, expected, 0.02) << "at " << at << " s";
        EXPECT_GE(f.screen->selection.sliderValue, last);
        last = f.screen->selection.sliderValue;
    }
    // Past 5 s the bar is no longer driven: it rests at its last value.
    const float rest = f.screen->selection.sliderValue;
    f.Run(1.0);
    EXPECT_EQ(f.screen->selection.sliderValue, rest);
    EXPECT_FALSE(f.Shown("loadScreen")) << "DoStart ran 5 s after the world was created";
    EXPECT_TRUE(f.screen->maps.finishSet);
}

TEST(WorldSelection, ANewChangeStampGivesANewCacheFileAndTheOldOneStays) {
    WorldFixture f;
    f.HandOver();
    f.Serve("ws01");
    const std::string current = f.CacheName(0);
    const std::string older = f.State().worldSceneBeans[0].sceneId.value() + "1600000000000";
    // The old file shares the scene id and differs only in the stamp after it. A lookup by scene
    // id alone could find it and load "OldPark" instead.
    WriteFile(f.CacheFile(older), ParkPackage("OldPark"));
    f.ChooseAndWaitForWorld();
    EXPECT_EQ(f.State().WWmodel->Name(), "TestPark") << "the new version was downloaded";
    EXPECT_TRUE(fs::exists(f.CacheFile(current)));
    EXPECT_TRUE(fs::exists(f.CacheFile(older)));
    EXPECT_TRUE(f.controller->fetcher.hadLoadInfo || f.controller->fetcher.hadAB);
}

TEST(WorldSelection, AFailedDownloadLowersTheFlagTellsTheUserAndReturnsToTheSameParkInTheSelection) {
    WorldFixture f;
    f.HandOver();
    f.Click("RightBtn");  // the second park, whose package the gateway does not have
    ASSERT_EQ(f.screen->selection.nowSelect, 1);
    f.Click("SceneImage");
    // This is checked before waiting, because the wait below would end at once on a selection that
    // had never closed.
    EXPECT_FALSE(f.Shown("SelectingScreen"));
    ASSERT_TRUE(f.RunUntil([&] { return f.Shown("SelectingScreen"); })) << "the user is left on the load screen";
    EXPECT_FALSE(f.controller->fetcher.StartLoad());
    EXPECT_EQ(f.screen->selection.nowSelect, 1);
    bool toast = false;
    const auto dump = ui::DumpUi(f.engine);
    for (const auto& e : dump["elements"])
        if (e.contains("text") && e["text"]["value"] == "加载失败，请重试") toast = true;
    EXPECT_TRUE(toast);

    // The same park loads once the gateway has it (after the toast has gone from over the picture).
    f.Serve(f.State().worldSceneBeans[1].sceneId.value());
    f.Run(2.1);
    f.ChooseAndWaitForWorld();
    EXPECT_EQ(f.State().WWmodel->Name(), "TestPark");
}

TEST(WorldSelection, TheSelectionExitLeavesTheModuleBeforeAndAfterTheList) {
    WorldFixture f;
    f.Click("SelectExitBtn");
    EXPECT_EQ(std::count(f.host.calls.begin(), f.host.calls.end(), "iOSLog(finish)"), 1);
    f.HandOver();
    f.Click("SelectExitBtn");
    // The host's calls pile up and are not cleared in between, so 2 here means one more finish for
    // the second click.
    EXPECT_EQ(std::count(f.host.calls.begin(), f.host.calls.end(), "iOSLog(finish)"), 2);
}

TEST(WorldSelection, LeavingAParkReturnsToTheSelectionAndTheSameParkLoadsFromTheCache) {
    WorldFixture f;
    f.EnterFirstPark();
    ASSERT_FALSE(f.Shown("loadScreen"));
    // Switching away from third person first gives the isThree check after the exit something to
    // prove; otherwise it would pass without a reset.
    f.screen->SetThree(false);
    f.Click("m_back");
    EXPECT_TRUE(f.Shown("ExitScreen"));
    f.Click("ExitConfirm");
    EXPECT_TRUE(f.Shown("SelectingScreen"));
    EXPECT_TRUE(f.Shown("loadScreen"));
    EXPECT_EQ(f.State().WWmodel.Get(), nullptr);
    EXPECT_TRUE(f.camera->follow.isThree);
    // The floor went with the park, so with gravity left on the explorer would keep falling while
    // the selection is up.
    EXPECT_FALSE(f.Explorer()->GetComponent<Rigidbody>()->useGravity);
    EXPECT_EQ(f.screen->selection.sliderValue, 0.0f);

    // EnterFirstPark only put the package into the cache and nothing was served, so this second
    // load depends on the cache file outliving the exit.
    f.ChooseAndWaitForWorld();
    EXPECT_EQ(f.State().WWmodel->Name(), "TestPark");
}

// Every object of the scene, and the meshes and textures their renderers hold.
struct SceneCounts {
    // Objects are counted one by one, while the sets count a mesh or texture shared by several
    // renderers once.
    size_t objects = 0;
    std::set<const Mesh*> meshes;
    std::set<const Texture*> textures;
};
void Count(const Object& object, SceneCounts& counts) {
    ++counts.objects;
    if (const auto* renderer = object.GetComponent<MeshRenderer>(); renderer && renderer->mesh) {
        counts.meshes.insert(renderer->mesh.get());
        for (const MeshPart& part : renderer->mesh->parts)
            if (part.material.baseColorTexture) counts.textures.insert(part.material.baseColorTexture.get());
    }
    for (const auto& child : object.Children()) Count(*child, counts);
}
SceneCounts CountScene(Engine& engine) {
    SceneCounts counts;
    for (Object* root : engine.SceneRoots()) Count(*root, counts);
    // Persistent roots are included so that something kept outside the scene's own tree also shows
    // up as growth.
    for (Object* root : engine.PersistentRoots()) Count(*root, counts);
    return counts;
}

TEST(WorldSelection, VisitingAParkTenTimesKeepsNoMoreThanTheFirstVisitDid) {
    WorldFixture f;
    f.EnterFirstPark();
    auto leave = [&] {
        f.Click("m_back");
        f.Click("ExitConfirm");
        f.Run(0.1);
    };
    leave();
    // The baseline is taken after one full visit, not before it: what is created once and kept is
    // allowed, and only growth over the later visits fails. The sets hold raw pointers that may be
    // stale by the end, so only their sizes are compared.
    const SceneCounts first = CountScene(f.engine);
    for (int visit = 2; visit <= 10; ++visit) {
        f.ChooseAndWaitForWorld();
        // Running past the start delay lets DoStart happen, so each round also covers what the
        // start of a park creates.
        f.Run(orvex::WWPlacement::START_DELAY_SECONDS + 0.5);
        leave();
    }
    const SceneCounts tenth = CountScene(f.engine);
    EXPECT_EQ(tenth.objects, first.objects);
    EXPECT_EQ(tenth.meshes.size(), first.meshes.size());
    EXPECT_EQ(tenth.textures.size(), first.textures.size());
    const Object* holder = f.controller->Owner().Find(orvex::AssetFetcher::TEMPLATE_HOLDER_NAME);
    EXPECT_TRUE(!holder || holder->Children().empty()) << "a park's templates stay after it was copied";
}

TEST(WorldSelection, APackageWithoutObjectsAlsoReturnsToTheSelectionWithTheFlagLowered) {
    WorldFixture f;
    f.HandOver();
    // A builder with no nodes still gives a valid package, so the file is found in the cache and
    // the load fails only because it contains no objects.
    auto empty = PackageBuilder().ToGlb();
    ASSERT_TRUE(empty.Ok()) << empty.ErrorMessage();
    WriteFile(f.CacheFile(f.CacheName(0)), empty.Value());
    f.Click("SceneImage");
    ASSERT_TRUE(f.RunUntil([&] { return f.Shown("SelectingScreen"); }));
    EXPECT_FALSE(f.controller->fetcher.StartLoad());
    EXPECT_EQ(f.State().WWmodel.Get(), nullptr);
    EXPECT_EQ(f.screen->selection.nowSelect, 0);
}

TEST(WorldSelection, AnArrowShowsTheParksIconAndAParkWithoutOneKeepsThePictureBefore) {
    WorldFixture f;
    // An existing picture of the module stands in for the icon. It is written before HandOver, so
    // the gateway can already serve it when the list arrives.
    const std::string icon = testsupport::ReadText(fs::path(ORVEX_SOURCE_DIR) / "module/resources/WorldWindow/ww_exit_bg.png");
    ASSERT_FALSE(icon.empty());
    WriteFile(f.temp.Path() / "content" / "world" / "ws02_icon.png", std::vector<uint8_t>(icon.begin(), icon.end()));
    f.HandOver();
    f.State().worldSceneBeans[2].icon = std::nullopt;
    auto* picture = ui::FindElement(f.engine, "SceneImage")->GetComponent<ui::RawImage>();
    const ui::PicturePtr builtIn = picture->texture;
    ASSERT_NE(builtIn, nullptr);

    f.Click("RightBtn");
    ASSERT_TRUE(f.RunUntil([&] { return picture->texture != builtIn; })) << "the second park's icon did not arrive";
    const ui::PicturePtr second = picture->texture;
    f.Click("RightBtn");
    // Half a second leaves room for a late picture change, which an immediate check would miss.
    f.Run(0.5);
    EXPECT_EQ(f.screen->selection.nowSelect, 2);
    EXPECT_EQ(picture->texture, second);
}
