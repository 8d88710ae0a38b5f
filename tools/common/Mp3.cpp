/*
 * Turns float samples into MP3 bytes by building a WAV file in memory, saving it in the work
 * folder and running the lame command on it as a child process. Wav lays out the header and
 * samples through WriteLe, and EncodeMp3 starts lame, waits for it and reads its output back
 * whole. The two processes share data through the temporary files alone, so the output must not be
 * read before the child has ended.
 */
#include "tools/common/Mp3.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

extern char** environ;

namespace tools {

namespace {

// Least significant byte first, as WAV requires whatever the host's byte order: 44100 (0xAC44) in
// 4 bytes gives 44 AC 00 00.
void WriteLe(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

std::vector<std::uint8_t> Wav(const std::vector<float>& samples, int sampleRate) {
    std::vector<std::uint8_t> out;
    const auto rate = static_cast<std::uint32_t>(sampleRate);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The size field counts what follows it: 4 for WAVE, 24 for the format chunk, 8 for the data
    // chunk's header, then the samples.
    WriteLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    WriteLe(out, 16, 4);
    WriteLe(out, 1, 2);  // PCM
    WriteLe(out, 1, 2);  // mono
    WriteLe(out, rate, 4);
    WriteLe(out, rate * 2, 4);
    WriteLe(out, 2, 2);
    WriteLe(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    WriteLe(out, dataBytes, 4);
    for (float v : samples) {
        // Clamping first makes a loud sample saturate instead of wrapping round in 16 bits: 1.5
        // gives 32767, -1.0 gives -32767.
        const auto q = static_cast<std::int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f));
        WriteLe(out, static_cast<std::uint16_t>(q), 2);
    }
    return out;
}

}  // namespace

engine::Result<std::vector<std::uint8_t>> EncodeMp3(const std::vector<float>& samples, const Mp3Settings& settings, const std::string& work,
                                                    const std::string& stem) {
    const std::string wavPath = work + "/" + stem + ".wav";
    const std::string mp3Path = work + "/" + stem + ".mp3";
    {
        const std::vector<std::uint8_t> wav = Wav(samples, settings.sampleRate);
        // The stream dies with this block, which closes the file before lame opens it.
        std::ofstream out(wavPath, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
        if (!out) return engine::MakeError("cannot write " + wavPath);
    }
    const std::string rate = std::to_string(settings.kbps);
    const std::string quality = std::to_string(settings.quality);
    std::vector<std::string> args{"lame", "--quiet", "--noreplaygain", "-m", "m", "--cbr", "-b", rate, "-q", quality, wavPath, mp3Path};
    std::vector<char*> argv;
    // These pointers lead into the strings of args, which must stay unchanged until the spawn; a
    // null pointer ends the list.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "lame", nullptr, nullptr, argv.data(), environ) != 0) {
        std::remove(wavPath.c_str());
        return engine::MakeError("cannot run lame (installed by scripts/install-deps)");
    }
    int status = 0;
    // A signal can interrupt the wait, so it is repeated until the child's status is in.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    std::remove(wavPath.c_str());
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::remove(mp3Path.c_str());
        return engine::MakeError("lame failed to encode " + stem);
    }
    std::ifstream in(mp3Path, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    std::remove(mp3Path.c_str());
    if (bytes.empty()) return engine::MakeError("lame wrote no MP3 data for " + stem);
    return bytes;
}

}  // namespace tools
