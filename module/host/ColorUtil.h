#pragma once
// Colours of the screens are written as hex strings ("#006EE0", "#FFFFFF33").

#include <string_view>

#include "engine/math/EngineMath.h"

namespace engine {
class Log;
}

namespace orvex {

struct ColorUtil {
    // "#RRGGBB" or "#RRGGBBAA" (any number of leading '#') to RGBA in [0, 1]. Any other length logs
    // "Invalid hex color format. Please use either 6 or 8 characters." and gives opaque white; a pair
    // that is not hexadecimal reads as 0.
    static engine::Vec4 HexToColor(std::string_view hex, engine::Log& log);
};

}  // namespace orvex
