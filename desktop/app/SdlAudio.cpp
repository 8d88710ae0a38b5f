#include "desktop/app/SdlAudio.h"

#include <SDL.h>

#include "api/orvex_device.h"

namespace desktop::app {

namespace {

// More than this much sound waiting in the queue means the frames run ahead of the device (or it
// stalled): the new sound is dropped rather than heard late.
constexpr double MAX_QUEUED_SECONDS = 0.25;

}  // namespace

SdlAudio::~SdlAudio() {
    if (device) SDL_CloseAudioDevice(device);
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::unique_ptr<SdlAudio> SdlAudio::Open(std::string& why) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        why = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    SDL_AudioSpec have{};
    // Whatever the device wants, SDL converts from 48 kHz float stereo.
    const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (id == 0) {
        why = std::string("no sound device: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    std::unique_ptr<SdlAudio> audio(new SdlAudio());
    audio->device = id;
    audio->rate = want.freq;
    const char* driver = SDL_GetCurrentAudioDriver();
    audio->name = std::string(driver ? driver : "audio") + ", " + std::to_string(have.freq) + " Hz";
    SDL_PauseAudioDevice(id, 0);
    return audio;
}

void SdlAudio::Attach(OrvexModule* module) { orvex_set_audio_output(module, rate, &SdlAudio::OnSamples, this); }

void SdlAudio::OnSamples(void* user, const float* stereo, size_t frames) {
    auto* self = static_cast<SdlAudio*>(user);
    const size_t bytes = frames * 2 * sizeof(float);
    const double queued = static_cast<double>(SDL_GetQueuedAudioSize(self->device)) / (self->rate * 2 * sizeof(float));
    if (queued > MAX_QUEUED_SECONDS) return;
    SDL_QueueAudio(self->device, stereo, static_cast<Uint32>(bytes));
}

}  // namespace desktop::app
