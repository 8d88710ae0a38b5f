#include "engine/core/Random.h"

namespace engine {

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Modulo over 64 bits keeps the same sequence on every platform (unlike distributions).
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(maxExclusive) - min);
    return min + static_cast<int>(generator() % span);
}

float Random::Range(float min, float max) {
    const double unit = static_cast<double>(generator() >> 11) * (1.0 / 9007199254740991.0);
    return static_cast<float>(min + (max - min) * unit);
}

}  // namespace engine
