// The generated asset packages, opened with tinygltf, against the naming rules the experiences
// rely on and against what the gateway's seeded records say about them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "GltfPackage.h"
#include "SeededGateway.h"
#include "engine/assets/Assets.h"

namespace contenttest {
namespace {

using nlohmann::json;

// Case-sensitive, and a match anywhere counts: "ChestOpenEffect" contains "Effect". Some tests add
// up the results to count how many naming rules a name meets.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Loads a package or fails the test.
#define LOAD_PACKAGE(var, path)                             \
    std::string var##Error;                                 \
    auto var##Loaded = GltfPackage::Load(path, var##Error); \
    ASSERT_TRUE(var##Loaded.has_value()) << var##Error;     \
    const GltfPackage& var = *var##Loaded;                  \
    ASSERT_EQ(var.Roots().size(), 1u) << path << " holds one template"

// The animation component of `node` names clips the package has, and its default clip moves
// nodes below it.
void ExpectAnimationComponent(const GltfPackage& p, int node, const std::string& what) {
    // An ASSERT in this helper returns from the helper only; the test that called it records the
    // failure and goes on.
    const json a = p.Animation(node);
    ASSERT_TRUE(a.is_object()) << what << " has an animation component";
    const std::string defaultClip = a.value("defaultClip", std::string());
    ASSERT_FALSE(defaultClip.empty()) << what << " has a default clip";
    const std::set<int> below = p.Subtree(node);
    // A component without a clip list passes this loop; the default clip is still checked below,
    // by the nodes it moves.
    for (const json& clip : a.value("clips", json::array())) {
        const std::string name = clip.get<std::string>();
        ASSERT_TRUE(p.AnimationIndex(name).has_value()) << what << ": clip " << name << " is in the package";
    }
    const std::set<int> moved = p.AnimatedNodes(defaultClip);
    ASSERT_FALSE(moved.empty()) << what << ": " << defaultClip << " moves something";
    // The subtree includes the node itself, so a clip that moves the node also counts. One moved
    // node inside is enough; others may lie elsewhere.
    EXPECT_TRUE(std::any_of(moved.begin(), moved.end(), [&](int n) { return below.count(n) > 0; }))
        << what << ": " << defaultClip << " moves nodes below it";
}

// Narrows the files the fixture reports as referenced down to the binary glTF packages, so the
// tests follow the records rather than a list kept here.
class ContentPackages : public SeededGateway {
protected:
    std::vector<std::string> Packages() {
        std::vector<std::string> out;
        // The length test keeps the subtraction from wrapping around on a short name and drops a
        // name that is nothing but the ending.
        for (const std::string& f : ReferencedFiles())
            if (f.size() > 4 && f.substr(f.size() - 4) == ".glb") out.push_back(f);
        return out;
    }
};

TEST_F(ContentPackages, EveryPackageOpensInTinygltfAndInTheEngineWithOneTemplate) {
    const std::vector<std::string> packages = Packages();
    // Without a lower bound an empty list would let the loop below pass with nothing checked.
    ASSERT_GE(packages.size(), 20u);
    for (const std::string& path : packages) {
        SCOPED_TRACE(path);
        // The macro's assertions return from the whole test, so the first package that fails to
        // load ends it. They also guarantee exactly one root, which makes front() valid below.
        LOAD_PACKAGE(p, path);
        const int root = p.Roots().front();
        EXPECT_FALSE(p.Name(root).empty());
        EXPECT_EQ(p.Model().asset.version, "2.0");
        EXPECT_EQ(p.Parent(root), -1);
        // Every animation moves only its own template, and every clip a node asks for exists.
        for (const tinygltf::Animation& a : p.Model().animations)
            for (const tinygltf::AnimationChannel& ch : a.channels) EXPECT_TRUE(p.Subtree(root).count(ch.target_node)) << a.name;
        for (int n : p.Subtree(root)) {
            const json animation = p.Animation(n);
            // Nodes without an animation component give null here and have no clips to check.
            if (!animation.is_object()) continue;
            for (const json& clip : animation["clips"]) EXPECT_TRUE(p.AnimationIndex(clip.get<std::string>())) << p.Name(n);
        }

        // Opens the file as it is stored, encoded or not, with the engine's reader. GltfPackage
        // may have read the plain package in its place, so both readings are needed.
        auto opened = engine::OpenAssetPackage(std::filesystem::path(ContentDir()) / path);
        ASSERT_TRUE(opened.Ok()) << opened.ErrorMessage();
        // Ties the two readers together: the single template must bear the name of the root node
        // tinygltf found.
        EXPECT_EQ(opened.Value()->Templates(), std::vector<std::string>{p.Name(root)});
    }
}

TEST_F(ContentPackages, AndroidAndIosPackagesOfAModelHoldTheSameTemplate) {
    for (const std::string& path : Packages()) {
        const std::string suffix = "_android.glb";
        // The length is compared first because the sizes are unsigned, and a name shorter than the
        // suffix would wrap the start of substr.
        if (path.size() <= suffix.size() || path.substr(path.size() - suffix.size()) != suffix) continue;
        SCOPED_TRACE(path);
        // The counterpart is found by name alone: "car_android.glb" leads to "car_ios.glb", and a
        // missing counterpart fails in the macro.
        const std::string ios = path.substr(0, path.size() - suffix.size()) + "_ios.glb";
        LOAD_PACKAGE(android, path);
        LOAD_PACKAGE(apple, ios);
        EXPECT_EQ(android.Name(android.Roots().front()), apple.Name(apple.Roots().front()));
        // The node count stands for the whole structure here; the nodes themselves are not
        // compared one by one.
        EXPECT_EQ(android.Model().nodes.size(), apple.Model().nodes.size());
    }
}

TEST_F(ContentPackages, ShowcaseModelHasItsOptionsEffectsPlanetsAndTexts) {
    auto model = Store().FindModel("sc001");
    ASSERT_TRUE(model.Ok() && model.Value().has_value());
    LOAD_PACKAGE(p, model.Value()->modelUrlForAndroid.value());
    const int root = p.Roots().front();

    // Actions are clips of the model's animation component (the first one in the model).
    ASSERT_TRUE(p.Animation(root).is_object());
    ExpectAnimationComponent(p, root, "the model");
    const json clips = p.Animation(root)["clips"];
    std::vector<double> yaws;
    // The list an option belongs to decides what its key must name in the package: a clip, a
    // camera point or a tray. Options of other lists are not checked here.
    for (const devgateway::ModelOptionRow& o : model.Value()->options) {
        SCOPED_TRACE(o.list + " " + o.key);
        if (o.list == "actionList") {
            EXPECT_NE(std::find(clips.begin(), clips.end(), o.key), clips.end());
            // A clip can be listed in the component and still have no channels, so its effect is
            // checked as well.
            EXPECT_FALSE(p.AnimatedNodes(o.key).empty());
        } else if (o.list == "cameraList") {
            auto point = p.Child(root, o.key);
            ASSERT_TRUE(point.has_value()) << "a camera angle names a direct child";
            EXPECT_TRUE(Contains(o.key, "point")) << "camera points are hidden at placement";
            // Collected here and compared after the loop, once both camera angles are known.
            yaws.push_back(p.Yaw(*point));
        } else if (o.list == "trayList") {
            ASSERT_TRUE(p.Child(root, o.key).has_value()) << "a built-in tray is a direct child";
            EXPECT_TRUE(Contains(o.key, "Tray"));
        }
    }
    // Must hold before yaws[0] and yaws[1] are read, so a third camera option in the records needs
    // a change here.
    ASSERT_EQ(yaws.size(), 2u);
    EXPECT_GT(std::fabs(yaws[0] - yaws[1]), 10.0) << "the two camera angles look from different sides";

    EXPECT_GE(p.ChildrenContaining(root, "Effect").size(), 2u) << "effect buttons come from the Effect children";
    const std::vector<int> planets = p.ChildrenContaining(root, "Planet");
    ASSERT_FALSE(planets.empty());
    for (int planet : planets) EXPECT_FALSE(p.Colliders(planet).empty()) << p.Name(planet) << " can be tapped";

    // A tap shows the hidden "Text" children of the tapped object; their sound plays when shown.
    int texts = 0;
    // Taken once for the whole package, since sounds are stored per package and nodes refer to
    // them by name.
    const std::set<std::string> sounds = p.AudioClipNames();
    for (int n : p.Subtree(root)) {
        if (!Contains(p.Name(n), "Text")) continue;
        SCOPED_TRACE(p.Name(n));
        ++texts;
        EXPECT_FALSE(p.Active(n));
        EXPECT_FALSE(p.Colliders(p.Parent(n)).empty()) << "its parent is what a tap hits";
        // An absent audio source becomes null, which the is_object assertion below turns into a
        // clear failure.
        const json audio = p.Extras(n).value("audioSource", json());
        ASSERT_TRUE(audio.is_object());
        EXPECT_TRUE(sounds.count(audio.value("clip", std::string()))) << "its sound is inside the package";
        // The default is false, so the flag has to be present and set; leaving it out fails.
        EXPECT_TRUE(audio.value("playOnAwake", false));
    }
    // The loop passes over names without "Text", so this count proves that it checked something.
    EXPECT_GE(texts, 2);
    // At least one planet must have such a text as a direct child. The planets are checked above
    // for colliders, so this one can be tapped to show it.
    EXPECT_TRUE(std::any_of(planets.begin(), planets.end(), [&](int planet) { return !p.ChildrenContaining(planet, "Text").empty(); }));
}

TEST_F(ContentPackages, TrayAndWishPackagesStandOnAndFloatAboveTheModel) {
    auto models = Store().Models(0, 0, 100);
    ASSERT_TRUE(models.Ok());
    int packages = 0;
    for (const devgateway::ModelRow& m : models.Value())
        for (const devgateway::ModelOptionRow& o : m.options) {
            // Options that bring no package of their own, such as those naming parts of the model,
            // are passed over and not counted.
            if (!o.modelUrlForAndroid) continue;
            SCOPED_TRACE(m.modelId + " " + o.key);
            ++packages;
            LOAD_PACKAGE(p, *o.modelUrlForAndroid);
            const int root = p.Roots().front();
            // The template's own height is where it is attached over the model's base.
            const double height = p.Translation(root)[1];
            if (o.list == "wishList") {
                EXPECT_GT(height, 0.1);
            } else {
                // Anything that has a package and is not a wish must be a tray, so a package under
                // a new kind of list fails here until a rule is added for it.
                ASSERT_EQ(o.list, "trayv2List");
                EXPECT_NEAR(height, 0.0, 1e-6);
                // tinygltf uses -1 for a node without a mesh, and that must not reach the cast to
                // an unsigned index below.
                ASSERT_GE(p.Node(root).mesh, 0);
                // glTF requires minimum and maximum on position accessors, so the highest y can be
                // read without decoding a vertex. Only the first primitive is looked at, and it
                // has to hold the tray's top.
                const auto& position = p.Model().accessors.at(static_cast<size_t>(
                    p.Model().meshes.at(static_cast<size_t>(p.Node(root).mesh)).primitives.at(0).attributes.at("POSITION")));
                EXPECT_NEAR(position.maxValues.at(1), 0.0, 0.02) << "the model stands on the tray's top";
            }
        }
    // An exact count notices an option that lost its package, which the loop would otherwise pass
    // over in silence.
    EXPECT_EQ(packages, 5);  // two firework wishes with one repeated, the marble tray, the showcase wish
}

TEST_F(ContentPackages, FireworkShowsFireByTheirDefaultClipAndOnlyTheCountdownShowSaysDJS) {
    auto shows = Store().Models(2, 0, 100);
    ASSERT_TRUE(shows.Ok());
    ASSERT_EQ(shows.Value().size(), 3u);
    for (const devgateway::ModelRow& show : shows.Value()) {
        SCOPED_TRACE(show.modelId);
        LOAD_PACKAGE(p, show.modelUrlForAndroid.value());
        const int root = p.Roots().front();
        ExpectAnimationComponent(p, root, "the show");
        // The default is true, so a show that leaves the flag out fails as well.
        EXPECT_FALSE(p.Animation(root).value("playAutomatically", true)) << "a show fires from the fire button only";
        // Compares two truth values, so it works both ways: fw002 must carry the mark in its name
        // and the other shows must not.
        EXPECT_EQ(Contains(p.Name(root), "DJS"), show.modelId == "fw002");
        // In the showcase model these name parts mark effects, trays and camera points, so no
        // direct child of a show may contain one.
        for (int child : p.Children(root))
            for (const char* hidden : {"Effect", "Tray", "point"}) EXPECT_FALSE(Contains(p.Name(child), hidden)) << p.Name(child);
    }
}

TEST_F(ContentPackages, PalaceFollowsTheHuntsNamingRules) {
    auto game = Store().FindGame("1612379834439192577");
    ASSERT_TRUE(game.Ok() && game.Value().has_value());
    LOAD_PACKAGE(p, game.Value()->modelUrlForAndroid);
    const int palace = p.Roots().front();
    // The hunt hides every direct child; the halls are drawn by the palace itself.
    EXPECT_GE(p.Node(palace).mesh, 0);

    std::set<std::string> labels;
    std::vector<int> coins, bombs, gates, lumo, cameras;
    for (int child : p.Children(palace)) {
        const std::string& name = p.Name(child);
        // Each match adds 1. "Pass" is broader than the "Pass-throughGate" used for collecting
        // below, so a name with only that part also counts as taken by a rule.
        const int kinds = Contains(name, "label") + Contains(name, "Gold") + Contains(name, "Bomb") + Contains(name, "Lumo") +
                          Contains(name, "Pass") + Contains(name, "Camera");
        EXPECT_LE(kinds, 1) << name << " matches one rule only";
        if (Contains(name, "label")) labels.insert(name);
        // Children are visited in order and appended, so coins and bombs keep child order; the
        // pairing by index further down depends on it.
        if (Contains(name, "Gold")) coins.push_back(child);
        if (Contains(name, "Bomb")) bombs.push_back(child);
        if (Contains(name, "Lumo")) lumo.push_back(child);
        if (Contains(name, "Pass-throughGate")) gates.push_back(child);
        if (Contains(name, "Camera")) cameras.push_back(child);
    }
    // Set equality reports a missing label as well as an unexpected one.
    EXPECT_EQ(labels, (std::set<std::string>{"label_shenwumen", "label_qianqinggong", "label_qianqingmen", "label_baohedian",
                                             "label_taihedian", "label_wumen", "label_cininggong", "label_ningshougong"}));
    ASSERT_EQ(lumo.size(), 1u);
    EXPECT_FALSE(p.Colliders(lumo[0]).empty());
    EXPECT_FALSE(cameras.empty());
    std::set<std::string> gateNames;
    for (int g : gates) {
        gateNames.insert(p.Name(g));
        EXPECT_FALSE(p.Colliders(g).empty()) << p.Name(g);
    }
    EXPECT_EQ(gateNames, (std::set<std::string>{"Pass-throughGate_1", "Pass-throughGate_2", "Pass-throughGate_3", "Pass-throughGate_4",
                                                "Pass-throughGate_5", "Pass-throughGate_6", "Pass-throughGate_7"}));

    // Coin slots fall into exactly one of the twelve areas, and each area holds enough slots
    // for the seeded deal (boxes spread evenly, the remainder one more in the first areas).
    std::int64_t coinTotal = 0, bombTotal = 0;
    // The numbers become name parts with a sign: a value of 10 gives "GoldExchange+10" for coins
    // and "GoldExchange-10" for bombs. Brackets with the same value share one entry.
    std::set<std::string> coinNumbers, bombNumbers;
    for (const auto& b : game.Value()->coinBrackets) {
        coinTotal += b.boxNum;
        coinNumbers.insert("GoldExchange+" + std::to_string(b.perGoldCoinNum));
    }
    for (const auto& b : game.Value()->bombBrackets) {
        bombTotal += b.boxNum;
        bombNumbers.insert("GoldExchange-" + std::to_string(b.perGoldCoinNum));
    }
    std::map<int, int> perArea;
    for (int c : coins) {
        int matches = 0;
        // The underscore ends the number, so "Area1_" does not match a slot of "Area12_". A slot
        // is counted for each area it matches, and the check after the loop demands exactly one.
        for (int n = 1; n <= 12; ++n)
            if (Contains(p.Name(c), "Area" + std::to_string(n) + "_")) {
                ++matches;
                ++perArea[n];
            }
        EXPECT_EQ(matches, 1) << p.Name(c);
    }
    // With 30 boxes, 30 / 12 is 2 with 6 left over, so areas 1 to 6 need 3 slots and the rest 2,
    // which makes 18 + 12 = 30. An area without slots reads as 0 from the map and fails.
    for (int n = 1; n <= 12; ++n) EXPECT_GE(perArea[n], coinTotal / 12 + (n <= coinTotal % 12 ? 1 : 0)) << "area " << n;
    // Bomb k pairs with coin slot k in child order and the last bomb slot is never dealt.
    EXPECT_GE(static_cast<std::int64_t>(bombs.size()) - 1, bombTotal);
    // Each bomb needs a coin slot of the same index, so this must hold before coins[k] is read.
    ASSERT_LE(bombs.size(), coins.size());
    for (size_t k = 0; k < bombs.size(); ++k) {
        // Only x and z are compared, so a bomb may differ in height from its coin slot.
        const auto a = p.Translation(bombs[k]), b = p.Translation(coins[k]);
        EXPECT_NEAR(std::hypot(a[0] - b[0], a[2] - b[2]), 0.0, 1e-4) << p.Name(bombs[k]) << " stands on " << p.Name(coins[k]);
    }

    // Every box: the collider on the slot itself, its effects, and an open animation under the
    // second child of "NewBlueprint" that opens this box and no other.
    auto checkBox = [&](int box, const char* openEffect, const std::set<std::string>& numbers) {
        // The assertions below return from this lambda only, so a faulty box does not keep the
        // remaining ones from being checked.
        SCOPED_TRACE(p.Name(box));
        EXPECT_FALSE(p.Colliders(box).empty());
        EXPECT_EQ(p.ChildrenContaining(box, openEffect).size(), 1u);
        // Names are matched by part, so a number that begins another one would find two children:
        // with 5 and 50, "GoldExchange+5" matches both. The bracket values must avoid that.
        for (const std::string& number : numbers) EXPECT_EQ(p.ChildrenContaining(box, number).size(), 1u) << number;
        const std::vector<int> blueprint = p.ChildrenContaining(box, "NewBlueprint");
        ASSERT_EQ(blueprint.size(), 1u);
        ASSERT_GE(p.Children(blueprint[0]).size(), 2u);
        // Picked by position, so the order of the blueprint's children is part of the rule, and
        // adding a child in front breaks it.
        const int second = p.Children(blueprint[0])[1];
        std::optional<int> animated;
        // The set is ordered, so the component on the lowest node index wins if there are several.
        for (int n : p.Subtree(second))
            if (p.Animation(n).is_object()) {
                animated = n;
                break;
            }
        ASSERT_TRUE(animated.has_value());
        const json clips = p.Animation(*animated)["clips"];
        EXPECT_NE(std::find(clips.begin(), clips.end(), "OpenAnimation"), clips.end());
        // AnimatedNodes takes the first animation of that name, so all boxes are measured against
        // the same one, and its channels must reach into each box's own animated subtree.
        const std::set<int> moved = p.AnimatedNodes("OpenAnimation"), mine = p.Subtree(*animated);
        EXPECT_TRUE(std::any_of(mine.begin(), mine.end(), [&](int n) { return moved.count(n) > 0; }));
        for (int n : p.Subtree(box)) {
            // The slot itself is the one node that must have a collider, as checked above.
            if (n == box) continue;
            EXPECT_TRUE(p.Colliders(n).empty()) << "taps must hit the slot, not " << p.Name(n);
        }
    };
    for (int c : coins) {
        EXPECT_TRUE(Contains(p.Name(c), "Coin")) << "a coin slot with its own collider is hit as a coin box";
        checkBox(c, "ChestOpenEffect", coinNumbers);
    }
    for (int b : bombs) checkBox(b, "PurpleBuffV2", bombNumbers);
}

TEST_F(ContentPackages, WorldScenesHaveAStartGroundLandmarksQuestsAndTransmitPoints) {
    auto scenes = Store().Scenes(0, 100);
    ASSERT_TRUE(scenes.Ok());
    ASSERT_EQ(scenes.Value().size(), 12u);
    for (const devgateway::SceneRow& scene : scenes.Value()) {
        SCOPED_TRACE(scene.sceneId);
        LOAD_PACKAGE(p, scene.modelUrlForAndroid);
        const int root = p.Roots().front();
        auto start = p.Child(root, "StartPoint");
        ASSERT_TRUE(start.has_value());

        // The explorer is dropped two metres above the start point: a solid ground lies under it.
        const auto s = p.Translation(*start);
        bool ground = false;
        for (int child : p.Children(root))
            for (const json& c : p.Colliders(child)) {
                // The footprint test below works along the axes, so only solid boxes on nodes
                // without a stored rotation qualify. tinygltf leaves the rotation empty when the
                // file gives none.
                if (c.value("isTrigger", false) || c.value("shape", "") != "box" || !p.Node(child).rotation.empty()) continue;
                const auto at = p.Translation(child);
                const json centre = c.value("center", json::array({0, 0, 0})), size = c["size"];
                // The top is the node's height plus the box centre plus half its size: a node at 0
                // with centre -0.5 and size 1 has its top at 0. No node scale enters into it.
                const double top = at[1] + centre[1].get<double>() + size[1].get<double>() / 2;
                // The start point must lie strictly inside the footprint in x and z, with the top
                // at most 0.01 above it and less than 1 below it.
                if (std::fabs(s[0] - at[0] - centre[0].get<double>()) < size[0].get<double>() / 2 &&
                    std::fabs(s[2] - at[2] - centre[2].get<double>()) < size[2].get<double>() / 2 && top <= s[1] + 0.01 && top > s[1] - 1.0)
                    ground = true;
            }
        EXPECT_TRUE(ground);
        // A solid wall on each side keeps the explorer in the park.
        int walls = 0;
        for (int child : p.Children(root))
            if (Contains(p.Name(child), "Wall_") && !p.Colliders(child).empty() && !p.HasTriggerCollider(child)) ++walls;
        EXPECT_EQ(walls, 4);

        auto landmarks = Store().Landmarks(scene.sceneId);
        ASSERT_TRUE(landmarks.Ok());
        // Keys from the records and building names from the package are gathered apart and
        // compared after the loop.
        std::set<std::string> keys, buildings;
        for (const auto& l : landmarks.Value()) keys.insert(l.landmarkKey);
        int transmits = 0;
        for (int child : p.Children(root)) {
            const std::string& name = p.Name(child);
            // Allows at most one of the three roles per child, so the three branches below do not
            // overlap.
            ASSERT_LE(Contains(name, "building_") + Contains(name, "quest_") + Contains(name, "trans_"), 1) << name;
            if (Contains(name, "building_")) {
                buildings.insert(name);
                EXPECT_EQ(p.Tag(child), "building") << name;
                EXPECT_TRUE(p.HasTriggerCollider(child)) << name;
                EXPECT_GE(p.Node(child).mesh, 0) << name << " draws itself (its bounds size the camera tours)";
                // Everything after the last underscore links the two: "building_3" and
                // "building_east_3" would both lead to "quest_3".
                const std::string quest = "quest_" + name.substr(name.rfind('_') + 1);
                auto marker = p.Child(root, quest);
                ASSERT_TRUE(marker.has_value()) << quest;
                EXPECT_EQ(p.Tag(*marker), "quest");
                EXPECT_TRUE(p.HasTriggerCollider(*marker));
            }
            if (Contains(name, "quest_")) {
                // The way back from quest to building, so that a quest marker without its building
                // is found too.
                EXPECT_TRUE(p.Child(root, "building_" + name.substr(name.rfind('_') + 1))) << name;
            }
            if (Contains(name, "trans_")) {
                ++transmits;
                EXPECT_EQ(p.Tag(child), "trans");
                EXPECT_TRUE(p.HasTriggerCollider(child));
                // A failure inside the helper does not stop this loop; the line below still runs
                // for the same child.
                ExpectAnimationComponent(p, child, name);
                // The default is true, so the flag must be present and false.
                EXPECT_FALSE(p.Animation(child).value("playAutomatically", true)) << "it plays while the explorer stands on it";
            }
        }
        // Equal sets mean that each recorded landmark has its building and that no building lacks
        // a record.
        EXPECT_EQ(buildings, keys);
        EXPECT_GE(transmits, 1);
    }
}

}  // namespace
}  // namespace contenttest
