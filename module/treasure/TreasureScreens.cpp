#include "module/treasure/TreasureScreens.h"

#include "engine/Engine.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/overlays/GameOverlays.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/GameScript.h"

namespace orvex {

using engine::Object;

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
    return bg && bg->ActiveSelf();
}

}  // namespace orvex
