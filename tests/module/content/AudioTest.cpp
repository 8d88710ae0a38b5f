// The streaming audio player and the background music of the showcase and fireworks controllers,
// with real MP3 files (the app's own sounds) served over loopback.

#include <algorithm>
#include <chrono>
#include <thread>

#include "ContentFixture.h"
#include "engine/net/NetSystem.h"
#include "engine/audio/Audio.h"
#include "module/content/BackgroundMusic.h"
#include "module/content/OnlineAudioPlayer.h"

using namespace contenttest;
using orvex::OnlineAudioPlayer;

namespace {

// Members are built in the order written and destroyed in reverse, so the folder exists before the
// module that uses it, and the module goes before the server and the folder.
struct AudioTest : ::testing::Test {
    TempDir dir;
    ContentServer server;
    ModuleFixture f{dir.Path()};
    engine::Object* speaker = nullptr;
    OnlineAudioPlayer* player = nullptr;
    // The clips heard, in order: a clip is counted when a frame ends with it playing.
    std::vector<std::string> heard;

    void SetUp() override {
        server.Serve("part1.mp3", {.body = AppSound("Correct")});
        server.Serve("part3.mp3", {.body = AppSound("Unlock")});
        server.Serve("question.mp3", {.body = AppSound("findcoins")});
        speaker = f.Engine().CreateObject("Speaker");
        player = f.Engine().CreateObject("OnlineAudioPlayer")->AddComponent<OnlineAudioPlayer>();
        // The parent has to be set before the first frame, because the player makes its source on
        // the object it finds here when it starts.
        player->parentObject = speaker->GetHandle();
        f.Frame();  // the player starts and makes its source
    }

    // Looks once after each frame, so it adds a name only when the clip differs from the last one
    // heard: ten frames of the same clip give one entry, and so would the same clip played twice
    // in a row.
    void FrameListening() {
        f.Frame();
        engine::AudioSource* source = player->audioSource.Get();
        if (source && source->IsPlaying() && source->clip && (heard.empty() || heard.back() != source->clip->name))
            heard.push_back(source->clip->name);
    }
    // Runs until nothing is fetched, no list is playing and the source is silent.
    void PlayOut() {
        // Frames advance engine time by a fixed step, but fetches take real time, so the limit is
        // on the real clock. Reaching it only ends the loop; the checks in the calling test then
        // decide.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // Five quiet frames in a row are needed, since one silent frame can fall between two
        // parts. After four quiet frames, a busy one sets the count back to 0 and five more must
        // follow.
        int quiet = 0;
        while (quiet < 5 && std::chrono::steady_clock::now() < giveUp) {
            FrameListening();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            const bool busy =
                player->isList || player->audioSource->IsPlaying() || f.Engine().System<engine::net::NetSystem>().Client().InFlight() > 0;
            quiet = busy ? 0 : quiet + 1;
        }
    }
};

}  // namespace

TEST_F(AudioTest, ThePlayerPlaysThroughOneSourceOnItsParentObject) {
    // Asserted, not just expected, because the next line dereferences the handle.
    ASSERT_TRUE(player->audioSource);
    EXPECT_EQ(&player->audioSource->Owner(), speaker);
    EXPECT_EQ(speaker->GetComponents<engine::AudioSource>().size(), 1u);
}

TEST_F(AudioTest, ANarrationListPlaysEachPartOnceInOrderSkippingOneThatFails) {
    // The failing part is in the middle of the first list and at the start of the second. In both
    // cases part1 and part3 must be heard, so a failure neither ends a list nor keeps it from
    // starting.
    const std::vector<std::string> lists[] = {
        {server.Url("part1.mp3"), server.Url("part2-missing.mp3"), server.Url("part3.mp3")},
        {server.Url("part0-missing.mp3"), server.Url("part1.mp3"), server.Url("part3.mp3")},
    };
    for (const auto& list : lists) {
        // Without this, the second round would still hold the names of the first and the
        // comparison would fail.
        heard.clear();
        player->PlayWebAudioList(list);
        PlayOut();
        EXPECT_EQ(heard, (std::vector<std::string>{server.Url("part1.mp3"), server.Url("part3.mp3")}));
        EXPECT_FALSE(player->isList);
        // The count is still that of the whole list once it has ended, the failed part included,
        // although two clips were heard.
        EXPECT_EQ(player->urlCount, 3);
    }
    // The log is not cleared between the rounds: one missing part in each of two lists makes 2.
    EXPECT_EQ(f.LogCount(OnlineAudioPlayer::FETCH_ERROR_PREFIX), 2);

    // No frame runs between the call and the check, so an empty list must not leave the player in
    // list mode even briefly.
    player->PlayWebAudioList({});
    EXPECT_FALSE(player->isList);
}

TEST_F(AudioTest, AQuestionReadOutEndsTheNarration) {
    player->PlayWebAudioList({server.Url("part1.mp3"), server.Url("part3.mp3")});
    // Called with no frame in between, so the narration is replaced while its first part is still
    // on its way. Whether part1 is heard is left open; part3 must not even be requested, which the
    // hit count shows.
    player->PlayWebAudio(server.Url("question.mp3"), false);
    PlayOut();
    EXPECT_NE(std::find(heard.begin(), heard.end(), server.Url("question.mp3")), heard.end());
    EXPECT_EQ(std::find(heard.begin(), heard.end(), server.Url("part3.mp3")), heard.end());
    EXPECT_EQ(server.Hits("part3.mp3"), 0);
}

