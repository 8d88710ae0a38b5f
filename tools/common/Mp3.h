#pragma once
// MP3 encoding for the generators: mono PCM samples written to a 16-bit WAV file and encoded by
// the `lame` encoder at a constant bit rate, without replay-gain analysis, so the same samples
// give the same bytes on every run.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Result.h"

namespace tools {

struct Mp3Settings {
    int sampleRate = 44100;
    int kbps = 64;
    int quality = 2;  // lame's -q: 0 best … 9 fastest
};

// Encodes `samples` (-1..1, mono, at `settings.sampleRate`) through `<work>/<stem>.wav` and
// `<work>/<stem>.mp3`; both are removed again. `work` must exist and `stem` be unique among
// encodings that run at the same time.
engine::Result<std::vector<std::uint8_t>> EncodeMp3(const std::vector<float>& samples, const Mp3Settings& settings, const std::string& work,
                                                    const std::string& stem);

}  // namespace tools
