// The palace treasure hunt scene: the AR session with its plane detection, the AR camera, the UI
// root with the scan hint, the HUD and every pop-up and panel of the game, the overlays, and the
// scene controller with the audio source of the background sound.
//
// Scene settings (docs/configuration.md, section "treasure"): the test switch `isTest`, the
// built-in sample description it loads (its package URLs relative to `content.baseUrl` unless
// absolute), the support address named in the rules (`supportEmail`); the test session is
// `consts.testToken` / `consts.testUserId`.

#include <nlohmann/json.hpp>

#include "engine/ar/AR.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "module/ModuleInstance.h"
#include "module/content/ImageLoader.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/scenes/SceneBuilders.h"
#include "module/overlays/GameOverlays.h"
#include "module/treasure/GamePops.h"
#include "module/treasure/GameScript.h"
#include "module/treasure/SettleScript.h"
#include "module/treasure/TSARPlacement.h"

namespace orvex::scenes {

namespace {

using engine::Object;

struct TreasureSettings {
    bool isTest = false;
    std::string sampleDescription;
    std::string supportEmail;
};

TreasureSettings ReadSettings(const DeploymentSettings& deployment) {
    TreasureSettings out;
    out.supportEmail = deployment.GetString("treasure.supportEmail");
    const nlohmann::json& raw = deployment.raw;
    if (!raw.is_object() || !raw.contains("treasure") || !raw["treasure"].is_object()) return out;
    const nlohmann::json& section = raw["treasure"];
    if (section.contains("isTest") && section["isTest"].is_boolean()) out.isTest = section["isTest"].get<bool>();
    if (section.contains("sampleDescription") && section["sampleDescription"].is_object()) {
        nlohmann::json sample = section["sampleDescription"];
        const std::string base = deployment.GetString("content.baseUrl");
        if (sample.contains("config") && sample["config"].is_object())
            for (const char* key : {"modelUrl", "modelUrlForAndroid"})
                if (sample["config"].contains(key) && sample["config"][key].is_string())
                    sample["config"][key] = ResolveContentUrl(base, sample["config"][key].get<std::string>());
        out.sampleDescription = sample.dump();
    }
    return out;
}

template <class T>
T* AddScreen(engine::Engine& engine, const char* name, Object* canvas, const engine::ui::FontPtr& font) {
    T* screen = AddNamed<T>(engine, name);
    screen->parentObj = canvas->GetHandle();
    screen->textFont = font;
    return screen;
}

// What the screens and the round tell each other: the screens read the round and their buttons
// call the controller or its round; the round's steps show on the screens.
void ConnectRound(engine::Engine& engine, TSARPlacement& controller) {
    const engine::Handle<TSARPlacement> owner = controller.HandleAs<TSARPlacement>();
    auto round = [owner]() -> TreasureRound* {
        TSARPlacement* c = owner.Get();
        return c ? c->round.get() : nullptr;
    };
    auto startRound = [round] {
        if (TreasureRound* r = round()) r->StartGameAction();
    };
    auto reset = [owner] {
        if (TSARPlacement* c = owner.Get()) c->Reset();
    };

    const engine::Handle<GameScript> hud = engine.FindObjectOfType<GameScript>(true)->HandleAs<GameScript>();
    GameScript* screen = hud.Get();
    screen->round = round;
    screen->palaceLoaded = [owner] {
        const TSARPlacement* c = owner.Get();
        return c && c->package.loadFinished;
    };
    screen->onStartRound = startRound;
    screen->onLeaveRound = [round] {
        if (TreasureRound* r = round()) r->EndTheGameAction();
    };
    screen->onResetPalace = [owner] {
        if (TSARPlacement* c = owner.Get()) c->ResetSpawn();
    };
    engine.FindObjectOfType<GameInfoScript>(true)->round = round;
    engine.FindObjectOfType<ToviArtifactPop>(true)->onExchange = [round] {
        if (TreasureRound* r = round()) r->ExchangeRelicToCoin();
    };
    SettleScript* settle = engine.FindObjectOfType<SettleScript>(true);
    settle->onAgain = [reset, startRound] {
        reset();
        startRound();
    };
    settle->onBack = reset;

    const engine::Handle<SettleScript> settlement = settle->HandleAs<SettleScript>();
    const engine::Handle<ToviAllArtifactPop> lastExchange =
        engine.FindObjectOfType<ToviAllArtifactPop>(true)->HandleAs<ToviAllArtifactPop>();
    const engine::Handle<OnlineAudioPlayer> player = engine.FindObjectOfType<OnlineAudioPlayer>(true)->HandleAs<OnlineAudioPlayer>();
    TreasureRoundEvents& events = controller.screenEvents;
    events.toast = [hud](const std::string& text) {
        if (GameScript* s = hud.Get()) s->ShowToast(text);
    };
    events.sound = [player](const char* name) {
        if (OnlineAudioPlayer* p = player.Get()) p->PlayLocalAudio(name, false);
    };
    events.hint = [hud](TreasureCounter counter, int amount, bool plus) {
        GameScript* s = hud.Get();
        if (!s) return;
        switch (counter) {
            case TreasureCounter::Box: s->BoxHint(amount); break;
            case TreasureCounter::Coin: s->CoinHint(amount, plus); break;
            case TreasureCounter::Relic: s->relicHint(amount, plus); break;
        }
    };
    events.dealt = [hud](const std::set<int>& halls) {
        if (GameScript* s = hud.Get()) s->SetLabels(halls);
    };
    events.offerExchange = [lastExchange](const std::vector<BoxAntiqueInfo>& offered, std::function<void()> accept,
                                          std::function<void()> dismiss) {
        ToviAllArtifactPop* pop = lastExchange.Get();
        if (!pop) return false;
        pop->onDismiss = std::move(dismiss);
        pop->ShowPop(offered, std::move(accept));
        return true;
    };
    // The settlement opens once: a ranking that comes while it is open is dropped.
    events.ranked = [settlement](const GameRankDetailBean& rank, bool playsLeft, int coins) {
        SettleScript* s = settlement.Get();
        if (s && !s->settleView) s->SetGameSettleDetailInfo(rank, playsLeft, coins);
    };
}

}  // namespace

void BuildTreasure(engine::Engine& engine) {
    const DeploymentSettings& deployment = Mod(engine).Deployment();
    const TreasureSettings settings = ReadSettings(deployment);
    const engine::ui::FontPtr font = SceneFont(engine);

    const ArSceneObjects ar = BuildArSession(engine);

    Object* canvas = BuildUiRoot(engine);
    Object* scanHint = BuildScanHint(engine, *canvas, font);
    scanHint->SetActive(false);

    AddContentServices(engine);

    // The HUD first: the overlays, pop-ups and panels build over it.
    AddScreen<GameScript>(engine, "GameScript", canvas, font);
    AddScreen<GameLoadScreen>(engine, "GameLoadScreen", canvas, font);
    AddScreen<GameCountDownScreen>(engine, "GameCountDownScreen", canvas, font);
    AddScreen<PalaceIntroducePop>(engine, "PalaceIntroducePop", canvas, font);
    AddScreen<GameInfoScript>(engine, "GameInfoScript", canvas, font);
    AddScreen<ToviArtifactPop>(engine, "ToviArtifactPop", canvas, font);
    AddScreen<ToviAllArtifactPop>(engine, "ToviAllArtifactPop", canvas, font);
    AddScreen<ToviNoArtifactPop>(engine, "ToviNoArtifactPop", canvas, font);
    AddScreen<GameBackPop>(engine, "GameBackPop", canvas, font);
    AddScreen<GameRestartPop>(engine, "GameRestartPop", canvas, font);
    AddScreen<TreasureRuleScript>(engine, "TreasureRuleScript", canvas, font)->supportEmail = settings.supportEmail;
    AddScreen<SettleScript>(engine, "SettleScript", canvas, font);
    AddScreen<CoinRankScript>(engine, "CoinRankScript", canvas, font);

    Object* controllerObject = engine.CreateObject(TSARPlacement::OBJECT_NAME);
    // The background sound of a round; nothing plays until the palace is placed.
    controllerObject->AddComponent<engine::AudioSource>(engine::AudioSourceDef{.loop = true, .playOnAwake = false});
    auto* controller = controllerObject->AddComponent<TSARPlacement>();
    controller->floor.ARSessionObj = ar.session->GetHandle();
    controller->floor.ScanUIObj = scanHint->GetHandle();
    controller->scene.currentCamera = ar.camera->GetHandle();
    controller->scene.controller = controllerObject->GetHandle();
    controller->scene.isTest = settings.isTest;
    controller->scene.testToken = deployment.testToken;
    controller->scene.testUserId = deployment.testUserId;
    controller->scene.sampleDescription = settings.sampleDescription;
    ConnectRound(engine, *controller);
}

}  // namespace orvex::scenes
