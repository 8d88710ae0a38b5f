// The generated packages as the experiences use them: opened and copied by the engine, with
// their clips played — the open animation of one palace box opens that box only, actions move
// the showcase model, a show bursts when its default clip plays, transmit points spin.

#include <gtest/gtest.h>

#include <filesystem>

#include "GltfPackage.h"
#include "engine/assets/Assets.h"

namespace contenttest {
namespace {

using engine::Animation;
using engine::Object;

// Holds a share of the package next to the root, so that the package stays open while a test uses
// the copy.
struct Copy {
    std::shared_ptr<const engine::AssetPackage> package;
    Object* root = nullptr;
};

// Problems are recorded with EXPECT because ASSERT cannot be used in a function that returns a
// value. The root is null after a failure, so each caller asserts it before going on.
Copy Instantiate(engine::Engine& engine, const std::string& relative) {
    auto opened = engine::OpenAssetPackage(std::filesystem::path(ContentDir()) / relative);
    EXPECT_TRUE(opened.Ok()) << relative << ": " << (opened.Ok() ? "" : opened.ErrorMessage());
    if (!opened.Ok()) return {};
    Copy c{opened.Value(), nullptr};
    c.root = c.package->Instantiate(engine, 0);
    EXPECT_NE(c.root, nullptr) << relative;
    return c;
}

// w is the cosine of half the angle, and both 1 and -1 mean no rotation, hence the outer absolute
// value. The tolerance of 0.001 ignores turns below about 5 degrees. A whole turn also counts as
// not turned.
bool Turned(const Object& o) { return std::fabs(std::fabs(o.LocalRotation().w) - 1.0f) > 1e-3f; }

TEST(ContentInTheEngine, OpeningOnePalaceBoxLiftsItsOwnLidOnly) {
    engine::Engine engine;
    const Copy palace = Instantiate(engine, "treasure/palace_android.glb");
    ASSERT_NE(palace.root, nullptr);
    std::vector<Object*> boxes;
    // Only direct children that contain a "NewBlueprint" are boxes; other parts of the palace are
    // passed over.
    for (const auto& child : palace.root->Children())
        if (child->Find("NewBlueprint")) boxes.push_back(child.get());
    ASSERT_EQ(boxes.size(), 48u);
    // The lid is the second child of the blueprint, so the index depends on the order of the
    // children in the package.
    auto lidOf = [](Object* box) { return box->Find("NewBlueprint")->GetChild(1); };
    // The first box, one from the middle and the last, so that a clip tied to one fixed box would
    // show.
    for (Object* box : {boxes.front(), boxes[17], boxes.back()}) {
        SCOPED_TRACE(box->Name());
        auto* open = lidOf(box)->GetComponentInChildren<Animation>(true);
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->Play("OpenAnimation"));
        // The clip is moved on by hand, so the test needs no engine frames and no real time.
        open->Advance(2.0f);
        EXPECT_TRUE(Turned(*open->Owner().Find("LidMesh")->Parent())) << "the lid has swung open";
    }
    // These two were never played. One is the neighbour of the first box, and a clip that reached
    // into another box by name could have turned their lids.
    for (Object* other : {boxes[1], boxes[30]}) EXPECT_FALSE(Turned(*lidOf(other)->Find("LidPivot"))) << other->Name();
}

TEST(ContentInTheEngine, ShowcaseActionsMoveTheModelAndTextsCarryTheirSounds) {
    engine::Engine engine;
    const Copy model = Instantiate(engine, "showcase/sc001_android.glb");
    ASSERT_NE(model.root, nullptr);
    auto* animation = model.root->GetComponentInChildren<Animation>(true);
    ASSERT_NE(animation, nullptr);
    // Compares addresses: the search also covers children, and an animation found on one of them
    // would move a part instead of the model.
    ASSERT_EQ(&animation->Owner(), model.root) << "the first animation is the model's own";
    ASSERT_TRUE(animation->Play("Run"));
    animation->Advance(1.0f);
    // One second of Run: a metre of the model's own, a tenth of it in the space the root moves in.
    EXPECT_NEAR(model.root->LocalPosition().z, 0.1f, 0.02f) << "Run rolls the carriage forward";
    ASSERT_TRUE(animation->Play("Turn"));
    animation->Advance(1.0f);
    EXPECT_TRUE(Turned(*model.root));

    // Each path leads from the root through a part to its text, so the test also fails when a text
    // hangs under the wrong part.
    for (const char* text : {"Body/Text_Body", "Planet_LanternL/Text_LanternL", "Planet_LanternR/Text_LanternR"}) {
        Object* t = model.root->Find(text);
        ASSERT_NE(t, nullptr) << text;
        auto* source = t->GetComponent<engine::AudioSource>();
        ASSERT_NE(source, nullptr) << text;
        ASSERT_NE(source->clip, nullptr) << text << " finds its sound inside the package";
        EXPECT_GT(source->clip->Length(), 1.0f);
    }
}

TEST(ContentInTheEngine, FireworkShowsBurstWhenTheirDefaultClipPlays) {
    for (const char* show : {"fireworks/fw001_android.glb", "fireworks/fw002_android.glb", "fireworks/fw003_android.glb"}) {
        SCOPED_TRACE(show);
        // A fresh engine for each show, so nothing is left over from the one before.
        engine::Engine engine;
        const Copy c = Instantiate(engine, show);
        ASSERT_NE(c.root, nullptr);
        // The largest x scale among the children named "Burst_", or 0 when there are none. The
        // test for 1.5 below therefore also proves that bursts exist.
        auto biggestBurst = [&] {
            float biggest = 0;
            for (const auto& child : c.root->Children())
                if (child->Name().rfind("Burst_", 0) == 0) biggest = std::max(biggest, child->LocalScale().x);
            return biggest;
        };
        EXPECT_LT(biggestBurst(), 0.01f) << "nothing has burst before firing";
        auto* animation = c.root->GetComponent<Animation>();
        ASSERT_NE(animation, nullptr);
        // Without a name, Play starts the default clip.
        ASSERT_TRUE(animation->Play());
        float seen = 0;
        // 100 steps of 0.1 s cover 10 s. Bursts grow and vanish again, so the peak is kept along
        // the way; a look at the end alone would miss it.
        for (int step = 0; step < 100; ++step) {
            animation->Advance(0.1f);
            seen = std::max(seen, biggestBurst());
        }
        EXPECT_GT(seen, 1.5f);
        EXPECT_LT(biggestBurst(), 0.01f) << "the bursts are gone when the show is over";
    }
}

TEST(ContentInTheEngine, TransmitPointsSpinWhileTheirAnimationPlays) {
    for (const char* scene : {"world/ws01_android.glb", "world/ws02_android.glb"}) {
        SCOPED_TRACE(scene);
        engine::Engine engine;
        const Copy c = Instantiate(engine, scene);
        ASSERT_NE(c.root, nullptr);
        int points = 0;
        for (const auto& child : c.root->Children()) {
            // The text may stand anywhere in the name, not just at its start.
            if (child->Name().find("trans_") == std::string::npos) continue;
            ++points;
            auto* animation = child->GetComponent<Animation>();
            ASSERT_NE(animation, nullptr) << child->Name();
            ASSERT_TRUE(animation->Play());
            // Half a second has to leave the ring part of the way round, because a completed turn
            // would look like no turn at all.
            animation->Advance(0.5f);
            EXPECT_TRUE(Turned(*child->Find("Ring"))) << child->Name();
        }
        // Without this count a scene with no transmit points would pass, as the loop would skip
        // every child.
        EXPECT_EQ(points, 2);
    }
}

}  // namespace
}  // namespace contenttest
