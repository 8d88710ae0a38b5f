/*
 * Builds a small scene with a sound source, two animated objects and a plain one, and checks the
 * JSON that DumpScene reports for them. The scene is dumped twice, once at rest and once after
 * half a second of playback, so both the initial values and the moving ones are covered. Objects
 * are looked up in the dump by name, so the names must be unique within the scene.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/core/SceneDump.h"

using namespace engine;

namespace {

constexpr double DT = 0.1;

// Returns a copy of the first match. A missing name marks the test as failed but does not stop it,
// and the caller gets null JSON.
nlohmann::ordered_json ObjectNamed(const nlohmann::ordered_json& dump, const std::string& name) {
    for (const auto& o : dump["objects"])
        if (o["name"] == name) return o;
    ADD_FAILURE() << "no object " << name;
    return {};
}

// The clip has a name and a length but no curves, which is enough to follow its playback time.
std::shared_ptr<const AnimationClip> StillClip(const std::string& name, float length) {
    auto clip = std::make_shared<AnimationClip>();
    clip->name = name;
    clip->length = length;
    return clip;
}

TEST(SceneDump, ShowsTheObservableStateOfAudioAnimationAndAnimator) {
    Engine engine;
    auto sound = std::make_shared<AudioClip>();
    sound->name = "Sound/countdown";
    sound->sampleRate = 1000;
    // 5000 samples at 1000 per second last 5 s, so the source is still in its first pass when its
    // time is checked at 0.5 s.
    sound->samples.assign(5000, 0.0f);

    Object* speaker = engine.CreateObject("Speaker");
    auto* source = speaker->AddComponent<AudioSource>(AudioSourceDef{.clip = sound, .loop = true, .playOnAwake = false});
    Object* show = engine.CreateObject("Show");
    auto* animation = show->AddComponent<Animation>(AnimationDef{.defaultClip = "Fire", .playAutomatically = false});
    animation->AddClip(StillClip("Fire", 10));
    animation->AddClip(StillClip("Idle", 10));
    Object* figure = engine.CreateObject("Figure");
    figure->AddComponent<Animation>()->AddClip(StillClip("Walk", 1));
    figure->AddComponent<Animator>(AnimatorDef{.bools = {{.name = "walk", .clipWhenTrue = "Walk"}, {.name = "run"}}});
    engine.CreateObject("Plain");
    engine.Frame(DT);

    // At rest: the default clip at time 0, a stopped source with its clip.
    nlohmann::ordered_json dump = DumpScene(engine);
    // ordered_json compares keys in their stored order too, so this fixes the order of the fields
    // as well as their values.
    EXPECT_EQ(ObjectNamed(dump, "Speaker")["details"]["AudioSource"],
              nlohmann::ordered_json::parse(R"({"clip":"Sound/countdown","playing":false,"paused":false,"loop":true,"time":0.0})"));
    EXPECT_EQ(ObjectNamed(dump, "Show")["details"]["Animation"],
              nlohmann::ordered_json::parse(R"({"clip":"Fire","time":0.0,"playing":false})"));
    // An object with nothing to report has no details key at all, rather than an empty one.
    EXPECT_FALSE(ObjectNamed(dump, "Plain").contains("details"));

    source->Play();
    animation->Play("Idle");
    figure->GetComponent<Animator>()->SetBool("walk", true);
    // Five steps of 0.1 s bring both playback times to 0.5 s; the checks allow for rounding in the
    // sums.
    for (int i = 0; i < 5; ++i) engine.Frame(DT);

    dump = DumpScene(engine);
    const auto speakerState = ObjectNamed(dump, "Speaker")["details"]["AudioSource"];
    EXPECT_TRUE(speakerState["playing"].get<bool>());
    EXPECT_NEAR(speakerState["time"].get<double>(), 0.5, 1e-3);
    const auto showState = ObjectNamed(dump, "Show")["details"]["Animation"];
    EXPECT_EQ(showState["clip"], "Idle");
    EXPECT_TRUE(showState["playing"].get<bool>());
    EXPECT_NEAR(showState["time"].get<double>(), 0.5, 1e-3);
    // A parameter that was never set is still listed, with the value false.
    EXPECT_EQ(ObjectNamed(dump, "Figure")["details"]["Animator"],
              nlohmann::ordered_json::parse(R"({"parameters":{"walk":true,"run":false}})"));
    // The component list itself is unchanged.
    EXPECT_EQ(ObjectNamed(dump, "Figure")["components"], nlohmann::ordered_json::parse(R"(["Animation","Animator"])"));
}

}  // namespace
