#pragma once
// Scene objects: a named node in the scene tree with an active flag, a transform, a layer, a tag
// and components. Objects are owned by their parent; everyone else holds a Handle<Object>.

#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/ComponentIndex.h"
#include "engine/core/Handle.h"
#include "engine/math/EngineMath.h"

namespace engine {

class Component;
class Engine;

class Object {
public:
    Object(Engine& engine, std::string name);
    ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    Engine& GetEngine() const { return *engine; }
    Handle<Object> GetHandle() { return Handle<Object>(this, alive); }
    const AliveToken& Token() const { return alive; }

    const std::string& Name() const { return name; }
    void SetName(std::string value);
    // Slash-separated names from the scene root down to this object ("Canvas/loadScreen/bar").
    std::string Path() const;

    int layer = 0;
    std::string tag = "Untagged";

    // --- Active state ---
    bool ActiveSelf() const { return activeSelf; }
    bool ActiveInHierarchy() const { return activeInHierarchy; }
    void SetActive(bool value);

    // Marked by Destroy: still in the tree until the end of the frame, but reads as gone to
    // find-by-name and to the frame loop.
    bool IsPendingDestroy() const { return pendingDestroy; }

    // --- Hierarchy ---
    // The parent object, or null for a root object of a scene (or of the persistent root).
    Object* Parent() const;
    // Moves this object under newParent (null: to the root of the scene it is in). With
    // keepWorldPose the world pose stays; otherwise the local values stay.
    void SetParent(Object* newParent, bool keepWorldPose = true);
    size_t ChildCount() const { return children.size(); }
    Object* GetChild(size_t index) const { return children[index].get(); }
    const std::vector<std::unique_ptr<Object>>& Children() const { return children; }
    int SiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsLastSibling();
    // A descendant by slash-separated path of child names ("a/b/c"), or null.
    Object* Find(std::string_view path) const;
    // The first descendant (depth first, in child order) with this name, or null.
    Object* FindDeep(std::string_view childName) const;
    bool IsChildOf(const Object* ancestor) const;

    // --- Transform (local values relative to the parent) ---
    const Vec3& LocalPosition() const { return localPosition; }
    const Quat& LocalRotation() const { return localRotation; }
    const Vec3& LocalScale() const { return localScale; }
    void SetLocalPosition(const Vec3& v) {
        if (localPositionWatched && v != localPosition) LocalPositionChanging();
        localPosition = v;
        PoseChanged();
    }
    // From now on this object's components hear (Component::OnLocalPositionChanged) when its
    // local position is set to another value: for a component that owns that position (a UI
    // layout rectangle writes it) and must put it back.
    void WatchLocalPosition() { localPositionWatched = true; }
    void SetLocalRotation(const Quat& q) {
        localRotation = glm::normalize(q);
        PoseChanged();
    }
    void SetLocalScale(const Vec3& v) {
        localScale = v;
        PoseChanged();
    }
    Vec3 LocalEulerAngles() const { return QuatToEuler(localRotation); }
    void SetLocalEulerAngles(const Vec3& degrees) {
        localRotation = EulerToQuat(degrees);
        PoseChanged();
    }

    // World values are kept between calls and worked out again only after this object or one
    // above it has moved, so reading them is cheap for the many objects that stand still.
    Mat4 LocalMatrix() const;
    Mat4 WorldMatrix() const;
    Vec3 Position() const;
    Quat Rotation() const;
    Vec3 LossyScale() const;
    // Grows each time the world pose may have changed (this object or one above it moved, or it
    // was moved under another parent): a system that mirrors poses compares it with the value it
    // saw last and skips the objects that stand still.
    uint64_t PoseVersion() const { return poseVersion; }
    Vec3 EulerAngles() const { return QuatToEuler(Rotation()); }
    void SetPosition(const Vec3& world);
    void SetRotation(const Quat& world);
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    Vec3 Forward() const { return Rotation() * VEC_FORWARD; }
    Vec3 Right() const { return Rotation() * VEC_RIGHT; }
    Vec3 Up() const { return Rotation() * VEC_UP; }
    Vec3 TransformPoint(const Vec3& local) const;
    Vec3 InverseTransformPoint(const Vec3& world) const;
    // Turns the object so that its forward axis points at target.
    void LookAt(const Vec3& target, const Vec3& up = VEC_UP);
    // Rotates by Euler degrees, in local space (the default) or world space.
    enum class Space { Self, World };
    void Rotate(const Vec3& degrees, Space space = Space::Self);
    void RotateAround(const Vec3& point, const Vec3& axis, float degrees);

