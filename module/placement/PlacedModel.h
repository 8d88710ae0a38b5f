#pragma once
// The model of a floor-placed experience as it is in the scene: the template the package gave, the
// pivot it is placed under, the placed copy with what its scan found (its effect parts and its
// animation), the pose it was placed at, and the tray and wish attached under the pivot.
//
//     placed.outer = placedPivot->GetHandle();
//     placed.spawnedObject = engine::Instantiate(*tmp, placedPivot)->GetHandle();
//     placed.GetChildren(*placed.spawnedObject, placed.children);   // hides "Effect", "Tray", "point"
//     if (Object* tray = placed.AttachUnderPivot(tmp)) placed.newTray = tray->GetHandle();

#include <string>
#include <vector>

#include "engine/core/Handle.h"
#include "engine/math/EngineMath.h"
#include "module/placement/FloorParts.h"

namespace engine {
class Engine;
class Object;
class Animation;
}  // namespace engine

namespace orvex {

struct Consts;

class PlacedModel {
public:
    // Templates arrive at ten times the size they are shown at.
    static constexpr float TEMPLATE_SCALE = 0.1f;

    // The template (already a tenth of its size) and the pivot: before placement the empty "outer"
    // the scene starts with, after placement its copy at the floor, parent of model, tray and wish.
    engine::Handle<engine::Object> arObjectToSpawn;
    engine::Handle<engine::Object> outer;
    // The placed copy of the template, its direct "Effect" children, and its first animation.
    engine::Handle<engine::Object> spawnedObject;
    std::vector<engine::Handle<engine::Object>> children;
    engine::Handle<engine::Animation> _animation;
    PlacedPose placedPose;
    // The attached tray and wish, and the scale and height of the last one attached.
    engine::Handle<engine::Object> newTray;
    engine::Handle<engine::Object> newWish;
    engine::Vec3 InitTrayScale{1.0f};
    float InitalY = 0;
    // Parts of a child's name that hide it when the model is placed.
    std::vector<std::string> hiddenChildParts{"Effect", "Tray", "point"};

    // Hides the direct children whose names contain one of `hiddenChildParts` and collects the
    // "Effect" ones; then takes the first animation component in or below parentObj.
    void GetChildren(engine::Object& parentObj, std::vector<engine::Handle<engine::Object>>& list);
    // Attaches a copy of a tray or wish template under the pivot, at the model's current size; none
    // while no model is placed.
    engine::Object* AttachUnderPivot(engine::Object& tmp);
    // Destroys an attached object and clears its handle at once.
    static void Detach(engine::Engine& engine, engine::Handle<engine::Object>& attached);
    // Destroys the placed model, tray and wish and clears their handles at once.
    void DestroyPlaced(engine::Engine& engine);
    // Plays an action clip (it becomes `nowAction`), or rewinds and stops it when it is the applied
    // one; true when it plays.
    bool ToggleAction(Consts& consts, const std::string& key);
    void StopAction(const std::string& key);
};

}  // namespace orvex
