/*
 * Draws the entries of a deal and turns quota numbers and reset seconds into button texts. The
 * countdown text is built from ResetWholeSeconds, so a caller comparing whole seconds sees exactly
 * when the text changes.
 */
#include "module/treasure/TreasureRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>

#include "engine/core/Random.h"

namespace orvex {

std::vector<int> DrawDistinct(engine::Random& random, int n, int count) {
    std::vector<int> drawn;
    if (n <= 0 || count <= 0) return drawn;
    // Without this cap the loop below would never end, since only n different values exist.
    count = std::min(count, n);
    std::set<int> seen;
    while (static_cast<int>(drawn.size()) < count) {
        const int value = random.Range(0, n);
        // A repeated value is dropped and drawn again: 2, 2, 0 gives {2, 0}.
        if (seen.insert(value).second) drawn.push_back(value);
    }
    return drawn;
}

std::string GameCountText(const GameUserInfoBean& info) {
    // A total of 5 with 3 left gives "2/5"; 7 left of 5 gives "0/5".
    const int64_t used = std::max<int64_t>(0, info.gameDailyTotal - info.gameDailyQuota);
    return std::to_string(used) + "/" + std::to_string(info.gameDailyTotal);
}

float ClampResetSeconds(int64_t resetSec) {
    if (resetSec <= 0) return 0.0f;
    // Compared as integers, so a huge value is never converted to float.
    return resetSec >= static_cast<int64_t>(MAX_RESET_SECONDS) ? MAX_RESET_SECONDS : static_cast<float>(resetSec);
}

int64_t ResetWholeSeconds(float secondsLeft) {
    // Written so that NaN lands on 0: every comparison with it is false.
    const float shown = secondsLeft > 0.0f ? std::min(secondsLeft, MAX_RESET_SECONDS) : 0.0f;
    // nearbyint follows the default rounding mode: to nearest, halves to even.
    return static_cast<int64_t>(std::nearbyint(shown));
}

std::string ResetTimeText(float secondsLeft) {
    // Rounding comes before the split, so 59.6 shows as 01:00 and not 00:60. 3725 seconds shows as
    // 01:02:05.
    const int64_t whole = ResetWholeSeconds(secondsLeft);
    const int64_t hours = whole / 3600 % 24;
    const int64_t minutes = whole / 60 % 60;
    const int64_t seconds = whole % 60;
    char text[32];
    if (hours > 0)
        std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(hours), static_cast<long long>(minutes),
                      static_cast<long long>(seconds));
    else if (minutes > 0)
        std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(seconds));
    else
        std::snprintf(text, sizeof text, "00:%02lld", static_cast<long long>(seconds));
    return std::string(text) + " 后重置";
}

}  // namespace orvex
