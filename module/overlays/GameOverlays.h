#pragma once
// The loading overlay of the treasure scene (a looping spinner with a progress text) and the 3-2-1
// countdown overlay played once when a show starts (treasure, showcase and fireworks firing).
// Neither raises the pop-up flag: touches reach the scene while they are shown.

#include <string>

#include "engine/core/Component.h"
#include "engine/ui/Ui.h"
#include "module/overlays/UGUISpriteAnimation.h"

namespace orvex {

class UGUISpriteAnimation;

class GameLoadScreen : public engine::Component {
public:
    // Set by the scene.
    engine::Handle<engine::Object> parentObj;
    engine::ui::FontPtr textFont;

    engine::Handle<engine::Object> gameLoadScreenView;
    engine::Handle<engine::Object> loadView;
    EncodedFrames frames;  // decoded one at a time while shown
    engine::Handle<engine::ui::Text> loadProgressText;

    void ShowGameLoadScreenView();
    void HiddenGameLoadScreenView();
    void SetLoadProgressValue(const std::string& value);

    static constexpr int LOAD_FRAMES = 14;
    static constexpr float LOAD_FPS = 14;

protected:
    void Start() override;

private:
    void Build();
};

class GameCountDownScreen : public engine::Component {
public:
    // Set by the scene.
    engine::Handle<engine::Object> parentObj;
    engine::ui::FontPtr textFont;

    // The overlay shown last.
    engine::Handle<engine::Object> gameCountDownScreenView;
    engine::Handle<engine::Object> loadView;
    EncodedFrames frames;  // decoded one at a time while shown

    // Builds and starts a new countdown overlay; it destroys itself when its animation ends.
    void ShowGameLoadScreenView();
    // Destroys the countdown overlay shown last.
    void HiddenGameLoadScreenView();

    static constexpr int COUNTDOWN_FRAMES = 53;
    static constexpr float COUNTDOWN_FPS = 18;
};

// "game_load01" ... "game_load014" and "count_down_ (1)" ... "count_down_ (53)".
std::string LoadFrameName(int number);
std::string CountDownFrameName(int number);

}  // namespace orvex
