/*
 * Runs timed changes of an object's position, rotation or scale. Starting a tween records the
 * object's current value and appends an entry; Advance then blends every live entry from that
 * start towards its goal. Ending a tween only sets its killed flag, and Advance erases flagged
 * entries in one pass before it runs completion callbacks.
 */
#include "engine/tween/Tween.h"

#include <algorithm>

#include "engine/core/Object.h"

namespace engine {

float ApplyEase(Ease ease, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // The two halves meet at t = 0.5, where both give 0.5; t = 0.25 gives 0.125 and t = 0.75
        // gives 0.875.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    }
    return t;
}

TweenId Tweens::Add(Tween tween) {
    // Ids count up from 1, so the placeholder 0 set by the callers never names a stored tween.
    tween.id = nextId++;
    tweens.push_back(std::move(tween));
    return tweens.back().id;
}

TweenId Tweens::Move(Object& target, const Vec3& to, float duration, TweenOptions options) {
    Tween t{.id = 0, .target = target.GetHandle(), .property = Property::Position};
    // The start is read in the space the tween will write in, and before options is moved from
    // below.
    t.fromVec = options.space == TweenSpace::World ? target.Position() : target.LocalPosition();
    t.toVec = to;
    t.duration = duration;
    t.options = std::move(options);
    return Add(std::move(t));
}

TweenId Tweens::Rotate(Object& target, const Vec3& toDegrees, float duration, TweenOptions options) {
    return RotateTo(target, EulerToQuat(toDegrees), duration, std::move(options));
}

TweenId Tweens::RotateTo(Object& target, const Quat& to, float duration, TweenOptions options) {
    Tween t{.id = 0, .target = target.GetHandle(), .property = Property::Rotation};
    t.fromRot = options.space == TweenSpace::World ? target.Rotation() : target.LocalRotation();
    t.toRot = to;
    t.duration = duration;
    t.options = std::move(options);
    return Add(std::move(t));
}

TweenId Tweens::Scale(Object& target, const Vec3& to, float duration, TweenOptions options) {
    Tween t{.id = 0, .target = target.GetHandle(), .property = Property::Scale};
    // Scale is read and written locally whatever options.space says.
    t.fromVec = target.LocalScale();
    t.toVec = to;
    t.duration = duration;
    t.options = std::move(options);
    return Add(std::move(t));
}

void Tweens::Kill(TweenId id) {
    // The entry still counts in Count() until the next Advance, but IsRunning is false at once and
    // onComplete will not run.
    for (auto& t : tweens)
        if (t.id == id) t.killed = true;
}

void Tweens::KillAll(const Object& target) {
    for (auto& t : tweens)
        if (t.target.Get() == &target) t.killed = true;
}

bool Tweens::IsRunning(TweenId id) const {
    return std::any_of(tweens.begin(), tweens.end(), [&](const Tween& t) { return t.id == id && !t.killed; });
}

void Tweens::Advance(float deltaTime) {
    // Completion callbacks may start new tweens: walk the ones that exist now, by index.
    std::vector<std::function<void()>> completed;
    const size_t count = tweens.size();
    for (size_t i = 0; i < count; ++i) {
        Tween& t = tweens[i];
        if (t.killed) continue;
        Object* obj = t.target.Get();
        if (!obj) {
            t.killed = true;
            continue;
        }
        t.elapsed += deltaTime;
        // A zero or negative duration skips the division and finishes on the first Advance. With
        // duration 2 and elapsed 0.5, linear is 0.25, which OutQuad turns into 0.4375.
        const float linear = t.duration <= 0 ? 1.0f : std::min(1.0f, t.elapsed / t.duration);
        const float k = ApplyEase(t.options.ease, linear);
        const bool world = t.options.space == TweenSpace::World;
        switch (t.property) {
            case Property::Position: {
                const Vec3 v = glm::mix(t.fromVec, t.toVec, k);
                world ? obj->SetPosition(v) : obj->SetLocalPosition(v);
                break;
            }
            case Property::Rotation: {
                // slerp takes the shorter arc, so a goal of 270 degrees about one axis from 0
                // turns 90 degrees the other way.
                const Quat q = glm::slerp(t.fromRot, t.toRot, k);
                world ? obj->SetRotation(q) : obj->SetLocalRotation(q);
                break;
            }
            case Property::Scale: obj->SetLocalScale(glm::mix(t.fromVec, t.toVec, k)); break;
        }
        if (linear >= 1.0f) {
            t.killed = true;
            if (t.options.onComplete) completed.push_back(std::move(t.options.onComplete));
        }
    }
    // Erasing first means a callback sees its own tween as finished, and tweens it starts wait for
    // the next Advance.
    std::erase_if(tweens, [](const Tween& t) { return t.killed; });
    for (auto& fn : completed) fn();
}

}  // namespace engine
