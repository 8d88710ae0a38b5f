#pragma once
// The route line: a tap on the world sends the navigation agent on this object there, and the
// agent's route is drawn as a line, one point per corner, whose material scrolls in proportion to
// the distance to the destination. It works on its own wherever it is placed; the explorer camera
// only looks it up.

#include <memory>

#include "engine/assets/Assets.h"
#include "engine/core/Component.h"
#include "engine/nav/Navigation.h"

namespace orvex {

class RoteTo : public engine::Component {
public:
    // The material property that carries the scroll value.
    static constexpr const char* SCROLL_PROPERTY = "_ScrollXMul";

    // The agent on the same object, found when the scene starts.
    engine::Handle<engine::NavMeshAgent> agent;
    // Draws the route (scene-set).
    engine::Handle<engine::LineRenderer> line;
    // The current route has been drawn.
    bool showLine = false;
    // The line's first material, taken when the scene starts; shared with the line.
    std::shared_ptr<engine::Material> mat;
    // Factor from the distance to the destination to the material's scroll value.
    float mul = 1.0f;

protected:
    void Start() override;
    void Update() override;

private:
    void SendToTap(const engine::Vec2& screenPoint);
    void DrawRoute();
};

}  // namespace orvex
