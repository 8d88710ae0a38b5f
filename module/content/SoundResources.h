#pragma once
// The app's sounds by resource name: "Sound/click" is the MP3 file
// <resource folder>/Sound/click.mp3 of the module's settings, decoded whole on first use and kept
// for the life of the engine (a name is read from disk once, found or not).

#include <map>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/audio/Audio.h"

namespace orvex {

class SoundResources : public engine::EngineSystem {
public:
    explicit SoundResources(engine::Engine& engine);

    // The sound of that name, or null when there is none (logged once). Names are relative: one
    // that is empty or has "..", a leading '/', a backslash or a NUL names nothing.
    std::shared_ptr<const engine::AudioClip> GetSound(const std::string& name);

private:
    engine::Engine& engine;
    std::map<std::string, std::shared_ptr<const engine::AudioClip>> sounds;
};

}  // namespace orvex
