#pragma once
// Components: behaviour attached to a scene object.
//
// Life of a component: Awake when it is created (for components made by a scene builder, after
// the builder has set every reference, as a scene file would), Start before its first Update,
// Update once a frame while it and its object are active, OnDestroy when it or its object is
// destroyed. Routines and delayed calls started on a component end with it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include <nlohmann/json_fwd.hpp>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {

class Object;
class Engine;
class Collider;

class Component {
public:
    Component();
    virtual ~Component();
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    Object& Owner() const { return *owner; }
    Engine& GetEngine() const;

    bool IsEnabled() const { return enabled; }
    void SetEnabled(bool value) { enabled = value; }
    bool IsActiveAndEnabled() const;
    bool IsPendingDestroy() const { return pendingDestroy; }

    Handle<Component> GetHandle() { return Handle<Component>(this, alive); }
    // A typed handle to this component, for delayed steps that come back to it.
    template <class T>
    Handle<T> HandleAs() {
        return Handle<T>(static_cast<T*>(this), alive);
    }
    const AliveToken& Token() const { return alive; }

    // The component's class name without namespaces, as shown in scene dumps.
    virtual std::string TypeName() const;
    // Whether this component is a T (or derived from one, or implements T): a run-time type check
    // answered from a table once asked for this component's type (see ComponentIndex::Is).
    template <class T>
    bool IsA() const;
    // The component's settings worth seeing in a scene dump (a camera's background and target, a
    // line's points), written as keys into `out`. Most components have nothing to add.
    virtual void Describe(nlohmann::ordered_json& /*out*/) const {}

    // Starts a routine owned by this component. It runs at once up to its first co_await.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Runs fn after the given seconds of game time, unless this component is gone by then.
    void Invoke(double seconds, std::function<void()> fn);

    // Entry points that the host may call on this component by method name (one text argument).
    void RegisterEntryPoint(const std::string& method, std::function<void(const std::string&)> fn);
    using EntryPointMap = std::unordered_map<std::string, std::function<void(const std::string&)>>;
    const EntryPointMap& EntryPoints() const;

    // Called by the physics layer.
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}

protected:
    virtual void Awake() {}
    virtual void Start() {}
    // Components without an Update of their own drop out of the update walk once they have
    // started (see Engine::RunStartAndUpdate).
    virtual void Update();
    virtual void OnDestroy() {}
    // Called when the object is shown or hidden: its ActiveInHierarchy() has just changed,
    // because it, an object above it or its parent changed. Runs inside SetActive or SetParent,
    // possibly in the middle of another component's callback: it may change this component's own
    // state, never the scene's tree.
    virtual void OnActiveInHierarchyChanged() {}
    // Called when the object's place in the tree changes: before and after it is moved under
    // another parent, after it is moved among its siblings, and when it is destroyed (marked, or
    // at once by DestroyImmediate before it leaves). The same rules as above.
    virtual void OnPlaceInTreeChanged() {}
    // Called just before the object's local position is set to another value, once the object
    // watches it (Object::WatchLocalPosition). The same rules as above.
    virtual void OnLocalPositionChanged() {}

private:
    friend class Object;
    friend class Engine;
    friend class ComponentIndex;

    Object* owner = nullptr;
    // Where the engine's component index keeps this component (see ComponentIndex).
    uint32_t indexGroup = UINT32_MAX;
    uint32_t indexSlot = 0;
    uint64_t indexOrder = 0;
    AliveToken alive;
    bool enabled = true;
    bool awoken = false;
    bool started = false;
    bool pendingDestroy = false;
    bool destroyed = false;
    // Set by the default Update: this component's class has none of its own.
    bool updateIsDefault = false;
    // Counted in its object's walkers (see Object::walkers): the update walk still visits it.
    bool walked = false;
    // Made by the first RegisterEntryPoint: few components take host messages, and a component
    // without the map inline is smaller for the walks that go over thousands of them each frame.
    std::unique_ptr<EntryPointMap> entryPoints;
};

}  // namespace engine
