/*
 * Builds one shell command in which sox synthesises a WAV and lame encodes it to MP3, then reads
 * the MP3 back into memory.
 */
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include "TestSupport.h"

namespace testsupport {

namespace fs = std::filesystem;

std::vector<std::uint8_t> MakeMp3(const fs::path& dir, const Mp3Tone& tone) {
    const fs::path wav = dir / (tone.name + ".wav"), mp3 = dir / (tone.name + ".mp3");
    std::ostringstream cmd;
    cmd << "sox -n -r " << tone.rate << " -c " << tone.channels << " '" << wav.string() << "' synth " << std::to_string(tone.seconds)
        << " sine " << tone.frequency;
    if (tone.volume != 1.0) cmd << " vol " << tone.volume;
    // The && skips lame when sox fails, so a failure of either gives a non-zero status and an
    // empty result.
    cmd << " && lame --quiet";
    if (tone.bitRate > 0) cmd << " -b " << tone.bitRate;
    cmd << " '" << wav.string() << "' '" << mp3.string() << "'";
    if (std::system(cmd.str().c_str()) != 0) return {};
    std::ifstream in(mp3, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace testsupport
