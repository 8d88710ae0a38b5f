#include "module/content/OnlineAudioPlayer.h"

#include "engine/Engine.h"
#include "engine/net/NetSystem.h"
#include "module/content/SoundResources.h"

namespace orvex {

// Creates the source early, because `Update` only reads `audioSource`: with no source, a list
// whose first part failed would never move on.
void OnlineAudioPlayer::Start() { Source(); }

engine::AudioSource* OnlineAudioPlayer::Source() {
    if (engine::AudioSource* existing = audioSource.Get()) return existing;
    engine::Object* target = parentObject.Get();
    if (!target) {
        GetEngine().GetLog().Warning("OnlineAudioPlayer on '" + Owner().Name() +
                                     "' has no parentObject; its own object takes the audio source");
        target = &Owner();
        // Stored so that later calls find a parent and the warning is not repeated.
        parentObject = target->GetHandle();
    }
    auto* source = target->AddComponent<engine::AudioSource>(engine::AudioSourceDef{.playOnAwake = false});
    audioSource = source->HandleAs<engine::AudioSource>();
    return source;
}

void OnlineAudioPlayer::PlayLocalAudio(const std::string& audio, bool loop) {
    engine::AudioSource* source = Source();
    source->clip = GetEngine().System<SoundResources>().GetSound(audio);
    source->loop = loop;
    if (source->clip)
        source->Play();
    else
        source->Stop();
}

void OnlineAudioPlayer::PlayWebAudio(const std::string& Url, bool loop) {
    isList = false;
    ++listGeneration;
    // Fetches of the old generation no longer count down. With one pending at generation 4, this
    // call makes it 5 and the count 0; the old fetch then sees 4 != 5 and does not take the count
    // to -1.
    listFetches = 0;
    audioUrl = Url;
    StartRoutine(PlayOnlineAudio(loop, false));
}

void OnlineAudioPlayer::PlayWebAudioList(const std::vector<std::string>& UrlList) {
    if (UrlList.empty()) return;
    urlList = UrlList;
    urlCount = 0;
    audioUrl = urlList.front();
    // Raised now rather than when the first part arrives, so that a first part that cannot be
    // fetched is skipped like any other.
    isList = true;
    ++listGeneration;
    listFetches = 0;
    StartRoutine(PlayOnlineAudio(false, true));
}

void OnlineAudioPlayer::StopAudio() {
    isList = false;
    ++listGeneration;
    listFetches = 0;
    // Reads the handle directly, so stopping does not create a source.
    if (engine::AudioSource* source = audioSource.Get()) source->Stop();
}

// With three URLs, `urlCount` goes to 1 and 2 and starts a fetch each time; at 3 the list ends.
void OnlineAudioPlayer::NextUrl() {
    ++urlCount;
    if (urlCount >= 0 && static_cast<size_t>(urlCount) < urlList.size()) {
        audioUrl = urlList[static_cast<size_t>(urlCount)];
        StartRoutine(PlayOnlineAudio(false, true));
    } else {
        isList = false;
    }
}

void OnlineAudioPlayer::Update() {
    // The current part has ended, or could not be fetched: the next one follows.
    if (!isList || listFetches > 0) return;
    engine::AudioSource* source = audioSource.Get();
    if (source && !source->IsPlaying()) NextUrl();
}

engine::Routine OnlineAudioPlayer::PlayOnlineAudio(bool loop, bool listPart) {
    const std::string url = audioUrl;
    const std::uint64_t generation = listGeneration;
    if (listPart) ++listFetches;
    engine::net::WebRequest request = GetEngine().System<engine::net::NetSystem>().Client().Get(url);
    co_await request;
    engine::Mp3Decoding decoding;
    if (request.Succeeded()) {
        // Decoded on a worker while the frame goes on; the sound starts in the next frame. The
        // part counts as being fetched until then, so the list does not move on meanwhile.
        decoding = engine::Mp3Decoding::Start(GetEngine().Workers(), request.Body(), url);
        co_await engine::NextFrame();
    }
    const bool currentList = listPart && generation == listGeneration;
    if (currentList) --listFetches;

    engine::Log& log = GetEngine().GetLog();
    if (!request.Succeeded()) {
        log.Warning(FETCH_ERROR_PREFIX + request.ErrorText());
        co_return;
    }
    auto clip = decoding.Take();
    if (!clip) {
        log.Warning(FETCH_ERROR_PREFIX + url + ": " + clip.ErrorMessage());
        co_return;
    }
    engine::AudioSource* source = Source();
    source->clip = std::move(clip.Value());
    source->loop = loop;
    source->Play();
    if (!listPart || currentList) isList = listPart;
}

}  // namespace orvex
