#pragma once
// Tweens: move, rotate and scale an object over a duration of game time. Several tweens may run
// at once, on one object or many. A tween whose object is destroyed ends silently.

#include <functional>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/EngineMath.h"

namespace engine {

class Object;

enum class Ease { Linear, OutQuad, InOutQuad, InQuad };
enum class TweenSpace { Local, World };

struct TweenOptions {
    Ease ease = Ease::OutQuad;
    TweenSpace space = TweenSpace::Local;
    // Runs once when the tween reaches its end (not when it is killed or its object goes).
    std::function<void()> onComplete;
};

using TweenId = unsigned long long;

float ApplyEase(Ease ease, float t);

class Tweens {
public:
    TweenId Move(Object& target, const Vec3& to, float duration, TweenOptions options = {});
    // Rotates to the given Euler degrees (engine convention) along the shortest way.
    TweenId Rotate(Object& target, const Vec3& toDegrees, float duration, TweenOptions options = {});
    TweenId RotateTo(Object& target, const Quat& to, float duration, TweenOptions options = {});
    TweenId Scale(Object& target, const Vec3& to, float duration, TweenOptions options = {});
    void Kill(TweenId id);
    // Ends every tween on the object, leaving it where it is.
    void KillAll(const Object& target);
    bool IsRunning(TweenId id) const;
    size_t Count() const { return tweens.size(); }

    // Called by the frame loop with the frame's time step.
    void Advance(float deltaTime);

private:
    enum class Property { Position, Rotation, Scale };
    struct Tween {
        TweenId id;
        Handle<Object> target;
        Property property;
        Vec3 fromVec{0.0f}, toVec{0.0f};
        Quat fromRot{1, 0, 0, 0}, toRot{1, 0, 0, 0};
        float duration = 0;
        float elapsed = 0;
        TweenOptions options;
        bool killed = false;
    };
    TweenId Add(Tween tween);
    std::vector<Tween> tweens;
    TweenId nextId = 1;
};

}  // namespace engine
