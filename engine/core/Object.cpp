/*
 * Keeps a scene tree node consistent while it is shown, moved, reparented or given components.
 * Activity changes are pushed down the tree at once, while world poses are only marked stale on a
 * change and rebuilt, parent first, when somebody reads them. The world-space setters convert to
 * local values and go through the local setters, so both kinds of write share the same
 * notification and marking. Root objects hang under holder nodes, which Parent() hides but walks
 * over the raw parent field still see.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cassert>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"

namespace engine {

Object::Object(Engine& engine, std::string name)
    : engine(&engine), index(&engine.componentIndex), name(std::move(name)), alive(std::make_shared<const bool>(true)) {}

Object::~Object() = default;

void Object::SetName(std::string value) {
    name = std::move(value);
    ++engine->treeVersion;
}

std::string Object::Path() const {
    std::string path = name;
    // Each step puts an ancestor in front: "bar", then "loadScreen/bar", then
    // "Canvas/loadScreen/bar". Parent() ends the walk below the root holder, so the holder's name
    // stays out of the path.
    for (const Object* p = Parent(); p; p = p->Parent()) path = p->name + "/" + path;
    return path;
}

void Object::RefreshActiveInHierarchy() {
    const bool now = activeSelf && (!parent || parent->activeInHierarchy);
    // Unchanged here means unchanged below: every child already agrees with this object.
    if (now == activeInHierarchy) return;
    // Stored before the hooks run, so a component that asks its owner sees the new state; the
    // children still hold the old one until the loop below.
    activeInHierarchy = now;
    for (const auto& c : components)
        if (!c->pendingDestroy) c->OnActiveInHierarchyChanged();
    for (const auto& child : children) child->RefreshActiveInHierarchy();
}

void Object::PlaceInTreeChanged() {
    for (const auto& c : components)
        if (!c->pendingDestroy) c->OnPlaceInTreeChanged();
}

void Object::LocalPositionChanging() {
    for (const auto& c : components)
        if (!c->pendingDestroy) c->OnLocalPositionChanged();
}

void Object::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    RefreshActiveInHierarchy();
    // Components of an object that was never active are woken when it first becomes active.
    if (value && ActiveInHierarchy() && !engine->buildingScene) {
        // Gathered into a list of its own first, because waking a component may add components or
        // children and so change the vectors being walked.
        std::vector<Component*> all;
        CollectComponents(all);
        for (Component* c : all)
            if (!c->awoken) engine->AwakeComponent(*c);
    }
}

void Object::CollectComponents(std::vector<Component*>& out) const {
    // Only objects that are shown: a hidden child's components wake when it is shown itself.
    for (const auto& c : components) out.push_back(c.get());
    for (const auto& child : children)
        if (child->activeSelf) child->CollectComponents(out);
}

Object* Object::Parent() const { return (parent && !parent->isRootHolder) ? parent : nullptr; }

void Object::SetParent(Object* newParent, bool keepWorldPose) {
    assert(newParent != this && "an object cannot be its own parent");
    if (newParent && newParent->IsChildOf(this)) {
        engine->GetLog().Error("SetParent: '" + newParent->name + "' is inside '" + name + "'; not moved");
        return;
    }
    Object* holder = newParent;
    if (!holder) {
        // Back to the root of the tree this object is in (scene or persistent).
        Object* top = this;
        while (top->parent && !top->parent->isRootHolder) top = top->parent;
        // A root object passed null gets its present holder back here, and the next check then
        // leaves it where it is.
        holder = top->parent ? top->parent : engine->sceneRoot.get();
    }
    if (holder == parent) return;
    // Read while the old parent chain is still in place; after the detach the old world pose could
    // no longer be worked out.
    const Mat4 world = WorldMatrix();
    // Components hear twice: here with the old place still in force, and at the end once parent,
    // activity and pose are all settled.
    PlaceInTreeChanged();
    std::unique_ptr<Object> self = engine->Detach(*this);
    parent = holder;
    holder->children.push_back(std::move(self));
    // The new ancestors take over the whole subtree's walker total, not just this object's own
    // count.
    holder->AddWalkers(static_cast<int64_t>(walkers));
    ++engine->treeVersion;
    RefreshActiveInHierarchy();
    if (keepWorldPose) {
        const Mat4 parentWorld = Parent() ? Parent()->WorldMatrix() : Mat4(1.0f);
        // Solves parentWorld * local = world. With an unrotated, unscaled parent at x = 10 and
        // this object at world x = 12, the local x becomes 2.
        const Mat4 local = glm::inverse(parentWorld) * world;
        if (localPositionWatched && Vec3(local[3]) != localPosition) LocalPositionChanging();
        localPosition = Vec3(local[3]);
        // The column lengths are the scale; dividing them out leaves the pure rotation that
        // quat_cast needs. A column (0, 2, 0) gives scale 2 and axis (0, 1, 0).
        Vec3 scale{glm::length(Vec3(local[0])), glm::length(Vec3(local[1])), glm::length(Vec3(local[2]))};
        const glm::mat3 rot(Vec3(local[0]) / scale.x, Vec3(local[1]) / scale.y, Vec3(local[2]) / scale.z);
        localRotation = glm::normalize(glm::quat_cast(rot));
        localScale = scale;
    }
    // Under another parent the world pose follows the new parent's, even where the local values
    // were worked out to keep it (they keep it only to rounding).
    PoseChanged();
    PlaceInTreeChanged();
}

int Object::SiblingIndex() const {
    if (!parent) return 0;
    const auto& list = parent->children;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Object::SetSiblingIndex(int index) {
    if (!parent) return;
    auto& list = parent->children;
    const int from = SiblingIndex();
    // The index is the final place, counted after this object is taken out: moving A to 2 in A B C
    // D gives B C A D. The upper limit is size - 1 because the list is one shorter when the insert
    // happens.
    index = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    auto self = std::move(list[static_cast<size_t>(from)]);
    list.erase(list.begin() + from);
    list.insert(list.begin() + index, std::move(self));
    ++engine->treeVersion;
    if (index != from) PlaceInTreeChanged();
}

void Object::SetAsLastSibling() {
    if (parent) SetSiblingIndex(static_cast<int>(parent->children.size()) - 1);
}

// Walks one name at a time and skips empty parts, so "a//b" equals "a/b" and an empty path returns
// this object. The first child with a matching name is final: if it lacks the rest of the path, a
// later sibling of the same name is not tried.
Object* Object::Find(std::string_view path) const {
    const Object* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty()) continue;
        const Object* next = nullptr;
        for (const auto& child : current->children)
            if (!child->pendingDestroy && child->name == part) {
                next = child.get();
                break;
            }
        if (!next) return nullptr;
        current = next;
    }
    return const_cast<Object*>(current);
}

Object* Object::FindDeep(std::string_view childName) const {
    for (const auto& child : children) {
        if (child->pendingDestroy) continue;
        if (child->name == childName) return child.get();
        if (Object* found = child->FindDeep(childName)) return found;
    }
    return nullptr;
}

// Strictly above: an object is not its own child. The raw parent field is followed, so a root
// holder counts as an ancestor too.
bool Object::IsChildOf(const Object* ancestor) const {
    for (const Object* p = parent; p; p = p->parent)
        if (p == ancestor) return true;
    return false;
}

// Scale applies first, then rotation, then translation: with scale 2, no rotation and position (5,
// 0, 0), the point (1, 0, 0) lands on (7, 0, 0).
Mat4 Object::LocalMatrix() const {
    Mat4 m = glm::translate(Mat4(1.0f), localPosition);
    m *= glm::mat4_cast(localRotation);
    m = glm::scale(m, localScale);
    return m;
}

void Object::PoseChanged() {
    // Stale objects have stale descendants already; the walk stops there, so moving an object
    // every frame costs its own subtree once per read of it, not once per change.
    if (poseStale) return;
    poseStale = true;
    // Reached only on the change from fresh to stale, so several moves without a read in between
    // raise the version by one.
    ++poseVersion;
    // Children nobody has read since they were last marked need no visit (a moving object's
    // hidden parts, say).
    if (childrenStale) return;
    for (const auto& child : children) child->PoseChanged();
    childrenStale = true;
}

void Object::UpdateWorldPose() const {
    // The same products in the same order as composing from the root down on every call.
    const Object* p = Parent();
    if (p && p->poseStale) p->UpdateWorldPose();
    if (p) {
        worldMatrix = p->worldMatrix * LocalMatrix();
        worldRotation = glm::normalize(p->worldRotation * localRotation);
        worldScale = p->worldScale * localScale;
        // This child is fresh again, so the parent's next change has to visit its children; left
        // set, the flag would make PoseChanged skip them and this pose would stay outdated.
        p->childrenStale = false;
    } else {
        worldMatrix = LocalMatrix();
        worldRotation = localRotation;
        worldScale = localScale;
    }
    poseStale = false;
}

Mat4 Object::WorldMatrix() const {
    if (poseStale) UpdateWorldPose();
    return worldMatrix;
}

Vec3 Object::Position() const { return Vec3(WorldMatrix()[3]); }

Quat Object::Rotation() const {
    if (poseStale) UpdateWorldPose();
    return worldRotation;
}

Vec3 Object::LossyScale() const {
    if (poseStale) UpdateWorldPose();
    return worldScale;
}

void Object::SetPosition(const Vec3& world) {
    const Object* p = Parent();
    SetLocalPosition(p ? Vec3(glm::inverse(p->WorldMatrix()) * Vec4(world, 1.0f)) : world);
}

void Object::SetRotation(const Quat& world) {
    const Object* p = Parent();
    // World rotation is parent * local, so the parent's inverse goes on the left.
    SetLocalRotation(p ? glm::inverse(p->Rotation()) * world : world);
}

Vec3 Object::TransformPoint(const Vec3& local) const { return Vec3(WorldMatrix() * Vec4(local, 1.0f)); }

Vec3 Object::InverseTransformPoint(const Vec3& world) const { return Vec3(glm::inverse(WorldMatrix()) * Vec4(world, 1.0f)); }

void Object::LookAt(const Vec3& target, const Vec3& up) {
    const Vec3 dir = target - Position();
    if (glm::length(dir) < 1e-6f) return;
    // Left-handed look rotation: forward is +z.
    const Vec3 f = glm::normalize(dir);
    Vec3 r = glm::cross(up, f);
    // With up parallel to the view direction the cross product vanishes, so +z stands in: looking
    // straight up with up = (0, 1, 0) gives r = (-1, 0, 0) and u = (0, 0, 1).
    if (glm::length(r) < 1e-6f) r = glm::cross(Vec3(0, 0, 1), f);
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    SetRotation(glm::normalize(glm::quat_cast(glm::mat3(r, u, f))));
}

void Object::Rotate(const Vec3& degrees, Space space) {
    const Quat q = EulerToQuat(degrees);
    // Multiplying on the right turns about the object's own axes; on the left, as below, about the
    // world's.
    if (space == Space::Self)
        SetLocalRotation(localRotation * q);
    else
        SetRotation(q * Rotation());
}

void Object::RotateAround(const Vec3& point, const Vec3& axis, float degrees) {
    const Quat q = glm::angleAxis(degrees * DEG2RAD, glm::normalize(axis));
    // Swings the offset from the point, then turns the object by the same angle: 90 degrees about
    // +z around the origin takes (1, 0, 0) to (0, 1, 0).
    SetPosition(point + q * (Position() - point));
    SetRotation(q * Rotation());
}

void Object::AddWalkers(int64_t delta) {
    // The sum is done signed so that a negative delta lowers the unsigned count: 3 with -2 gives
    // 1.
    for (Object* o = this; o; o = o->parent) o->walkers = static_cast<uint64_t>(static_cast<int64_t>(o->walkers) + delta);
}

void Object::AttachComponent(std::unique_ptr<Component> component) {
    // The reference outlives the move below, since only the owning pointer changes hands. Owner,
    // list and index are all set before waking, so the component can already use them then.
    Component& c = *component;
    c.owner = this;
    components.push_back(std::move(component));
    engine->componentIndex.Add(c);
    if (engine->buildingScene)
        engine->pendingAwake.push_back(c.GetHandle());
    else if (ActiveInHierarchy())
        engine->AwakeComponent(c);
}

}  // namespace engine
