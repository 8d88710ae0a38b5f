// Finding components by type through the engine's index: what is found after adding, destroying
// (deferred and at once), hiding and changing scenes, and base classes that match several types.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/Engine.h"

using namespace engine;

namespace {

// Box and Ball share this base so that one search can match several types. Other derives straight
// from Component, so a search for Shape must leave it out.
struct Shape : Component {};
struct Box : Shape {};
struct Ball : Shape {};
struct Other : Component {};
// A capability that is not a component, reached by a cross cast.
struct Glowing {
    virtual ~Glowing() = default;
};
// Glowing is a second base beside Component, so its part of a Lamp has an address of its own. The
// index must convert the pointer through the object's real type; reading a Component pointer as a
// Glowing one would give a wrong address.
struct Lamp : Component, Glowing {};

// Keeps the order and any repeats of the found list, so comparing the names also checks the order
// and that nothing is found twice.
std::vector<std::string> Owners(const std::vector<Shape*>& found) {
    std::vector<std::string> names;
    for (Shape* s : found) names.push_back(s->Owner().Name());
    return names;
}

}  // namespace

TEST(ComponentIndex, FindsEveryMatchingTypeInTheOrderAdded) {
    Engine engine;
    engine.CreateObject("box1")->AddComponent<Box>();
    engine.CreateObject("ball1")->AddComponent<Ball>();
    engine.CreateObject("other")->AddComponent<Other>();
    engine.CreateObject("box2")->AddComponent<Box>();
    Lamp* lamp = engine.CreateObject("lamp")->AddComponent<Lamp>();

    // The objects named other and lamp hold components too, but neither derives from Shape.
    EXPECT_EQ(Owners(engine.FindObjectsOfType<Shape>()), (std::vector<std::string>{"box1", "ball1", "box2"}));
    EXPECT_EQ(engine.FindObjectsOfType<Box>().size(), 2u);
    EXPECT_EQ(engine.FindObjectOfType<Shape>()->Owner().Name(), "box1");
    EXPECT_EQ(engine.FindObjectOfType<Ball>()->Owner().Name(), "ball1");
    EXPECT_EQ(engine.FindObjectOfType<Glowing>(), static_cast<Glowing*>(lamp));
    // The filter turns down box1 and ball1, so the search must go on past the first match by type.
    EXPECT_EQ(engine.FindObjectOfType<Shape>([](const Shape& s) { return s.Owner().Name() == "box2"; })->Owner().Name(), "box2");

    // A type first asked for before any of its components exists is found once one is added.
    EXPECT_EQ(engine.FindObjectOfType<Ball>([](const Ball&) { return false; }), nullptr);
    // Shape was already searched for above, so the new ball has to join a list that was asked for
    // earlier. Added last, it comes last: box1, ball1, box2, ball2.
    Object* late = engine.CreateObject("ball2");
    late->AddComponent<Ball>();
    EXPECT_EQ(Owners(engine.FindObjectsOfType<Shape>()).back(), "ball2");
}

TEST(ComponentIndex, DestroyedComponentsAndObjectsAreNotFound) {
    Engine engine;
    Object* parent = engine.CreateObject("parent");
    Object* child = engine.CreateObject("child", parent);
    // The child gets its box before the parent does, so the order added runs child, parent, keep
    // and differs from the order of the tree.
    child->AddComponent<Box>();
    Box* own = parent->AddComponent<Box>();
    Object* keep = engine.CreateObject("keep");
    keep->AddComponent<Box>();

    // Only the component is given up here: its object stays, and so does the box of the child
    // below it.
    engine.Destroy(own);
    EXPECT_EQ(Owners(engine.FindObjectsOfType<Shape>()), (std::vector<std::string>{"child", "keep"}))
        << "a component waiting for its destroy is no longer found";
    engine.Destroy(parent);
    EXPECT_EQ(Owners(engine.FindObjectsOfType<Shape>()), (std::vector<std::string>{"keep"}))
        << "nor is one under an object waiting for its destroy";
    // The frame carries out both waiting destroys. The result must be the same as before it, since
    // the search already left these boxes out.
    engine.Frame(1.0 / 60);
    EXPECT_EQ(Owners(engine.FindObjectsOfType<Shape>()), (std::vector<std::string>{"keep"}));

    // Many removals at once squeeze the index; what is left is still found, in order.
    std::vector<Object*> many;
    for (int i = 0; i < 100; ++i) {
        many.push_back(engine.CreateObject("m" + std::to_string(i)));
        many.back()->AddComponent<Box>();
    }
    // Takes away 90 of the 100 objects, leaving those whose number divides by 10: m0, m10 and so
    // on up to m90.
    for (int i = 0; i < 100; ++i)
        if (i % 10 != 0) engine.DestroyImmediate(many[static_cast<size_t>(i)]);
    const auto left = Owners(engine.FindObjectsOfType<Shape>());
    EXPECT_EQ(left, (std::vector<std::string>{"keep", "m0", "m10", "m20", "m30", "m40", "m50", "m60", "m70", "m80", "m90"}));
    // Destroys a component and not its object. The object keep lives on without a box, so m0 moves
    // to the front.
    engine.DestroyImmediate(keep->GetComponent<Box>());
    EXPECT_EQ(Owners(engine.FindObjectsOfType<Shape>()).front(), "m0");
}

