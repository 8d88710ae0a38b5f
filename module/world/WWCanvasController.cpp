/*
 * Links the five panels to each other, gives them the scene parts they share, and has them build
 * their elements in drawing order. The constructor sets the pointers between panels, and Start
 * fills in handles, canvas and font before the first element is made. After that the maps'
 * finishSet flag carries the state of a park: HiddenLoadScreen sets it through SetLabels, Update
 * lets the maps place markers while it holds, and ExitAction clears it before the world model is
 * destroyed.
 */
#include "module/world/WWCanvasController.h"

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "module/ModuleInstance.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/content/SoundResources.h"
#include "module/world/MapCameraController.h"
#include "module/world/WWPlacement.h"

namespace orvex {

using engine::Object;

// The panels are members of this object, so these raw pointers and the captured this stay valid as
// long as the object stays at its address.
WWCanvasController::WWCanvasController() {
    maps.landmarks = &landmarks;
    maps.settings = &settings;
    settings.maps = &maps;
    settings.onExit = [this] { ExitAction(); };
    quiz.maps = &maps;
}

// ---- Life -------------------------------------------------------------------------------------

void WWCanvasController::Start() {
    engine::Engine& engine = GetEngine();
    engine::Handle<MapCameraController> camera;
    engine::Handle<OnlineAudioPlayer> audioPlayer;
    engine.FindInto(camera, true);
    engine.FindInto(audioPlayer, true);
    engine.FindInto(selection.m_WWPlacement, true);
    settings.m_MapCameraController = landmarks.m_MapCameraController = quiz.m_MapCameraController = camera;
    landmarks.onlineAudioPlayer = quiz.onlineAudioPlayer = audioPlayer;
    for (WWPanel* panel : std::initializer_list<WWPanel*>{&maps, &selection, &settings, &landmarks, &quiz}) {
        panel->m_canvas = m_canvas;
        panel->textFont = textFont;
    }

    // Comes before the canvas check, so the map taps are bound even when the scene gave no canvas.
    maps.Build();

    Object* canvas = m_canvas.Get();
    if (!canvas) {
        engine.GetLog().Error("WWCanvasController: the scene gave no canvas");
        return;
    }
    // Later parts draw on top of earlier ones.
    settings.BuildCornerButtons(*canvas);
    landmarks.InitialName(*canvas);
    landmarks.InitialIntroduce(*canvas);
    landmarks.InitialAniButton(*canvas);
    quiz.InitialQuest(*canvas);
    settings.BuildSettingScreen(*canvas);
    settings.BuildExitScreen(*canvas);
    selection.BuildLoadScreen(*canvas);
    selection.BuildSelectingScreen(*canvas);
    if (MapCameraController* c = camera.Get()) c->follow.isThree = true;
}

void WWCanvasController::Update() {
    selection.Update();
    maps.Update();
}

// ---- Loading ----------------------------------------------------------------------------------

void WWCanvasController::HiddenLoadScreen() {
    selection.HiddenLoadScreen();
    // Without this check, hiding the load screen twice for one park would add a second set of
    // markers.
    if (!maps.finishSet) maps.SetLabels();
}

// ---- Exit -------------------------------------------------------------------------------------

void WWCanvasController::ExitAction() {
    if (Object* selecting = selection.SelectingScreen.Get(); selecting && selecting->ActiveSelf()) return;
    maps.finishSet = false;
    // Left set, this flag would make map taps and name bar clicks return early in the next park.
    landmarks.isAni = false;
    landmarks.CloseAniButton();
    landmarks.CloseIntro();
    quiz.CloseQuest();
    landmarks.CloseBuildingName();
    settings.CloseExitScreen();
    settings.SetThree(true);
    settings.showLabel = false;
    settings.ChangeLabelShow();
    selection.ShowSelecting();
    // The marker lists hold handles to children of the world model, so they are emptied before the
    // model is destroyed below.
    maps.ClearLabels();
    if (MapCameraController* camera = settings.m_MapCameraController.Get()) camera->CharacterNoGravity();
    selection.sliderValue = 0.0f;
    if (engine::AudioSource* source = settings.audioSource.Get()) {
        source->Stop();
        source->clip = GetEngine().System<SoundResources>().GetSound(ROAMING_SOUND);
        source->loop = true;
        source->Play();
    }
    WWConst& state = Mod(*this).wwconst;
    if (Object* world = state.WWmodel.Get()) GetEngine().DestroyImmediate(world);
    state.WWmodel = {};
}

void WWCanvasController::ShowToast(const std::string& text) { ShowScreenToast(quiz, text); }

}  // namespace orvex