TEST_F(AudioTest, StoppingTheNarrationDoesNotMoveOnToTheNextPart) {
    player->PlayWebAudioList({server.Url("part1.mp3"), server.Url("part3.mp3")});
    // Waits for real playback, so that the stop below falls in the middle of a part. A stopped
    // source is as silent as one whose clip has ended, and only the second may move the list on.
    ASSERT_TRUE(f.RunUntil([&] { return player->audioSource->IsPlaying(); }));
    player->StopAudio();
    PlayOut();
    EXPECT_FALSE(player->audioSource->IsPlaying());
    EXPECT_EQ(server.Hits("part3.mp3"), 0);
}

TEST_F(AudioTest, AnAppSoundPlaysByItsResourceName) {
    player->PlayLocalAudio("Sound/click", true);
    // 120 frames are 2 s of engine time, so a clip shorter than that can still be playing only
    // because it loops.
    f.Frames(120);
    engine::AudioSource& source = *player->audioSource;
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_TRUE(source.loop);
    EXPECT_EQ(source.clip->name, "Sound/click");

    // A name without a resource stops the looping sound at once and logs one line, with no frame
    // needed.
    player->PlayLocalAudio("Sound/no_such_sound", false);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(f.LogCount("No sound resource 'Sound/no_such_sound'"), 1);
}

// ---- Background music ----

namespace {

// A minimal controller that owns a source and collects the toasts, so the music code runs without
// a real scene.
struct MusicController : engine::Component {
    engine::Handle<engine::AudioSource> audioSource;
    std::vector<std::string> toasts;
    void Awake() override {
        // With playOnAwake off, the source stays silent until the music code starts it, so a
        // playing source in a test is the work of that code.
        audioSource =
            Owner().AddComponent<engine::AudioSource>(engine::AudioSourceDef{.playOnAwake = false})->HandleAs<engine::AudioSource>();
    }
    void PlayBackgroundMusic() {
        // The callback holds `this` and may run frames later, when a fetch fails, so the
        // controller must still exist then.
        orvex::BackgroundMusic::PlayBackgroundMusic(*this, audioSource, [this](const std::string& text) { toasts.push_back(text); });
    }
};

struct MusicTest : ::testing::Test {
    TempDir dir;
    ContentServer server;
    ModuleFixture f{dir.Path()};
    // The first test uses Source() before it runs a frame, so Awake must have filled the handle by
    // the time AddComponent returns.
    MusicController* controller = f.Engine().CreateObject("ARPlacement")->AddComponent<MusicController>();

    // Replaces the whole model. An empty optional gives a model that has a config but no music
    // address.
    void SetMusic(std::optional<std::string> url) {
        orvex::ModelDetailBean model;
        model.config = orvex::ModelConfigBean{};
        model.config->backgroundMusicUrl = std::move(url);
        f.Mod().consts.modelDetailBean = model;
    }
    engine::AudioSource& Source() { return *controller->audioSource; }
};

}  // namespace

TEST_F(MusicTest, AModelWithoutMusicPlaysTheAppBackgroundInALoop) {
    // The outer optional tells whether a model is set at all, the inner one is its address: no
    // model, a model without an address, and one with an empty address. The case without a model
    // must come first, since SetMusic is never undone.
    const std::optional<std::optional<std::string>> settings[] = {std::nullopt, std::optional<std::string>{},
                                                                  std::optional<std::string>{""}};
    for (const auto& setting : settings) {
        if (setting) SetMusic(*setting);
        // Silences the previous round, so that IsPlaying below speaks for this call alone.
        Source().Stop();
        controller->PlayBackgroundMusic();
        EXPECT_TRUE(Source().IsPlaying());
        EXPECT_TRUE(Source().loop);
        EXPECT_EQ(Source().clip->name, "Sound/ar_background");
    }
    EXPECT_EQ(server.TotalHits(), 0);
}

TEST_F(MusicTest, TheModelsMusicIsStreamedAndLoops) {
    server.Serve("music.mp3", {.body = AppSound("background")});
    SetMusic(server.Url("music.mp3"));
    controller->PlayBackgroundMusic();
    // The source has no clip until the download arrives; the assertion keeps the next line from
    // reading the name of a null clip.
    ASSERT_TRUE(f.RunUntil([&] { return Source().clip != nullptr; }));
    EXPECT_EQ(Source().clip->name, server.Url("music.mp3"));
    EXPECT_TRUE(Source().IsPlaying());
    EXPECT_TRUE(Source().loop);
    EXPECT_TRUE(controller->toasts.empty());
}

TEST_F(MusicTest, MusicThatCannotBeFetchedShowsAToastAndTheSoundSoFarGoesOn) {
    controller->PlayBackgroundMusic();  // the app background, while there is no model
    // Three ways to fail: a 404 from the server, an address where no connection is expected to
    // succeed, and a 200 answer whose body is not audio.
    const std::string urls[] = {server.Url("missing.mp3"), "http://127.0.0.1:1/music.mp3", server.Url("not-mp3")};
    server.Serve("not-mp3", {.body = TextBytes("definitely not audio")});
    for (const std::string& url : urls) {
        SCOPED_TRACE(url);
        // Cleared in each round, so that the check below demands exactly one toast per failure.
        controller->toasts.clear();
        SetMusic(url);
        controller->PlayBackgroundMusic();
        ASSERT_TRUE(f.RunUntilIdle());
        // One more frame after the last request has ended, so that whatever its result sets off
        // has run before the checks.
        f.Frame();
        EXPECT_EQ(controller->toasts, std::vector<std::string>{"音频加载异常"});
        EXPECT_EQ(Source().clip->name, "Sound/ar_background");
        EXPECT_TRUE(Source().IsPlaying());
    }
    EXPECT_EQ(f.LogCount(OnlineAudioPlayer::FETCH_ERROR_PREFIX), 3);
}
