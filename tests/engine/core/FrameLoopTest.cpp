/*
 * Checks what one engine frame does and in which order: host messages are delivered, new
 * components start, then components update and waiting destroys are carried out. Small components
 * count their calls or write them to a log, and the tests step the engine by hand and compare.
 * Most of the cases change the scene between frames or from inside an update, since that is where
 * a component could be skipped, run twice or run after it is gone.
 */
#include <gtest/gtest.h>

#include "engine/Engine.h"

using namespace engine;

namespace {

struct Counter : Component {
    int starts = 0, updates = 0;
    void Start() override { ++starts; }
    void Update() override { ++updates; }
};

struct SelfDestroyer : Component {
    bool immediate = false;
    int updates = 0;
    void Update() override {
        // Counted before the destroy, as the immediate form can end this component's life inside
        // the call. Nothing of it may be touched afterwards.
        ++updates;
        if (immediate)
            GetEngine().DestroyImmediate(&Owner());
        else
            GetEngine().Destroy(&Owner());
    }
};

struct Spawner : Component {
    Counter* spawned = nullptr;
    void Update() override {
        // The check keeps it to one object, however many frames run.
        if (!spawned) spawned = GetEngine().CreateObject("spawned")->AddComponent<Counter>();
    }
};

struct Receiver : Component {
    std::vector<std::string> got;
    // Registers in Awake, so the entry points exist before the first frame delivers any message.
    void Awake() override {
        RegisterEntryPoint("ShowModelUrl", [this](const std::string& arg) { got.push_back(arg); });
        RegisterEntryPoint("Throws", [](const std::string&) { throw std::runtime_error("bad json"); });
    }
};

}  // namespace

TEST(FrameLoop, StartRunsOnceBeforeTheFirstUpdateAndInactiveObjectsDoNotUpdate) {
    Engine engine;
    Object* obj = engine.CreateObject("o");
    auto* counter = obj->AddComponent<Counter>();
    engine.Frame(0.1);
    engine.Frame(0.1);
    EXPECT_EQ(counter->starts, 1);
    EXPECT_EQ(counter->updates, 2);
    obj->SetActive(false);
    engine.Frame(0.1);
    EXPECT_EQ(counter->updates, 2);
    // Time and frame count belong to the engine and go on in the third frame, although its only
    // object is hidden: 3 x 0.1 = 0.3.
    EXPECT_NEAR(engine.Time(), 0.3, 1e-9);
    EXPECT_EQ(engine.FrameCount(), 3);
}

TEST(FrameLoop, ComponentsCreatedDuringUpdateStartNextFrame) {
    Engine engine;
    auto* spawner = engine.CreateObject("s")->AddComponent<Spawner>();
    engine.Frame(0.1);
    ASSERT_NE(spawner->spawned, nullptr);
    // The new component joined in the middle of the update, so it waits for the next frame, where
    // it gets its Start and its first Update together.
    EXPECT_EQ(spawner->spawned->updates, 0);
    engine.Frame(0.1);
    EXPECT_EQ(spawner->spawned->starts, 1);
    EXPECT_EQ(spawner->spawned->updates, 1);
}

TEST(FrameLoop, AComponentMayDestroyItsOwnObjectFromUpdate) {
    // Both ways must end the same. After one frame the handle reads null, and a second frame has
    // to run without the object.
    for (bool immediate : {false, true}) {
        Engine engine;
        Object* obj = engine.CreateObject("o");
        auto* d = obj->AddComponent<SelfDestroyer>();
        d->immediate = immediate;
        Handle<Object> h = obj->GetHandle();
        engine.Frame(0.1);
        EXPECT_FALSE(h) << "immediate=" << immediate;
        engine.Frame(0.1);
        EXPECT_TRUE(engine.SceneRoots().empty());
    }
}

TEST(FrameLoop, HostMessagesRunAtTheNextFrameAndBadNamesAreLogged) {
    Engine engine;
    auto* receiver = engine.CreateObject("ARPlacement")->AddComponent<Receiver>();
    engine.PostHostMessage("ARPlacement", "ShowModelUrl", "{\"modelId\":\"1\"}");
    // Posting only queues the message; the receiver hears of it in the next frame.
    EXPECT_TRUE(receiver->got.empty());
    engine.PostHostMessage("Nobody", "ShowModelUrl", "x");
    engine.PostHostMessage("ARPlacement", "NoSuchMethod", "x");
    engine.PostHostMessage("ARPlacement", "Throws", "x");
    // One good message and three that fail, each in its own way: no such object, no such method,
    // and an exception from the handler. The frame has to log the failures and return normally.
    engine.Frame(0.1);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"{\"modelId\":\"1\"}"});
    EXPECT_TRUE(engine.GetLog().Contains("no active object named 'Nobody'"));
    EXPECT_TRUE(engine.GetLog().Contains("has no method 'NoSuchMethod'"));
    EXPECT_TRUE(engine.GetLog().Contains("Receiver.Throws failed: bad json"));
}

