/*
 * Reads colour strings by cutting them into two-digit hex pairs, one per channel.
 */
#include "module/host/ColorUtil.h"

#include <charconv>

#include "engine/core/Log.h"

namespace orvex {

namespace {

float Channel(std::string_view pair) {
    unsigned value = 0;
    auto [ptr, ec] = std::from_chars(pair.data(), pair.data() + pair.size(), value, 16);
    // The end check rejects half-read pairs: "1G" stops after the 1 and would otherwise give 1,
    // not 0.
    if (ec != std::errc() || ptr != pair.data() + pair.size()) value = 0;
    return static_cast<float>(value) / 255.0f;
}

}  // namespace

// For "#FFFFFF33" the alpha pair 33 is 51, and 51 / 255 gives 0.2.
engine::Vec4 ColorUtil::HexToColor(std::string_view hex, engine::Log& log) {
    while (!hex.empty() && hex.front() == '#') hex.remove_prefix(1);
    if (hex.size() == 8)
        return {Channel(hex.substr(0, 2)), Channel(hex.substr(2, 2)), Channel(hex.substr(4, 2)), Channel(hex.substr(6, 2))};
    if (hex.size() == 6) return {Channel(hex.substr(0, 2)), Channel(hex.substr(2, 2)), Channel(hex.substr(4, 2)), 1.0f};
    log.Error("Invalid hex color format. Please use either 6 or 8 characters.");
    return {1.0f, 1.0f, 1.0f, 1.0f};
}

}  // namespace orvex
