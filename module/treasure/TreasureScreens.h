#pragma once
// The treasure hunt's screens that the scene controller shows its steps on, found once when it
// wakes: the HUD (hall labels, toasts, the start background), the loading and countdown
// overlays, the short sounds, and the back and mascot pop-ups. The loading overlay shows the
// palace package's fetch: a download's own progress, or for a package found in the persistent
// data folder an elapsed-time progress over 5 s.

#include <string>

#include "engine/core/Handle.h"

namespace engine {
class Engine;
}  // namespace engine

namespace orvex {

class AssetFetcher;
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

    // --- The palace package's loading ---
    // A download's progress (0 to 1), and its end.
    void ShowLoadProgress(float progress);
    void LoadFinished();
    // Every frame: the elapsed-time progress while the fetcher's `hadAB` is set; then the overlay
    // and the start background go.
    void ShowSimulatedProgress(const engine::Engine& engine, AssetFetcher& fetcher);
    // Back to the start screen, whose start button can start again (a download that ended in a
    // failure after reporting progress has already hidden it).
    void BackToStartScreen(AssetFetcher& fetcher);
    // A toast of the fetch; its failure also brings the start screen back.
    void ShowFetchToast(const std::string& text, AssetFetcher& fetcher);
};

}  // namespace orvex
