#pragma once
// Opens and closes the option popup: a side panel with the option strip and a full-screen catcher
// behind it that closes the popup when tapped. While it is open the scene controllers ignore touches.

#include <string>

#include "engine/core/Component.h"

namespace orvex {

class GenerateSlidingList;

class PopupWindow : public engine::Component {
public:
    engine::Handle<engine::Object> popupPanel;
    engine::Handle<engine::Object> backgroundPanel;
    engine::Handle<GenerateSlidingList> generateSlidingList;

    // Raises Consts.popupIsShowing, shows both panels and fills the strip with the options of type.
    void ShowPopup(const std::string& type);
    // Lowers Consts.popupIsShowing and hides both panels (they are kept, not destroyed).
    void ClosePopup();
    void OnBackgroundClick();
    void getPopupPanel(engine::Object* obj);
    void getBackgroundPanel(engine::Object* obj);

protected:
    void Awake() override;
};

}  // namespace orvex
