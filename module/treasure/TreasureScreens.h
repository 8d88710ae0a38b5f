#pragma once
// The treasure hunt's screens that the scene controller shows its steps on, found once when it
// wakes: the HUD (hall labels, toasts, the start background), the loading and countdown
// overlays, the short sounds, and the back and mascot pop-ups.

#include <string>

#include "engine/core/Handle.h"

namespace engine {
class Engine;
}  // namespace engine

namespace orvex {

class GameScript;
class GameLoadScreen;
class GameCountDownScreen;
class OnlineAudioPlayer;
class GameBackPop;
class ToviNoArtifactPop;
class ToviArtifactPop;

struct TreasureScreens {
    engine::Handle<GameScript> gameScript;
    engine::Handle<GameLoadScreen> gameLoadScreen;
    engine::Handle<GameCountDownScreen> gameCountDownScreen;
    engine::Handle<OnlineAudioPlayer> onlineAudioPlayer;
    engine::Handle<GameBackPop> gameBackPop;
    engine::Handle<ToviNoArtifactPop> toviNoArtifactPop;
    engine::Handle<ToviArtifactPop> toviArtifactPop;

    void Find(engine::Engine& engine);
    void ShowToast(const std::string& text);
    // A short app sound ("Sound/countdown", …).
    void PlaySound(const char* name);
    // The loading overlay's text ("12.34%"), and the overlay shown or hidden.
    void SetLoadingText(const std::string& text);
    void ShowLoading();
    void HideLoading();
    // The HUD's start background, which holds placement back while it is shown.
    void SetStartBackground(bool shown);
    bool StartBackgroundShown() const;
};

}  // namespace orvex
