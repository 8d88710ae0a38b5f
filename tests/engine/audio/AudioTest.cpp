/*
 * Checks MP3 decoding, on the calling thread and on a worker pool, then playback and mixing of
 * audio sources inside a running engine. The decoding tests encode a tone with outside tools and
 * compare the decoded clip with what was asked for. The playback tests skip files: they build
 * clips of one repeated value, attach them to objects and step the engine by a fixed time, so
 * expected positions and levels follow from simple arithmetic. The mixing test swaps in an output
 * that records samples for inspection.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "support/TestSupport.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

constexpr double DT = 1.0 / 60.0;

using testsupport::TempDir;

// A sine tone encoded to MP3 by sox and lame. The bit rate is high enough for lame to write its
// information frame (it leaves it out of very small frames), which carries the gapless length.
std::vector<uint8_t> MakeMp3(const TempDir& dir, double seconds, int rate, int channels) {
    // The 0.5 volume is what the peak check in the length test relies on.
    return testsupport::MakeMp3(dir.Path(),
                                {.seconds = seconds, .rate = rate, .channels = channels, .frequency = 440, .volume = 0.5, .bitRate = 128});
}

std::shared_ptr<const AudioClip> ConstantClip(float seconds, float value, int rate = 8000) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = "constant";
    clip->sampleRate = rate;
    clip->channels = 1;
    // The product is truncated to whole samples: 0.5 s at 8000 Hz gives 4000.
    clip->samples.assign(static_cast<size_t>(seconds * rate), value);
    return clip;
}

// An output that keeps everything it is given.
struct CaptureOutput : AudioOutput {
    // Not owned: the output itself is moved into the engine, while the test keeps the vector and
    // reads it afterwards.
    std::vector<float>* frames;
    explicit CaptureOutput(std::vector<float>* f) : frames(f) {}
    int SampleRate() const override { return 48000; }
    // Samples arrive interleaved, left then right, so the vector grows by two floats per stereo
    // frame.
    void Submit(std::span<const float> stereo) override { frames->insert(frames->end(), stereo.begin(), stereo.end()); }
};

// Advances engine time by frames / 60 seconds, so 30 frames are half a second.
void RunFrames(Engine& engine, int frames) {
    for (int i = 0; i < frames; ++i) engine.Frame(DT);
}

}  // namespace

struct Mp3Case {
    const char* name;
    double seconds;
    int rate;
    int channels;
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct.
void PrintTo(const Mp3Case& c, std::ostream* os) { *os << c.name; }

class Mp3Length : public ::testing::TestWithParam<Mp3Case> {};

TEST_P(Mp3Length, DecodedClipHasTheEncodedLength) {
    const Mp3Case& c = GetParam();
    TempDir dir;
    const auto mp3 = MakeMp3(dir, c.seconds, c.rate, c.channels);
    ASSERT_FALSE(mp3.empty()) << "sox or lame failed";
    auto clip = DecodeMp3(mp3, "tone");
    ASSERT_TRUE(clip) << clip.ErrorMessage();
    // An MP3 frame lasts about 26 ms at these rates, so encoder padding left in the clip would
    // exceed the 5 ms tolerance.
    EXPECT_NEAR(clip.Value()->Length(), c.seconds, 0.005);
    EXPECT_EQ(clip.Value()->sampleRate, c.rate);
    EXPECT_EQ(clip.Value()->channels, c.channels);
    float peak = 0;
    for (float s : clip.Value()->samples) peak = std::max(peak, std::abs(s));
    // Lossy coding shifts the peak a little, hence the wide band of 0.42 to 0.58.
    EXPECT_NEAR(peak, 0.5f, 0.08f);
}

INSTANTIATE_TEST_SUITE_P(Audio, Mp3Length,
                         ::testing::Values(Mp3Case{"OneSecondMono", 1.0, 44100, 1}, Mp3Case{"HalfSecondStereo", 0.5, 48000, 2},
                                           Mp3Case{"TwoSecondsLowRate", 2.0, 22050, 1}),
                         [](const ::testing::TestParamInfo<Mp3Case>& info) { return std::string(info.param.name); });

TEST(Audio, BytesThatAreNotMp3GiveAnError) {
    const std::string text = "<html>404 Not Found</html>";
    const std::vector<uint8_t> page(text.begin(), text.end());
    std::vector<uint8_t> noise(4096);
    // A fixed formula keeps the bytes the same on every run; index 1 gives 7919 >> 3 = 989, stored
    // as 221.
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>((i * 7919u) >> 3);
    for (const auto& bytes : {std::vector<uint8_t>{}, page, noise}) EXPECT_FALSE(DecodeMp3(bytes, "bad"));
}

TEST(Audio, AnMp3DecodedOnAWorkerIsTheClipDecodedHere) {
    TempDir dir;
    const auto mp3 = MakeMp3(dir, 1.0, 44100, 2);
    ASSERT_FALSE(mp3.empty()) << "sox or lame failed";
    auto here = DecodeMp3(mp3, "tone");
    ASSERT_TRUE(here);
    // Several at once on two threads (some queued), taken in another order than started.
    WorkerPool workers(2);
    // Declared after the pool and so destroyed before it, while the worker threads still exist.
    std::vector<Mp3Decoding> decodings;
    for (int i = 0; i < 4; ++i) decodings.push_back(Mp3Decoding::Start(workers, mp3, "tone"));
    // The index is signed because the loop ends by going below zero.
    for (int i = 3; i >= 0; --i) {
        auto there = decodings[static_cast<size_t>(i)].Take();
        ASSERT_TRUE(there) << there.ErrorMessage();
        EXPECT_EQ(there.Value()->samples, here.Value()->samples);
        EXPECT_EQ(there.Value()->sampleRate, 44100);
        EXPECT_EQ(there.Value()->name, "tone");
    }
    EXPECT_FALSE(decodings[0].Take()) << "taken once";
    const std::string text = "<html>404 Not Found</html>";
    auto page = Mp3Decoding::Start(workers, std::vector<uint8_t>(text.begin(), text.end()), "page").Take();
    ASSERT_FALSE(page);
    // An error has to come through the worker with the same text as from a direct call.
    EXPECT_EQ(page.ErrorMessage(), DecodeMp3(std::vector<uint8_t>(text.begin(), text.end()), "page").ErrorMessage());
    // One dropped without being taken waits for its worker and goes.
    { const Mp3Decoding dropped = Mp3Decoding::Start(workers, mp3, "dropped"); }
}

TEST(Audio, ASourceStopsAtTheEndOfItsClipAndALoopGoesOn) {
    Engine engine;
    auto* once = engine.CreateObject("once")->AddComponent<AudioSource>(AudioSourceDef{.clip = ConstantClip(1.0f, 0.1f)});
    auto* looped = engine.CreateObject("loop")->AddComponent<AudioSource>(AudioSourceDef{.clip = ConstantClip(1.0f, 0.1f), .loop = true});
    EXPECT_TRUE(once->IsPlaying());  // plays when shown
    RunFrames(engine, 57);
    EXPECT_TRUE(once->IsPlaying());
    // 57 frames / 60 = 0.95 s, just short of the end of the one-second clip.
    EXPECT_NEAR(once->Time(), 0.95f, 1e-3);
    RunFrames(engine, 4);
    // 61 frames make 1.017 s. Both checks keep clear of frame 60, where rounding in the summed
    // steps could decide the result.
    EXPECT_FALSE(once->IsPlaying());
    EXPECT_EQ(once->Time(), 0.0f);
    EXPECT_TRUE(looped->IsPlaying());
    // The loop carries the overshoot past the end into the next round: 61/60 - 1 = 1/60 s.
    EXPECT_NEAR(looped->Time(), 1.0f / 60.0f, 1e-3);
}

TEST(Audio, PauseHoldsTheTimeAndHidingStops) {
    Engine engine;
    Object* text = engine.CreateObject("Text");
    auto* source = text->AddComponent<AudioSource>(AudioSourceDef{.clip = ConstantClip(2.0f, 0.1f), .playOnAwake = false});
    EXPECT_FALSE(source->IsPlaying());
    source->Play();
    RunFrames(engine, 30);
    source->Pause();
    EXPECT_TRUE(source->IsPaused());
    RunFrames(engine, 30);
    // Only the first 30 frames count; the 30 spent paused add nothing.
    EXPECT_NEAR(source->Time(), 0.5f, 1e-3);
    source->UnPause();
    RunFrames(engine, 30);
    EXPECT_NEAR(source->Time(), 1.0f, 1e-3);

    // A sound that plays when its object is shown: hidden it stops, shown again it starts over.
    source->playOnAwake = true;
    text->SetActive(false);
    RunFrames(engine, 1);
    EXPECT_FALSE(source->IsPlaying());
    text->SetActive(true);
    RunFrames(engine, 6);
    EXPECT_TRUE(source->IsPlaying());
    // Six frames from zero give 0.1 s; resuming the old position would give about 1.1 s.
    EXPECT_NEAR(source->Time(), 0.1f, 1e-3);

    source->clip = ConstantClip(1.0f, 0.2f);  // a replaced clip stops the old sound
    RunFrames(engine, 1);
    // Holds although playOnAwake is still true: swapping the clip on a visible object does not
    // start the new one.
    EXPECT_FALSE(source->IsPlaying());
}

TEST(Audio, TheMixGivesTheOutputEachFramesDurationAtTheSourcesVolume) {
    Engine engine;
    std::vector<float> mixed;
    engine.System<AudioSystem>().SetOutput(std::make_unique<CaptureOutput>(&mixed));
    auto* a = engine.CreateObject("a")->AddComponent<AudioSource>(AudioSourceDef{.clip = ConstantClip(0.5f, 0.4f), .volume = 0.5f});
    engine.CreateObject("b")->AddComponent<AudioSource>(AudioSourceDef{.clip = ConstantClip(5.0f, 0.3f), .mute = true});
    RunFrames(engine, 60);
    // Each engine frame yields 48000 / 60 = 800 stereo frames, and 60 of them make 48000, or 96000
    // floats.
    ASSERT_EQ(mixed.size(), 48000u * 2);      // one second of stereo frames
    // Index 2 * n is the left sample of stereo frame n and 2 * n + 1 the right. The mono clip
    // reaches both at 0.4 * 0.5 = 0.2; an audible b would add to that.
    EXPECT_NEAR(mixed[2 * 100], 0.2f, 1e-5);  // a at half volume, b muted
    EXPECT_NEAR(mixed[2 * 100 + 1], 0.2f, 1e-5);
    // Stereo frame 36000 lies at 0.75 s, where b's five-second clip has not run out, so this also
    // shows that muting holds.
    EXPECT_NEAR(mixed[2 * 36000], 0.0f, 1e-6);  // after a's end at 0.5 s: silence
    EXPECT_FALSE(a->IsPlaying());
}
