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
        if (!spawned) spawned = GetEngine().CreateObject("spawned")->AddComponent<Counter>();
    }
};

struct Receiver : Component {
    std::vector<std::string> got;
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
    EXPECT_NEAR(engine.Time(), 0.3, 1e-9);
    EXPECT_EQ(engine.FrameCount(), 3);
}

TEST(FrameLoop, ComponentsCreatedDuringUpdateStartNextFrame) {
    Engine engine;
    auto* spawner = engine.CreateObject("s")->AddComponent<Spawner>();
    engine.Frame(0.1);
    ASSERT_NE(spawner->spawned, nullptr);
    EXPECT_EQ(spawner->spawned->updates, 0);
    engine.Frame(0.1);
    EXPECT_EQ(spawner->spawned->starts, 1);
    EXPECT_EQ(spawner->spawned->updates, 1);
}

TEST(FrameLoop, AComponentMayDestroyItsOwnObjectFromUpdate) {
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
    EXPECT_TRUE(receiver->got.empty());
    engine.PostHostMessage("Nobody", "ShowModelUrl", "x");
    engine.PostHostMessage("ARPlacement", "NoSuchMethod", "x");
    engine.PostHostMessage("ARPlacement", "Throws", "x");
    engine.Frame(0.1);
    EXPECT_EQ(receiver->got, std::vector<std::string>{"{\"modelId\":\"1\"}"});
    EXPECT_TRUE(engine.GetLog().Contains("no active object named 'Nobody'"));
    EXPECT_TRUE(engine.GetLog().Contains("has no method 'NoSuchMethod'"));
    EXPECT_TRUE(engine.GetLog().Contains("Receiver.Throws failed: bad json"));
}
