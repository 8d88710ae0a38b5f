#pragma once
// Audio: clips decoded from MP3, audio sources that play them with game time, and the output the
// mix goes to (silent in tests and the headless player, the sound card in the desktop app).
//
// Sources advance with the game clock in the animation step of the frame: a clip of 1 s that starts
// playing stops after 1 s of frames, whether or not anything hears it. Each frame the audio system
// mixes exactly the frame's duration of sound from every playing source into the output.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/core/Result.h"

namespace engine {

// A whole decoded sound, immutable and shared by every source that plays it.
//
// A clip made by DeferMp3 holds its MP3 bytes instead and decodes them the first time its sound is
// needed: when it is played, measured (Frames, Length) or mixed. Read `samples` only after one of
// those, or after Decode().
struct AudioClip {
    std::string name;
    int sampleRate = 44100;
    int channels = 1;
    std::vector<float> samples;  // interleaved, -1 .. 1

    size_t Frames() const {
        Decode();
        return channels > 0 ? samples.size() / static_cast<size_t>(channels) : 0;
    }
    // Length in seconds.
    float Length() const { return sampleRate > 0 ? static_cast<float>(static_cast<double>(Frames()) / sampleRate) : 0.0f; }

    // Decodes a deferred clip now (once; later calls return at once). A stream that turns out not
    // to decode leaves the clip without sound (length 0), and the reason in DecodeError().
    void Decode() const;
    bool IsDecoded() const;
    std::string DecodeError() const;

private:
    friend Result<std::shared_ptr<const AudioClip>> DeferMp3(std::vector<uint8_t> bytes, std::string name);
    struct Deferred;
    std::shared_ptr<Deferred> deferred;  // null for a clip made decoded
};

// Decodes a whole MP3 (gapless, so the encoder's padding is not part of the length). Bytes that are
// not MP3, or that hold no sound, give an error.
Result<std::shared_ptr<const AudioClip>> DecodeMp3(std::span<const uint8_t> bytes, std::string name = "");

// A clip that decodes `bytes` on first use (see AudioClip). Only the stream's first frame is read
// now: bytes that are not MP3 give an error at once, and the rate and channel count are known.
Result<std::shared_ptr<const AudioClip>> DeferMp3(std::vector<uint8_t> bytes, std::string name = "");

// A whole MP3 decoded on one of the engine's worker threads, so that a sound fetched while a
// scene runs does not stall its frame. Start it where the bytes arrive, let a frame pass, then Take the clip on the
// same thread: a sound of a few seconds decodes in about a millisecond, well inside a frame, and
// Take waits for the worker only if it is not done. The clip is thus ready in the frame after
// Start however fast the machine is, so runs at a fixed step stay repeatable.
//
//     engine::Mp3Decoding decoding = engine::Mp3Decoding::Start(engine.Workers(), bytes, url);
//     co_await engine::NextFrame();
//     auto clip = decoding.Take();
class Mp3Decoding {
public:
    Mp3Decoding();
    Mp3Decoding(Mp3Decoding&&) noexcept;
    Mp3Decoding& operator=(Mp3Decoding&&) noexcept;
    ~Mp3Decoding();

    static Mp3Decoding Start(WorkerPool& workers, std::vector<uint8_t> bytes, std::string name = "");
    // The decoded clip, or why the bytes did not decode (DecodeMp3's errors). Once per decoding;
    // an empty one gives an error.
    Result<std::shared_ptr<const AudioClip>> Take();

private:
    struct Job;
    std::unique_ptr<Job> job;
};

struct AudioSourceDef {
    std::shared_ptr<const AudioClip> clip;
    bool loop = false;
    float volume = 1.0f;  // 0 .. 1
    bool mute = false;
    // Play when the object is shown (when it first becomes active, and again each time it is shown
    // after being hidden).
    bool playOnAwake = true;
};

// Plays one clip at a time. Hiding its object (or disabling the source) stops it; a non-looping clip
// stops at its end and rewinds. Replacing the clip of a playing source stops it.
class AudioSource : public Component, public AudioSourceDef {
public:
    explicit AudioSource(AudioSourceDef def = {}) : AudioSourceDef(std::move(def)) {}

    // Plays the clip from the start (also when it is already playing).
    void Play();
    // Holds the position; UnPause goes on from there. Pausing a stopped source does nothing.
    void Pause();
    void UnPause();
    // Stops and rewinds.
    void Stop();
    bool IsPlaying() const { return playing && !paused; }
    bool IsPaused() const { return playing && paused; }

    // Position in the clip, seconds.
    float Time() const { return static_cast<float>(position); }
    void SetTime(float seconds);

    // Moves the source on by dt seconds (the audio system does this once a frame).
    void Advance(double dt);

    // clip (its name: a resource name, or the URL it was streamed from; null without a clip),
    // playing, paused, loop, time.
    void Describe(nlohmann::ordered_json& state) const override;

protected:
    void Awake() override;

private:
    friend class AudioSystem;
    bool playing = false;
    bool paused = false;
    double position = 0;                     // seconds
    const AudioClip* playingClip = nullptr;  // compared only: detects a replaced clip
};

// Where the mix goes: interleaved stereo float frames at the output's sample rate.
class AudioOutput {
public:
    virtual ~AudioOutput() = default;
    virtual int SampleRate() const = 0;
    // False when nobody listens: the mix is then skipped (time still advances).
    virtual bool WantsSamples() const { return true; }
    virtual void Submit(std::span<const float> interleavedStereo) = 0;
};

// The silent output of tests and the headless player.
class NullAudioOutput : public AudioOutput {
public:
    int SampleRate() const override { return 48000; }
    bool WantsSamples() const override { return false; }
    void Submit(std::span<const float>) override {}
};

// Advances every audio source once a frame and mixes them into the output. Created by the first
// audio source; starts with the null output.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine);

    void SetOutput(std::unique_ptr<AudioOutput> output);
    AudioOutput& Output() { return *output; }
    float masterVolume = 1.0f;

    void OnFrame(FramePhase phase) override;

private:
    friend class AudioSource;
    struct Tracked {
        Handle<AudioSource> source;
        bool wasActive;
    };
    void Track(AudioSource& source, bool active);
    void Mix(double dt);

    Engine& engine;
    std::unique_ptr<AudioOutput> output;
    std::vector<Tracked> sources;
    double mixedSeconds = 0;  // game time the output has been given
    int64_t mixedFrames = 0;  // output frames given so far
    std::vector<float> buffer;
};

}  // namespace engine
