/*
 * Computes each sound sample by sample into a float buffer, scales it to a fixed peak and leaves
 * MP3 encoding to a separate last step. Most sounds are layered by AddWrapped, which adds a short
 * voice into the buffer and carries whatever passes the end round to the start, so loops have no
 * seam. The one-shot sounds fade their ends before they are scaled. Randomness comes from a seeded
 * Rng local to each function, so the order of draws is part of the result: adding, removing or
 * moving one changes everything drawn after it.
 */
#include "tools/content/Sounds.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "tools/common/Math.h"
#include "tools/common/Mp3.h"

namespace contentgen {

namespace {

constexpr float TAU = 6.28318530717958647692f;
constexpr float RATE = static_cast<float>(SAMPLE_RATE);

// A small generator with a fixed sequence for a seed (the standard distributions are not
// guaranteed to give the same numbers everywhere).
class Rng {
public:
    // The added constant keeps seed 0 from starting at state 0, and the multiplication spreads
    // neighbouring seeds far apart.
    explicit Rng(std::uint64_t seed) : state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // This is the SplitMix64 scheme: the state advances by a fixed odd step, so it visits all 2^64
    // values before repeating, and the shifts and multiplications scramble a copy of it. The upper
    // 32 bits are returned.
    std::uint32_t Next() {
        state += 0x9E3779B97F4A7C15ull;
        std::uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
    }
    // Keeping 24 bits and dividing by 2^24 makes every value exact in a float, so the result can
    // be 0 but never reaches 1.
    float Uniform() { return static_cast<float>(Next() >> 8) / 16777216.0f; }  // 0..1
    float Signed() { return Uniform() * 2.0f - 1.0f; }                         // -1..1
    // Gives 0 to n - 1; n must be positive, as zero would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint32_t>(n)); }

private:
    std::uint64_t state;
};

// The angle 0..π over `length` seconds: sin(HalfTurn(t, length)) rises from 0 and falls back.
float HalfTurn(float t, float length) { return 3.14159265f * std::clamp(t / length, 0.0f, 1.0f); }

// Rounds to the nearest sample, so 0.5 s gives 11025. The time must not be negative, because the
// result is unsigned.
size_t Samples(float seconds) { return static_cast<size_t>(std::lround(seconds * RATE)); }

// Scales the clip so that its loudest sample is at `peak`.
void Normalize(std::vector<float>& s, float peak = 0.8f) {
    float m = 0;
    for (float v : s) m = std::max(m, std::fabs(v));
    // A silent or empty clip has no peak to divide by and is left as it is.
    if (m > 0)
        for (float& v : s) v *= peak / m;
}

// Fades the first and last few milliseconds of a clip that does not loop.
void FadeEnds(std::vector<float>& s, float seconds = 0.01f) {
    // The cap at half the clip keeps the two ramps from overlapping in a very short one, and makes
    // an empty clip a no-op.
    const size_t n = std::min(Samples(seconds), s.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        const float g = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= g;
        s[s.size() - 1 - i] *= g;
    }
}

// Adds `voice(t)` from `start` for `length` seconds; a looping clip wraps around its end.
template <class Voice>
void AddWrapped(std::vector<float>& out, float start, float length, Voice voice) {
    // In a 4 s clip a 0.6 s voice starting at 3.9 s puts its last 0.5 s at the beginning. The
    // voice is called once per sample in rising time, which the noise voices rely on because they
    // carry state between calls. `out` must not be empty.
    const size_t first = Samples(start), count = Samples(length);
    for (size_t i = 0; i < count; ++i) out[(first + i) % out.size()] += voice(static_cast<float>(i) / RATE);
}

// Sums five harmonics at strength 1/k, the higher ones dying faster. Brightness slows that: the
// fifth decays at rate 23 for brightness 0 but at 8 for brightness 1.
float Pluck(float f, float t, float brightness) {
    float v = 0;
    for (int k = 1; k <= 5; ++k) {
        const float kk = static_cast<float>(k);
        v += tools::Sin(TAU * f * kk * t) * tools::Exp(-t * (3.0f + kk * (4.0f - 3.0f * brightness))) / kk;
    }
    // A 2.5 ms ramp replaces a sudden start, which would click.
    return v * std::min(1.0f, t * 400.0f);
}

}  // namespace

std::vector<float> Music(const MusicStyle& style) {
    Rng rng(style.seed);
    const float beat = 60.0f / style.beatsPerMinute;
    const int beats = style.bars * 4;
    // The buffer is a whole number of bars, so notes wrapped past the end land on the beat. At 96
    // beats per minute, 4 bars are 16 beats of 0.625 s, or 10 s.
    std::vector<float> out(Samples(beat * static_cast<float>(beats)), 0.0f);
    static const std::array<int, 5> PENTATONIC = {0, 2, 4, 7, 9};
    auto pitch = [&](int degree) {
        // Rounds down for negative degrees too, where plain division would round towards zero and
        // give a negative index. Degree -1 becomes octave -1, step 4, which is 9 - 12 = -3
        // semitones.
        const int octave = degree >= 0 ? degree / 5 : (degree - 4) / 5;
        const int step = PENTATONIC[static_cast<size_t>(degree - octave * 5)];
        return style.rootHz * tools::Pow(2.0f, static_cast<float>(octave * 12 + step) / 12.0f);
    };
    // Melody in eighths: a random walk over the scale with rests.
    int degree = 5;
    for (int i = 0; i < beats * 2; ++i) {
        // A rest draws only one number and leaves the degree alone, so the walk resumes from the
        // last note played.
        if (rng.Uniform() < 0.2f) continue;
        // Moves by -2 to 2 degrees and stays within 2 to 11, that is 4 to 26 semitones above the
        // root.
        degree = std::clamp(degree + rng.Below(5) - 2, 2, 11);
        const float f = pitch(degree);
        // Notes start half a beat apart but ring for one and a half beats, so up to three overlap.
        AddWrapped(out, static_cast<float>(i) * beat * 0.5f, beat * 1.5f, [&](float t) { return 0.35f * Pluck(f, t, style.brightness); });
    }
    // Bass on every beat: root, fifth, and the sixth below in the third bar of four.
    for (int b = 0; b < beats; ++b) {
        const int bar = b / 4;
        const int base = (bar % 4 == 2) ? -2 : 0;
        // Five degrees down is one octave and the factor 0.5 another, so a 220 Hz root gives a 55
        // Hz bass. Odd beats go three degrees up, to the fifth at about 82 Hz.
        const float f = pitch(base + (b % 2 ? 3 : 0) - 5) * 0.5f;
        AddWrapped(out, static_cast<float>(b) * beat, beat * 0.95f,
                   [&](float t) { return 0.45f * tools::Sin(TAU * f * t) * tools::Exp(-t * 2.5f) * std::min(1.0f, t * 200.0f); });
    }
    // A soft pad chord per bar.
    for (int bar = 0; bar < style.bars; ++bar) {
        // The same shift as in the bass, so both layers change harmony together.
        const int base = (bar % 4 == 2) ? -2 : 0;
        const float length = beat * 4.0f;
        for (int d : {0, 2, 4}) {
            const float f = pitch(base + d);
            AddWrapped(out, static_cast<float>(bar) * length, length, [&](float t) {
                // The envelope is zero at both ends of the bar, so successive chords meet without
                // a click.
                const float env = tools::Sin(HalfTurn(t, length));
                return 0.08f * env * (tools::Sin(TAU * f * t) + 0.3f * tools::Sin(TAU * f * 2.0f * t));
            });
        }
    }
    Normalize(out);
    return out;
}

std::vector<float> FireworkBangs(float seconds) {
    Rng rng(7);
    std::vector<float> out(Samples(seconds), 0.0f);
    for (float start = 0.1f; start < seconds; start += 0.7f + rng.Uniform() * 0.5f) {
        const float boomHz = 45.0f + rng.Uniform() * 25.0f;
        // Lives outside the voice, which captures it by reference, so the filter keeps its value
        // from sample to sample; each bang starts it afresh.
        float low = 0;
        AddWrapped(out, start, 0.6f, [&, seed = rng.Next()](float t) mutable {
            // A small congruential generator private to this voice. Unsigned overflow wraps by
            // definition, and reading the bits as signed and dividing by 2^31 gives noise from -1
            // to 1.
            const float noise = static_cast<float>(static_cast<std::int32_t>(seed = seed * 1664525u + 1013904223u)) / 2147483648.0f;
            // Moving 8% of the way towards the noise each sample is a simple low-pass filter,
            // leaving the rumble. The return value mixes thump, rumble and sharp crack, the crack
            // dying fastest.
            low += (noise - low) * 0.08f;
            return tools::Sin(TAU * boomHz * t) * tools::Exp(-t * 9.0f) * 0.9f + low * 2.5f * tools::Exp(-t * 14.0f) +
                   noise * 0.5f * tools::Exp(-t * 30.0f);
        });
        // Crackle after the bang.
        for (int k = 0; k < 25; ++k) {
            // Crackles fall 0.15 to 0.85 s after the bang; late ones wrap round to the start of
            // the loop.
            const float at = start + 0.15f + rng.Uniform() * 0.7f;
            const float gain = 0.25f * rng.Uniform();
            AddWrapped(out, at, 0.008f, [&, seed = rng.Next()](float t) mutable {
                seed = seed * 1664525u + 1013904223u;
                return gain * (static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f) * tools::Exp(-t * 400.0f);
            });
        }
    }
    Normalize(out);
    return out;
}

std::vector<float> BurningFuse(float seconds) {
    Rng rng(11);
    std::vector<float> out(Samples(seconds), 0.0f);
    float low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        const float noise = rng.Signed();
        low += (noise - low) * 0.3f;
        const float hiss = noise - low;  // high-passed
        // The angle completes 3 * 4 = 12 whole cycles over the clip whatever its length, so the
        // flutter joins up at the loop point. It ranges from 0.2 to 1.
        const float flutter = 0.6f + 0.4f * tools::Sin(TAU * t * 3.0f / seconds * 4.0f);
        out[i] = hiss * 0.35f * flutter;
    }
    // About 18 pops per second of clip, placed at random; one near the end wraps round.
    for (int k = 0; k < static_cast<int>(seconds * 18.0f); ++k) {
        const float at = rng.Uniform() * seconds;
        const float gain = 0.2f + 0.5f * rng.Uniform();
        AddWrapped(out, at, 0.01f, [&, seed = rng.Next()](float t) mutable {
            seed = seed * 1664525u + 1013904223u;
            return gain * (static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f) * tools::Exp(-t * 300.0f);
        });
    }
    Normalize(out, 0.7f);
    return out;
}

