#pragma once
// The engine's math: glm types, and the Euler convention of the scene graph.
//
// Euler convention: a rotation given as (x, y, z) degrees is applied as roll about z first, then
// pitch about x, then yaw about y (q = yaw * pitch * roll). Angles read back from a rotation are
// reported in [0, 360).

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr float PI = 3.14159265358979323846f;
inline constexpr float DEG2RAD = PI / 180.0f;
inline constexpr float RAD2DEG = 180.0f / PI;

// Rotation from Euler degrees in the engine's convention (z, then x, then y).
Quat EulerToQuat(const Vec3& degrees);
// Euler degrees of a rotation in the engine's convention, each component in [0, 360).
Vec3 QuatToEuler(const Quat& rotation);
// An angle in degrees moved into [0, 360).
float Repeat360(float degrees);
// The signed difference b - a in degrees, in (-180, 180].
float DeltaAngle(float a, float b);

// The engine's approximate float comparison: equal within a millionth of the larger magnitude
// (and within the smallest representable difference near zero).
inline bool Approximately(float a, float b) {
    const float larger = glm::max(glm::abs(a), glm::abs(b));
    return glm::abs(b - a) < glm::max(1e-6f * larger, 8.0f * 1.401298e-45f);
}

// World-space axes of the engine: y up, z forward, x right (left-handed, as the content is made).
inline constexpr Vec3 VEC_UP{0, 1, 0};
inline constexpr Vec3 VEC_FORWARD{0, 0, 1};
inline constexpr Vec3 VEC_RIGHT{1, 0, 0};

}  // namespace engine
