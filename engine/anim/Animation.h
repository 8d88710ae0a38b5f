#pragma once
// Animation: clips of keyframed poses, the Animation component that plays them by name, and the
// Animator that switches clips from bool parameters.
//
// A clip moves objects below the Animation component's object, each addressed by its path of
// child names ("" is the object itself, "Wheel/Hub" a grandchild). Clips advance with game time in
// the animation step of the frame (after tweens), so a pose written by a clip wins over a tween on
// the same object in the same frame.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace engine {

enum class WrapMode {
    Once,          // plays to the end, keeps the last pose and stops (time back to 0)
    Loop,          // starts again at the end
    PingPong,      // plays forward, then backward, and so on
    ClampForever,  // plays to the end and keeps playing the last pose
};

const char* WrapModeName(WrapMode mode);
std::optional<WrapMode> ParseWrapMode(const std::string& name);

enum class Interpolation { Linear, Step, CubicSpline };

// Keyframes of one vector property. For CubicSpline, values holds three entries per key: in
// tangent, value, out tangent (tangents per second).
struct Vec3Curve {
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;  // ascending, seconds
    std::vector<Vec3> values;
    Vec3 Evaluate(float time) const;
};

// Keyframes of a rotation; linear keys are blended along the shorter arc.
struct QuatCurve {
    Interpolation interpolation = Interpolation::Linear;
    std::vector<float> times;
    std::vector<Quat> values;
    Quat Evaluate(float time) const;
};

// The curves that move one object.
struct NodeCurves {
    std::string path;  // child names from the animated root, joined by "/"; "" for the root itself
    std::optional<Vec3Curve> position;
    std::optional<QuatCurve> rotation;
    std::optional<Vec3Curve> scale;
};

// An immutable clip, shared by every Animation that plays it.
struct AnimationClip {
    std::string name;
    float length = 0;  // seconds
    WrapMode wrapMode = WrapMode::Once;
    std::vector<NodeCurves> curves;

    // Writes the pose at `time` (seconds, not wrapped) into root and the objects below it. Paths
    // that name no object are skipped.
    void SampleAnimation(Object& root, float time) const;
    // The object each curve moves (null where its path names none), in the order of the curves.
    void FindTargets(Object& root, std::vector<Object*>& targets) const;
    // Writes the pose at `time` into targets found by FindTargets.
    void SampleTargets(const std::vector<Object*>& targets, float time) const;
    // The largest key time of all curves.
    float ComputeLength() const;
};

// One clip as played by one Animation component.
class AnimationState {
public:
    explicit AnimationState(std::shared_ptr<const AnimationClip> clip);

    const std::string& Name() const { return clip->name; }
    const std::shared_ptr<const AnimationClip>& Clip() const { return clip; }
    float Length() const { return clip->length; }
    float NormalizedTime() const { return clip->length > 0 ? time / clip->length : 0; }
    void SetNormalizedTime(float t) { time = t * clip->length; }

    float time = 0;   // seconds into the clip
    float speed = 1;  // 0 holds the pose; negative plays backward
    float weight = 1;
    bool enabled = false;  // playing
    WrapMode wrapMode;

    // Writes the clip's pose at `time` into root and the objects below it. The objects its
    // curves name are looked up again only after the scene's tree has changed.
    void Sample(Object& root, float time);

private:
    std::shared_ptr<const AnimationClip> clip;
    std::vector<Object*> targets;
    const Object* targetsRoot = nullptr;
    uint64_t targetsTree = 0;
};

struct AnimationDef {
    std::vector<std::shared_ptr<const AnimationClip>> clips;
    std::string defaultClip;        // the clip Play() plays
    bool playAutomatically = true;  // play the default clip when the object first starts
};

class Animation : public Component {
public:
    explicit Animation(AnimationDef def = {});

    std::string defaultClip;
    bool playAutomatically = true;

    void AddClip(std::shared_ptr<const AnimationClip> clip);
    void RemoveClip(const std::string& name);
    std::shared_ptr<const AnimationClip> GetClip(const std::string& name) const;
    std::vector<std::string> ClipNames() const;  // in the order they were added
    size_t ClipCount() const { return states.size(); }

    // Plays the default clip / the named clip and stops every other clip. A clip that is already
    // playing goes on from where it is; a stopped clip plays from its current time (0 unless set).
    // Returns false (and logs) for an unknown clip.
    bool Play();
    bool Play(const std::string& name);
    // Stops every clip / the named clip and rewinds it.
    void Stop();
    void Stop(const std::string& name);
    void Rewind(const std::string& name);
    bool IsPlaying() const;
    bool IsPlaying(const std::string& name) const;
    // Applies the current pose of every playing clip at once (after changing time or speed).
    void Sample();

    // The state of a clip (time, speed, wrap mode), or null.
    AnimationState* State(const std::string& name);
    const AnimationState* State(const std::string& name) const;
    AnimationState* operator[](const std::string& name) { return State(name); }

    // Advances the playing clips by dt seconds of game time and applies their poses (the animation
    // system does this once a frame).
    void Advance(float dt);

    // clip (the playing clip; when none plays, the default clip, or null), time (seconds into
    // that clip), playing.
    void Describe(nlohmann::ordered_json& state) const override;

protected:
    void Awake() override;
    void Start() override;

private:
    std::vector<std::unique_ptr<AnimationState>> states;
};

// An animator parameter and the clips it selects on the Animation component of the same object:
// when the bool turns true the first clip plays, when it turns false the second one plays (an
// empty name stops the clips instead). When the animator starts, the clip of each parameter's
// starting value plays; a starting value without a clip leaves the Animation alone.
struct AnimatorBool {
    std::string name;
    bool defaultValue = false;
    std::string clipWhenTrue;
    std::string clipWhenFalse;
};

struct AnimatorDef {
    std::vector<AnimatorBool> bools;
};

class Animator : public Component, public AnimatorDef {
public:
    explicit Animator(AnimatorDef def = {});

    // Sets a bool parameter; an unknown parameter is logged and changes nothing.
    void SetBool(const std::string& name, bool value);
    bool GetBool(const std::string& name) const;
    bool HasParameter(const std::string& name) const;

    // parameters: every bool parameter with its current value, in declaration order.
    void Describe(nlohmann::ordered_json& state) const override;

protected:
    void Start() override;

private:
    void Apply(const AnimatorBool& parameter, bool value);
    std::map<std::string, bool> values;
};

// Advances every active Animation once a frame. Created by the first Animation.
class AnimationSystem : public EngineSystem {
public:
    explicit AnimationSystem(Engine& engine) : engine(engine) {}
    void OnFrame(FramePhase phase) override;

private:
    Engine& engine;
    std::vector<Animation*> animations;  // this frame's; storage kept between frames
};

}  // namespace engine
