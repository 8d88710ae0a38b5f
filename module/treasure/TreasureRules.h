#pragma once
// The arithmetic of a treasure round, kept apart from the scene so that it reads (and is tested)
// on its own: the drawing rule every deal uses, the coin value a box gets from the round's
// brackets, and the two texts of the start button (rounds used today, time to the quota reset).

#include <cstdint>
#include <string>
#include <vector>

#include "module/records/TreasureRecords.h"

namespace engine {
class Random;
}

namespace orvex {

// Draws `count` distinct numbers from 0 ... n - 1, uniformly, in the order they were first drawn.
// Asked for more than n numbers it draws all n (the caller logs that the content is short).
std::vector<int> DrawDistinct(engine::Random& random, int n, int count);

// The coins of deal entry `entry`: `perGoldCoinNum` of the first bracket at which the running sum
// of `boxNum` exceeds `entry`; 0 past the last bracket. Counts add up as 32-bit integers.
template <class Bracket>
int32_t BracketValue(const std::vector<Bracket>& brackets, int entry) {
    int32_t sum = 0;
    for (const Bracket& bracket : brackets) {
        sum += static_cast<int32_t>(bracket.boxNum);
        if (sum > entry) return static_cast<int32_t>(bracket.perGoldCoinNum);
    }
    return 0;
}

// "u/t": rounds used today out of rounds allowed (u never below 0).
std::string GameCountText(const GameUserInfoBean& info);

// The longest wait the reset countdown shows: the quota resets daily, and the countdown shows
// hours within the day (23:59:59).
inline constexpr float MAX_RESET_SECONDS = 86399.0f;

// The gateway's `resetSec` as the countdown can show it: 0 to MAX_RESET_SECONDS; below is 0,
// beyond is the longest wait (logged by the caller).
float ClampResetSeconds(int64_t resetSec);

// The countdown under the start button: "hh:mm:ss 后重置", "mm:ss 后重置" or "00:ss 后重置", from
// seconds rounded to the nearest whole second (halves to even); hours within the day. Seconds
// outside 0 ... MAX_RESET_SECONDS (or not a number) show as the nearest end of that range.
std::string ResetTimeText(float secondsLeft);
// The whole seconds ResetTimeText shows for `secondsLeft`: the text changes only when they do.
int64_t ResetWholeSeconds(float secondsLeft);

}  // namespace orvex
