#include "module/placement/PlacedModel.h"

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/assets/Assets.h"
#include "module/Consts.h"
#include "module/placement/PlacementHelpers.h"

namespace orvex {

using engine::Handle;
using engine::Object;

using placement::Contains;

void PlacedModel::GetChildren(Object& parentObj, std::vector<Handle<Object>>& list) {
    for (const auto& child : parentObj.Children()) {
        const std::string& name = child->Name();
        for (const std::string& part : hiddenChildParts)
            if (Contains(name, part)) {
                child->SetActive(false);
                break;
            }
        if (Contains(name, "Effect")) list.push_back(child->GetHandle());
    }
    engine::Animation* animation = parentObj.GetComponentInChildren<engine::Animation>();
    _animation = animation ? animation->HandleAs<engine::Animation>() : nullptr;
}

Object* PlacedModel::AttachUnderPivot(Object& tmp) {
    Object* pivot = outer.Get();
    // A package that arrives after the model was reset has nothing to stand under; attached to the
    // empty pivot it would be copied along with it at the next placement.
    if (!pivot || !spawnedObject) return nullptr;
    Object* copy = engine::Instantiate(tmp);
    copy->SetParent(pivot, true);
    copy->SetActive(true);
    copy->SetLocalScale(copy->LocalScale() * TEMPLATE_SCALE);
    copy->SetLocalPosition({0.0f, tmp.LocalPosition().y, 0.0f});
    InitTrayScale = copy->LocalScale();
    InitalY = copy->LocalPosition().y;
    // A tray added after the model was scaled matches the model's current size.
    if (placedPose.InitObjLocalScale.x != 0.0f) {
        const float ratio = spawnedObject->LocalScale().x / placedPose.InitObjLocalScale.x;
        copy->SetLocalScale(InitTrayScale * ratio);
        copy->SetLocalPosition({0.0f, ratio * InitalY, 0.0f});
    }
    return copy;
}

void PlacedModel::Detach(engine::Engine& engine, Handle<Object>& attached) {
    if (Object* obj = attached.Get()) engine.Destroy(obj);
    attached.Reset();
}

void PlacedModel::DestroyPlaced(engine::Engine& engine) {
    // Handles are cleared at once: the destroyed objects stay in the tree until the frame ends,
    // and nothing in this frame may take them for a placed model.
    for (Handle<Object>* copy : {&spawnedObject, &newTray, &newWish}) Detach(engine, *copy);
}

bool PlacedModel::ToggleAction(Consts& consts, const std::string& key) {
    if (key != consts.nowAction) {
        consts.nowAction = key;
        if (engine::Animation* animation = _animation.Get()) animation->Play(key);
        return true;
    }
    consts.nowAction.clear();
    StopAction(key);
    return false;
}

void PlacedModel::StopAction(const std::string& key) {
    engine::Animation* animation = _animation.Get();
    if (!animation) return;
    // Back to the clip's first frame before stopping, so the model does not keep the pose it
    // had when the action was stopped.
    if (engine::AnimationState* state = animation->State(key)) {
        state->speed = 0;
        state->time = 0;
        animation->Sample();
        state->speed = 1;
    }
    animation->Stop();
}

}  // namespace orvex