namespace {

// Writes "<name>.start" and "<name>.update" into a shared log.
struct Logged : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    Logged(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Start() override { log->push_back(name + ".start"); }
    void Update() override { log->push_back(name + ".update"); }
};

// Only a Start: after its first frame the update walk has nothing more to do with it.
struct StartOnly : Component {
    std::vector<std::string>* log = nullptr;
    std::string name;
    StartOnly(std::vector<std::string>* l, std::string n) : log(l), name(std::move(n)) {}
    void Start() override { log->push_back(name + ".start"); }
};

}  // namespace

TEST(FrameLoop, QuietTreesLeaveTheWalkButWhatComesIntoThemStartsAndUpdatesInSceneOrder) {
    Engine engine;
    std::vector<std::string> log;
    // Clears the log first and returns a copy, so each check sees the calls of one frame only.
    auto frame = [&] {
        log.clear();
        engine.Frame(0.1);
        return log;
    };
    using Log = std::vector<std::string>;
    Object* a = engine.CreateObject("a");
    a->AddComponent<StartOnly>(&log, "a0");
    Object* a1 = engine.CreateObject("a1", a);
    a1->AddComponent<StartOnly>(&log, "a1");
    Object* b = engine.CreateObject("b");
    b->AddComponent<Logged>(&log, "b");
    // The starts come first, then the updates. In the next frame only b still has something to do.
    EXPECT_EQ(frame(), (Log{"a0.start", "a1.start", "b.start", "b.update"}));
    EXPECT_EQ(frame(), (Log{"b.update"}));

    // A component added deep in the quiet tree, and a disabled one that is enabled later.
    Object* a2 = engine.CreateObject("a2", a1);
    a2->AddComponent<Logged>(&log, "a2");
    auto* late = a->AddComponent<StartOnly>(&log, "late");
    // Disabled before a frame has run, so its Start is held back until it is enabled.
    late->SetEnabled(false);
    EXPECT_EQ(frame(), (Log{"a2.start", "a2.update", "b.update"}));
    late->SetEnabled(true);
    EXPECT_EQ(frame(), (Log{"late.start", "a2.update", "b.update"}));

    // A hidden object's component wakes, starts and updates once it is shown.
    Object* hidden = engine.CreateObject("hidden", a);
    hidden->SetActive(false);
    hidden->AddComponent<Logged>(&log, "h");
    EXPECT_EQ(frame(), (Log{"a2.update", "b.update"}));
    hidden->SetActive(true);
    // h.start precedes a2.update although a2 comes earlier in the scene, which shows that the
    // starts are done before the first update.
    EXPECT_EQ(frame(), (Log{"h.start", "a2.update", "h.update", "b.update"}));

    // Updating trees moved about keep scene order wherever they go.
    a2->SetParent(b);
    EXPECT_EQ(frame(), (Log{"h.update", "b.update", "a2.update"}));
    hidden->SetParent(b);
    // Making b persistent must not drop its branch from the updates or change its place after a.
    engine.DontDestroyOnLoad(b);
    EXPECT_EQ(frame(), (Log{"b.update", "a2.update", "h.update"}));
    a2->SetParent(a);
    EXPECT_EQ(frame(), (Log{"a2.update", "b.update", "h.update"}));

    // Destroyed components and objects leave; the rest goes on.
    engine.DestroyImmediate(a2->GetComponent<Logged>());
    // Destroy waits, yet h.update is already missing in this frame: an object marked for destroy
    // no longer updates.
    engine.Destroy(hidden);
    EXPECT_EQ(frame(), (Log{"b.update"}));
    // The tree under a has gone quiet again, and a new component has to bring it back into the
    // walk, ahead of b.
    a2->AddComponent<Logged>(&log, "again");
    EXPECT_EQ(frame(), (Log{"again.start", "again.update", "b.update"}));
}
