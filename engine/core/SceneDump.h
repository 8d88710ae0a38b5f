#pragma once
// The scene dump: every object of the current scene and of the persistent root, depth first in child
// order, with its pose and components. The format is documented in docs/scenarios.md.

#include <nlohmann/json.hpp>

namespace engine {

class Engine;

nlohmann::ordered_json DumpScene(const Engine& engine);

// A number rounded for dumps: stable text across runs, no negative zero.
double DumpNumber(double value, int decimals = 4);

}  // namespace engine
