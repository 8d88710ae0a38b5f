#pragma once
// Small helpers the floor-placed controllers share: the content names they look for are substrings
// of object names ("Text", "Planet", "Gold", "NewBlueprint", …), turns are yaws, and a finger that
// lifted or was taken away ends a gesture the same way; the status line shows numbers in their
// shortest form.

#include <charconv>
#include <string>

#include "engine/input/Input.h"
#include "engine/math/EngineMath.h"

namespace orvex::placement {

inline bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

inline engine::Quat Yaw(float degrees) { return engine::EulerToQuat({0.0f, degrees, 0.0f}); }

inline bool EndedOrCanceled(const engine::Touch& t) {
    return t.phase == engine::TouchPhase::Ended || t.phase == engine::TouchPhase::Canceled;
}

// A number as the status line shows it: the shortest text that reads back as the same float.
inline std::string NumberText(float value) {
    if (value == 0.0f) value = 0.0f;  // no "-0"
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return ec == std::errc() ? std::string(buffer, end) : std::string();
}

}  // namespace orvex::placement
