// MP3 decoding over libmpg123. A clip is decoded whole: clips are short (sound effects, narration,
// music loops) and a decoded clip is what audio sources play from. Clips of asset packages are
// decoded when first needed rather than when the package opens (DeferMp3); sounds fetched while a
// scene runs are decoded on a worker (Mp3Decoding).

#include <mpg123.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include "engine/audio/Audio.h"
#include "engine/core/Worker.h"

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
    if (whence == SEEK_CUR)
        base = static_cast<off_t>(s->position);
    else if (whence == SEEK_END)
        base = static_cast<off_t>(s->bytes.size());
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

// A decoder reading `stream`, set to float output at the stream's own rate and channel count.
Result<std::unique_ptr<mpg123_handle, HandleCloser>> OpenDecoder(MemoryStream& stream, const std::string& name) {
    if (stream.bytes.empty()) return MakeError("MP3 '" + name + "': no data");
    if (!InitLibrary()) return MakeError("MP3 decoder could not be initialised");
    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleCloser> handle(mpg123_new(nullptr, &err));
    if (!handle) return MakeError(std::string("MP3 decoder: ") + mpg123_plain_strerror(err));
    mpg123_handle* mh = handle.get();

    mpg123_param(mh, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i) mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (mpg123_replace_reader_handle(mh, ReadStream, SeekStream, nullptr) != MPG123_OK || mpg123_open_handle(mh, &stream) != MPG123_OK)
        return MakeError("MP3 '" + name + "': " + mpg123_strerror(mh));
    return handle;
}

Result<void> DecodeInto(AudioClip& clip, std::span<const uint8_t> bytes) {
    MemoryStream stream{bytes, 0};
    auto opened = OpenDecoder(stream, clip.name);
    if (!opened) return opened.GetError();
    mpg123_handle* mh = opened->get();

    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<unsigned char> chunk(64 * 1024);
    bool haveFormat = false;
    for (;;) {
        size_t done = 0;
        const int rc = mpg123_read(mh, chunk.data(), chunk.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
            if (haveFormat && (rate != clip.sampleRate || channels != clip.channels))
                return MakeError("MP3 '" + clip.name + "': the format changes inside the stream");
            clip.sampleRate = static_cast<int>(rate);
            clip.channels = channels;
            haveFormat = true;
        }
        // The last read reports MPG123_DONE together with the final samples: keep them.
        if (done > 0 && haveFormat) {
            const float* samples = reinterpret_cast<const float*>(chunk.data());
            clip.samples.insert(clip.samples.end(), samples, samples + done / sizeof(float));
        }
        if (rc == MPG123_DONE) break;
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) return MakeError("MP3 '" + clip.name + "': " + mpg123_strerror(mh));
    }
    if (!haveFormat || clip.samples.empty()) return MakeError("MP3 '" + clip.name + "': no audio in the data");
    return {};
}

}  // namespace

struct AudioClip::Deferred {
    std::once_flag once;
    std::atomic<bool> decoded{false};
    std::vector<uint8_t> bytes;  // freed once decoded
    std::string error;
};

void AudioClip::Decode() const {
    if (!deferred || deferred->decoded.load(std::memory_order_acquire)) return;
    std::call_once(deferred->once, [this] {
        // Deferred clips are made non-const by DeferMp3 and only handed out as const: filling in
        // the samples here is the completion of their construction.
        auto& self = const_cast<AudioClip&>(*this);
        AudioClip decoded;
        decoded.name = name;
        if (Result<void> ok = DecodeInto(decoded, deferred->bytes); ok) {
            self.sampleRate = decoded.sampleRate;
            self.channels = decoded.channels;
            self.samples = std::move(decoded.samples);
        } else {
            deferred->error = ok.ErrorMessage();
        }
        std::vector<uint8_t>().swap(deferred->bytes);
        deferred->decoded.store(true, std::memory_order_release);
    });
}

bool AudioClip::IsDecoded() const { return !deferred || deferred->decoded.load(std::memory_order_acquire); }

std::string AudioClip::DecodeError() const {
    Decode();
    return deferred ? deferred->error : std::string();
}

Result<std::shared_ptr<const AudioClip>> DecodeMp3(std::span<const uint8_t> bytes, std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    if (Result<void> ok = DecodeInto(*clip, bytes); !ok) return ok.GetError();
    return std::shared_ptr<const AudioClip>(std::move(clip));
}

Result<std::shared_ptr<const AudioClip>> DeferMp3(std::vector<uint8_t> bytes, std::string name) {
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    {
        MemoryStream stream{bytes, 0};
        auto opened = OpenDecoder(stream, clip->name);
        if (!opened) return opened.GetError();
        long rate = 0;
        int channels = 0, encoding = 0;
        if (mpg123_getformat(opened->get(), &rate, &channels, &encoding) != MPG123_OK)
            return MakeError("MP3 '" + clip->name + "': no audio in the data");
        clip->sampleRate = static_cast<int>(rate);
        clip->channels = channels;
    }
    clip->deferred = std::make_shared<AudioClip::Deferred>();
    clip->deferred->bytes = std::move(bytes);
    return std::shared_ptr<const AudioClip>(std::move(clip));
}

struct Mp3Decoding::Job {
    WorkerResult<Result<std::shared_ptr<const AudioClip>>> work;
};

Mp3Decoding::Mp3Decoding() = default;
Mp3Decoding::Mp3Decoding(Mp3Decoding&&) noexcept = default;
Mp3Decoding& Mp3Decoding::operator=(Mp3Decoding&&) noexcept = default;
Mp3Decoding::~Mp3Decoding() = default;

Mp3Decoding Mp3Decoding::Start(WorkerPool& workers, std::vector<uint8_t> bytes, std::string name) {
    Mp3Decoding decoding;
    decoding.job = std::make_unique<Job>();
    // The worker decodes its own copy of the bytes.
    decoding.job->work = RunOnWorker(workers, [bytes = std::move(bytes), name = std::move(name)] { return DecodeMp3(bytes, name); });
    return decoding;
}

Result<std::shared_ptr<const AudioClip>> Mp3Decoding::Take() {
    if (!job || !job->work.IsValid()) return MakeError("MP3: no decoding started");
    std::unique_ptr<Job> finished = std::move(job);
    return finished->work.Take();
}

}  // namespace engine
