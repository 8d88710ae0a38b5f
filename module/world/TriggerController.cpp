/*
 * Sorts trigger contacts by the other collider's tag and turns them into a change of music, a call
 * on the world screen or a marker's animation. Start looks up the screen and begins the roaming
 * music. The handlers read the screen's handle at the moment of contact and skip the screen calls
 * when it is empty, while the music still changes.
 */
#include "module/world/TriggerController.h"

#include "engine/Engine.h"
#include "engine/anim/Animation.h"
#include "engine/audio/Audio.h"
#include "engine/physics/Physics.h"
#include "module/content/SoundResources.h"
#include "module/world/MapCameraController.h"
#include "module/world/WWCanvasController.h"

namespace orvex {

void TriggerController::Start() {
    engine::Engine& engine = GetEngine();
    engine.FindInto(m_WWCanvasController, true);
    engine.FindInto(m_MapCameraController, true);
    PlayMusic(ROAMING_MUSIC);
}

// The track already playing is not checked for: a second call with the same name stops it and
// plays it again.
void TriggerController::PlayMusic(const char* sound) {
    engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    source->Stop();
    source->clip = GetEngine().System<SoundResources>().GetSound(sound);
    source->loop = true;
    source->Play();
}

void TriggerController::OnTriggerEnter(engine::Collider& other) {
    if (!isSet) return;
    WWCanvasController* screen = m_WWCanvasController.Get();
    const std::string& tag = other.Tag();
    if (tag == "building") {
        PlayMusic(LANDMARK_MUSIC);
        if (screen) screen->ShowBuildingName(other.GetObject());
    } else if (tag == "quest") {
        if (screen) screen->ShowBuilding(other.GetObject().Name());
    } else if (tag == "trans") {
        if (auto* animation = other.GetObject().GetComponent<engine::Animation>()) animation->Play();
    }
}

// An exit can follow an enter that was ignored, so the close calls may meet a screen with nothing
// open.
void TriggerController::OnTriggerExit(engine::Collider& other) {
    const std::string& tag = other.Tag();
    if (tag == "building") {
        PlayMusic(ROAMING_MUSIC);
        if (WWCanvasController* screen = m_WWCanvasController.Get()) {
            screen->CloseBuildingName();
            screen->CloseIntro();
            screen->CloseAniButton();
        }
    } else if (tag == "trans") {
        if (auto* animation = other.GetObject().GetComponent<engine::Animation>()) animation->Stop();
    }
}

}  // namespace orvex
