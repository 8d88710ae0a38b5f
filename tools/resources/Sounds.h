#pragma once
// The app's sounds: short clips synthesised as mono PCM and encoded to MP3 by the `lame`
// encoder with fixed settings, so a clip's bytes are the same on every run.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tools/resources/NameList.h"

namespace resgen {

inline constexpr int SAMPLE_RATE = 44100;

// The clip of `sound` (a Kind::Sound entry): exactly `seconds` × SAMPLE_RATE samples in
// -1..1. Looping clips are rendered on a circle, so their end joins their start.
engine::Result<std::vector<float>> SynthesizeSound(const Resource& sound);

// Encodes mono samples at SAMPLE_RATE to MP3 (`kbps` constant bit rate), through a WAV file
// in `workDirectory`, which must exist; the temporary files are removed again.
engine::Result<std::vector<std::uint8_t>> EncodeMp3(const std::vector<float>& samples, int kbps, const std::string& workDirectory);

// The bit rate a sound is encoded at: music at 96 kbit/s, effects at 64.
int SoundBitRate(const Resource& sound);

std::vector<std::string> SoundLooks();

}  // namespace resgen
