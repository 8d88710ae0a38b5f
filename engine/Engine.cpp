#include "engine/Engine.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <type_traits>

namespace engine {

namespace {

// Per-frame work must never take the frame down: a failing callback is logged and the frame goes on.
// `what` names the work in the log line: a text, or a function that makes it, so that the name of
// a component's callback is only spelled out when it fails (the frame runs thousands of them).
template <class What, class Fn>
void Guarded(Log& log, const What& what, Fn&& fn) {
    auto name = [&]() -> std::string {
        if constexpr (std::is_invocable_v<const What&>)
            return what();
        else
            return std::string(what);
    };
    try {
        fn();
    } catch (const std::exception& e) {
        log.Error(name() + " failed: " + e.what());
    } catch (...) {
        log.Error(name() + " failed: unknown exception");
    }
}

// The log name of a component callback: "ARPlacement.Update".
auto CallbackName(const Component& c, const char* callback) {
    return [&c, callback] { return c.TypeName() + "." + callback; };
}

}  // namespace

Engine::Engine(EngineSettings settings) : random(settings.randomSeed), platform(std::move(settings.platform)) {
    sceneRoot = std::make_unique<Object>(*this, "<scene>");
    sceneRoot->isRootHolder = true;
    persistentRoot = std::make_unique<Object>(*this, "<persistent>");
    persistentRoot->isRootHolder = true;
    // The holders stand at the origin and never move; their objects compose their poses alone.
    sceneRoot->poseStale = false;
    persistentRoot->poseStale = false;
}

Engine::~Engine() {
    // Scene objects first, then persistent ones, then the systems they may use in OnDestroy.
    for (Object* root : SceneRoots()) DestroyImmediate(root);
    for (Object* root : PersistentRoots()) DestroyImmediate(root);
    for (auto& entry : routines)
        if (entry->handle) entry->handle.destroy();
    routines.clear();
    graveyard.clear();
    componentGraveyard.clear();
    systems.clear();
    systemBySlot.clear();
}

// ---------------------------------------------------------------------------------------------
// The frame, in one place. The order matters:
//  1. input and host messages first, so that this frame's Update sees what happened since the last;
//  2. systems that poll the outside (web requests, AR session) before Update, so answers are seen now;
//  3. Start for new components, then Update for all, over a snapshot (components created during
//     Update start next frame);
//  4. physics after Update, so that moved objects raise their triggers in the same frame;
//  5. routines, then delayed calls, then tweens: all "later" work after the frame's own logic;
//  6. animation and audio advance; UI layout once everything has changed; then drawing;
//  7. routines waiting for the end of the frame run after drawing (a photo taken there sees the
//     drawn frame);
//  8. destroys queued during the frame happen last, so nothing walked above disappears under it;
//  9. a scene load requested during the frame replaces the scene after that.
void Engine::Frame(double dt) {
    ++frameCount;
    deltaTime = static_cast<float>(dt);
    time += dt;

    input.BeginFrame();
    DeliverHostMessages();
    RunSystems(FramePhase::BeforeUpdate);
    RunStartAndUpdate();
    RunSystems(FramePhase::AfterUpdate);
    ResumeRoutines(false);
    RunDelayedCalls();
    tweens.Advance(deltaTime);
    RunSystems(FramePhase::Animation);
    RunSystems(FramePhase::Layout);
    RunSystems(FramePhase::Render);
    RunSystems(FramePhase::AfterRender);
    ResumeRoutines(true);
    FlushDestroys();
    ApplySceneLoad();
}

void Engine::RunSystems(FramePhase phase) {
    // Systems may be created during the walk (first use inside a callback): walk by index.
    for (size_t i = 0; i < systems.size(); ++i) {
        EngineSystem* system = systems[i].second.get();
        Guarded(log, "engine system", [&] { system->OnFrame(phase); });
    }
}

void Engine::DeliverHostMessages() {
    std::vector<HostMessage> messages;
    messages.swap(hostMessages);
    for (const HostMessage& m : messages) {
        Object* target = FindObject(m.objectName);
        if (!target) {
            log.Error("Host message " + m.method + ": no active object named '" + m.objectName + "'");
            continue;
        }
        std::vector<Handle<Component>> receivers;
        for (const auto& c : target->Components())
            if (!c->pendingDestroy && c->EntryPoints().count(m.method)) receivers.push_back(c->GetHandle());
        if (receivers.empty()) {
            log.Error("Host message: object '" + m.objectName + "' has no method '" + m.method + "'");
            continue;
        }
        for (auto& h : receivers) {
            Component* c = h.Get();
            if (!c) continue;
            const Component::EntryPointMap& entries = c->EntryPoints();
            auto it = entries.find(m.method);
            if (it == entries.end()) continue;
            auto fn = it->second;  // the handler may replace its own registration
            Guarded(
                log, [&] { return c->TypeName() + "." + m.method; }, [&] { fn(m.arg); });
        }
    }
}

void Engine::PostHostMessage(std::string objectName, std::string method, std::string arg) {
    hostMessages.push_back({std::move(objectName), std::move(method), std::move(arg)});
}

void Engine::RunStartAndUpdate() {
    // Update runs in scene order over a snapshot taken now. The two lists are members so that a
    // steady frame reuses their storage instead of allocating. The snapshot holds plain pointers:
    // a component destroyed meanwhile keeps its memory until the end of the frame (see
    // FlushDestroys), and reads as gone through its liveness token.
    std::vector<Object*>& objects = updateObjects;
    std::vector<Component*>& snapshot = updateSnapshot;
    objects.clear();
    snapshot.clear();
    // Only the trees that hold components with something to do: ones yet to start, and ones
    // with an Update of their own. The others would run the empty default Update; leaving them
    // out keeps the order of the calls that do run.
    CollectAll(objects, false, CollectFilter::Walkers);
    for (Object* o : objects) {
        if (o->ownWalkers == 0) continue;
        for (const auto& c : o->components)
            if (!c->pendingDestroy && c->walked) snapshot.push_back(c.get());
    }

    ++updateWalks;
    for (Component* c : snapshot) {
        if (!c->alive || c->started || !c->awoken || !c->IsActiveAndEnabled()) continue;
        c->started = true;
        Guarded(log, CallbackName(*c, "Start"), [&] { c->Start(); });
    }
    for (Component* c : snapshot) {
        if (!c->alive || !c->started || !c->IsActiveAndEnabled()) continue;
        Guarded(log, CallbackName(*c, "Update"), [&] { c->Update(); });
        if (c->updateIsDefault) StopWalking(*c);
    }
    --updateWalks;
}

void Engine::StopWalking(Component& c) {
    if (!c.walked) return;
    c.walked = false;
    --c.owner->ownWalkers;
    c.owner->AddWalkers(-1);
}

// ---------------------------------------------------------------------------------------------
// Objects

Object* Engine::CreateObject(std::string name, Object* parent) {
    Object* holder = parent ? parent : sceneRoot.get();
    auto object = std::make_unique<Object>(*this, std::move(name));
    object->parent = holder;
    object->RefreshActiveInHierarchy();
    Object* raw = object.get();
    holder->children.push_back(std::move(object));
    ++treeVersion;
    return raw;
}

std::unique_ptr<Object> Engine::Detach(Object& object) {
    Object* holder = object.parent;
    if (!holder) return nullptr;
    auto& list = holder->children;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->get() == &object) {
            std::unique_ptr<Object> owned = std::move(*it);
            list.erase(it);
            holder->AddWalkers(-static_cast<int64_t>(owned->walkers));
            owned->parent = nullptr;
            ++treeVersion;
            return owned;
        }
    }
    return nullptr;
}