std::vector<float> Hoofbeats(float seconds) {
    Rng rng(13);
    std::vector<float> out(Samples(seconds), 0.0f);
    const float stride = 0.5f;
    // The margin stops a last stride from starting right at the end, where it would wrap on to the
    // first. The rhythm loops evenly when `seconds` is a multiple of the 0.5 s stride: 2 s gives
    // four strides of three hits.
    for (float start = 0; start + 0.01f < seconds; start += stride)
        for (float offset : {0.0f, 0.12f, 0.25f}) {
            const float f = 650.0f + rng.Uniform() * 250.0f;
            AddWrapped(out, start + offset, 0.09f, [&, seed = rng.Next()](float t) mutable {
                seed = seed * 1664525u + 1013904223u;
                const float click = static_cast<float>(static_cast<std::int32_t>(seed)) / 2147483648.0f;
                return (tools::Sin(TAU * f * t) * 0.8f + click * 0.4f) * tools::Exp(-t * 60.0f);
            });
        }
    // Wheels rumbling underneath, looping with the clip.
    float low = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        // A step of only 2% filters far more strongly than the one in the bangs, leaving just a
        // low rumble.
        low += (rng.Signed() - low) * 0.02f;
        out[i] += low * 0.8f;
    }
    Normalize(out);
    return out;
}

