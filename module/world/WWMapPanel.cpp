// The maps of the world screen: a tap on the mini map opens the big map and a tap on the big map
// shuts it; the markers of the park's buildings, quest markers, transmit points and the explorer
// stand on the big map over what its camera sees, and the quest and transmit markers over the
// main camera's view in the normal view.

#include <string>

#include "engine/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/render/Renderer.h"
#include "module/ModuleInstance.h"
#include "module/world/TriggerController.h"
#include "module/world/WWScreenPanels.h"
#include "module/world/WWScreenParts.h"

namespace orvex {

namespace ui = engine::ui;
using engine::Handle;
using engine::Object;
using engine::Vec2;
using engine::Vec3;
using namespace wwparts;

void WWMapPanel::Build() {
    // Sets the starting state, big map hidden and mini map shown, whatever the scene had active.
    CloseMap();
    if (Object* big = m_maxMap.Get()) OnClick(*this, *big, [](WWMapPanel& s) { s.CloseMap(); });
    if (Object* mini = m_miniMap.Get()) OnClick(*this, *mini, [](WWMapPanel& s) { s.OpenMap(); });
}

void WWMapPanel::Update() {
    if (finishSet) PlaceMarkers();
    // Has to follow PlaceMarkers, which may just have switched markers on: during a camera tour
    // this hides them all again. Once the tour ends, the next PlaceMarkers call restores those
    // that should show.
    if (landmarks && landmarks->isAni)
        for (const auto& marker : m_labels)
            if (Object* m = marker.Get()) m->SetActive(false);
}

void WWMapPanel::OpenMap() {
    if (landmarks && landmarks->isAni) return;
    isMaxMap = true;
    if (Object* big = m_maxMap.Get()) big->SetActive(true);
    if (Object* mini = m_miniMap.Get()) mini->SetActive(false);
}

void WWMapPanel::CloseMap() {
    isMaxMap = false;
    if (Object* big = m_maxMap.Get()) big->SetActive(false);
    if (Object* mini = m_miniMap.Get()) mini->SetActive(true);
}

// ---- Markers ------------------------------------------------------------------------------------

void WWMapPanel::InitialLabel(Object& tagLabel, const std::string& type) {
    Object* canvas = m_canvas.Get();
    if (!canvas) return;
    const bool explorer = type == "m_character";
    Object* marker = MakeElement(GetEngine(), explorer ? "label_character" : "label_" + tagLabel.Name(), canvas);
    // Each marker is put directly above the big map, which pushes the earlier ones up. With the
    // map at index 2, the first marker goes to 3, and the second takes 3 and moves the first to 4.
    // The explorer's marker is made first, so it ends up on top of the others.
    if (Object* big = m_maxMap.Get()) marker->SetSiblingIndex(big->SiblingIndex() + 1);
    marker->AddComponent<ui::Button>();
    const char* picture = explorer               ? "WorldWindow/label_character"
                          : type == "m_quest"    ? "WorldWindow/label_quest"
                          : type == "m_building" ? "WorldWindow/label_building"
                                                 : "WorldWindow/label_transmit";
    AddPicture(*marker, picture);
    ObjLayout(*marker, CENTRE, CENTRE, CENTRE, {0, 0, 0}, {22, 25});
    m_labels.push_back(marker->GetHandle());
    // m_labels serves to hide or destroy all markers at once, while these pairs let MarkerOf find
    // the marker of a given world object. Both must be filled and cleared together.
    markers.emplace_back(tagLabel.GetHandle(), marker->GetHandle());
    if (explorer) label_character = marker->GetHandle();
}

void WWMapPanel::SetLabels() {
    Object* world = Mod(host).wwconst.WWmodel.Get();
    if (Object* explorer = m_character.Get()) InitialLabel(*explorer, "m_character");
    if (world) {
        std::vector<Object*> children;
        for (const auto& child : world->Children()) children.push_back(child.get());
        // Quest and transmit objects are collected first, because the building pass below searches
        // m_labelquests to switch off the quests of discovered buildings. A name containing both
        // "quest_" and "trans_" counts as a quest.
        for (Object* child : children) {
            const std::string& name = child->Name();
            const bool quest = name.find("quest_") != std::string::npos;
            const bool trans = !quest && name.find("trans_") != std::string::npos;
            if (!quest && !trans) continue;
            child->SetActive(true);
            m_labelquests.push_back(child->GetHandle());
            InitialLabel(*child, quest ? "m_quest" : "m_transmit");
            // back() is the marker InitialLabel has just added. It starts hidden, and PlaceMarkers
            // decides each frame whether to show it.
            m_labels.back()->SetActive(false);
        }
        for (Object* child : children) {
            const std::string& name = child->Name();
            if (name.find("building_") == std::string::npos) continue;
            const Landmark* landmark = FindLandmark(host, name, true);
            const bool discovered = landmark && landmark->discover;
            // A building stays hidden in the world until its landmark is discovered; one without a
            // landmark entry counts as undiscovered.
            child->SetActive(discovered);
            m_labelmodels.push_back(child->GetHandle());
            InitialLabel(*child, "m_building");
            m_labels.back()->SetActive(discovered);
            if (!discovered) continue;
            // Building and quest belong together by the suffix of their names. Once the building
            // is discovered its quest object is switched off, and the quest's marker follows,
            // since PlaceMarkers goes by the object's active state.
            const std::string questName = "quest_" + Suffix(name);
            for (const auto& q : m_labelquests)
                if (Object* marker = q.Get(); marker && marker->Name() == questName) marker->SetActive(false);
        }
    }
    // Set after the lists are filled, as Update starts placing markers from this flag and
    // HiddenLoadScreen uses it to avoid a second build.
    finishSet = true;
    if (auto* triggers = GetEngine().FindObjectOfType<TriggerController>(true)) triggers->isSet = true;
}

void WWMapPanel::ClearLabels() {
    finishSet = false;
    m_labelmodels.clear();
    m_labelquests.clear();
    // Destroys the marker elements only; the world objects they stood for belong to the world
    // model, which ExitAction destroys afterwards.
    for (const auto& marker : m_labels)
        if (Object* m = marker.Get()) GetEngine().DestroyImmediate(m);
    m_labels.clear();
    markers.clear();
    label_character = {};
}

// Compares addresses, not names, so objects with equal names keep separate markers. Returns null
// for an object without a marker, which the show helper in PlaceMarkers accepts.
Object* WWMapPanel::MarkerOf(const Object& object) const {
    for (const auto& [marked, marker] : markers)
        if (marked.Get() == &object) return marker.Get();
    return nullptr;
}

void WWMapPanel::PlaceMarkers() {
    auto show = [](Object* marker, bool shown, Vec2 at) {
        if (!marker) return;
        marker->SetActive(shown);
        if (shown) ui::EnsureRect(*marker).SetScreenPosition(at);
    };
    if (isMaxMap) {
        Object* mapCameraObject = m_maxMapCamera.Get();
        auto* mapCamera = mapCameraObject ? mapCameraObject->GetComponent<engine::Camera>() : nullptr;
        Object* big = m_maxMap.Get();
        // A point as the big map's camera sees it, on the big map's rectangle of the screen.
        auto onMap = [&](const Object& o) -> Vec2 {
            if (!mapCamera || !big) return Vec2(0.0f);
            const Vec3 p = mapCamera->WorldToScreenPoint(o.Position());
            const ui::Rect rect = ui::EnsureRect(*big).ScreenRect();
            Vec2 size(static_cast<float>(GetEngine().GetPlatform().ScreenWidth()),
                      static_cast<float>(GetEngine().GetPlatform().ScreenHeight()));
            // A camera that renders to a texture gives its points in that texture's pixels, so the
            // texture's size replaces the screen's as the divisor.
            if (mapCamera->targetTexture)
                size = Vec2(static_cast<float>(mapCamera->targetTexture->width), static_cast<float>(mapCamera->targetTexture->height));
            // Scales the point from the camera's view to the map's rectangle. With a view 512
            // wide, a point at x 128 and a rectangle starting at 100 with width 400, the marker
            // goes to 100 + 128 / 512 * 400 = 200.
            return {rect.x + p.x / size.x * rect.width, rect.y + p.y / size.y * rect.height};
        };
        if (Object* explorer = m_character.Get()) show(label_character.Get(), true, onMap(*explorer));
        for (const auto& b : m_labelmodels)
            if (Object* building = b.Get())
                show(MarkerOf(*building), building->ActiveSelf(), onMap(*building) + Vec2(0, BUILDING_MARKER_RAISE));
        for (const auto& q : m_labelquests)
            if (Object* object = q.Get()) show(MarkerOf(*object), object->ActiveSelf(), onMap(*object));
        // Hides the bar but leaves isTrigger alone, so the other branch can show it again once the
        // map is shut.
        if (Object* bar = landmarks ? landmarks->BuildingName.Get() : nullptr) bar->SetActive(false);
    } else {
        if (Object* bar = landmarks ? landmarks->BuildingName.Get() : nullptr; bar && landmarks->isTrigger && !bar->ActiveSelf())
            bar->SetActive(true);
        // The explorer and the buildings have markers on the big map only, so whatever was shown
        // there is hidden here.
        if (Object* marker = label_character.Get()) marker->SetActive(false);
        for (const auto& b : m_labelmodels)
            if (Object* building = b.Get())
                if (Object* marker = MarkerOf(*building)) marker->SetActive(false);
        // Without a settings panel the markers count as switched on.
        const bool showLabel = !settings || settings->showLabel;
        Object* cameraObject = m_mainCamera.Get();
        auto* camera = cameraObject ? cameraObject->GetComponent<engine::Camera>() : nullptr;
        for (const auto& q : m_labelquests) {
            Object* object = q.Get();
            if (!object) continue;
            Object* marker = MarkerOf(*object);
            if (!showLabel || !camera || !object->ActiveSelf()) {
                show(marker, false, {});
                continue;
            }
            const Vec3 p = camera->WorldToScreenPoint(object->Position());
            // A point behind the camera has no place on the screen.
            show(marker, p.z > 0.0f, {p.x, p.y});
        }
    }
}

}  // namespace orvex
