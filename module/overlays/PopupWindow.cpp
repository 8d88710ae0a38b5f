/*
 * Switches the two popup panels on and off together with the shared popupIsShowing flag, and has
 * the strip filled on opening. The panels and the strip's content must be handed over before
 * ShowPopup.
 */
#include "module/overlays/PopupWindow.h"

#include "engine/Engine.h"
#include "module/ModuleInstance.h"
#include "module/overlays/GenerateSlidingList.h"

namespace orvex {

void PopupWindow::Awake() { GetEngine().FindInto(generateSlidingList, true); }

void PopupWindow::ShowPopup(const std::string& type) {
    Mod(*this).consts.popupIsShowing = true;
    if (engine::Object* panel = popupPanel.Get()) panel->SetActive(true);
    if (engine::Object* background = backgroundPanel.Get()) background->SetActive(true);
    // The type must be set before ShowItems, which picks the option list by it. The flag and
    // panels change even when no strip was found.
    if (GenerateSlidingList* strip = generateSlidingList.Get()) {
        strip->type = type;
        strip->ShowItems();
    }
}

void PopupWindow::ClosePopup() {
    Mod(*this).consts.popupIsShowing = false;
    if (engine::Object* panel = popupPanel.Get()) panel->SetActive(false);
    if (engine::Object* background = backgroundPanel.Get()) background->SetActive(false);
}

void PopupWindow::OnBackgroundClick() { ClosePopup(); }

void PopupWindow::getPopupPanel(engine::Object* obj) { popupPanel = obj ? obj->GetHandle() : nullptr; }

void PopupWindow::getBackgroundPanel(engine::Object* obj) { backgroundPanel = obj ? obj->GetHandle() : nullptr; }

}  // namespace orvex