void Engine::Destroy(Object* object) {
    if (!object || object->isRootHolder || object->pendingDestroy) return;
    object->pendingDestroy = true;
    ++treeVersion;  // finds by name and path pass over it from now on
    destroyQueue.push_back(object->GetHandle());
    object->PlaceInTreeChanged();
}

void Engine::Destroy(Component* component) {
    if (!component || component->pendingDestroy) return;
    component->pendingDestroy = true;
    componentDestroyQueue.push_back(component->GetHandle());
}

void Engine::RunOnDestroy(Component& c) {
    if (c.destroyed) return;
    c.destroyed = true;
    StopRoutines(c);
    if (c.awoken) Guarded(log, CallbackName(c, "OnDestroy"), [&] { c.OnDestroy(); });
}

void Engine::RunOnDestroy(Object& object) {
    object.pendingDestroy = true;
    ++treeVersion;
    for (size_t i = 0; i < object.components.size(); ++i) RunOnDestroy(*object.components[i]);
    for (size_t i = 0; i < object.children.size(); ++i) RunOnDestroy(*object.children[i]);
}

void Engine::DestroyImmediate(Object* object) {
    if (!object || object->isRootHolder || !object->alive) return;
    if (!object->pendingDestroy) object->PlaceInTreeChanged();
    RunOnDestroy(*object);
    // OnDestroy may have destroyed this object already (for example through its parent).
    if (!object->alive) return;
    std::unique_ptr<Object> owned = Detach(*object);
    // Handles read null from now on; the memory itself goes at the end of the frame, so a
    // component that destroyed its own object may still return from its callback safely.
    std::vector<Object*> stack{object};
    while (!stack.empty()) {
        Object* o = stack.back();
        stack.pop_back();
        o->alive.reset();
        for (auto& c : o->components) {
            c->alive.reset();
            componentIndex.Remove(*c);
        }
        for (auto& ch : o->children) stack.push_back(ch.get());
    }
    if (owned) graveyard.push_back(std::move(owned));
}

