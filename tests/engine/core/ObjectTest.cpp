/*
 * Checks how objects live in the engine: handles that clear, destroys and scene loads put off
 * until a frame ends, searches by path, name and type, world poses through parents, and visibility
 * taken from ancestors. Recorder writes its callbacks into a list owned by the test, so their
 * exact order can be compared, while Marker only gives the searches something to find. Work that
 * is put off is carried out by calling Frame, and the tests look at the state on both sides of
 * that call. Kept world poses are compared with the same poses composed afresh from the local
 * values.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

// The list is borrowed, not owned. It must outlive every Recorder that can still be destroyed,
// because OnDestroy writes to it too, even while the engine is being torn down.
struct Recorder : Component {
    std::vector<std::string>* events = nullptr;
    std::string label;
    Recorder(std::vector<std::string>* e, std::string l) : events(e), label(std::move(l)) {}
    void Awake() override { events->push_back(label + ":Awake"); }
    void Start() override { events->push_back(label + ":Start"); }
    void Update() override { events->push_back(label + ":Update"); }
    void OnDestroy() override { events->push_back(label + ":OnDestroy"); }
};

struct Marker : Component {};

}  // namespace

TEST(Object, HandleReadsNullAfterDeferredDestroyAtEndOfFrame) {
    Engine engine;
    Object* obj = engine.CreateObject("box");
    Object* child = engine.CreateObject("lid", obj);
    // Handles are taken before the destroy because the plain pointers dangle once the frame has
    // run; only a handle can then tell that its object is gone.
    Handle<Object> handle = obj->GetHandle();
    Handle<Object> childHandle = child->GetHandle();

    engine.Destroy(obj);
    EXPECT_TRUE(handle) << "Destroy waits for the end of the frame";
    EXPECT_EQ(engine.FindObject("box"), nullptr) << "an object being destroyed is no longer found";
    engine.Frame(1.0 / 60);
    EXPECT_FALSE(handle);
    EXPECT_FALSE(childHandle) << "destroying a parent destroys its children";
    EXPECT_TRUE(engine.SceneRoots().empty());
}

TEST(Object, DestroyImmediateRunsOnDestroyAndClearsHandlesAtOnce) {
    Engine engine;
    std::vector<std::string> events;
    Object* obj = engine.CreateObject("a");
    auto* rec = obj->AddComponent<Recorder>(&events, "a");
    // A handle to the component rather than to its object; it has to clear when the owner is
    // destroyed.
    Handle<Recorder> handle = rec->HandleAs<Recorder>();
    engine.DestroyImmediate(obj);
    EXPECT_FALSE(handle);
    // Awake ran as the component was added, since the object was shown and no scene was being
    // built. Start is missing because no frame ran in between.
    EXPECT_EQ(events, (std::vector<std::string>{"a:Awake", "a:OnDestroy"}));
}

TEST(Object, FindsByChildPathNameAndType) {
    Engine engine;
    Object* root = engine.CreateObject("Canvas");
    Object* panel = engine.CreateObject("panel", root);
    Object* button = engine.CreateObject("imageBtn", panel);
    button->AddComponent<Marker>();

    // Find takes a path that begins below the object it is called on, so "Canvas" is not part of
    // it. FindDeep takes a bare name at any depth, and Path includes the root's own name.
    EXPECT_EQ(root->Find("panel/imageBtn"), button);
    EXPECT_EQ(root->Find("panel/missing"), nullptr);
    EXPECT_EQ(root->FindDeep("imageBtn"), button);
    EXPECT_EQ(button->Path(), "Canvas/panel/imageBtn");
    EXPECT_EQ(engine.FindObjectOfType<Marker>()->Owner().Name(), "imageBtn");

    // The button is hidden only through its parent, yet the searches by type and by name both skip
    // it.
    panel->SetActive(false);
    EXPECT_EQ(engine.FindObjectOfType<Marker>(), nullptr) << "inactive objects are skipped by default";
    EXPECT_NE(engine.FindObjectOfType<Marker>(true), nullptr);
    EXPECT_EQ(engine.FindObject("imageBtn"), nullptr);
}

TEST(Object, ComponentsInChildrenComeOwnFirstThenEachChildsTreeAndAppendToAKeptList) {
    Engine engine;
    Object* root = engine.CreateObject("root");
    Object* a = engine.CreateObject("a", root);
    Object* a1 = engine.CreateObject("a1", a);
    Object* hidden = engine.CreateObject("hidden", root);
    Object* going = engine.CreateObject("going", root);
    Marker* own = root->AddComponent<Marker>();
    // The grandchild gets its marker before its parent does, so the expected order can only come
    // from walking the tree, not from the order added.
    Marker* inGrandchild = a1->AddComponent<Marker>();
    Marker* inA = a->AddComponent<Marker>();
    Marker* inHidden = hidden->AddComponent<Marker>();
    going->AddComponent<Marker>();
    hidden->SetActive(false);
    // Only marked for its destroy: no frame runs in this test, so the object is still in the tree
    // and has to be skipped.
    engine.Destroy(going);

    EXPECT_EQ(root->GetComponentsInChildren<Marker>(), (std::vector<Marker*>{own, inA, inGrandchild}))
        << "hidden objects and objects being destroyed are left out";
    // Passing true lets hidden objects in, but not those waiting for their destroy.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true), (std::vector<Marker*>{own, inA, inGrandchild, inHidden}));

    // Starts with an entry that is not below a, so replacing the list instead of appending to it
    // would show.
    std::vector<Marker*> kept{inHidden};
    a->GetComponentsInChildren(kept);
    EXPECT_EQ(kept, (std::vector<Marker*>{inHidden, inA, inGrandchild})) << "the list is appended to, not replaced";
    hidden->GetComponentsInChildren(kept);
    EXPECT_EQ(kept.size(), 3u) << "a hidden object adds nothing unless asked to";
}

TEST(Object, WorldPoseFollowsParentAndReparentingKeepsWorldPose) {
    Engine engine;
    Object* parent = engine.CreateObject("parent");
    parent->SetLocalPosition({1, 0, 0});
    parent->SetLocalEulerAngles({0, 90, 0});
    parent->SetLocalScale(Vec3(2.0f));
    Object* child = engine.CreateObject("child", parent);
    child->SetLocalPosition({0, 0, 1});

    // The child's (0, 0, 1) is scaled to (0, 0, 2), turned to (2, 0, 0) and moved by the parent's
    // position to (3, 0, 0).
    const Vec3 world = child->Position();
    EXPECT_NEAR(world.x, 3.0f, 1e-5f);  // forward (z) of a parent yawed 90 degrees is +x, scaled by 2
    EXPECT_NEAR(world.z, 0.0f, 1e-5f);

    // Passing true keeps the world pose, so the local values have to take over what the parent
    // gave: the position (3, 0, 0) and the yaw of 90.
    child->SetParent(nullptr, true);
    EXPECT_EQ(child->Parent(), nullptr);
    EXPECT_NEAR(glm::distance(child->Position(), world), 0.0f, 1e-5f);
    EXPECT_NEAR(child->LocalEulerAngles().y, 90.0f, 1e-3f);

    Object* other = engine.CreateObject("other");
    other->SetLocalPosition({5, 5, 5});
    // Passing false keeps the local numbers and lets the world pose jump: (3, 0, 0) under a parent
    // at (5, 5, 5) puts the child at (8, 5, 5).
    child->SetParent(other, false);
    EXPECT_NEAR(glm::distance(child->LocalPosition(), world), 0.0f, 1e-5f) << "local values kept";
}

TEST(Scene, PersistentObjectsSurviveSceneChangesAndUnknownSceneIsIgnored) {
    Engine engine;
    std::vector<std::string> events;
    engine.RegisterScene("A", [&](Engine& e) { e.CreateObject("inA")->AddComponent<Recorder>(&events, "inA"); });
    engine.RegisterScene("B", [&](Engine& e) { e.CreateObject("inB"); });
    engine.LoadSceneNow("A");
    // Made after scene A was built, not by its builder. Without the next call it would go with the
    // scene.
    Object* keeper = engine.CreateObject("PlatformManager");
    engine.DontDestroyOnLoad(keeper);
    Handle<Object> keeperHandle = keeper->GetHandle();

    // An unknown name must not cost the running scene: the frame logs the failure and leaves A and
    // its objects as they were.
    engine.LoadScene("Nope");
    engine.Frame(0.1);
    EXPECT_EQ(engine.CurrentSceneName(), "A");
    EXPECT_TRUE(engine.GetLog().Contains("Scene 'Nope' couldn't be loaded"));
    EXPECT_NE(engine.FindObject("inA"), nullptr);

    engine.LoadScene("B");
    EXPECT_NE(engine.FindObject("inA"), nullptr) << "the load happens at the end of the frame";
    engine.Frame(0.1);
    EXPECT_EQ(engine.CurrentSceneName(), "B");
    EXPECT_EQ(engine.FindObject("inA"), nullptr);
    EXPECT_NE(engine.FindObject("inB"), nullptr);
    EXPECT_TRUE(keeperHandle);
    EXPECT_EQ(engine.FindObject("PlatformManager"), keeper);
    // The object of scene B has no Recorder, so the last event has to come from inA being
    // destroyed with its scene.
    EXPECT_EQ(events.back(), "inA:OnDestroy");
}

TEST(Scene, AwakeRunsAfterTheBuilderHasSetReferences) {
    struct NeedsRef : Component {
        Object* target = nullptr;
        bool sawTarget = false;
        void Awake() override { sawTarget = target != nullptr; }
    };
    Engine engine;
    NeedsRef* c = nullptr;
    engine.RegisterScene("S", [&](Engine& e) {
        // The target is set only after AddComponent has returned. If Awake ran inside that call,
        // as it does for shown objects outside a builder, it would still see null.
        c = e.CreateObject("holder")->AddComponent<NeedsRef>();
        c->target = e.CreateObject("target");
    });
    engine.LoadSceneNow("S");
    EXPECT_TRUE(c->sawTarget);
}

TEST(Object, ComponentsOfHiddenObjectsWakeWhenTheirObjectIsShown) {
    std::vector<std::string> events;  // outlives the engine, whose teardown still reports OnDestroy
    Engine engine;
    Object* parent = engine.CreateObject("panel");
    parent->SetActive(false);
    Object* child = engine.CreateObject("item", parent);
    // The child is hidden twice, by its parent and by its own flag, so showing the panel alone
    // must not wake it.
    child->SetActive(false);
    parent->AddComponent<Recorder>(&events, "panel");
    child->AddComponent<Recorder>(&events, "item");
    EXPECT_TRUE(events.empty());
    parent->SetActive(true);
    // Adding the components caused no Awake; it was held back until the object was shown.
    EXPECT_EQ(events, std::vector<std::string>{"panel:Awake"});
    child->SetActive(true);
    EXPECT_EQ(events, (std::vector<std::string>{"panel:Awake", "item:Awake"}));
}

namespace {

// The world matrix composed from the local values up the chain, as if nothing were kept.
Mat4 ComposedWorld(const Object& o) {
    // The parent's matrix goes on the left, so a point passes through the local values first and
    // the root's last. The walk ends at an object without a parent.
    const Mat4 local = o.LocalMatrix();
    return o.Parent() ? ComposedWorld(*o.Parent()) * local : local;
}

}  // namespace

TEST(Object, KeptWorldPosesFollowEveryChangeAboveThem) {
    // A chain top -> middle -> leaf whose world poses are read (and kept) before each change.
    struct Change {
        const char* what;
        // A plain function pointer, so the lambdas in the table can capture nothing and reach the
        // objects through these four parameters.
        void (*apply)(Object& top, Object& middle, Object& leaf, Object& other);
    };
    // The order matters, as each change starts from the state the last one left. Moving the other
    // parent, for instance, reaches the leaf only because the entry before it put middle under
    // that parent.
    const Change changes[] = {
        {"top moves",
         [](Object& t, Object&, Object&, Object&) {
             t.SetLocalPosition({4, -1, 2});
         }},
        {"top turns",
         [](Object& t, Object&, Object&, Object&) {
             t.Rotate({0, 30, 0});
         }},
        {"top grows",
         [](Object& t, Object&, Object&, Object&) {
             t.SetLocalScale({2, 1, 3});
         }},
        {"middle turns in world space",
         [](Object&, Object& m, Object&, Object&) {
             m.Rotate({10, 0, 5}, Object::Space::World);
         }},
        {"leaf placed in world space",
         [](Object&, Object&, Object& l, Object&) {
             l.SetPosition({7, 7, 7});
         }},
        {"middle moves under another parent", [](Object&, Object& m, Object&, Object& o) { m.SetParent(&o, false); }},
        {"the other parent moves then",
         [](Object&, Object&, Object&, Object& o) {
             o.SetLocalPosition({-3, 0, 9});
         }},
        {"middle goes back to the root keeping its pose", [](Object&, Object& m, Object&, Object&) { m.SetParent(nullptr, true); }},
    };
    Engine engine;
    Object* top = engine.CreateObject("top");
    Object* middle = engine.CreateObject("middle", top);
    Object* leaf = engine.CreateObject("leaf", middle);
    Object* other = engine.CreateObject("other");
    other->SetLocalEulerAngles({0, 45, 0});
    middle->SetLocalPosition({0, 1, 0});
    leaf->SetLocalPosition({0, 0, 2});
    for (const Change& change : changes) {
        (void)leaf->Position();  // kept now
        // Read after the pose is kept, so that a later rise can only come from the change.
        const uint64_t before = leaf->PoseVersion();
        change.apply(*top, *middle, *leaf, *other);
        const Mat4 expected = ComposedWorld(*leaf);
        const Mat4 kept = leaf->WorldMatrix();
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(glm::distance(kept[col], expected[col]), 0.0f, 1e-5f) << change.what;
        // The version must rise even when the change was made to an ancestor and the leaf's own
        // local values stayed the same.
        EXPECT_GT(leaf->PoseVersion(), before) << change.what;
        Quat rotation = leaf->LocalRotation();
        Vec3 scale = leaf->LocalScale();
        // Builds the expected rotation and scale from the leaf up. Each parent's rotation goes on
        // the left, while scales are multiplied axis by axis without regard to the rotations
        // between them.
        for (const Object* p = leaf->Parent(); p; p = p->Parent()) {
            rotation = p->LocalRotation() * rotation;
            scale *= p->LocalScale();
        }
        // A quaternion and its negative are the same rotation, so the dot product may come out as
        // 1 or -1; the absolute value accepts both.
        EXPECT_NEAR(std::abs(glm::dot(leaf->Rotation(), glm::normalize(rotation))), 1.0f, 1e-5f) << change.what;
        EXPECT_NEAR(glm::distance(leaf->LossyScale(), scale), 0.0f, 1e-5f) << change.what;
    }
    // Nothing moved: the kept pose stays, and so does its version.
    const uint64_t still = leaf->PoseVersion();
    // Neither a new name nor a passing frame is a change of pose, so the version must stay equal,
    // not merely close.
    other->SetName("renamed");
    engine.Frame(0.1);
    EXPECT_EQ(leaf->PoseVersion(), still);
}

TEST(Object, ActiveInHierarchyFollowsEveryAncestorThroughHidingAndMoving) {
    Engine engine;
    Object* panel = engine.CreateObject("panel");
    Object* row = engine.CreateObject("row", panel);
    Object* icon = engine.CreateObject("icon", row);
    Object* shelf = engine.CreateObject("shelf");
    shelf->SetActive(false);
    // Reads the flags afresh at each call, in the order panel, row, icon, shelf.
    auto shown = [&] {
        return std::vector<bool>{panel->ActiveInHierarchy(), row->ActiveInHierarchy(), icon->ActiveInHierarchy(),
                                 shelf->ActiveInHierarchy()};
    };
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false}));

    panel->SetActive(false);  // hides the whole branch
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, false}));
    // Switched off while the panel already hides it. The row's own flag must be remembered, or
    // showing the panel again would bring the row back.
    row->SetActive(false);
    panel->SetActive(true);  // the row stays hidden by itself, and so its icon
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));
    row->SetActive(true);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true, false}));

    icon->SetParent(shelf);  // under a hidden parent, and back out
    EXPECT_FALSE(icon->ActiveInHierarchy());
    // An object created under a hidden parent starts out hidden, though its own flag was never
    // switched off.
    EXPECT_FALSE(engine.CreateObject("label", shelf)->ActiveInHierarchy());
    shelf->SetActive(true);
    EXPECT_TRUE(icon->ActiveInHierarchy());
    shelf->SetActive(false);
    // The icon's own flag was on throughout, so leaving the hidden shelf is enough to show it
    // again.
    icon->SetParent(nullptr);
    EXPECT_TRUE(icon->ActiveInHierarchy());
}
