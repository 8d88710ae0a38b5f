/*
 * Passes what the round and the package loading have to show on to the overlays, the start screen
 * and the audio player. Find fills the handles first; the later calls resolve them each time and
 * skip a screen that is absent. Loading text comes from elapsed time or from real progress, and
 * both paths end by hiding the overlay and the start background, while a failed fetch brings the
 * background back.
 */
#include "module/treasure/TreasureScreens.h"

#include <cstdio>

#include "engine/Engine.h"
#include "module/content/AssetFetcher.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/overlays/GameOverlays.h"
#include "module/placement/FloorPackage.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/GameScript.h"

namespace orvex {

using engine::Object;

namespace {

// Expects a value already scaled to 0 to 100: 12.5 becomes "12.50%".
std::string Percent(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f%%", value);
    return text;
}

}  // namespace

void TreasureScreens::Find(engine::Engine& engine) {
    engine.FindInto(gameCountDownScreen, true);
    engine.FindInto(gameScript, true);
    engine.FindInto(gameLoadScreen, true);
    engine.FindInto(onlineAudioPlayer, true);
    engine.FindInto(gameBackPop, true);
    engine.FindInto(toviNoArtifactPop, true);
    engine.FindInto(toviArtifactPop, true);
}

void TreasureScreens::ShowToast(const std::string& text) {
    if (GameScript* screen = gameScript.Get()) screen->ShowToast(text);
}

void TreasureScreens::PlaySound(const char* name) {
    if (OnlineAudioPlayer* player = onlineAudioPlayer.Get()) player->PlayLocalAudio(name, false);
}

void TreasureScreens::SetLoadingText(const std::string& text) {
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) overlay->SetLoadProgressValue(text);
}

void TreasureScreens::ShowLoading() {
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) overlay->ShowGameLoadScreenView();
}

void TreasureScreens::HideLoading() {
    if (GameLoadScreen* overlay = gameLoadScreen.Get()) overlay->HiddenGameLoadScreenView();
}

void TreasureScreens::SetStartBackground(bool shown) {
    if (GameScript* screen = gameScript.Get())
        if (Object* bg = screen->background.Get()) bg->SetActive(shown);
}

bool TreasureScreens::StartBackgroundShown() const {
    const GameScript* screen = gameScript.Get();
    const Object* bg = screen ? screen->background.Get() : nullptr;
    // False also when the screen or its background is missing.
    return bg && bg->ActiveSelf();
}

// ---- The palace package's loading ----------------------------------------------------------------

void TreasureScreens::ShowSimulatedProgress(const engine::Engine& engine, AssetFetcher& fetcher) {
    // hadAB is the switch for this bar: once cleared, further calls do nothing, so the closing
    // steps below run once per load.
    if (!fetcher.hadAB) return;
    // beiginTime has to be read from the same engine clock, or the elapsed time means nothing.
    const double elapsed = engine.Time() - static_cast<double>(fetcher.beiginTime);
    // The bar follows time, not data: halfway through ELAPSED_BAR_SECONDS it reads "50.00%",
    // whatever has loaded.
    if (elapsed <= FloorPackage::ELAPSED_BAR_SECONDS) {
        SetLoadingText(Percent(elapsed / FloorPackage::ELAPSED_BAR_SECONDS * 100.0));
        return;
    }
    fetcher.hadAB = false;
    HideLoading();
    SetStartBackground(false);
}

// Takes a fraction, so 0.25 shows as "25.00%".
void TreasureScreens::ShowLoadProgress(float progress) { SetLoadingText(Percent(progress * 100.0)); }

void TreasureScreens::LoadFinished() {
    SetLoadingText("100%");
    HideLoading();
    SetStartBackground(false);
}

void TreasureScreens::BackToStartScreen(AssetFetcher& fetcher) {
    // Cleared so that a later ShowSimulatedProgress cannot run out its time and hide the start
    // background again.
    fetcher.hadAB = false;
    HideLoading();
    SetStartBackground(true);
}

void TreasureScreens::ShowFetchToast(const std::string& text, AssetFetcher& fetcher) {
    // Only this exact text counts as a failed fetch; any other is shown as a toast and leaves the
    // loading view as it is.
    if (text == AssetFetcher::FETCH_FAILED_TOAST) BackToStartScreen(fetcher);
    ShowToast(text);
}

}  // namespace orvex