void Engine::DestroyImmediate(Component* component) {
    if (!component || !component->alive) return;
    RunOnDestroy(*component);
    if (!component->alive) return;
    Object& owner = *component->owner;
    for (auto it = owner.components.begin(); it != owner.components.end(); ++it) {
        if (it->get() == component) {
            component->alive.reset();
            componentIndex.Remove(*component);
            StopWalking(*component);
            componentGraveyard.push_back(std::move(*it));
            owner.components.erase(it);
            break;
        }
    }
}

void Engine::FlushDestroys() {
    // OnDestroy may queue further destroys: keep going until the queues are empty.
    while (!destroyQueue.empty() || !componentDestroyQueue.empty()) {
        std::vector<Handle<Component>> components;
        components.swap(componentDestroyQueue);
        for (auto& h : components) DestroyImmediate(h.Get());
        std::vector<Handle<Object>> objects;
        objects.swap(destroyQueue);
        for (auto& h : objects) DestroyImmediate(h.Get());
    }
    SweepRoutines();
    // A scene loaded from inside Update flushes too; the update walk still holds pointers into
    // what it destroyed, so that memory goes at the end of the frame.
    if (updateWalks > 0) return;
    graveyard.clear();
    componentGraveyard.clear();
}

void Engine::DontDestroyOnLoad(Object* object) {
    if (!object) return;
    Object* top = object;
    while (top->parent && !top->parent->isRootHolder) top = top->parent;
    if (top->parent == persistentRoot.get()) return;
    std::unique_ptr<Object> owned = Detach(*top);
    if (!owned) return;
    owned->parent = persistentRoot.get();
    owned->RefreshActiveInHierarchy();
    persistentRoot->AddWalkers(static_cast<int64_t>(owned->walkers));
    persistentRoot->children.push_back(std::move(owned));
    ++treeVersion;
}

void Engine::AwakeComponent(Component& c) {
    if (c.awoken) return;
    c.awoken = true;
    // From now on it starts and updates; until then the update walk has nothing to do with it.
    if (c.alive && !c.walked) {
        c.walked = true;
        ++c.owner->ownWalkers;
        c.owner->AddWalkers(1);
    }
    Guarded(log, CallbackName(c, "Awake"), [&] { c.Awake(); });
}

void Engine::CollectAll(std::vector<Object*>& out, bool includeInactive, CollectFilter filter) const {
    std::vector<Object*>& stack = collectStack;
    stack.clear();
    auto pushChildren = [&](const Object& o) {
        for (auto it = o.children.rbegin(); it != o.children.rend(); ++it) stack.push_back(it->get());
    };
    for (const Object* holder : {sceneRoot.get(), persistentRoot.get()}) {
        pushChildren(*holder);
        while (!stack.empty()) {
            Object* o = stack.back();
            stack.pop_back();
            if (o->pendingDestroy) continue;
            if (!includeInactive && !o->activeSelf) continue;
            if (filter == CollectFilter::Walkers && o->walkers == 0) continue;
            out.push_back(o);
            pushChildren(*o);
        }
    }
}

size_t Engine::NewSystemSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

