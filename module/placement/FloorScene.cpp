/*
 * Keeps the controller's scene steps tolerant of absent objects: each handle is resolved again at
 * every call, and a step whose object is null does nothing.
 */
#include "module/placement/FloorScene.h"

#include "engine/Engine.h"
#include "engine/ui/Ui.h"
#include "module/overlays/GameOverlays.h"
#include "module/overlays/PopupWindow.h"

namespace orvex {

using engine::Object;

void FloorSceneRefs::Find(engine::Engine& engine) {
    engine.FindInto(popupWindow, true);
    engine.FindInto(gameCountDownScreen, true);
}

void FloorSceneRefs::SetStatus(const std::string& text) {
    // Without a Text component on the object, the text is dropped silently.
    if (Object* line = statueText.Get())
        if (auto* label = line->GetComponent<engine::ui::Text>()) label->text = text;
}

void FloorSceneRefs::CloseOptionPopup() {
    if (PopupWindow* popup = popupWindow.Get()) popup->ClosePopup();
}

void FloorSceneRefs::ShowCountdown() {
    if (GameCountDownScreen* countDown = gameCountDownScreen.Get()) countDown->ShowGameLoadScreenView();
}

}  // namespace orvex
