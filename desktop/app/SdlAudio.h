#pragma once
// The module's sound through SDL's audio output (music, action sounds, narrations). Without a sound
// device the host stays silent and says so; the module's sounds still play in game time.

#include <memory>
#include <string>

#include "api/orvex.h"

namespace desktop::app {

class SdlAudio {
public:
    ~SdlAudio();
    SdlAudio(const SdlAudio&) = delete;
    SdlAudio& operator=(const SdlAudio&) = delete;

    // Null when there is no device; `why` then says what failed.
    static std::unique_ptr<SdlAudio> Open(std::string& why);

    // Sends the module's sound here.
    void Attach(OrvexModule* module);
    const std::string& DeviceName() const { return name; }
    int SampleRate() const { return rate; }

private:
    SdlAudio() = default;
    static void OnSamples(void* user, const float* stereo, size_t frames);

    unsigned device = 0;
    int rate = 48000;
    std::string name;
};

}  // namespace desktop::app
