/*
 * Builds each named sound clip as mono float samples. SynthesizeSound finds the look in Catalogue,
 * makes a silent Track of the requested length and has one render function add voices to it, then
 * checks, scales and finishes the result. A voice is a function of the seconds since its own
 * start, and overlapping voices sum. Gains mainly set the balance within a clip, because Normalise
 * fixes the final level. Noise and LowPass carry state between samples, so the order of draws and
 * steps shapes the sound, and constant seeds make it repeatable.
 */
#include "tools/resources/Sounds.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "tools/common/Math.h"
#include "tools/common/Mp3.h"

namespace resgen {

namespace {

constexpr float PI = 3.14159265358979f;
constexpr float SR = float(SAMPLE_RATE);

// Deterministic noise for the synthesiser.
struct Noise {
    // Must not be zero: the shifts and XORs in Next would then yield zero forever, which is why
    // the constructor replaces a zero seed with 1.
    std::uint32_t state;
    explicit Noise(std::uint32_t seed) : state(seed ? seed : 1u) {}
    float Next() {  // -1..1
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        // Dropping 8 bits leaves 24, which a float holds exactly. The range 0..16777215 divided by
        // 8388608 gives 0 to just under 2, so the result can be -1 but stays below 1.
        return float(state >> 8) / float(1u << 23) - 1.0f;
    }
    float Unit() { return (Next() + 1.0f) / 2.0f; }
};

// A clip under construction. Looping clips wrap what runs past their end to the start.
struct Track {
    std::vector<float> samples;
    bool loop = false;

    explicit Track(float seconds, bool loop) : samples(std::size_t(std::lround(seconds * SR)), 0.0f), loop(loop) {}
    int Length() const { return int(samples.size()); }

    void Add(int index, float value) {
        const int n = Length();
        if (loop) {
            // The remainder keeps the sign of the index, so a negative one needs n added: with n =
            // 100, index -1 stays -1 and becomes 99, while 250 becomes 50.
            index %= n;
            if (index < 0) index += n;
        } else if (index < 0 || index >= n) {
            return;
        }
        samples[std::size_t(index)] += value;
    }

