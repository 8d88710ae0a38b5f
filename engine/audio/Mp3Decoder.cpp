// MP3 decoding over libmpg123. The whole clip is decoded up front: clips are short (sound effects,
// narration, music loops) and a decoded clip is what audio sources play from.

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "engine/audio/Audio.h"

namespace engine {

namespace {

// The bytes mpg123 reads from, through the reader callbacks (seekable, so the gapless information
// at the end of the stream is honoured).
struct MemoryStream {
    std::span<const uint8_t> bytes;
    size_t position = 0;
};

mpg123_ssize_t ReadStream(void* handle, void* buffer, size_t count) {
    auto* s = static_cast<MemoryStream*>(handle);
    const size_t n = std::min(count, s->bytes.size() - s->position);
    std::memcpy(buffer, s->bytes.data() + s->position, n);
    s->position += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t SeekStream(void* handle, off_t offset, int whence) {
    auto* s = static_cast<MemoryStream*>(handle);
    off_t base = 0;
    if (whence == SEEK_CUR) base = static_cast<off_t>(s->position);
    else if (whence == SEEK_END) base = static_cast<off_t>(s->bytes.size());
    const off_t target = base + offset;
    if (target < 0 || target > static_cast<off_t>(s->bytes.size())) return -1;
    s->position = static_cast<size_t>(target);
    return target;
}

bool InitLibrary() {
    // mpg123_init is needed once per process before the first handle (a no-op in newer versions).
    static std::once_flag once;
    static bool ok = false;
    std::call_once(once, [] { ok = mpg123_init() == MPG123_OK; });
    return ok;
}

struct HandleCloser {
    void operator()(mpg123_handle* h) const {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

}  // namespace

Result<std::shared_ptr<const AudioClip>> DecodeMp3(std::span<const uint8_t> bytes, std::string name) {
    if (bytes.empty()) return MakeError("MP3 '" + name + "': no data");
    if (!InitLibrary()) return MakeError("MP3 decoder could not be initialised");
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &err));
    if (!handle) return MakeError(std::string("MP3 decoder: ") + mpg123_plain_strerror(err));
    mpg123_handle* mh = handle.get();

    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    // Decode to float at the stream's own rate and channel count.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    MemoryStream stream{bytes, 0};
    if (mpg123_replace_reader_handle(mh, ReadStream, SeekStream, nullptr) != MPG123_OK ||
        mpg123_open_handle(mh, &stream) != MPG123_OK)
        return MakeError("MP3 '" + name + "': " + mpg123_strerror(mh));

    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<unsigned char> chunk(64 * 1024);
    bool haveFormat = false;
    for (;;) {
        size_t done = 0;
        const int rc = mpg123_read(mh, chunk.data(), chunk.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if (haveFormat && (rate != clip->sampleRate || channels != clip->channels))
                return MakeError("MP3 '" + clip->name + "': the format changes inside the stream");
            clip->sampleRate = static_cast<int>(rate);
            clip->channels = channels;
            haveFormat = true;
        }
        // The last read reports MPG123_DONE together with the final samples: keep them.
        if (done > 0 && haveFormat) {
            const float* samples = reinterpret_cast<const float*>(chunk.data());
            clip->samples.insert(clip->samples.end(), samples, samples + done / sizeof(float));
        }
        if (rc == MPG123_DONE) break;
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT)
            return MakeError("MP3 '" + clip->name + "': " + mpg123_strerror(mh));
    }
    if (!haveFormat || clip->Frames() == 0) return MakeError("MP3 '" + clip->name + "': no audio in the data");
    return std::shared_ptr<const AudioClip>(std::move(clip));
}

}  // namespace engine
