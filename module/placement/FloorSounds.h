#pragma once
// The sounds of a floor-placed controller, on the audio source of its own object: the background
// music (the model's streamed music or the app's), an action's streamed sound in its place, and a
// show's sounds when it is fired (the countdown, then the fireworks; or the burning fuse at once).
// The streams and the countdown run as routines of the controller, so they stop with it; a
// controller whose firing or reset must not be overtaken by a sound still on its way stops them
// (`StopFiringSounds`, `StopPendingMusic`).

#include <functional>
#include <optional>
#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Routine.h"

namespace engine {
class Component;
class AudioSource;
}  // namespace engine

namespace orvex {

class FloorSounds {
public:
    // A countdown show starts its fireworks sound this long after the countdown.
    static constexpr double COUNTDOWN_SECONDS = 3.0;

    // The routines run on controller; toast shows a sound's failure on its screen.
    FloorSounds(engine::Component& controller, std::function<void(const std::string& text)> toast);
    FloorSounds(const FloorSounds&) = delete;
    FloorSounds& operator=(const FloorSounds&) = delete;

    // Set in the scene: streamed as looping background sound when a show is fired, a countdown show
    // 3 s after its countdown, any other show at once.
    std::string fireworksSoundUrl;
    std::string burnFireworksSoundUrl;
    // The audio source on the controller's own object, found when it wakes.
    engine::Handle<engine::AudioSource> audioSource;

    void PlayBackgroundMusic();
    // Streams url and plays it looping in place of the music.
    void PlayOnlineBackground(const std::string& url);
    // The countdown sound now, and `fireworksSoundUrl` COUNTDOWN_SECONDS later.
    void PlayCountdown();
    // Stops a firework sound still waiting for its countdown and a sound still being streamed by
    // PlayOnlineBackground, so that neither replaces what plays next.
    void StopFiringSounds();
    // Stops the background music still being streamed, so that it does not replace a sound that
    // started meanwhile.
    void StopPendingMusic();

private:
    engine::Routine FireworksAfterCountdown();

    engine::Component& controller;
    std::function<void(const std::string& text)> toast;
    // The routine of the last countdown (until its firework sound starts), of the last
    // PlayOnlineBackground and of the last PlayBackgroundMusic that streams.
    std::optional<engine::RoutineId> countdownRoutine;
    std::optional<engine::RoutineId> onlineBackgroundRoutine;
    std::optional<engine::RoutineId> musicRoutine;
};

}  // namespace orvex
