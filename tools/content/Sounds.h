#pragma once
// Sounds of the sample content, synthesised as mono PCM and encoded to MP3 by the `lame`
// encoder at a constant bit rate: background music, firing sounds, action sounds, a chime, and
// speech-like narrations and spoken questions (voiced syllables shaped by vowel formants). A
// sound is drawn from a seed, so it comes out the same on every run.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace contentgen {

inline constexpr int SAMPLE_RATE = 22050;

// A looping tune of whole bars: plucked pentatonic melody over bass and a soft pad.
struct MusicStyle {
    std::uint32_t seed = 1;
    float rootHz = 220.0f;
    float beatsPerMinute = 96.0f;
    int bars = 4;             // of four beats
    float brightness = 0.5f;  // 0 soft … 1 bright plucks
};
std::vector<float> Music(const MusicStyle& style);

// Launch thumps, bangs and crackle, looping (`seconds` long).
std::vector<float> FireworkBangs(float seconds);
// The hiss and sputter of burning fuses, looping.
std::vector<float> BurningFuse(float seconds);
// Hooves and rolling wheels, looping.
std::vector<float> Hoofbeats(float seconds);
// A wooden creak under a rising and falling whoosh.
std::vector<float> TurnWhoosh(float seconds);
// A bell struck once.
std::vector<float> Chime(float seconds, float pitchHz = 880.0f);
// Speech-like syllables in phrases, at a voice pitch around `pitchHz`.
std::vector<float> Speech(std::uint32_t seed, float seconds, float pitchHz = 200.0f);

// Encodes samples (-1..1, mono, SAMPLE_RATE) at `kbps` through a WAV file `<work>/<stem>.wav`
// and `lame`; the temporary files are removed again. `work` must exist and `stem` be unique
// among encodings that run at the same time.
engine::Result<std::vector<std::uint8_t>> EncodeMp3(const std::vector<float>& samples, int kbps, const std::string& work,
                                                    const std::string& stem);

}  // namespace contentgen
