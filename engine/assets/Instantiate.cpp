/*
 * Deep-copies an object, its components and its children into new objects of the same engine. Both
 * entry points create a root under the given parent, switch it off, let CopyTree fill it and
 * restore the original's own active flag last. CopyTree creates each child under its already
 * created parent before descending, and CopyComponents rebuilds the components from their
 * definition parts. Components and children already marked for destruction are left out.
 */
#include "engine/assets/Assets.h"

namespace engine {

namespace {

// Each branch passes on the definition part of a component, so state held outside that definition
// does not reach the copy. A type without a branch is dropped silently, which means a new
// component type needs one here.
void CopyComponents(const Object& from, Object& to) {
    for (const auto& c : from.Components()) {
        if (c->IsPendingDestroy()) continue;
        Component* copy = nullptr;
        if (auto* r = dynamic_cast<const MeshRenderer*>(c.get()))
            copy = to.AddComponent<MeshRenderer>(static_cast<const MeshRendererDef&>(*r));
        else if (auto* line = dynamic_cast<const LineRenderer*>(c.get()))
            copy = to.AddComponent<LineRenderer>(static_cast<const LineRendererDef&>(*line));
        else if (auto* col = dynamic_cast<const Collider*>(c.get()))
            copy = to.AddComponent<Collider>(static_cast<const ColliderDef&>(*col));
        else if (auto* body = dynamic_cast<const Rigidbody*>(c.get()))
            copy = to.AddComponent<Rigidbody>(static_cast<const RigidbodyDef&>(*body));
        else if (auto* audio = dynamic_cast<const AudioSource*>(c.get()))
            copy = to.AddComponent<AudioSource>(static_cast<const AudioSourceDef&>(*audio));
        else if (auto* anim = dynamic_cast<const Animation*>(c.get())) {
            AnimationDef def{.defaultClip = anim->defaultClip, .playAutomatically = anim->playAutomatically};
            // Clips are gathered one by one through their names, because this definition is filled
            // by hand rather than taken from a base.
            for (const std::string& name : anim->ClipNames()) def.clips.push_back(anim->GetClip(name));
            copy = to.AddComponent<Animation>(std::move(def));
        } else if (auto* animator = dynamic_cast<const Animator*>(c.get()))
            copy = to.AddComponent<Animator>(static_cast<const AnimatorDef&>(*animator));
        else if (auto* camera = dynamic_cast<const Camera*>(c.get()))
            copy = to.AddComponent<Camera>(static_cast<const CameraDef&>(*camera));
        if (copy) copy->SetEnabled(c->IsEnabled());
    }
}

// Copies `from` into the new object `to` (created inactive or under an inactive root).
void CopyTree(const Object& from, Object& to) {
    to.tag = from.tag;
    to.layer = from.layer;
    to.SetLocalPosition(from.LocalPosition());
    to.SetLocalRotation(from.LocalRotation());
    to.SetLocalScale(from.LocalScale());
    CopyComponents(from, to);
    for (const auto& child : from.Children()) {
        if (child->IsPendingDestroy()) continue;
        Object* copy = to.GetEngine().CreateObject(child->Name(), &to);
        copy->SetActive(child->ActiveSelf());
        CopyTree(*child, *copy);
    }
}

}  // namespace

Object* Instantiate(const Object& original, Object* parent) {
    Engine& engine = original.GetEngine();
    Object* root = engine.CreateObject(original.Name(), parent);
    // Built while inactive, so that components wake once the whole copy exists.
    root->SetActive(false);
    CopyTree(original, *root);
    root->SetActive(original.ActiveSelf());
    return root;
}

Object* Instantiate(const Object& original, const Vec3& position, const Quat& rotation, Object* parent) {
    Engine& engine = original.GetEngine();
    Object* root = engine.CreateObject(original.Name(), parent);
    root->SetActive(false);
    CopyTree(original, *root);
    // Must follow CopyTree, which writes the original's local position and rotation into the root
    // and would overwrite these. The scale stays the original's local scale.
    root->SetPosition(position);
    root->SetRotation(rotation);
    root->SetActive(original.ActiveSelf());
    return root;
}

}  // namespace engine
