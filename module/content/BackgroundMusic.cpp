/*
 * Chooses and starts the looping music of a scene controller. With a model URL, a routine fetches
 * the MP3, has a worker decode it and only then changes the audio source; otherwise the app sound
 * is set on the source directly. The source travels as a handle and is resolved again after the
 * waits. Fetch and decoding failures end in one shared branch that logs and raises the toast.
 */
#include "module/content/BackgroundMusic.h"

#include "engine/Engine.h"
#include "engine/net/NetSystem.h"
#include "module/ModuleInstance.h"
#include "module/content/OnlineAudioPlayer.h"
#include "module/content/SoundResources.h"

namespace orvex {

std::optional<engine::RoutineId> BackgroundMusic::PlayBackgroundMusic(engine::Component& controller,
                                                                      engine::Handle<engine::AudioSource> source, ToastHook showToast) {
    engine::AudioSource* target = source.Get();
    if (!target) {
        controller.GetEngine().GetLog().Warning("Background music: " + controller.Owner().Name() + " has no audio source");
        return std::nullopt;
    }
    const Consts& consts = Mod(controller).consts;
    std::optional<std::string> url;
    // A missing bean, config or URL leaves `url` unset; the next line treats "" alike, so each of
    // these cases falls through to the app sound.
    if (consts.modelDetailBean && consts.modelDetailBean->config) url = consts.modelDetailBean->config->backgroundMusicUrl;
    if (url && !url->empty()) return controller.StartRoutine(PlayOnlineBackground(source, *url, std::move(showToast)));
    target->clip = controller.GetEngine().System<SoundResources>().GetSound(DEFAULT_SOUND);
    target->loop = true;
    // GetSound gives null for a sound it cannot load; the source is then left without a clip and
    // not started.
    if (target->clip) target->Play();
    return std::nullopt;
}

engine::Routine BackgroundMusic::PlayOnlineBackground(engine::Handle<engine::AudioSource> source, std::string url, ToastHook showToast) {
    engine::AudioSource* target = source.Get();
    if (!target) co_return;
    engine::Engine& engine = target->GetEngine();
    engine::net::WebRequest request = engine.System<engine::net::NetSystem>().Client().Get(url);
    co_await request;

    std::string failure;
    std::shared_ptr<const engine::AudioClip> clip;
    if (!request.Succeeded()) {
        failure = request.ErrorText();
    } else {
        // Decoded on a worker while the frame goes on; the sound starts in the next frame.
        engine::Mp3Decoding decoding = engine::Mp3Decoding::Start(engine.Workers(), request.Body(), url);
        co_await engine::NextFrame();
        if (auto decoded = decoding.Take(); !decoded)
            failure = url + ": " + decoded.ErrorMessage();
        else
            clip = std::move(decoded.Value());
    }
    if (!clip) {
        engine.GetLog().Warning(OnlineAudioPlayer::FETCH_ERROR_PREFIX + failure);
        if (showToast) showToast(FAILED_TOAST);
        co_return;
    }
    // The source may have been destroyed during the waits, so the earlier pointer must not be used
    // here.
    target = source.Get();
    if (!target) co_return;
    target->clip = std::move(clip);
    target->loop = true;
    target->Play();
}

}  // namespace orvex
