#pragma once
// The engine instance: the scene tree, the frame loop and the engine's services. One instance per
// module instance; nothing in the engine is process-wide, so tests make a fresh one per case.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/core/ComponentIndex.h"
#include "engine/core/Log.h"
#include "engine/core/Object.h"
#include "engine/core/Random.h"
#include "engine/core/Routine.h"
#include "engine/core/Worker.h"
#include "engine/input/Input.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"

namespace engine {

// Where an engine system takes part in the frame (see Engine::Frame for the whole order).
enum class FramePhase {
    BeforeUpdate,  // after input and host messages, before Start/Update: web requests, AR session
    AfterUpdate,   // after Update, before routines: physics steps and trigger events
    Animation,     // after tweens: animation clips and audio advance with game time
    Layout,        // UI layout
    Render,        // drawing
    AfterRender,   // after drawing, before end-of-frame routines
};

// A part of the engine that takes part in the frame (web client, physics, UI, audio...). Systems are
// created on first use through Engine::System<T>() and live as long as the engine.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void OnFrame(FramePhase /*phase*/) {}
    // Called when the current scene is about to be replaced.
    virtual void OnSceneUnload() {}
};

struct EngineSettings {
    PlatformSettings platform;
    uint64_t randomSeed = 1;
};

class Engine {
public:
    explicit Engine(EngineSettings settings = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // --- The frame ---
    // Runs one frame of deltaTime seconds (real time in the desktop app, a fixed step in tests).
    void Frame(double deltaTime);
    double Time() const { return time; }
    float DeltaTime() const { return deltaTime; }
    int64_t FrameCount() const { return frameCount; }

    // --- Objects ---
    // A new active object at the origin, under parent or at the root of the current scene.
    Object* CreateObject(std::string name, Object* parent = nullptr);
    // Destroys the object and everything under it at the end of this frame.
    void Destroy(Object* object);
    void Destroy(Component* component);
    // Destroys at once: OnDestroy runs now and handles read null on return.
    void DestroyImmediate(Object* object);
    void DestroyImmediate(Component* component);
    // Moves a root object (or the root of the given object's tree) to the persistent root, so that it
    // survives scene changes.
    void DontDestroyOnLoad(Object* object);
    // The first active object with this name in the current scene, then among persistent objects.
    Object* FindObject(const std::string& name) const;
    // Grows whenever objects are created, renamed, moved to another parent or among their
    // siblings, or destroyed: what a lookup of objects by name or path found stays valid while
    // this stays the same.
    uint64_t TreeVersion() const { return treeVersion; }
    std::vector<Object*> SceneRoots() const;
    std::vector<Object*> PersistentRoots() const;
    // Components of type T (or derived from it) on objects that are shown (or on every object
    // with includeInactive), in the order they were added. The cost grows with the number of such
    // components, not with the size of the scene.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
    // Points `reference` at FindObjectOfType<T>(includeInactive); without one it stays as it was
    // (a reference the scene's builder set is kept). The way components find their peers in Awake.
    template <class T>
    void FindInto(Handle<T>& reference, bool includeInactive = false) const;
    // The earliest added T on a shown object (or any object) for which pred(T&) holds, or null.
    template <class T, class Pred>
    T* FindObjectOfType(Pred&& pred, bool includeInactive = false) const;
    // The same into a vector the caller keeps between frames (it is cleared first), for systems
    // that walk their components every frame without allocating.
    template <class T>
    void CollectObjectsOfType(std::vector<T*>& out, bool includeInactive = false) const;

    // --- Scenes ---
    using SceneBuilder = std::function<void(Engine&)>;
    void RegisterScene(const std::string& name, SceneBuilder builder);
    bool HasScene(const std::string& name) const { return scenes.count(name) != 0; }
    // Replaces the current scene with the named one at the end of this frame. An unknown name is
    // logged and changes nothing.
    void LoadScene(const std::string& name);
    // Replaces the current scene now (used to open the first scene).
    void LoadSceneNow(const std::string& name);
    const std::string& CurrentSceneName() const { return currentScene; }

    // --- Host messages ---
    // Queues a message for the next frame: method `method` of the components on the active object
    // named `objectName`, with one text argument. Unknown objects or methods are logged and dropped.
    void PostHostMessage(std::string objectName, std::string method, std::string arg);

    // --- Services ---
    Log& GetLog() { return log; }
    Random& GetRandom() { return random; }
    Input& GetInput() { return input; }
    Platform& GetPlatform() { return platform; }
    const Platform& GetPlatform() const { return platform; }
    Tweens& GetTweens() { return tweens; }
    // The threads that decode and build off the main thread (see engine/core/Worker.h); started
    // with the engine and joined when it ends, after every object and system is gone.
    WorkerPool& Workers() { return workers; }

    // The engine system of type T (constructed from Engine& on first use).
    template <class T>
    T& System();
    template <class T>
    T* FindSystem() const;
    // Installs a system made elsewhere (for example the module instance's own state).
    template <class T>
    T& InstallSystem(std::unique_ptr<T> system);

    // --- Routines and delayed calls (used through Component) ---
    RoutineId StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineId id);
    void StopRoutines(const Component& owner);
    void Invoke(Component& owner, double seconds, std::function<void()> fn);
    size_t RunningRoutineCount() const;

private:
    friend class Object;
    friend class Component;