bool Engine::Findable(const Component& c, bool includeInactive) {
    if (c.pendingDestroy) return false;
    for (const Object* o = c.owner; o; o = o->parent) {
        if (o->pendingDestroy) return false;
        if (!includeInactive && !o->activeSelf) return false;
    }
    return true;
}

Object* Engine::FindObject(const std::string& name) const {
    std::vector<Object*> all;
    CollectAll(all, false);
    for (Object* o : all)
        if (o->name == name) return o;
    return nullptr;
}

std::vector<Object*> Engine::SceneRoots() const {
    std::vector<Object*> out;
    for (auto& c : sceneRoot->children) out.push_back(c.get());
    return out;
}

std::vector<Object*> Engine::PersistentRoots() const {
    std::vector<Object*> out;
    for (auto& c : persistentRoot->children) out.push_back(c.get());
    return out;
}

// ---------------------------------------------------------------------------------------------
// Scenes

void Engine::RegisterScene(const std::string& name, SceneBuilder builder) { scenes[name] = std::move(builder); }

void Engine::LoadScene(const std::string& name) {
    if (!HasScene(name)) {
        log.Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return;
    }
    pendingScene = name;
}

void Engine::ApplySceneLoad() {
    if (pendingScene.empty()) return;
    std::string name;
    name.swap(pendingScene);
    LoadSceneNow(name);
}

void Engine::LoadSceneNow(const std::string& name) {
    auto it = scenes.find(name);
    if (it == scenes.end()) {
        log.Error("Scene '" + name + "' couldn't be loaded because it is not registered");
        return;
    }
    for (size_t i = 0; i < systems.size(); ++i) {
        EngineSystem* system = systems[i].second.get();
        Guarded(log, "engine system", [&] { system->OnSceneUnload(); });
    }
    for (Object* root : SceneRoots()) DestroyImmediate(root);
    FlushDestroys();
    currentScene = name;
    log.Info("Loading scene '" + name + "'");

    buildingScene = true;
    SceneBuilder builder = it->second;
    Guarded(log, "scene '" + name + "'", [&] { builder(*this); });
    buildingScene = false;
    std::vector<Handle<Component>> toWake;
    toWake.swap(pendingAwake);
    for (auto& h : toWake)
        if (Component* c = h.Get(); c && c->owner->ActiveInHierarchy()) AwakeComponent(*c);
}

// ---------------------------------------------------------------------------------------------
// Routines and delayed calls

RoutineId Engine::AdoptRoutine(const Component& owner, Routine::Handle handle) {
    auto entry = std::make_unique<RoutineEntry>();
    entry->id = nextRoutineId++;
    entry->owner = owner.alive;
    entry->ownerPtr = &owner;
    entry->handle = handle;
    entry->waitFrame = frameCount;
    routines.push_back(std::move(entry));
    return routines.back()->id;
}

RoutineId Engine::StartRoutine(Component& owner, Routine routine) {
    Routine::Handle handle = routine.Release();
    if (!handle) return 0;
    if (!owner.alive || owner.destroyed) {
        handle.destroy();
        return 0;
    }
    const RoutineId id = AdoptRoutine(owner, handle);
    StepRoutine(*routines.back());
    return id;
}

void Engine::StepRoutine(RoutineEntry& entryRef) {
    // Entries are freed only by SweepRoutines, which never runs while a routine is running, so the
    // entry outlives this call even if the list grows meanwhile.
    RoutineEntry* entry = &entryRef;
    Routine::Handle handle = entry->handle;
    RoutineEntry* previous = runningRoutine;
    runningRoutine = entry;
    handle.promise().wait = WaitState{};
    handle.resume();
    runningRoutine = previous;

    auto& promise = handle.promise();
    if (handle.done()) {
        if (promise.error) {
            try {
                std::rethrow_exception(promise.error);
            } catch (const std::exception& e) {
                log.Error(std::string("Routine failed: ") + e.what());
            } catch (...) {
                log.Error("Routine failed: unknown exception");
            }
        }
        promise.status->done = true;
        entry->stopped = true;
        return;
    }
    ArmWait(*entry);
    if (promise.pendingChild) {
        Routine::Handle child = std::exchange(promise.pendingChild, {});
        if (entry->stopped || entry->owner.expired()) {
            child.destroy();
            return;
        }
        AdoptRoutine(*entry->ownerPtr, child);
        StepRoutine(*routines.back());
    }
}