    // Adds voice(t) for t in [0, duration) seconds, starting at `start` seconds.
    template <class Voice>
    void Mix(float start, float duration, Voice voice) {
        const int first = int(std::lround(start * SR));
        const int count = int(std::lround(duration * SR));
        // The voice is called once per sample in rising time order, even where Add drops the
        // sample, so captured noise and filters advance the same way whatever the clip length.
        for (int i = 0; i < count; ++i) Add(first + i, voice(float(i) / SR));
    }
};

float Sine(float phase) { return tools::Sin(2 * PI * phase); }

// Starts at -1, reaches 1 at half a cycle and returns to -1. A voice using it needs an envelope
// that starts at 0, or it would begin with a jump.
float Triangle(float phase) {
    const float p = phase - std::floor(phase);
    return p < 0.5f ? 4 * p - 1 : 3 - 4 * p;
}

// A soft square of a few odd harmonics (no harsh aliasing).
float SoftSquare(float phase) { return Sine(phase) + Sine(3 * phase) / 3 + Sine(5 * phase) / 5 + Sine(7 * phase) / 7; }

// Attack-then-exponential-decay envelope.
float Pluck(float t, float attack, float decay) {
    if (t < attack) return t / attack;
    return tools::Exp(-(t - attack) / decay);
}

// Attack, sustain, release envelope over `length` seconds.
float Swell(float t, float length, float attack, float release) {
    if (t < attack) return t / attack;
    if (t > length - release) return std::max(0.0f, (length - t) / release);
    return 1.0f;
}

// Twelve semitones double the frequency, so -9 gives 440 * 2^-0.75, about 261.6 Hz.
float NoteHz(int semitonesFromA4) { return 440.0f * tools::Pow(2.0f, float(semitonesFromA4) / 12.0f); }

// A one-pole low-pass filter.
struct LowPass {
    // Share of the gap to the input that y closes per sample, between 0 and 1 for a positive
    // cutoff; 3000 Hz gives about 0.35.
    float a;
    float y = 0;
    explicit LowPass(float cutoffHz) : a(1.0f - tools::Exp(-2 * PI * cutoffHz / SR)) {}
    // Depends on the previous y, so each independent voice needs its own filter, stepped once per
    // sample. Low cutoffs also make noise much quieter, which the callers' larger gains offset.
    float Step(float x) { return y += a * (x - y); }
};

// A plucked string (Karplus-Strong), rendered into its own buffer.
std::vector<float> PluckedString(float hz, float seconds, float damping, std::uint32_t seed) {
    Noise noise(seed);
    // The ring holds one period, so its length sets the pitch: 440 Hz gives 100 samples. At least
    // two entries are kept so that there are neighbours to average.
    std::vector<float> ring(std::size_t(std::max(2.0f, std::round(SR / hz))));
    LowPass soften(3000);
    for (float& v : ring) v = soften.Step(noise.Next());
    std::vector<float> out(std::size_t(seconds * SR));
    std::size_t at = 0;
    for (float& v : out) {
        const std::size_t next = (at + 1) % ring.size();
        v = ring[at];
        // The new value is heard one trip round the ring later. Averaging with the sample due out
        // next wears down high harmonics faster than low ones, and a damping below 1 makes the
        // whole string die away.
        ring[at] = damping * 0.5f * (ring[at] + ring[next]);
        at = next;
    }
    return out;
}

void Normalise(std::vector<float>& samples, float peak) {
    float max = 0;
    for (float v : samples) max = std::max(max, std::fabs(v));
    // A silent clip has no peak to scale by, and dividing by it would fill the samples with NaN.
    if (max <= 0) return;
    for (float& v : samples) v *= peak / max;
}

// ---- The clips ---------------------------------------------------------------------------------

void Click(Track& t) {
    Noise noise(3);
    t.Mix(0, 0.08f, [&](float s) {
        return 0.6f * Sine(2300 * s) * tools::Exp(-s / 0.008f) + 0.35f * Sine(950 * s) * tools::Exp(-s / 0.015f) +
               0.3f * noise.Next() * tools::Exp(-s / 0.002f);
    });
}

// Two equal beeps a second apart, then a longer one at 1.5 times their pitch.
void Countdown(Track& t) {
    auto beep = [&](float at, float hz, float length) {
        t.Mix(at, length + 0.1f, [=](float s) {
            const float env = Swell(s, length, 0.005f, 0.06f) * (s < length ? 1.0f : 0.0f);
            return env * (0.7f * Sine(hz * s) + 0.2f * Sine(2 * hz * s) + 0.08f * Sine(3 * hz * s));
        });
    };
    beep(0.0f, 880, 0.18f);
    beep(1.0f, 880, 0.18f);
    beep(2.0f, 1320, 0.5f);
}

// The second tone starts exactly where the first ends. The short release and attack bring both to
// zero at the join, so there is no step in the wave.
void Coin(Track& t) {
    t.Mix(0, 0.085f, [](float s) { return 0.5f * SoftSquare(988 * s) * Swell(s, 0.085f, 0.002f, 0.005f); });
    t.Mix(0.085f, 0.5f, [](float s) { return 0.5f * SoftSquare(1319 * s) * Pluck(s, 0.002f, 0.14f); });
    t.Mix(0.085f, 0.45f, [](float s) { return 0.12f * Sine(2637 * s) * Pluck(s, 0.002f, 0.08f); });
}

void Bomb(Track& t) {
    Noise noise(17);
    LowPass body(1800);
    LowPass dark(400);
    t.Mix(0, 1.2f, [&](float s) {
        // One draw feeds both filters, so the bright and dark layers are two colourings of the
        // same noise.
        const float n = noise.Next();
        const float bright = body.Step(n) * tools::Exp(-s / 0.12f);
        const float rumble = dark.Step(n) * tools::Exp(-s / 0.45f) * 2.2f;
        const float hz = 40 + 70 * tools::Exp(-s / 0.08f);
        const float thump = Sine(hz * s) * tools::Exp(-s / 0.25f);
        const float attack = std::min(1.0f, s / 0.004f);
        // Tanh bends the sum smoothly into -1..1, so the loud start saturates instead of dwarfing
        // the rumble once the clip is normalised.
        return tools::Tanh(1.6f * attack * (0.8f * bright + rumble + 0.9f * thump));
    });
}

// The partials at 2.76 and 5.4 times the pitch aren't whole multiples, which gives the metallic
// ring, and they fade sooner than the fundamental. Five decay times leave under 1% of the level at
// the cut.
void Bell(Track& t, float at, float hz, float decay, float gain) {
    t.Mix(at, decay * 5, [=](float s) {
        const float env = Pluck(s, 0.003f, decay);
        return gain * env *
               (Sine(hz * s) + 0.35f * Sine(2.76f * hz * s) * tools::Exp(-s / (decay * 0.4f)) +
                0.15f * Sine(5.4f * hz * s) * tools::Exp(-s / (decay * 0.2f)));
    });
}

void Relic(Track& t) {
    const float notes[] = {1047, 1319, 1568, 2093};
    for (int i = 0; i < 4; ++i) Bell(t, 0.08f * float(i), notes[i], 0.3f, 0.35f);
    Noise noise(29);
    t.Mix(0, 0.9f, [&](float s) { return 0.04f * noise.Next() * Sine(7 * s) * tools::Exp(-s / 0.3f); });
}

// The second step is duller and quieter than the first, so the two sound like different feet. In a
// one-second loop the gap back to the first step is also half a second.
void Footsteps(Track& t) {
    for (int step = 0; step < 2; ++step) {
        Noise noise(41 + std::uint32_t(step));
        LowPass soften(step == 0 ? 900.0f : 750.0f);
        const float gain = step == 0 ? 1.0f : 0.85f;
        t.Mix(0.5f * float(step), 0.25f, [&, gain](float s) {
            const float scuff = soften.Step(noise.Next()) * tools::Exp(-s / 0.035f) * 2.5f;
            const float thump = Sine((55 + 25 * tools::Exp(-s / 0.02f)) * s) * tools::Exp(-s / 0.05f);
            return gain * (scuff + 0.8f * thump) * std::min(1.0f, s / 0.003f);
        });
    }
}

void Correct(Track& t) {
    Bell(t, 0.0f, 880, 0.12f, 0.45f);
    Bell(t, 0.12f, 1319, 0.18f, 0.45f);
}

void Error(Track& t) {
    for (float at : {0.0f, 0.24f}) {
        // A new filter per buzz starts from rest, so both buzzes are identical.
        LowPass soften(1500);
        t.Mix(at, 0.2f, [&](float s) { return 0.5f * soften.Step(SoftSquare(196 * s)) * Swell(s, 0.2f, 0.005f, 0.03f); });
    }
}

void Unlock(Track& t) {
    const float notes[] = {523, 659, 784, 1047, 1319};
    for (int i = 0; i < 5; ++i) {
        const float hz = notes[i];
        t.Mix(0.09f * float(i), 0.8f, [=](float s) { return 0.3f * Triangle(hz * s) * Pluck(s, 0.004f, 0.25f); });
    }
    // The held chord enters at 0.45 s, where a sixth arpeggio note would have fallen at 0.09 s
    // spacing.
    for (float hz : {523.0f, 659.0f, 784.0f}) {
        t.Mix(0.45f, 0.75f, [=](float s) { return 0.12f * Sine(hz * s) * Swell(s, 0.75f, 0.05f, 0.5f); });
    }
    Noise noise(53);
    for (int i = 0; i < 10; ++i) Bell(t, 0.45f + 0.06f * float(i), 2000 + 1500 * noise.Unit(), 0.05f, 0.08f);
}

// Calm roaming music: four chords of two seconds, a soft bass and a bell arpeggio.
void MusicRoaming(Track& t) {
    // Chords as semitones from A4: C major, A minor, F major, G major.
    const std::vector<std::vector<int>> chords = {{-9, -5, -2}, {-12, -9, -5}, {-16, -12, -9}, {-14, -10, -7}};
    // Taken from the clip length so that four chords always fill the loop; 8 s gives 2 s each.
    const float chordLength = float(t.Length()) / SR / 4;
    for (std::size_t c = 0; c < chords.size(); ++c) {
        const float at = chordLength * float(c);
        for (int note : chords[c]) {
            const float hz = NoteHz(note);
            // Each chord runs 0.5 s into the next, so its release overlaps the following attack.
            // The last chord's tail wraps round and overlaps the first, hiding the loop point.
            t.Mix(at, chordLength + 0.5f, [=](float s) {
                const float env = Swell(s, chordLength + 0.5f, 0.35f, 0.6f);
                return 0.12f * env * (Sine(hz * s) + 0.5f * Sine(hz * 1.003f * s) + 0.2f * Triangle(2 * hz * s));
            });
        }
        // An octave below the chord's first note, so that note must be the root.
        const float bass = NoteHz(chords[c][0] - 12);
        for (int beat = 0; beat < 2; ++beat) {
            t.Mix(at + chordLength / 2 * float(beat), 0.9f, [=](float s) { return 0.22f * Sine(bass * s) * Pluck(s, 0.01f, 0.3f); });
        }
        const int pattern[] = {0, 1, 2, 1, 2, 1, 0, 2};
        for (int k = 0; k < 8; ++k) {
            const float hz = NoteHz(chords[c][std::size_t(pattern[k])] + 12);
            Bell(t, at + chordLength / 8 * float(k), hz, 0.25f, k % 4 == 0 ? 0.11f : 0.08f);
        }
    }
}

// Palace music: a plucked-string pentatonic tune over a drone, with a woodblock.
void MusicPalace(Track& t) {
    // Semitones from A4 on the C pentatonic scale (C D E G A), one note per half second.
    const int tune[] = {7, 10, 12, 10, 7, 5, 3, 5, 7, 10, 12, 15, 12, 10, 7, 10};
    const float step = float(t.Length()) / SR / 16;
    for (int i = 0; i < 16; ++i) {
        // A string lasts 1.6 s, longer than one step in an 8 s clip, so notes ring over each
        // other. The seed changes with i, so no two plucks start from the same noise.
        const std::vector<float> string = PluckedString(NoteHz(tune[i]), 1.6f, 0.9965f, 100 + std::uint32_t(i));
        const int first = int(std::lround(step * float(i) * SR));
        for (std::size_t k = 0; k < string.size(); ++k) t.Add(first + int(k), 0.45f * string[k]);
        if (i % 2 == 1) {
            const std::vector<float> echo = PluckedString(NoteHz(tune[i] - 12), 1.2f, 0.995f, 300 + std::uint32_t(i));
            const int at = int(std::lround((step * float(i) + step / 2) * SR));
            for (std::size_t k = 0; k < echo.size(); ++k) t.Add(at + int(k), 0.2f * echo[k]);
        }
    }
    // The drone repeats whole cycles, so it joins itself at the loop point.
    const float seconds = float(t.Length()) / SR;
    const float c3 = std::round(NoteHz(-21) * seconds) / seconds;
    // In an 8 s clip, about 195.998 Hz makes 1567.98 cycles; rounding to 1568 gives 196 Hz, an
    // inaudible shift.
    const float g3 = std::round(NoteHz(-14) * seconds) / seconds;
    t.Mix(0, seconds, [=](float s) { return 0.07f * Sine(c3 * s) + 0.05f * Sine(g3 * s) + 0.02f * Sine(2 * g3 * s); });
    for (int bar = 0; bar < 4; ++bar) {
        t.Mix(step * 4 * float(bar), 0.12f, [](float s) { return 0.3f * Sine(1250 * s) * tools::Exp(-s / 0.012f); });
    }
}

void Crackle(Track& t, Noise& noise, float from, float length, int count, float gain) {
    for (int i = 0; i < count; ++i) {
        // The power crowds the sparks towards the start: a draw of 0.5 lands at about 0.33 of the
        // length. Each spark takes three draws in a fixed order, so adding or moving one changes
        // every later spark.
        const float at = from + length * tools::Pow(noise.Unit(), 1.6f);
        const float g = gain * (0.4f + 0.6f * noise.Unit()) * (1 - (at - from) / length * 0.7f);
        const float hz = 2500 + 3000 * noise.Unit();
        t.Mix(at, 0.02f, [=](float s) { return g * Sine(hz * s) * tools::Exp(-s / 0.003f); });
    }
}

void Fireworks(Track& t) {
    Noise noise(61);
    // Each time marks a bang. The whistle starts 0.45 s earlier, so the first bang can't come
    // sooner without wrapping its whistle to the end of the loop.
    const float bursts[] = {0.45f, 1.5f, 2.35f, 3.3f};
    for (float at : bursts) {
        // The whistle of the rising shell, then the bang and the falling sparks.
        t.Mix(at - 0.45f, 0.45f, [](float s) {
            // The phase is hz * s, so the pitch heard is its slope, 900 + 8000 * s: it climbs to
            // 4500 Hz although hz itself ends at 2700.
            const float hz = 900 + 1800 * s / 0.45f;
            return 0.06f * Sine(hz * s) * (s / 0.45f);
        });
        LowPass body(1200);
        // Works on a copy of the state, so the bang's length doesn't affect which values Crackle
        // draws from `noise` afterwards.
        Noise burst(noise.state);
        t.Mix(at, 0.9f, [&](float s) {
            const float hz = 45 + 60 * tools::Exp(-s / 0.05f);
            return tools::Tanh(1.5f *
                               (body.Step(burst.Next()) * 2.0f * tools::Exp(-s / 0.18f) + 0.8f * Sine(hz * s) * tools::Exp(-s / 0.2f))) *
                   std::min(1.0f, s / 0.003f);
        });
        noise.Next();
        Crackle(t, noise, at + 0.12f, 0.8f, 40, 0.25f);
    }
}

void Fuse(Track& t) {
    Noise noise(71);
    const float seconds = float(t.Length()) / SR;
    float previous = 0;
    t.Mix(0, seconds, [&](float s) {
        const float n = noise.Next();
        const float high = n - previous;  // a first difference keeps the hiss bright
        previous = n;
        // Three and seven whole cycles fit the clip, so the flutter meets itself at the loop
        // point. Its level stays between 0.2 and 1.
        const float flutter = 0.6f + 0.25f * Sine(s * 3 / seconds) + 0.15f * Sine(s * 7 / seconds + 0.3f);
        return 0.18f * high * flutter;
    });
    Crackle(t, noise, 0, seconds, 70, 0.35f);
}

struct SoundLook {
    // Null for "music", whose renderer is picked by style; SynthesizeSound must branch on that
    // look before calling through this pointer.
    void (*render)(Track&);
    bool loop;
    int kbps;
};

// Built on the first call and shared afterwards. The map is sorted by name, which is also the
// order SoundLooks returns.
const std::map<std::string, SoundLook>& Catalogue() {
    static const std::map<std::string, SoundLook> looks = {
        {"bomb", {Bomb, false, 64}},          {"click", {Click, false, 64}},         {"coin", {Coin, false, 64}},
        {"correct", {Correct, false, 64}},    {"countdown", {Countdown, false, 64}}, {"error", {Error, false, 64}},
        {"fireworks", {Fireworks, true, 96}}, {"footsteps", {Footsteps, true, 64}},  {"fuse", {Fuse, true, 64}},
        {"music", {nullptr, true, 96}},       {"relic", {Relic, false, 64}},         {"unlock", {Unlock, false, 64}},
    };
    return looks;
}

}  // namespace

std::vector<std::string> SoundLooks() {
    std::vector<std::string> names;
    for (const auto& [name, look] : Catalogue()) names.push_back(name);
    return names;
}

int SoundBitRate(const Resource& sound) {
    const auto it = Catalogue().find(sound.look);
    // An unknown look gets the effects' rate here; SynthesizeSound is where it is reported as an
    // error.
    return it == Catalogue().end() ? 64 : it->second.kbps;
}

engine::Result<std::vector<float>> SynthesizeSound(const Resource& sound) {
    const auto it = Catalogue().find(sound.look);
    auto fail = [&](const std::string& why) {
        return engine::MakeError("line " + std::to_string(sound.line) + " (" + sound.name + "): " + why);
    };
    if (it == Catalogue().end()) return fail("unknown sound look \"" + sound.look + "\"");
    Track track(sound.seconds, it->second.loop);
    if (sound.look == "music") {
        const std::string style = sound.lookArgs.empty() ? "" : sound.lookArgs[0];
        if (style == "roaming")
            MusicRoaming(track);
        else if (style == "palace")
            MusicPalace(track);
        else
            return fail("music style \"" + style + "\" is neither roaming nor palace");
    } else {
        it->second.render(track);
    }
    // Must come before Normalise: its std::max passes over a NaN, and an infinite peak would turn
    // scaling into 0 times infinity.
    for (float v : track.samples) {
        if (!std::isfinite(v)) return fail("the synthesiser produced a sample that is not a number");
    }
    Normalise(track.samples, 0.89f);
    if (!track.loop) {
        // A short fade at the end keeps the last sample from clicking.
        const int fade = std::min(track.Length(), int(0.004f * SR));
        for (int i = 0; i < fade; ++i) track.samples[std::size_t(track.Length() - 1 - i)] *= float(i) / float(fade);
    }
    return track.samples;
}

engine::Result<std::vector<std::uint8_t>> EncodeMp3(const std::vector<float>& samples, int kbps, const std::string& workDirectory) {
    return tools::EncodeMp3(samples, {.sampleRate = SAMPLE_RATE, .kbps = kbps, .quality = 2}, workDirectory, "clip");
}

}  // namespace resgen
