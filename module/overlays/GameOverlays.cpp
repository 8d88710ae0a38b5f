/*
 * Builds two overlays that dim the whole UI root and play a picture sequence in the centre. The
 * loading overlay is built once, hidden, and then only switched on and off, while the countdown
 * overlay is made anew at each show and destroyed when its sequence finishes or it is hidden.
 * Elements are kept as handles, so a call that comes after they are gone does nothing. Without a
 * UI root, both log an error and build nothing.
 */
#include "module/overlays/GameOverlays.h"

#include "engine/Engine.h"
#include "module/host/UiHelpers.h"
#include "module/overlays/UGUISpriteAnimation.h"

namespace orvex {

using namespace engine;

// The zero is a fixed part of the name, not padding: 1 gives "game_load01", but 10 would give
// "game_load010".
std::string LoadFrameName(int number) { return "game_load0" + std::to_string(number); }

std::string CountDownFrameName(int number) { return "count_down_ (" + std::to_string(number) + ")"; }

namespace {

// A full-screen black layer at 50 % opacity under the UI root.
Object* MakeDimmer(Engine& engine, const char* name, Object* root) {
    Object* view = MakeElement(engine, name, root);
    auto* image = view->AddComponent<ui::Image>();
    image->color = {0, 0, 0, 0.5f};
    // Anchors from corner to corner with zero extra size make the layer follow the root's size.
    ObjLayout(*view, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0, 0}, {0, 0});
    return view;
}

// Frame names are numbered from 1 to count inclusive, and their order here is the playing order.
EncodedFrames LoadFrames(Engine& engine, int count, std::string (*nameOf)(int)) {
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) names.push_back(nameOf(i));
    return ReadEncodedFrames(engine.System<ui::UiSystem>().GetResources(), names);
}

}  // namespace

// parentObj and textFont must be set before this runs, as Build reads them once.
void GameLoadScreen::Start() { Build(); }

void GameLoadScreen::Build() {
    Engine& engine = GetEngine();
    Object* root = parentObj.Get();
    if (!root) {
        engine.GetLog().Error("GameLoadScreen: no UI root");
        return;
    }
    Object* view = MakeDimmer(engine, "gameLoadScreenView", root);
    gameLoadScreenView = view->GetHandle();

    Object* spinner = MakeElement(engine, "loadView", view);
    loadView = spinner->GetHandle();
    spinner->AddComponent<ui::Image>()->SetPicture(LoadFrameName(1));
    ObjLayout(*spinner, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {200, 200});
    frames = LoadFrames(engine, LOAD_FRAMES, &LoadFrameName);
    auto* animation = spinner->AddComponent<UGUISpriteAnimation>();
    animation->EncodedSpriteFrames = frames;
    animation->FPS = LOAD_FPS;
    animation->Loop = true;
    animation->AutoPlay = true;

    Object* progress = MakeElement(engine, "progressInfo", spinner);
    // Hangs the text's top edge 20 below the spinner's bottom edge: measured from the spinner's
    // centre, the 200-high spinner ends at -100 and the text covers -120 to -140.
    ObjLayout(*progress, {0.5f, 0}, {0.5f, 0}, {0.5f, 1}, {0, -20, 0}, {200, 20});
    auto* text =
        AddText(*progress, "", {.font = textFont, .size = 14, .style = ui::FontStyle::Bold, .alignment = ui::Alignment::MiddleCenter});
    loadProgressText = text->HandleAs<ui::Text>();

    view->SetActive(false);
}

void GameLoadScreen::ShowGameLoadScreenView() {
    // Before Build has run the handle is empty, so an early call is dropped rather than
    // remembered.
    if (Object* view = gameLoadScreenView.Get(); view && !view->ActiveSelf()) view->SetActive(true);
}

void GameLoadScreen::HiddenGameLoadScreenView() {
    if (Object* view = gameLoadScreenView.Get(); view && view->ActiveSelf()) view->SetActive(false);
}

void GameLoadScreen::SetLoadProgressValue(const std::string& value) {
    if (ui::Text* text = loadProgressText.Get()) text->text = value;
}

void GameCountDownScreen::ShowGameLoadScreenView() {
    Engine& engine = GetEngine();
    Object* root = parentObj.Get();
    if (!root) {
        engine.GetLog().Error("GameCountDownScreen: no UI root");
        return;
    }
    Object* view = MakeDimmer(engine, "gameCountDownScreenView", root);
    gameCountDownScreenView = view->GetHandle();

    Object* numbers = MakeElement(engine, "loadView", view);
    loadView = numbers->GetHandle();
    numbers->AddComponent<ui::Image>()->SetPicture(CountDownFrameName(1));
    ObjLayout(*numbers, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0, 0}, {314, 400});
    // Frames are read at the first show and reused by later ones.
    if (!frames) frames = LoadFrames(engine, COUNTDOWN_FRAMES, &CountDownFrameName);
    auto* animation = numbers->AddComponent<UGUISpriteAnimation>();
    animation->EncodedSpriteFrames = frames;
    animation->FPS = COUNTDOWN_FPS;
    animation->Loop = false;
    animation->AutoPlay = true;
    // Each overlay goes when its own animation ends, whichever was started last.
    Handle<Object> own = view->GetHandle();
    animation->SetFinishCallBack([own] {
        if (Object* o = own.Get()) o->GetEngine().Destroy(o);
    });
}

void GameCountDownScreen::HiddenGameLoadScreenView() {
    // The handle names the newest overlay only; an earlier one still playing stays until its own
    // sequence ends.
    if (Object* view = gameCountDownScreenView.Get()) GetEngine().Destroy(view);
}

}  // namespace orvex
