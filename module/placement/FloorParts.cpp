/*
 * Finds the floor in the middle of the screen, switches the plane search, anchors content and
 * records a placed model's pose; it also turns a placement setup into fetch options. Find fills
 * the handles the other steps use, and a step whose handle is empty is skipped. CentreFloorHit
 * stores the plane it hit for AnchorOnFloor, so anchor straight after a successful hit.
 */
#include "module/placement/FloorParts.h"

#include <vector>

#include "engine/Engine.h"
#include "engine/ar/AR.h"

namespace orvex {

using engine::Object;
using engine::Vec2;
using engine::Vec3;

AssetFetchOptions FloorFetchOptions(const FloorPlacementSetup& setup, const engine::Handle<Object>* statueText, FloorFetchSteps steps) {
    // A step the setup does not want is left null, while the failure step is passed on whatever
    // downloadReport says.
    return {.cacheFolder = setup.cacheFolder,
            .diagnostics = setup.diagnostics,
            .flagAfterLoad = setup.flagAfterLoad,
            .inFlight = setup.inFlight,
            .statueText = statueText,
            .onProgress = setup.downloadReport == DownloadReport::ProgressAndEnd ? std::move(steps.progress) : nullptr,
            .onDownloadEnd = setup.downloadReport != DownloadReport::None ? std::move(steps.downloadEnd) : nullptr,
            .onFailure = std::move(steps.failure)};
}

void FloorSurface::Find(engine::Engine& engine) {
    if (Object* session = ARSessionObj.Get())
        if (auto* manager = session->GetComponent<engine::ARPlaneManager>()) planeManager = manager->HandleAs<engine::ARPlaneManager>();
    if (auto* raycaster = engine.FindObjectOfType<engine::ARRaycastManager>(true))
        raycastManager = raycaster->HandleAs<engine::ARRaycastManager>();
}

void FloorSurface::SetAllPlaneActive(bool value) {
    if (engine::ARPlaneManager* manager = planeManager.Get()) {
        manager->SetEnabled(value);
        manager->SetTrackablesActive(value);
    }
    if (Object* scanHint = ScanUIObj.Get()) scanHint->SetActive(value);
}

bool FloorSurface::JudgeIsHorizontal(const engine::Pose& pose) {
    const Vec3 euler = engine::QuatToEuler(pose.rotation);
    // The y angle is not tested, so the plane may have any heading.
    return euler.x <= HORIZONTAL_LIMIT_DEGREES && euler.z <= HORIZONTAL_LIMIT_DEGREES;
}

std::optional<engine::Pose> FloorSurface::CentreFloorHit(const engine::Engine& engine) {
    engine::ARRaycastManager* raycaster = raycastManager.Get();
    if (!raycaster) return std::nullopt;
    // The model goes where the middle of the screen looks, wherever the finger touched.
    const engine::Platform& platform = engine.GetPlatform();
    const Vec2 centre{platform.ScreenWidth() * 0.5f, platform.ScreenHeight() * 0.5f};
    std::vector<engine::ARRaycastHit> hits;
    if (!raycaster->Raycast(centre, hits)) return std::nullopt;
    const engine::Pose pose = hits.front().pose;
    if (!JudgeIsHorizontal(pose)) return std::nullopt;
    // Stored only once the pose has passed, so a refused hit leaves the previous plane in place.
    centreHitPlane = hits.front().trackableId;
    return pose;
}

void FloorSurface::AnchorOnFloor(engine::Engine& engine, Object& placed) const {
    engine.System<engine::ARSession>().Anchor(placed, centreHitPlane);
}

void PlacedPose::RecordInitStatus(const Object& model) {
    // The position is in world space but scale and rotation are local, so restore each with the
    // matching setter.
    InitObjPosition = model.Position();
    InitObjLocalScale = model.LocalScale();
    InitObjLocalRotation = model.LocalRotation();
}

}  // namespace orvex