void Engine::ArmWait(RoutineEntry& entry) {
    entry.waitFrame = frameCount;
    const WaitState& wait = entry.handle.promise().wait;
    if (wait.kind == WaitKind::Seconds) entry.waitUntil = time + wait.seconds;
}

void Engine::ResumeRoutines(bool endOfFrame) {
    inEndOfFrame = endOfFrame;
    // Routines started during the walk are appended and wait for a later step.
    const size_t count = routines.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry* entry = routines[i].get();
        if (entry->stopped) continue;
        if (entry->owner.expired()) {
            entry->stopped = true;
            continue;
        }
        const WaitState& wait = entry->handle.promise().wait;
        bool ready = false;
        const bool laterFrame = frameCount > entry->waitFrame;
        switch (wait.kind) {
            case WaitKind::None: ready = !endOfFrame; break;
            case WaitKind::NextFrame: ready = !endOfFrame && laterFrame; break;
            case WaitKind::Seconds: ready = !endOfFrame && laterFrame && time + 1e-9 >= entry->waitUntil; break;
            case WaitKind::EndOfFrame: ready = endOfFrame; break;
            case WaitKind::Until:
                if (!endOfFrame && laterFrame) {
                    Guarded(log, "routine condition", [&] { ready = wait.until && wait.until(); });
                }
                break;
        }
        if (ready) StepRoutine(*entry);
    }
    inEndOfFrame = false;
    SweepRoutines();
}

void Engine::SweepRoutines() {
    if (runningRoutine) return;
    // The list of stopped routines keeps its storage between sweeps (a routine that ends does not
    // allocate); it is taken out while in use, so a sweep reached from a frame's destructors
    // starts a list of its own.
    thread_local std::vector<std::unique_ptr<RoutineEntry>> kept;
    std::vector<std::unique_ptr<RoutineEntry>> stopped;
    stopped.swap(kept);
    for (auto& e : routines)
        if (e->stopped || e->owner.expired()) stopped.push_back(std::move(e));
    std::erase_if(routines, [](const std::unique_ptr<RoutineEntry>& e) { return !e; });
    for (auto& e : stopped) {
        // Destroying a frame runs the destructors of its locals, which may stop other routines.
        if (e->handle) {
            e->handle.promise().status->done = true;
            e->handle.destroy();
        }
    }
    stopped.clear();
    if (stopped.capacity() > kept.capacity()) kept.swap(stopped);
}

void Engine::StopRoutine(RoutineId id) {
    for (auto& e : routines)
        if (e->id == id) e->stopped = true;
}

void Engine::StopRoutines(const Component& owner) {
    for (auto& e : routines)
        if (e->ownerPtr == &owner) e->stopped = true;
}

size_t Engine::RunningRoutineCount() const {
    return static_cast<size_t>(
        std::count_if(routines.begin(), routines.end(), [](const auto& e) { return !e->stopped && !e->owner.expired(); }));
}

void Engine::Invoke(Component& owner, double seconds, std::function<void()> fn) {
    delayed.push_back({owner.alive, time + seconds, std::move(fn), delayedOrder++});
}

void Engine::RunDelayedCalls() {
    // The due calls leave the list before any of them runs, so a call made by one of them waits
    // for its own time. The rest keep their order in place.
    std::vector<DelayedCall> due;
    due.swap(dueCalls);
    size_t kept = 0;
    for (size_t i = 0; i < delayed.size(); ++i) {
        if (time + 1e-9 >= delayed[i].due) {
            due.push_back(std::move(delayed[i]));
        } else {
            if (kept != i) delayed[kept] = std::move(delayed[i]);
            ++kept;
        }
    }
    delayed.erase(delayed.begin() + static_cast<std::ptrdiff_t>(kept), delayed.end());
    std::sort(due.begin(), due.end(),
              [](const DelayedCall& a, const DelayedCall& b) { return a.due != b.due ? a.due < b.due : a.order < b.order; });
    for (auto& d : due) {
        if (d.owner.expired()) continue;
        Guarded(log, "delayed call", d.fn);
    }
    due.clear();
    if (dueCalls.capacity() < due.capacity()) dueCalls.swap(due);
}

}  // namespace engine
