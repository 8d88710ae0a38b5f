#pragma once
// What the scene builders of this folder share (internal to module/scenes). Each builder has a
// file of its own and a row in the scene table (Scenes.cpp).

#include <string>

#include "engine/Engine.h"
#include "engine/ui/Ui.h"

namespace orvex {
class FloorPlacement;
}

namespace orvex::scenes {

// An object named after its component's class, holding that component.
template <class T>
T* AddNamed(engine::Engine& engine, const char* name, engine::Object* parent = nullptr) {
    return engine.CreateObject(name, parent)->AddComponent<T>();
}

// The UI root of a scene: a canvas named "Canvas" that scales with the screen (docs/ui.md).
inline engine::Object* BuildUiRoot(engine::Engine& engine) { return engine::ui::CreateCanvas(engine, "Canvas"); }

// The font the scene's screens use (the app's CJK font).
inline engine::ui::FontPtr SceneFont(engine::Engine& engine) { return engine.System<engine::ui::UiSystem>().GetResources().DefaultFont(); }

// A content address of the settings: `url` as it is when it is absolute (has "scheme://") or
// empty, otherwise taken relative to `base` (the settings' `content.baseUrl`).
std::string ResolveContentUrl(const std::string& base, const std::string& url);

// The hint of the AR scenes shown while the floor is being searched ("ScanUI"): a dark pill with a
// bulb and a line of text. It only informs: fingers go through it to the scene.
engine::Object* BuildScanHint(engine::Engine& engine, engine::Object& canvas, const engine::ui::FontPtr& font);

// The AR session and the camera of the floor-placed AR scenes, made in this order: "ARSession" with
// plane detection (detecting from the start) and ray casts against the planes, and "ARCamera", the
// main camera, which follows the device.
struct ArSceneObjects {
    engine::Object* session = nullptr;
    engine::Object* camera = nullptr;
};
ArSceneObjects BuildArSession(engine::Engine& engine);

// The content services of the AR scenes: the streamed-sound player "OnlineAudioPlayer" and the
// image loader "ImageLoader".
void AddContentServices(engine::Engine& engine);

// The screens of the AR scenes with model options (the showcase and the fireworks), made in this
// order: the 3-2-1 countdown "GameCountDownScreen", the option popup "PopupWindow" and the option
// strip "GenerateSlidingList".
void AddOptionScreens(engine::Engine& engine, engine::Object& canvas, const engine::ui::FontPtr& font);

// Hands a floor-placed controller the AR session, the floor-search hint and the UI root it works
// with (the scene's camera and status line are each scene's own choice).
void WireFloorPlacement(FloorPlacement& controller, const ArSceneObjects& ar, engine::Object& scanHint, engine::Object& canvas);

// The diagnostic status line of the AR scenes ("statueText"), just under the top row of buttons and
// their labels (which reach 108 units below the top of the screen), so that it covers none of them.
engine::Object* BuildStatusLine(engine::Engine& engine, engine::Object& canvas, const engine::ui::FontPtr& font);

}  // namespace orvex::scenes
