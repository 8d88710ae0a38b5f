// Sounds as they arrive from the network: any bytes through the MP3 decoder.

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/audio/Audio.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto clip = engine::DecodeMp3(std::span<const uint8_t>(data, size), "fuzz");
    if (clip) (void)clip.Value()->Length();
    return 0;
}
