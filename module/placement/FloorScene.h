#pragma once
// What a floor-placed controller reaches in its scene: the references and settings the scene sets
// (the canvas hidden for a photo, the AR camera, the diagnostic status line, the test switch, where
// photos are written) and the overlays found when the controller wakes (the option popup and the
// countdown overlay), with the steps it takes on them.

#include <string>

#include "engine/core/Handle.h"
#include "module/content/PhotoCapture.h"

namespace engine {
class Engine;
class Object;
}  // namespace engine

namespace orvex {

class PopupWindow;
class GameCountDownScreen;

struct FloorSceneRefs {
    // --- Set in the scene ---
    engine::Handle<engine::Object> canvansForUI;
    // The AR camera (placement and gestures use the main camera).
    engine::Handle<engine::Object> currentCamera;
    // The diagnostic status line: an object with a text.
    engine::Handle<engine::Object> statueText;
    bool isTest = false;
    PhotoFolder photoFolder = PhotoFolder::TemporaryCache;

    // --- Found when the controller wakes ---
    engine::Handle<PopupWindow> popupWindow;
    engine::Handle<GameCountDownScreen> gameCountDownScreen;

    void Find(engine::Engine& engine);
    // The status line's text.
    void SetStatus(const std::string& text);
    void CloseOptionPopup();
    // The 3-2-1 overlay.
    void ShowCountdown();
};

}  // namespace orvex
