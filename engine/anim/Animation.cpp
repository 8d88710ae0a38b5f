/*
 * Moves keyframed clips forward with game time and writes their poses onto objects, with an
 * optional set of bool parameters choosing which clip plays. Awake brings the system into being;
 * in the Animation phase it calls Advance on each enabled component, which moves the time of every
 * enabled state, wraps it and samples the clip. Bool changes reach the clips through Apply, which
 * calls Play or Stop on the same object's Animation. Play, Stop and Advance meet in each state's
 * enabled flag and time, so a change takes effect at the next Advance or explicit Sample.
 */
#include <algorithm>
#include <cmath>

#include "engine/anim/Animation.h"

#include <nlohmann/json.hpp>

#include "engine/core/SceneDump.h"

namespace engine {

namespace {

// The time at which a state's clip is sampled, given its wrap mode.
float SampleTime(const AnimationState& s) {
    const float len = s.Length();
    // A clip without length has one pose, at 0; returning here also keeps fmod from dividing by
    // zero, which would give NaN.
    if (len <= 0) return 0;
    switch (s.wrapMode) {
        case WrapMode::Loop: {
            // fmod keeps the sign of the time, so backward play needs the shift: with length 2, a
            // time of -0.5 becomes 1.5, and 5 becomes 1.
            float t = std::fmod(s.time, len);
            return t < 0 ? t + len : t;
        }
        case WrapMode::PingPong: {
            // One round trip is twice the length, and its second half is mirrored: with length 2,
            // a time of 3 samples at 1, and -0.5 becomes 3.5, then 0.5.
            float t = std::fmod(s.time, 2 * len);
            if (t < 0) t += 2 * len;
            return t <= len ? t : 2 * len - t;
        }
        case WrapMode::Once:
        case WrapMode::ClampForever: return std::clamp(s.time, 0.0f, len);
    }
    return 0;
}

}  // namespace

// The clip must not be null. wrapMode is declared before clip, so it is read from c before c is
// moved; it is this state's own copy, and changing it leaves the shared clip alone.
AnimationState::AnimationState(std::shared_ptr<const AnimationClip> c) : wrapMode(c->wrapMode), clip(std::move(c)) {
    // A clip first played in the middle of a walk finds its targets without allocating.
    targets.reserve(clip->curves.size());
}

// The parameter hides the member of the same name: callers pass a time already wrapped or clamped,
// while the member runs on.
void AnimationState::Sample(Object& root, float time) {
    const uint64_t tree = root.GetEngine().TreeVersion();
    // The targets are raw pointers, valid only for this root and tree version, so both must match
    // before they are used again.
    if (targetsRoot != &root || targetsTree != tree || targets.size() != clip->curves.size()) {
        clip->FindTargets(root, targets);
        targetsRoot = &root;
        targetsTree = tree;
    }
    clip->SampleTargets(targets, time);
}

// ---- Animation ----

Animation::Animation(AnimationDef def) : defaultClip(std::move(def.defaultClip)), playAutomatically(def.playAutomatically) {
    for (auto& clip : def.clips) AddClip(std::move(clip));
}

// A clip with a known name takes over that state's place in the order but starts afresh: stopped,
// at time 0 and speed 1. Pointers from State() to the replaced state dangle afterwards.
void Animation::AddClip(std::shared_ptr<const AnimationClip> clip) {
    if (!clip) return;
    for (auto& s : states)
        if (s->Name() == clip->name) {
            s = std::make_unique<AnimationState>(std::move(clip));
            return;
        }
    states.push_back(std::make_unique<AnimationState>(std::move(clip)));
}

void Animation::RemoveClip(const std::string& name) {
    states.erase(std::remove_if(states.begin(), states.end(), [&](const auto& s) { return s->Name() == name; }), states.end());
}

std::shared_ptr<const AnimationClip> Animation::GetClip(const std::string& name) const {
    const AnimationState* s = State(name);
    return s ? s->Clip() : nullptr;
}

std::vector<std::string> Animation::ClipNames() const {
    std::vector<std::string> names;
    for (const auto& s : states) names.push_back(s->Name());
    return names;
}

AnimationState* Animation::State(const std::string& name) {
    for (auto& s : states)
        if (s->Name() == name) return s.get();
    return nullptr;
}

const AnimationState* Animation::State(const std::string& name) const {
    for (const auto& s : states)
        if (s->Name() == name) return s.get();
    return nullptr;
}

bool Animation::Play() {
    // Without a default clip the earliest added one plays; with no clips at all the result is
    // false and nothing is logged.
    if (defaultClip.empty()) {
        if (states.empty()) return false;
        return Play(states.front()->Name());
    }
    return Play(defaultClip);
}

bool Animation::Play(const std::string& name) {
    // Looked up before anything is stopped, so an unknown name leaves the current clip playing.
    AnimationState* target = State(name);
    if (!target) {
        GetEngine().GetLog().Warning("Animation on '" + Owner().Name() + "': no clip named '" + name + "'");
        return false;
    }
    for (auto& s : states)
        if (s.get() != target && s->enabled) {
            s->enabled = false;
            s->time = 0;
        }
    target->enabled = true;
    return true;
}

// Only the states change; the objects keep the pose last written to them.
void Animation::Stop() {
    for (auto& s : states) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Stop(const std::string& name) {
    if (AnimationState* s = State(name)) {
        s->enabled = false;
        s->time = 0;
    }
}

void Animation::Rewind(const std::string& name) {
    if (AnimationState* s = State(name)) s->time = 0;
}

bool Animation::IsPlaying() const {
    return std::any_of(states.begin(), states.end(), [](const auto& s) { return s->enabled; });
}

bool Animation::IsPlaying(const std::string& name) const {
    const AnimationState* s = State(name);
    return s && s->enabled;
}

void Animation::Sample() {
    for (auto& s : states)
        if (s->enabled) s->Sample(Owner(), SampleTime(*s));
}

void Animation::Advance(float dt) {
    // Poses are written after all times moved, in clip order; handlers of nothing run here, so the
    // walk over states is safe.
    for (auto& s : states) {
        if (!s->enabled) continue;
        // The stored time is not wrapped, so a looping clip's time grows past its length and
        // SampleTime folds it on each read.
        s->time += dt * s->speed;
        const float len = s->Length();
        // With length 2, a step from 1.95 by 0.1 gives 2.05: the pose at exactly 2 is written,
        // then the state stops. Backward play ends at 0, so a Once clip with negative speed must
        // first be given a time above 0, or its first step ends it.
        if (s->wrapMode == WrapMode::Once && ((s->speed >= 0 && s->time >= len) || (s->speed < 0 && s->time <= 0))) {
            // The last pose stays on the objects; the state stops and rewinds.
            s->Sample(Owner(), s->speed >= 0 ? len : 0.0f);
            s->enabled = false;
            s->time = 0;
            continue;
        }
        s->Sample(Owner(), SampleTime(*s));
    }
}

// Called for its side effect: the first use creates the system whose OnFrame drives Advance.
void Animation::Awake() { GetEngine().System<AnimationSystem>(); }

void Animation::Start() {
    // A clip already started, by an Animator's Start for instance, is not replaced by the default
    // one.
    if (playAutomatically && !IsPlaying() && (!defaultClip.empty() || !states.empty())) Play();
}

// ---- Animator ----

Animator::Animator(AnimatorDef def) : AnimatorDef(std::move(def)) {
    for (const AnimatorBool& b : bools) values[b.name] = b.defaultValue;
}

bool Animator::HasParameter(const std::string& name) const { return values.count(name) != 0; }

void Animation::Describe(nlohmann::ordered_json& state) const {
    const AnimationState* current = nullptr;
    for (const auto& s : states)
        if (s->enabled) {
            current = s.get();
            break;
        }
    if (!current && !defaultClip.empty()) current = State(defaultClip);
    if (current) {
        state["clip"] = current->Name();
        state["time"] = DumpNumber(current->time);
    } else {
        state["clip"] = nullptr;
        state["time"] = 0.0;
    }
    state["playing"] = IsPlaying();
}

void Animator::Describe(nlohmann::ordered_json& state) const {
    // Made an object explicitly, so that an animator without parameters gives {} and not null.
    nlohmann::ordered_json parameters = nlohmann::ordered_json::object();
    for (const AnimatorBool& b : bools) parameters[b.name] = GetBool(b.name);
    state["parameters"] = std::move(parameters);
}

bool Animator::GetBool(const std::string& name) const {
    auto it = values.find(name);
    return it != values.end() && it->second;
}

void Animator::SetBool(const std::string& name, bool value) {
    auto it = values.find(name);
    if (it == values.end()) {
        GetEngine().GetLog().Warning("Animator on '" + Owner().Name() + "': parameter '" + name + "' does not exist");
        return;
    }
    // Setting the current value again does nothing, so a clip that has ended or been stopped is
    // not played again.
    if (it->second == value) return;
    it->second = value;
    for (const AnimatorBool& b : bools)
        if (b.name == name) Apply(b, value);
}

void Animator::Apply(const AnimatorBool& parameter, bool value) {
    Animation* animation = Owner().GetComponent<Animation>();
    // Without an Animation on the object the parameter still keeps its new value; just no clip
    // changes.
    if (!animation) return;
    const std::string& clip = value ? parameter.clipWhenTrue : parameter.clipWhenFalse;
    if (clip.empty())
        animation->Stop();
    else
        animation->Play(clip);
}

void Animator::Start() {
    // The clip of each parameter's starting value; a value without a clip leaves the Animation as
    // it starts (its default clip may play automatically).
    for (const AnimatorBool& b : bools) {
        // Play stops the other clips, so when several parameters have a starting clip, the last
        // one declared wins.
        const bool value = GetBool(b.name);
        if (!(value ? b.clipWhenTrue : b.clipWhenFalse).empty()) Apply(b, value);
    }
}

// ---- system ----

void AnimationSystem::OnFrame(FramePhase phase) {
    // Time must move in one phase only, or clips would run too fast.
    if (phase != FramePhase::Animation) return;
    const float dt = engine.DeltaTime();
    // Collected animations are on shown objects and not being destroyed; advancing one runs no
    // handlers, so that holds for the whole walk and only the enabled flag is left to ask.
    engine.CollectObjectsOfType(animations);
    for (Animation* a : animations)
        if (a->IsEnabled()) a->Advance(dt);
}

}  // namespace engine
