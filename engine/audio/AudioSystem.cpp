/*
 * Drives clip playback with game time and sums the playing sources into interleaved stereo for the
 * output. On waking, a source registers with the audio system, which from then on works from its
 * list of handles. In the animation phase the system drops dead handles, applies showing, hiding
 * and replaced clips, mixes, and then advances the positions. Mixing must come before advancing,
 * because it reads a source's position as the start of the frame's sound.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"

#include <nlohmann/json.hpp>

#include "engine/core/SceneDump.h"

namespace engine {

// ---- AudioSource ----

void AudioSource::Play() {
    if (!clip) {
        GetEngine().GetLog().Warning("AudioSource on '" + Owner().Name() + "': Play without a clip");
        return;
    }
    // A package's sound is decoded when it is first played.
    clip->Decode();
    // A failed decode does not return here: the source is marked playing, and the next Advance
    // stops it because the clip's length is 0.
    if (std::string why = clip->DecodeError(); !why.empty())
        GetEngine().GetLog().Warning("AudioSource on '" + Owner().Name() + "': " + why);
    playing = true;
    paused = false;
    position = 0;
    playingClip = clip.get();
}

void AudioSource::Pause() {
    if (playing) paused = true;
}

void AudioSource::UnPause() {
    if (playing) paused = false;
}

void AudioSource::Stop() {
    playing = false;
    paused = false;
    position = 0;
    playingClip = nullptr;
}

void AudioSource::Describe(nlohmann::ordered_json& state) const {
    if (clip)
        state["clip"] = clip->name;
    else
        state["clip"] = nullptr;
    state["playing"] = IsPlaying();
    state["paused"] = IsPaused();
    state["loop"] = loop;
    state["time"] = DumpNumber(position);
}

// Play resets the position to 0, so seek after calling it. Without a clip the position becomes 0.
void AudioSource::SetTime(float seconds) {
    const double length = clip ? clip->Length() : 0.0;
    position = std::clamp(static_cast<double>(seconds), 0.0, length);
}

void AudioSource::Advance(double dt) {
    if (!playing || paused) return;
    const double length = clip ? clip->Length() : 0.0;
    if (length <= 0) {
        Stop();
        return;
    }
    position += dt;
    if (position < length) return;
    // The overshoot carries into the next round: a 1 s loop at 0.9 s advanced by 0.3 s lands on
    // 0.2 s.
    if (loop)
        position = std::fmod(position, length);
    else
        Stop();
}

void AudioSource::Awake() {
    // Awake may come while the object is still hidden below an object just shown; the sound then
    // starts when the audio system sees the object shown.
    const bool active = IsActiveAndEnabled();
    // Passing the current state keeps OnFrame from seeing a source that is already active as just
    // shown and starting it twice.
    GetEngine().System<AudioSystem>().Track(*this, active);
    if (active && playOnAwake && clip) Play();
}

// ---- AudioSystem ----

AudioSystem::AudioSystem(Engine& e) : engine(e), output(std::make_unique<NullAudioOutput>()) {}

// The counters restart because mixedFrames counts frames at the old output's rate. A null value
// selects the silent output, so `output` can be dereferenced without a check.
void AudioSystem::SetOutput(std::unique_ptr<AudioOutput> value) {
    output = value ? std::move(value) : std::make_unique<NullAudioOutput>();
    mixedSeconds = 0;
    mixedFrames = 0;
}

void AudioSystem::Track(AudioSource& source, bool active) { sources.push_back({source.HandleAs<AudioSource>(), active}); }

void AudioSystem::OnFrame(FramePhase phase) {
    if (phase != FramePhase::Animation) return;
    // Must come first: the loops below dereference the handles unchecked.
    sources.erase(std::remove_if(sources.begin(), sources.end(), [](const Tracked& t) { return !t.source; }), sources.end());

    // Showing and hiding: a source plays when its object is shown and stops when it is hidden.
    for (Tracked& t : sources) {
        AudioSource* s = t.source.Get();
        const bool active = s->IsActiveAndEnabled();
        if (active && !t.wasActive && s->playOnAwake && s->clip) s->Play();
        if (!active && t.wasActive) s->Stop();
        t.wasActive = active;
        if (s->playing && s->clip.get() != s->playingClip) s->Stop();
    }

    const double dt = engine.DeltaTime();
    Mix(dt);
    for (Tracked& t : sources) t.source->Advance(dt);
}

void AudioSystem::Mix(double dt) {
    const int rate = output->SampleRate();
    mixedSeconds += dt;
    // Rounding the running total rather than each frame's share stops errors from adding up. At
    // 48000 Hz and 144 frames a second, the totals 333, 667 and 1000 give 333, 334 and 333 frames.
    const int64_t due = static_cast<int64_t>(std::llround(mixedSeconds * rate)) - mixedFrames;
    if (due <= 0) return;
    mixedFrames += due;
    if (!output->WantsSamples()) return;

    buffer.assign(static_cast<size_t>(due) * 2, 0.0f);
    for (Tracked& t : sources) {
        const AudioSource& s = *t.source;
        if (!s.IsPlaying() || s.mute || !s.clip) continue;
        const AudioClip& clip = *s.clip;
        const size_t frames = clip.Frames();
        // An empty clip would make `frames - 1` below wrap around.
        if (frames == 0 || clip.sampleRate <= 0) continue;
        const double length = clip.Length();
        const float gain = std::clamp(s.volume, 0.0f, 1.0f) * masterVolume;
        const int ch = clip.channels;
        for (int64_t i = 0; i < due; ++i) {
            double when = s.position + static_cast<double>(i) / rate;
            if (when >= length) {
                if (!s.loop) break;
                when = std::fmod(when, length);
            }
            // Linear interpolation between the clip's frames (the clip rate differs from ours).
            const double at = when * clip.sampleRate;
            const size_t f0 = std::min(static_cast<size_t>(at), frames - 1);
            const size_t f1 = std::min(f0 + 1, frames - 1);
            const float k = static_cast<float>(at - static_cast<double>(f0));
            // Mono clips feed both sides, since channel 1 is clamped to 0.
            auto sample = [&](size_t frame, int c) { return clip.samples[frame * ch + std::min(c, ch - 1)]; };
            for (int c = 0; c < 2; ++c) {
                const float v = sample(f0, c) * (1 - k) + sample(f1, c) * k;
                buffer[static_cast<size_t>(i) * 2 + c] += v * gain;
            }
        }
    }
    // Clamped after summing: two sources at 0.8 add up to 1.6 and come out as 1.
    for (float& v : buffer) v = std::clamp(v, -1.0f, 1.0f);
    output->Submit(buffer);
}

}  // namespace engine
