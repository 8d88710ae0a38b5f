/*
 * Moves and turns the simulated phone from held keys and mouse drags. Both paths change the same
 * yaw and pitch under the same limits, and walking follows the yaw already updated in that step.
 */
#include "desktop/app/PhoneRig.h"

#include <algorithm>
#include <cmath>

namespace desktop::app {

namespace {

float Wrap360(float degrees) {
    // fmod keeps the sign, so -10 stays -10 and becomes 350 on the next line.
    degrees = std::fmod(degrees, 360.0f);
    return degrees < 0 ? degrees + 360.0f : degrees;
}

}  // namespace

void PhoneRig::Update(const RigInput& in, double dt) {
    const float step = static_cast<float>(dt);
    yaw = Wrap360(yaw + TURN_SPEED * step * (static_cast<float>(in.turnRight) - static_cast<float>(in.turnLeft)));
    pitch = std::clamp(pitch + TURN_SPEED * step * (static_cast<float>(in.tiltDown) - static_cast<float>(in.tiltUp)), -80.0f, 89.0f);
    const float radians = yaw * 3.14159265f / 180.0f;
    // Walking stays level whatever the tilt; +z is ahead at yaw 0, +x to the right.
    const glm::vec3 ahead(std::sin(radians), 0.0f, std::cos(radians));
    const glm::vec3 rightward(std::cos(radians), 0.0f, -std::sin(radians));
    glm::vec3 move = ahead * (static_cast<float>(in.forward) - static_cast<float>(in.back)) +
                     rightward * (static_cast<float>(in.right) - static_cast<float>(in.left));
    // Without normalizing, walking diagonally would be about 1.41 times as fast; the length check
    // avoids dividing by zero when keys cancel out. Height is set afterwards and so keeps its own
    // full speed.
    if (glm::length(move) > 0) move = glm::normalize(move) * WALK_SPEED * step;
    move.y = WALK_SPEED * step * (static_cast<float>(in.up) - static_cast<float>(in.down));
    position += move;
    position.x = std::clamp(position.x, -ROOM_HALF, ROOM_HALF);
    position.z = std::clamp(position.z, -ROOM_HALF, ROOM_HALF);
    position.y = std::clamp(position.y, MIN_HEIGHT, MAX_HEIGHT);
}

void PhoneRig::Look(float dx, float dy) {
    // At yaw 355, a drag of 50 pixels to the right adds 10 degrees and wraps to 5.
    yaw = Wrap360(yaw + dx * DRAG_DEGREES);
    pitch = std::clamp(pitch + dy * DRAG_DEGREES, -80.0f, 89.0f);
}

}  // namespace desktop::app
