/*
 * Puts the three HUD panels on one UI root and links them to the scene. Awake builds them, Start
 * looks up the pop-ups and the audio player they use, and Update lays them out again and carries
 * the round's values to the texts. Button taps travel the other way, from a panel's callback to
 * the one the scene has set. The root and the font must be set before Awake.
 */
#include "module/treasure/GameScript.h"

#include "engine/Engine.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/SettleScript.h"
#include "module/treasure/TreasureRound.h"
#include "module/treasure/TreasureUi.h"

namespace orvex {

using engine::Object;
using namespace treasureui;

// The panels are members, so capturing `this` lasts as long as they do. The scene's callbacks are
// tested at the tap and can therefore be set after construction.
GameScript::GameScript() {
    labels.onOpen = [this](int index) { OpenHall(index); };
    counters.onLeave = [this] {
        if (onLeaveRound) onLeaveRound();
    };
    start.onStart = [this] {
        if (onStartRound) onStartRound();
    };
}

void GameScript::Awake() { Build(); }

void GameScript::Start() {
    engine::Engine& eng = GetEngine();
    eng.FindInto(start.treasureRuleScript, true);
    eng.FindInto(start.coinRankScript, true);
    eng.FindInto(toviNoArtifactPop, true);
    eng.FindInto(counters.gameBackPop, true);
    eng.FindInto(labels.palaceIntroducePop, true);
    eng.FindInto(onlineAudioPlayer, true);
}

// ---- Building --------------------------------------------------------------------------------------

void GameScript::Build() {
    engine::Engine& eng = GetEngine();
    Object* root = parentObj.Get();
    if (!root) {
        // Update still runs after this return; the handles stay empty, so layout and texts are
        // skipped.
        eng.GetLog().Error("GameScript: no UI root set in the scene");
        return;
    }
    // Later parts draw on top of earlier ones: the start screen over it all.
    labels.Build(*root, textFont);
    counters.Build(*root, textFont);
    Object* reset = Element(eng, "resetButton", root, At(BOTTOM_RIGHT, {-20, 40}, {32, 32}));
    Picture(*reset, "game_reset");
    OnClick(*reset, [self = HandleAs<GameScript>()] {
        if (GameScript* screen = self.Get(); screen && screen->onResetPalace) screen->onResetPalace();
    });
    background = start.Build(*root, textFont)->GetHandle();

    ApplyPortraitLayout();
}

void GameScript::ApplyPortraitLayout() {
    start.ApplyPortraitLayout(background);
    counters.ApplyPortraitLayout();
}

// ---- Every frame -------------------------------------------------------------------------------------

void GameScript::Update() {
    // Runs on every portrait frame, so a position or size changed elsewhere is put back by the
    // next one. Under another table the elements keep their last layout.
    if (LayoutTableFor(GetEngine().GetPlatform().Orientation()) == LayoutTable::Portrait) ApplyPortraitLayout();
    // Reading comes before writing, so a changed counter is shown in the same frame.
    ReadRound();
    counters.ShowCounters();
}

void GameScript::ReadRound() {
    const TreasureRound* shown = round ? round() : nullptr;
    if (!shown) return;
    // Until the palace has loaded the counters keep their earlier values, while the quota below is
    // read regardless.
    if (palaceLoaded && palaceLoaded()) counters.Read(shown->state);
    start.Read(shown->quota);
}

void GameScript::ShowToast(const std::string& toastText) {
    // The `orvex::` is needed: inside this method the plain name finds the member, which hides the
    // free function.
    if (Object* root = parentObj.Get()) orvex::ShowToast(*this, *root, textFont, toastText);
}

}  // namespace orvex
