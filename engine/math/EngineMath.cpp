#include "engine/math/EngineMath.h"

#include <cmath>

namespace engine {

Quat EulerToQuat(const Vec3& degrees) {
    const Quat pitch = glm::angleAxis(degrees.x * DEG2RAD, VEC_RIGHT);
    const Quat yaw = glm::angleAxis(degrees.y * DEG2RAD, VEC_UP);
    const Quat roll = glm::angleAxis(degrees.z * DEG2RAD, VEC_FORWARD);
    return glm::normalize(yaw * pitch * roll);
}

float Repeat360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    if (r < 0) r += 360.0f;
    // Values a hair under 360 after rounding read as 0 so a full turn reports 0.
    if (r >= 360.0f - 1e-4f) r = 0.0f;
    return r;
}

float DeltaAngle(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

Vec3 QuatToEuler(const Quat& rotationIn) {
    // Decompose R = Ry(yaw) * Rx(pitch) * Rz(roll).
    const Quat q = glm::normalize(rotationIn);
    const glm::mat3 m = glm::mat3_cast(q);
    // glm is column-major: m[col][row]. Element (row r, col c) = m[c][r].
    auto at = [&](int r, int c) { return m[c][r]; };
    float pitch, yaw, roll;
    const float sinPitch = -at(1, 2);
    if (std::fabs(sinPitch) < 0.99999f) {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(at(0, 2), at(2, 2));
        roll = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Gimbal lock: put everything into yaw.
        pitch = sinPitch > 0 ? PI / 2 : -PI / 2;
        yaw = std::atan2(-at(2, 0), at(0, 0));
        roll = 0;
    }
    return {Repeat360(pitch * RAD2DEG), Repeat360(yaw * RAD2DEG), Repeat360(roll * RAD2DEG)};
}

}  // namespace engine
