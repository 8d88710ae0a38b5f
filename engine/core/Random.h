#pragma once
// The engine's random source. Seedable, so a scenario run with the same seed repeats exactly.

#include <cstdint>
#include <random>

namespace engine {

class Random {
public:
    explicit Random(uint64_t seed = 1) : generator(seed) {}
    void Seed(uint64_t seed) { generator.seed(seed); }
    // An integer in [min, maxExclusive); min when the range is empty.
    int Range(int min, int maxExclusive);
    // A float in [min, max].
    float Range(float min, float max);
    // A float in [0, 1].
    float Value() { return Range(0.0f, 1.0f); }
    uint64_t Next() { return generator(); }

private:
    std::mt19937_64 generator;
};

}  // namespace engine