TEST(ComponentIndex, HiddenObjectsAreFoundOnlyWhenAskedFor) {
    Engine engine;
    Object* panel = engine.CreateObject("panel");
    Object* button = engine.CreateObject("button", panel);
    button->AddComponent<Box>();

    // Only the panel is switched off. The button's own flag stays on, so the search has to respect
    // the ancestors of a component's owner as well.
    panel->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Box>(), nullptr);
    EXPECT_TRUE(engine.FindObjectsOfType<Box>().empty());
    // Passing true takes in components whose objects are hidden.
    EXPECT_NE(engine.FindObjectOfType<Box>(true), nullptr);
    panel->SetActive(true);
    EXPECT_NE(engine.FindObjectOfType<Box>(), nullptr);
    // A disabled component is still found, as its object is shown.
    button->GetComponent<Box>()->SetEnabled(false);
    EXPECT_NE(engine.FindObjectOfType<Box>(), nullptr);
}

TEST(ComponentIndex, ASceneChangeLeavesOnlyTheNewSceneAndPersistentObjects) {
    Engine engine;
    engine.RegisterScene("first", [](Engine& e) {
        e.CreateObject("first_box")->AddComponent<Box>();
        Object* kept = e.CreateObject("kept");
        kept->AddComponent<Ball>();
        // Marks the object while scene "first" is still being built, and it must hold through the
        // later change to "second".
        e.DontDestroyOnLoad(kept);
    });
    engine.RegisterScene("second", [](Engine& e) { e.CreateObject("second_box")->AddComponent<Box>(); });
    engine.LoadSceneNow("first");
    EXPECT_EQ(Owners(engine.FindObjectsOfType<Shape>()), (std::vector<std::string>{"first_box", "kept"}));

    // This load is carried out by the next frame, unlike LoadSceneNow above, whose scene can be
    // searched as soon as the call returns.
    engine.LoadScene("second");
    engine.Frame(1.0 / 60);
    auto names = Owners(engine.FindObjectsOfType<Shape>());
    // Sorted because the order between a kept object and a newly built one is not part of what is
    // checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept", "second_box"}));
    EXPECT_EQ(engine.FindObjectOfType<Box>()->Owner().Name(), "second_box");
}

TEST(ComponentIndex, AComponentDestroyingObjectsDuringAWalkOfTheFoundListIsSafe) {
    struct Breaker : Component {
        void Update() override {
            // Each pass destroys the owner of the box just read, so the index loses entries while
            // the list is being walked. The box is not touched after its destroy, and the
            // breaker's own object holds no Box, so it does not destroy itself in its own Update.
            for (Box* b : GetEngine().FindObjectsOfType<Box>()) GetEngine().DestroyImmediate(&b->Owner());
        }
    };
    Engine engine;
    for (int i = 0; i < 40; ++i) engine.CreateObject("b" + std::to_string(i))->AddComponent<Box>();
    engine.CreateObject("breaker")->AddComponent<Breaker>();
    engine.Frame(1.0 / 60);
    engine.Frame(1.0 / 60);
    EXPECT_TRUE(engine.FindObjectsOfType<Box>().empty());
    // The one root left is the breaker's object: all 40 box objects are gone, not just their
    // components.
    EXPECT_EQ(engine.SceneRoots().size(), 1u);
}