std::vector<float> TurnWhoosh(float seconds) {
    Rng rng(17);
    std::vector<float> out(Samples(seconds), 0.0f);
    float low = 0, phase = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        const float shape = tools::Sin(HalfTurn(t, seconds));
        // The filter opens from 0.02 to 0.22 at mid-clip and closes again, so the noise brightens
        // as it swells.
        const float cutoff = 0.02f + 0.2f * shape;
        low += (rng.Signed() - low) * cutoff;
        // The pitch wavers between 95 and 125 Hz, so the phase is summed step by step; multiplying
        // the current pitch by the time would make it jump about.
        phase += (110.0f + 15.0f * tools::Sin(TAU * 5.0f * t)) / RATE;
        // The fractional part of the phase becomes a sawtooth from -1 to 1.
        const float creak = (phase - std::floor(phase)) * 2.0f - 1.0f;
        out[i] = low * 1.6f * shape + creak * 0.12f * shape * (0.5f + 0.5f * tools::Sin(TAU * 1.5f * t));
    }
    FadeEnds(out);
    Normalize(out);
    return out;
}

std::vector<float> Chime(float seconds, float pitchHz) {
    std::vector<float> out(Samples(seconds), 0.0f);
    // The ratios are not whole numbers, which gives a metallic bell sound rather than a plain
    // tone. The top one must stay below half the sample rate, 11025 Hz, so `pitchHz` should stay
    // under about 1230.
    static const std::array<float, 4> PARTIALS = {1.0f, 2.76f, 5.40f, 8.93f};
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = static_cast<float>(i) / RATE;
        float v = 0;
        for (size_t k = 0; k < PARTIALS.size(); ++k)
            v += tools::Sin(TAU * pitchHz * PARTIALS[k] * t) * tools::Exp(-t * (2.0f + 3.0f * static_cast<float>(k))) /
                 static_cast<float>(k + 1);
        out[i] = v * std::min(1.0f, t * 500.0f);
    }
    // Fading comes before scaling, so the peak is measured on the sound as it is finally heard.
    FadeEnds(out, 0.02f);
    Normalize(out, 0.7f);
    return out;
}

