#pragma once
// The background music of the showcase and fireworks scenes, played looping on the scene
// controller's own audio source: the current model's `backgroundMusicUrl` streamed, or the app's
// "Sound/ar_background" when the model has none.
//
//     void ARPlacement::PlayBackgroundMusic() {
//         orvex::BackgroundMusic::PlayBackgroundMusic(*this, audioSource, toastHook);
//     }
//     engine::Routine ARPlacement::PlayOnlineBackground(std::string url) {
//         return orvex::BackgroundMusic::PlayOnlineBackground(audioSource, std::move(url), toastHook);
//     }

#include <functional>
#include <optional>
#include <string>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"
#include "engine/core/Routine.h"

namespace orvex {

struct BackgroundMusic {
    // Shows a text as the scene screen's toast.
    using ToastHook = std::function<void(const std::string& toastText)>;

    static constexpr const char* DEFAULT_SOUND = "Sound/ar_background";
    static constexpr const char* FAILED_TOAST = "音频加载异常";

    // Starts the music of `Consts.modelDetailBean`: when its `config.backgroundMusicUrl` is set and
    // not "", `PlayOnlineBackground` runs as a routine of `controller`; otherwise the app sound
    // "Sound/ar_background" plays looping at once. A missing source does nothing. Returns the
    // streaming routine, if one was started.
    static std::optional<engine::RoutineId> PlayBackgroundMusic(engine::Component& controller, engine::Handle<engine::AudioSource> source,
                                                                ToastHook showToast);

    // Streams `url` and, once it has arrived, plays it looping on `source`. The sound playing so far
    // goes on meanwhile, and also when the fetch fails: then the failure is logged and `showToast`
    // gets "音频加载异常".
    static engine::Routine PlayOnlineBackground(engine::Handle<engine::AudioSource> source, std::string url, ToastHook showToast);
};

}  // namespace orvex