    // --- Components ---
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // The same, appended to `out` (which keeps its storage from call to call): for walks that
    // run every frame.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
    const std::vector<std::unique_ptr<Component>>& Components() const { return components; }

private:
    friend class Engine;
    friend class Component;
    void AttachComponent(std::unique_ptr<Component> component);
    void CollectComponents(std::vector<Component*>& out) const;
    // Adds to the walkers of this object and of every object above it.
    void AddWalkers(int64_t delta);
    // Marks the world pose of this object and everything below it as out of date.
    void PoseChanged();
    void UpdateWorldPose() const;
    // Works out activeInHierarchy again after this object's own state or its parent changed, and
    // passes a change on to the children.
    void RefreshActiveInHierarchy();
    // Tells this object's components that its place in the tree changed (see
    // Component::OnPlaceInTreeChanged).
    void PlaceInTreeChanged();
    void LocalPositionChanging();

    // What every frame's walks read comes first, so that it shares as few cache lines as it can.
    Engine* engine;
    Object* parent = nullptr;
    bool activeSelf = true;
    // This object and every ancestor active: asked by every find and every frame walk, so it is
    // kept up to date when an object is shown, hidden or moved instead of walking up each time.
    bool activeInHierarchy = true;
    bool pendingDestroy = false;
    bool localPositionWatched = false;
    // The root holders of a scene and of the persistent objects are hidden objects: they own the
    // root objects but are never reported as a parent.
    bool isRootHolder = false;
    // The world pose as last worked out; valid while poseStale is false. An object whose pose is
    // stale has stale poses below it, so marking can stop at the first stale object it meets.
    mutable bool poseStale = true;
    // Every child's pose is stale (set when this object marks them, cleared when one is read).
    mutable bool childrenStale = false;
    // Components on this object (own) and on it and below it (all) that the update walk still
    // has to visit: awake ones not yet started and those with an Update of their own. The walk
    // leaves out the trees without any, which are most of a scene full of placed models.
    uint32_t ownWalkers = 0;
    uint64_t walkers = 0;
    uint64_t poseVersion = 0;
    // Children before components: an object's components go before its children when it is freed.
    std::vector<std::unique_ptr<Object>> children;
    std::vector<std::unique_ptr<Component>> components;
    Vec3 localPosition{0.0f};
    Quat localRotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 localScale{1.0f};
    mutable Mat4 worldMatrix{1.0f};
    mutable Quat worldRotation{1.0f, 0.0f, 0.0f, 0.0f};
    mutable Vec3 worldScale{1.0f};
    const ComponentIndex* index;  // the engine's: answers the type checks of GetComponent
    std::string name;
    AliveToken alive;
};

}  // namespace engine

#include "engine/core/Component.h"

namespace engine {

template <class T, class... Args>
T* Object::AddComponent(Args&&... args) {
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component));
    return raw;
}

template <class T>
bool Component::IsA() const {
    return owner ? owner->index->Is<T>(*this) : dynamic_cast<const T*>(this) != nullptr;
}

template <class T>
T* Object::GetComponent() const {
    for (const auto& c : components) {
        if (c->IsPendingDestroy()) continue;
        if (index->Is<T>(*c)) return ComponentIndex::Cast<T>(c.get());
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components) {
        if (c->IsPendingDestroy()) continue;
        if (index->Is<T>(*c)) out.push_back(ComponentIndex::Cast<T>(c.get()));
    }
    return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& child : children) {
        if (child->pendingDestroy) continue;
        if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    GetComponentsInChildren(out, includeInactive);
    return out;
}

template <class T>
void Object::GetComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !ActiveInHierarchy()) return;
    for (const auto& c : components) {
        if (c->IsPendingDestroy()) continue;
        if (index->Is<T>(*c)) out.push_back(ComponentIndex::Cast<T>(c.get()));
    }
    for (const auto& child : children) {
        if (child->pendingDestroy) continue;
        child->GetComponentsInChildren(out, includeInactive);
    }
}

}  // namespace engine