std::vector<float> Speech(std::uint32_t seed, float seconds, float pitchHz) {
    Rng rng(seed);
    std::vector<float> out(Samples(seconds), 0.0f);
    // Formant frequencies (F1, F2, F3) of five vowels.
    static const std::array<std::array<float, 3>, 5> VOWELS = {
        {{730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010}, {570, 840, 2410}, {300, 870, 2240}}};
    float t0 = 0.15f;
    // A syllable lasts less than 0.26 s and must start at least 0.3 s before the end, so none
    // wraps round to the beginning. Clips of 0.55 s or less stay silent.
    while (t0 < seconds - 0.4f) {
        // A phrase of three to seven syllables, its pitch falling towards its end.
        const int syllables = 3 + rng.Below(5);
        for (int s = 0; s < syllables && t0 < seconds - 0.3f; ++s) {
            const float length = 0.14f + rng.Uniform() * 0.12f;
            const auto& vowel = VOWELS[static_cast<size_t>(rng.Below(5))];
            const float f0 =
                pitchHz * (1.08f - 0.16f * static_cast<float>(s) / static_cast<float>(syllables)) * (0.95f + 0.1f * rng.Uniform());
            std::array<float, 24> amplitude{};
            // Each harmonic of the voice is weighted by its closeness to the three formants, which
            // is what makes a vowel recognisable. With f0 at 200 Hz, the fourth harmonic, 800 Hz,
            // lies 70 Hz from a first formant of 730, so d = 0.875 and that formant adds about
            // 0.57.
            for (size_t k = 0; k < amplitude.size(); ++k) {
                const float f = f0 * static_cast<float>(k + 1);
                float a = 0;
                for (size_t j = 0; j < 3; ++j) {
                    const float width = 80.0f + 40.0f * static_cast<float>(j);
                    const float d = (f - vowel[j]) / width;
                    a += (j == 0 ? 1.0f : 0.6f / static_cast<float>(j)) / (1.0f + d * d);
                }
                amplitude[k] = a;
            }
            const bool consonant = rng.Uniform() < 0.6f;
            // The noise seed is drawn even for a syllable without a consonant, so each syllable
            // uses the same number of draws.
            AddWrapped(out, t0, length, [&, seed2 = rng.Next()](float t) mutable {
                const float env = tools::Sin(HalfTurn(t, length));
                float v = 0;
                for (size_t k = 0; k < amplitude.size(); ++k) v += amplitude[k] * tools::Sin(TAU * f0 * static_cast<float>(k + 1) * t);
                // The consonant is a noise burst over the first 40 ms that fades linearly into the
                // vowel.
                if (consonant && t < 0.04f) {
                    seed2 = seed2 * 1664525u + 1013904223u;
                    v += 1.5f * (static_cast<float>(static_cast<std::int32_t>(seed2)) / 2147483648.0f) * (1.0f - t / 0.04f);
                }
                return v * env * 0.3f;
            });
            t0 += length + 0.03f + rng.Uniform() * 0.04f;
        }
        t0 += 0.25f + rng.Uniform() * 0.2f;
    }
    FadeEnds(out);
    Normalize(out, 0.75f);
    return out;
}

engine::Result<std::vector<std::uint8_t>> EncodeMp3(const std::vector<float>& samples, int kbps, const std::string& work,
                                                    const std::string& stem) {
    // Rejected here, before the encoder is called with nothing to encode.
    if (samples.empty()) return engine::MakeError("a sound needs samples");
    return tools::EncodeMp3(samples, {.sampleRate = SAMPLE_RATE, .kbps = kbps, .quality = 5}, work, stem);
}

}  // namespace contentgen
