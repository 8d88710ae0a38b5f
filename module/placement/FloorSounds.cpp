/*
 * Runs a controller's sounds through one shared audio source, keeping the id of each pending
 * routine so that a later stop can cancel it.
 */
#include "module/placement/FloorSounds.h"

#include "engine/Engine.h"
#include "engine/audio/Audio.h"
#include "module/content/BackgroundMusic.h"
#include "module/content/SoundResources.h"

namespace orvex {

FloorSounds::FloorSounds(engine::Component& controller, std::function<void(const std::string& text)> toast)
    : controller(controller), toast(std::move(toast)) {}

void FloorSounds::PlayBackgroundMusic() { musicRoutine = BackgroundMusic::PlayBackgroundMusic(controller, audioSource, toast); }

void FloorSounds::PlayOnlineBackground(const std::string& url) {
    onlineBackgroundRoutine = controller.StartRoutine(BackgroundMusic::PlayOnlineBackground(audioSource, url, toast));
}

void FloorSounds::PlayCountdown() {
    if (engine::AudioSource* source = audioSource.Get()) {
        source->clip = controller.GetEngine().System<SoundResources>().GetSound("Sound/countdown");
        // The same source also plays looping music, so looping is switched off for the countdown.
        source->loop = false;
        source->Play();
    }
    countdownRoutine = controller.StartRoutine(FireworksAfterCountdown());
}

engine::Routine FloorSounds::FireworksAfterCountdown() {
    co_await engine::Seconds(COUNTDOWN_SECONDS);
    // The wait is over, so this id is dropped before the stream starts; from here
    // onlineBackgroundRoutine tracks the pending sound.
    countdownRoutine.reset();
    PlayOnlineBackground(fireworksSoundUrl);
}

void FloorSounds::StopPendingMusic() {
    if (musicRoutine) controller.StopRoutine(*musicRoutine);
    musicRoutine.reset();
}

void FloorSounds::StopFiringSounds() {
    // Both are covered because the pending stage moves on: a stop after 1 s cancels the wait, one
    // after 3 s the stream.
    for (std::optional<engine::RoutineId>* routine : {&countdownRoutine, &onlineBackgroundRoutine}) {
        if (*routine) controller.StopRoutine(**routine);
        routine->reset();
    }
}

}  // namespace orvex
