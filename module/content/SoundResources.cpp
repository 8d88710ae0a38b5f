/*
 * Answers sounds by name from a map and loads them from disk on a miss. A name is checked before
 * it becomes a path; then the file is read and decoded. A failure at any step is logged and leaves
 * the clip null.
 */
#include "module/content/SoundResources.h"

#include "engine/io/Io.h"
#include "module/ModuleInstance.h"

namespace orvex {

namespace {

// Refuses names that could lead out of the resource folder. Two dots count anywhere, so
// "Sound/a..b" is refused like "../x".
bool IsResourceName(const std::string& name) {
    return !name.empty() && name.front() != '/' && name.find("..") == std::string::npos && name.find('\\') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

}  // namespace

SoundResources::SoundResources(engine::Engine& engine) : engine(engine) {}

std::shared_ptr<const engine::AudioClip> SoundResources::GetSound(const std::string& name) {
    if (auto it = sounds.find(name); it != sounds.end()) return it->second;
    std::shared_ptr<const engine::AudioClip> clip;
    const ModuleInstance* mod = engine.FindSystem<ModuleInstance>();
    if (!IsResourceName(name) || !mod || mod->Settings().resourceDir.empty()) {
        engine.GetLog().Warning("No sound resource '" + name + "'");
    } else {
        const std::string path = engine::io::JoinPath(mod->Settings().resourceDir, name + ".mp3");
        auto bytes = engine::io::ReadAllBytes(path);
        if (!bytes) {
            engine.GetLog().Warning("No sound resource '" + name + "': " + bytes.ErrorMessage());
        } else if (auto decoded = engine::DecodeMp3(bytes.Value(), name); !decoded) {
            engine.GetLog().Warning("Sound resource '" + name + "' is not playable: " + decoded.ErrorMessage());
        } else {
            clip = std::move(decoded.Value());
        }
    }
    // Null is stored too: a failed name is answered from the map next time, without another read
    // or warning.
    sounds.emplace(name, clip);
    return clip;
}

}  // namespace orvex
