#pragma once
// What the scene builders of this folder share (internal to module/scenes). Each builder has a
// file of its own and a row in the scene table (Scenes.cpp).

#include "engine/Engine.h"
#include "engine/ui/Ui.h"

namespace orvex::scenes {

// An object named after its component's class, holding that component.
template <class T>
T* AddNamed(engine::Engine& engine, const char* name, engine::Object* parent = nullptr) {
    return engine.CreateObject(name, parent)->AddComponent<T>();
}

// The UI root of a scene: a canvas named "Canvas" that scales with the screen (docs/ui.md).
inline engine::Object* BuildUiRoot(engine::Engine& engine) { return engine::ui::CreateCanvas(engine, "Canvas"); }

// The font the scene's screens use (the app's CJK font).
inline engine::ui::FontPtr SceneFont(engine::Engine& engine) {
    return engine.System<engine::ui::UiSystem>().GetResources().DefaultFont();
}

// The hint shown while the floor is being searched, at the lower middle of the UI root (an AR
// scene's `ScanUIObj`).
engine::Object* BuildScanHint(engine::Engine& engine, engine::Object& canvas, const engine::ui::FontPtr& font);

}  // namespace orvex::scenes