    template <class T>
    T& MakeSystem();

    struct RoutineEntry {
        RoutineId id;
        std::weak_ptr<const bool> owner;
        const Component* ownerPtr;
        Routine::Handle handle;
        int64_t waitFrame = 0;  // the frame in which the current wait began
        double waitUntil = 0;   // for Seconds
        bool stopped = false;
    };
    struct DelayedCall {
        std::weak_ptr<const bool> owner;
        double due;
        std::function<void()> fn;
        uint64_t order;
    };
    struct HostMessage {
        std::string objectName, method, arg;
    };

    void DeliverHostMessages();
    void RunStartAndUpdate();
    void ResumeRoutines(bool endOfFrame);
    void RunDelayedCalls();
    void RunSystems(FramePhase phase);
    void FlushDestroys();
    void ApplySceneLoad();
    void SweepRoutines();

    RoutineId AdoptRoutine(const Component& owner, Routine::Handle handle);
    void StepRoutine(RoutineEntry& entry);
    void ArmWait(RoutineEntry& entry);

    enum class CollectFilter { All, Walkers };
    // Objects in scene order (depth first, children in order), the scene's then the persistent
    // ones; with Walkers only the trees that hold components the update walk visits.
    void CollectAll(std::vector<Object*>& out, bool includeInactive, CollectFilter filter = CollectFilter::All) const;
    // Takes a component out of its object's walkers: started, and nothing to do each frame.
    void StopWalking(Component& component);
    // Whether a registered component counts for the finds: neither it nor its object (nor an
    // object above) is being destroyed, and, unless includeInactive, its object is shown.
    static bool Findable(const Component& component, bool includeInactive);
    void RunOnDestroy(Object& object);
    void RunOnDestroy(Component& component);
    void AwakeComponent(Component& component);
    std::unique_ptr<Object> Detach(Object& object);

    // Declared first, so that it is joined last: handles held by objects, routines and systems
    // wait for their work while they are destroyed.
    WorkerPool workers;
    Log log;
    Random random;
    Input input;
    Platform platform;
    Tweens tweens;

    double time = 0;
    float deltaTime = 0;
    int64_t frameCount = 0;
    bool inEndOfFrame = false;
    uint64_t treeVersion = 0;

