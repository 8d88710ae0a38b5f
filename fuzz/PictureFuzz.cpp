// Pictures as they arrive from the network or inside packages: any bytes through the one picture
// decoder; a small decoded picture is encoded again as PNG (the photo path) and read back.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "engine/io/Io.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto image = engine::io::DecodeImage(std::span<const uint8_t>(data, size));
    if (!image) return 0;
    // Large pictures cost their decoding already; the round trip is checked on small ones.
    if (std::int64_t(image.Value().width) * image.Value().height > 512 * 512) return 0;
    auto png = engine::io::EncodePng(image.Value());
    if (!png) return 0;
    auto again = engine::io::DecodeImage(png.Value());
    // What the decoder produced, the encoder must be able to hand back unchanged.
    if (!again || again.Value().width != image.Value().width || again.Value().height != image.Value().height ||
        again.Value().pixels != image.Value().pixels)
        std::abort();
    return 0;
}
