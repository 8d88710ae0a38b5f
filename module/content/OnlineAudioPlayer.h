#pragma once
// The streaming audio player of the screens: app sounds by resource name ("Sound/click"), MP3 files
// streamed by URL (an action's sound, a question read out), and narration lists played one part
// after the other. Everything plays through one audio source on `parentObject`: a new clip
// replaces the previous one. A streamed clip is decoded whole before it plays and is dropped when
// it is replaced. Two fetches started one after the other may end in either order; the clip of
// the one that ends last is the one that plays.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Component.h"

namespace orvex {

class OnlineAudioPlayer : public engine::Component {
public:
    // --- Set in the scene ---
    // The object that receives the player's audio source (the player's own object when unset).
    engine::Handle<engine::Object> parentObject;

    // Made on `parentObject` when the scene starts.
    engine::Handle<engine::AudioSource> audioSource;
    // The clip being fetched or played.
    std::string audioUrl;
    // The narration list being played and the index of its current part.
    std::vector<std::string> urlList;
    int urlCount = 0;
    // A list is playing and moves on when the current part has ended.
    bool isList = false;

    static constexpr const char* FETCH_ERROR_PREFIX = "Error while fetching online audio: ";

    // The app sound `audio` plays at once, looping when `loop` is set. An unknown name plays nothing.
    void PlayLocalAudio(const std::string& audio, bool loop);
    // Streams `Url` and plays it when it has arrived (looping when `loop`). Ends list playing.
    void PlayWebAudio(const std::string& Url, bool loop);
    // Plays the URLs one after the other, once each, in order; a part that cannot be fetched is
    // skipped. An empty list does nothing.
    void PlayWebAudioList(const std::vector<std::string>& UrlList);
    // Stops the source and ends list playing.
    void StopAudio();
    // Moves a playing list on to its next part, or ends it after the last.
    void NextUrl();

protected:
    void Start() override;
    void Update() override;

private:
    engine::AudioSource* Source();
    engine::Routine PlayOnlineAudio(bool loop, bool listPart);

    // Counts the lists started, so that a part fetched for a list that has since been ended or
    // replaced does not start that list again.
    std::uint64_t listGeneration = 0;
    // Parts of the current list being fetched.
    int listFetches = 0;
};

}  // namespace orvex