    // Declared before the roots, so that it outlives every object and component.
    ComponentIndex componentIndex;
    std::unique_ptr<Object> sceneRoot;
    std::unique_ptr<Object> persistentRoot;
    std::map<std::string, SceneBuilder> scenes;
    std::string currentScene;
    std::string pendingScene;
    // While a scene builder runs, Awake waits until every reference of the scene is set.
    bool buildingScene = false;
    std::vector<Handle<Component>> pendingAwake;

    std::vector<Handle<Object>> destroyQueue;
    // Objects and components destroyed during the frame; freed at its end (see DestroyImmediate).
    std::vector<std::unique_ptr<Object>> graveyard;
    std::vector<std::unique_ptr<Component>> componentGraveyard;
    std::vector<Handle<Component>> componentDestroyQueue;

    std::vector<std::unique_ptr<RoutineEntry>> routines;
    RoutineId nextRoutineId = 1;
    RoutineEntry* runningRoutine = nullptr;
    std::vector<DelayedCall> delayed;
    std::vector<DelayedCall> dueCalls;  // the calls of the current frame; storage kept between frames
    uint64_t delayedOrder = 0;

    std::vector<HostMessage> hostMessages;
    std::vector<Object*> updateObjects;
    mutable std::vector<Object*> collectStack;  // CollectAll's; storage kept between frames
    std::vector<Component*> updateSnapshot;
    int updateWalks = 0;  // > 0 while Start and Update run (see RunStartAndUpdate)

    std::vector<std::pair<std::type_index, std::unique_ptr<EngineSystem>>> systems;
    // Systems by a process-wide number per system type, so that System<T>() is one index.
    std::vector<EngineSystem*> systemBySlot;
    static size_t NewSystemSlot();
    template <class T>
    static size_t SystemSlot() {
        static const size_t slot = NewSystemSlot();
        return slot;
    }
};

// ---- templates ----

template <class T>
T* Engine::FindObjectOfType(bool includeInactive) const {
    return componentIndex.First<T>([includeInactive](const Component& c) { return Findable(c, includeInactive); });
}

template <class T>
void Engine::FindInto(Handle<T>& reference, bool includeInactive) const {
    if (T* found = FindObjectOfType<T>(includeInactive)) reference = found->template HandleAs<T>();
}

template <class T, class Pred>
T* Engine::FindObjectOfType(Pred&& pred, bool includeInactive) const {
    return componentIndex.First<T>(
        [&](const Component& c) { return Findable(c, includeInactive) && pred(*ComponentIndex::Cast<T>(const_cast<Component*>(&c))); });
}

template <class T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    CollectObjectsOfType(out, includeInactive);
    return out;
}

template <class T>
void Engine::CollectObjectsOfType(std::vector<T*>& out, bool includeInactive) const {
    out.clear();
    componentIndex.Collect<T>(out, [includeInactive](const Component& c) { return Findable(c, includeInactive); });
}

template <class T>
T* Engine::FindSystem() const {
    const size_t slot = SystemSlot<T>();
    return slot < systemBySlot.size() ? static_cast<T*>(systemBySlot[slot]) : nullptr;
}

template <class T>
inline T& Engine::System() {
    // Asked on hot paths (every picture request, every frame of some components): the look-up
    // stays inline and the first-use construction out of line.
    if (T* existing = FindSystem<T>()) [[likely]]
        return *existing;
    return MakeSystem<T>();
}

template <class T>
[[gnu::noinline]] T& Engine::MakeSystem() {
    return InstallSystem(std::make_unique<T>(*this));
}

template <class T>
T& Engine::InstallSystem(std::unique_ptr<T> system) {
    T& ref = *system;
    const size_t slot = SystemSlot<T>();
    if (systemBySlot.size() <= slot) systemBySlot.resize(slot + 1, nullptr);
    if (!systemBySlot[slot]) systemBySlot[slot] = &ref;  // the first one installed is the one found
    systems.emplace_back(std::type_index(typeid(T)), std::move(system));
    return ref;
}

}  // namespace engine
