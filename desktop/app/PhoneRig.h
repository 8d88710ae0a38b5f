#pragma once
// The phone held in the simulated room: where the AR camera is and where it looks. The host moves
// it with keys and the mouse and hands the pose to the module each frame (orvex_set_device_pose).
//
// Keys: W/S walk forward and back, A/D step left and right, R/F raise and lower the phone, arrow keys
// turn (left, right) and tilt (up, down); the middle mouse button (or Ctrl with the left one) drags
// the view. Home puts the phone back where a session starts.

#include <glm/glm.hpp>

namespace desktop::app {

struct RigInput {
    bool forward = false, back = false, left = false, right = false, up = false, down = false;
    bool turnLeft = false, turnRight = false, tiltUp = false, tiltDown = false;
};

class PhoneRig {
public:
    static constexpr float WALK_SPEED = 1.0f;    // metres per second
    static constexpr float TURN_SPEED = 60.0f;   // degrees per second
    static constexpr float DRAG_DEGREES = 0.2f;  // per pixel of mouse drag
    // The phone stays inside the default room (8 m square, walls 2.8 m high), a little off the walls.
    static constexpr float ROOM_HALF = 3.7f;
    static constexpr float MIN_HEIGHT = 0.2f, MAX_HEIGHT = 2.6f;

    // Where a session starts: 1.5 m up in the middle of the room, looking ahead 45 degrees down.
    glm::vec3 position{0.0f, 1.5f, 0.0f};
    float yaw = 0.0f;     // degrees about the vertical, 0 looks along +z
    float pitch = 45.0f;  // degrees, positive looks down

    void Update(const RigInput& input, double dt);
    // A drag of the view by this many pixels (right and down positive).
    void Look(float dx, float dy);
    void Reset() { *this = PhoneRig(); }
    bool MovedSince(const PhoneRig& other) const { return position != other.position || yaw != other.yaw || pitch != other.pitch; }
};

}  // namespace desktop::app
