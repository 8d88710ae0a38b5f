#include "module/world/RoteTo.h"

#include "engine/Engine.h"
#include "engine/physics/Physics.h"

namespace orvex {

void RoteTo::Start() {
    if (auto* found = Owner().GetComponent<engine::NavMeshAgent>()) agent = found->HandleAs<engine::NavMeshAgent>();
    if (line) mat = line->GetMaterial(0);
}

void RoteTo::Update() {
    const engine::Input& input = GetEngine().GetInput();
    // Fingers over the UI count as well: the route follows any tap on the world.
    if (input.TouchCount() == 1 && input.GetTouch(0).phase == engine::TouchPhase::Began) SendToTap(input.GetTouch(0).position);
    if (agent && !agent->PathPending() && !showLine) DrawRoute();
}

void RoteTo::SendToTap(const engine::Vec2& screenPoint) {
    engine::Engine& eng = GetEngine();
    engine::Camera* camera = engine::Camera::Main(eng);
    if (!camera) return;
    const auto hit = eng.System<engine::PhysicsWorld>().Raycast(camera->ScreenPointToRay(screenPoint));
    // A tap on nothing leaves the agent and the line as they are.
    if (!hit) return;
    if (agent) {
        agent->isStopped = false;
        agent->SetDestination(hit->point);
    }
    if (line) line->SetPositionCount(0);
    showLine = false;
}

void RoteTo::DrawRoute() {
    if (line) {
        const std::vector<engine::Vec3>& corners = agent->Path().corners;
        line->SetPositionCount(static_cast<int>(corners.size()));
        for (size_t i = 0; i < corners.size(); ++i) line->SetPosition(static_cast<int>(i), corners[i]);
    }
    if (mat) mat->SetFloat(SCROLL_PROPERTY, glm::length(Owner().Position() - agent->Destination()) * mul);
    showLine = true;
}

}  // namespace orvex
