#pragma once
// The scene dump: every object of the current scene and of the persistent root, depth first in child
// order, with its pose and components. The format is documented in docs/scenarios.md.

#include <string>

#include <nlohmann/json.hpp>

#include "engine/math/EngineMath.h"

namespace engine {

class Engine;

nlohmann::ordered_json DumpScene(const Engine& engine);

// A number rounded for dumps: stable text across runs, no negative zero.
double DumpNumber(double value, int decimals = 4);
// [x, y, z] rounded as DumpNumber does.
nlohmann::ordered_json DumpVec(const Vec3& v);
// "#RRGGBBAA", each channel clamped to [0, 1] (the UI dump's colour form).
std::string DumpColor(const Vec4& color);

}  // namespace engine
