/*
 * Evaluates keyframed position, rotation and scale curves and writes the results as local
 * transforms to objects found from a root. A curve first checks that it has enough values, then
 * asks Locate for the key interval around the time, and holds, blends or splines across it.
 * Sampling has two steps: FindTargets resolves the paths and SampleTargets writes the poses, with
 * list and curves matched by index. A target list is therefore good only for the clip whose curves
 * it was made from.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"

namespace engine {

const char* WrapModeName(WrapMode mode) {
    switch (mode) {
        case WrapMode::Once: return "once";
        case WrapMode::Loop: return "loop";
        case WrapMode::PingPong: return "pingPong";
        case WrapMode::ClampForever: return "clampForever";
    }
    return "once";
}

std::optional<WrapMode> ParseWrapMode(const std::string& name) {
    // Compares against WrapModeName, so the spellings exist in one place; a new mode must also
    // join this list to be parsed.
    for (WrapMode m : {WrapMode::Once, WrapMode::Loop, WrapMode::PingPong, WrapMode::ClampForever})
        if (name == WrapModeName(m)) return m;
    return std::nullopt;
}

namespace {

// The key interval holding `time`: index of the key before it and the fraction towards the next.
struct Span {
    size_t index;
    float fraction;
    float duration;
};

Span Locate(const std::vector<float>& times, float time) {
    // Both ends give fraction 0, which callers take as "exactly this key", so they never read a
    // key past the last.
    if (times.size() < 2 || time <= times.front()) return {0, 0.0f, 0.0f};
    if (time >= times.back()) return {times.size() - 1, 0.0f, 0.0f};
    // Needs ascending times. With keys 0, 1, 3 and time 2 the first later key is 3, giving index
    // 1, fraction 0.5 and duration 2.
    const auto it = std::upper_bound(times.begin(), times.end(), time);
    const size_t i = static_cast<size_t>(it - times.begin()) - 1;
    const float duration = times[i + 1] - times[i];
    return {i, duration > 0 ? (time - times[i]) / duration : 0.0f, duration};
}

template <class T>
T Hermite(const T& p0, const T& m0, const T& p1, const T& m1, float t, float duration) {
    const float t2 = t * t, t3 = t2 * t;
    // Tangents are per second, so duration scales them to the 0 to 1 range of t. At t = 0.5 the
    // weights are 0.5 for each point and plus and minus 0.125 * duration for m0 and m1.
    return (2 * t3 - 3 * t2 + 1) * p0 + (t3 - 2 * t2 + t) * duration * m0 + (-2 * t3 + 3 * t2) * p1 + (t3 - t2) * duration * m1;
}

template <class T>
bool Malformed(const std::vector<float>& times, const std::vector<T>& values, Interpolation interpolation) {
    const size_t per = interpolation == Interpolation::CubicSpline ? 3 : 1;
    return times.empty() || values.size() < times.size() * per;
}

}  // namespace

Vec3 Vec3Curve::Evaluate(float time) const {
    if (Malformed(times, values, interpolation)) return values.empty() ? Vec3(0.0f) : values.front();
    const bool cubic = interpolation == Interpolation::CubicSpline;
    // A cubic key takes three values: in tangent, value, out tangent. Key 2 has its value at index
    // 7.
    auto value = [&](size_t i) { return cubic ? values[i * 3 + 1] : values[i]; };
    const Span s = Locate(times, time);
    if (s.fraction <= 0.0f || interpolation == Interpolation::Step) return value(s.index);
    if (cubic)
        return Hermite(value(s.index), values[s.index * 3 + 2], value(s.index + 1), values[(s.index + 1) * 3], s.fraction, s.duration);
    return glm::mix(value(s.index), value(s.index + 1), s.fraction);
}

Quat QuatCurve::Evaluate(float time) const {
    if (Malformed(times, values, interpolation)) return values.empty() ? Quat(1, 0, 0, 0) : values.front();
    const bool cubic = interpolation == Interpolation::CubicSpline;
    auto value = [&](size_t i) { return cubic ? values[i * 3 + 1] : values[i]; };
    const Span s = Locate(times, time);
    if (s.fraction <= 0.0f || interpolation == Interpolation::Step) return glm::normalize(value(s.index));
    if (cubic) {
        const Quat q =
            Hermite(value(s.index), values[s.index * 3 + 2], value(s.index + 1), values[(s.index + 1) * 3], s.fraction, s.duration);
        // The spline works on each component alone and does not keep unit length.
        return glm::normalize(q);
    }
    Quat a = value(s.index), b = value(s.index + 1);
    // q and -q are the same rotation; matching signs makes the blend follow the shorter arc.
    if (glm::dot(a, b) < 0) b = -b;
    return glm::normalize(glm::slerp(a, b, s.fraction));
}

void AnimationClip::FindTargets(Object& root, std::vector<Object*>& targets) const {
    targets.clear();
    // A path that finds nothing must still take its slot, or later targets would shift to the
    // wrong curves.
    for (const NodeCurves& c : curves) targets.push_back(c.path.empty() ? &root : root.Find(c.path));
}

void AnimationClip::SampleTargets(const std::vector<Object*>& targets, float time) const {
    // Writing poses changes no names or parents, so the targets found before the first write
    // are the ones each curve would find itself.
    for (size_t i = 0; i < curves.size() && i < targets.size(); ++i) {
        const NodeCurves& c = curves[i];
        Object* target = targets[i];
        if (!target) continue;
        if (c.position) target->SetLocalPosition(c.position->Evaluate(time));
        if (c.rotation) target->SetLocalRotation(c.rotation->Evaluate(time));
        if (c.scale) target->SetLocalScale(c.scale->Evaluate(time));
    }
}

void AnimationClip::SampleAnimation(Object& root, float time) const {
    std::vector<Object*> targets;
    FindTargets(root, targets);
    SampleTargets(targets, time);
}

float AnimationClip::ComputeLength() const {
    // Measured from time 0, not from the first key: keys from 2 to 5 give 5, and a clip without
    // keys gives 0.
    float end = 0;
    for (const NodeCurves& c : curves) {
        if (c.position && !c.position->times.empty()) end = std::max(end, c.position->times.back());
        if (c.rotation && !c.rotation->times.empty()) end = std::max(end, c.rotation->times.back());
        if (c.scale && !c.scale->times.empty()) end = std::max(end, c.scale->times.back());
    }
    return end;
}

}  // namespace engine
