// The app resource generator: its name list, the committed files in module/resources, and the
// generator's output, which must match those files byte for byte.

#include <gtest/gtest.h>
#include <mpg123.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "support/TestSupport.h"
#include "tools/resources/Generator.h"
#include "tools/resources/NameList.h"
#include "tools/resources/Pictures.h"
#include "tools/resources/Sounds.h"

namespace fs = std::filesystem;
using resgen::Kind;
using resgen::Resource;

namespace {

const std::string SOURCE_DIR = ORVEX_SOURCE_DIR;
const std::string RESOURCE_DIR = SOURCE_DIR + "/module/resources";

// Parses the list once, on first use, and keeps it for the whole run, so pointers to its entries
// stay valid. A parse error is reported only in the test that happens to call first; later callers
// just get an empty list.
const std::vector<Resource>& List() {
    static const std::vector<Resource> list = [] {
        auto parsed = resgen::LoadNameList(SOURCE_DIR + "/tools/resources/names.txt");
        EXPECT_TRUE(parsed.Ok()) << (parsed.Ok() ? "" : parsed.ErrorMessage());
        return parsed.Ok() ? *parsed : std::vector<Resource>{};
    }();
    return list;
}

// A file that cannot be opened gives an empty vector, not an error. DecodePng rejects empty input,
// which is how a missing picture comes to be reported.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixels are stored row by row without padding, four bytes each, so pixel n starts at byte 4 * n
// and its alpha is at 4 * n + 3.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

std::optional<Picture> DecodePng(const std::vector<std::uint8_t>& bytes) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // This must come after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it. Whatever the file holds is then converted to four bytes
    // a pixel: 393x500 needs 786000 bytes.
    image.format = PNG_FORMAT_RGBA;
    Picture picture{int(image.width), int(image.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(image))};
    // The zero stride means tightly packed rows, matching the buffer size computed above.
    if (!png_image_finish_read(&image, nullptr, picture.rgba.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    return picture;
}

// A frame here is one sample for each channel, so frames / rate is the length in seconds whatever
// the channel count.
struct Clip {
    long rate = 0;
    int channels = 0;
    std::size_t frames = 0;
};

// Decodes the whole file but keeps only the byte count. The result stays empty unless decoding
// reaches a regular end, so a file that breaks off with an error is not taken for a shorter clip.
std::optional<Clip> DecodeMp3(const fs::path& path) {
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle) return std::nullopt;
    // Gapless decoding drops the silence an encoder adds at both ends when the file records it;
    // otherwise that padding would count towards the measured length.
    mpg123_param(handle, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0);
    std::optional<Clip> clip;
    if (mpg123_open(handle, path.c_str()) == MPG123_OK) {
        Clip c;
        int encoding = 0;
        if (mpg123_getformat(handle, &c.rate, &c.channels, &encoding) == MPG123_OK) {
            std::vector<unsigned char> buffer(16384);
            std::size_t bytes = 0;
            std::size_t total = 0;
            int status = MPG123_OK;
            // The last read reports MPG123_DONE together with its data.
            while (status == MPG123_OK || status == MPG123_NEW_FORMAT) {
                status = mpg123_read(handle, buffer.data(), buffer.size(), &bytes);
                total += bytes;
            }
            if (status == MPG123_DONE) {
                // Bytes divided by the size of one frame: with 16-bit mono output, 7056 bytes are
                // 3528 frames.
                c.frames = total / std::size_t(mpg123_encsize(encoding) * c.channels);
                clip = c;
            }
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return clip;
}

// Keeps the order of the list, so callers that treat the result as an animation rely on its frames
// being listed in playing order.
std::vector<const Resource*> Sequence(const std::string& look) {
    std::vector<const Resource*> frames;
    for (const Resource& r : List()) {
        if (r.kind == Kind::Picture && r.look == look) frames.push_back(&r);
    }
    return frames;
}

// Share of pixels whose colour or alpha differ by more than a little.
double ChangedShare(const Picture& a, const Picture& b) {
    // Pictures of different sizes count as wholly changed, which also keeps the loop below from
    // reading past the shorter buffer.
    if (a.rgba.size() != b.rgba.size()) return 1.0;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < a.rgba.size(); i += 4) {
        int diff = 0;
        // A pixel is judged by its largest single channel difference, not by the sum. A difference
        // of 16 still counts as equal and 17 as changed.
        for (int k = 0; k < 4; ++k) diff = std::max(diff, std::abs(int(a.rgba[i + k]) - int(b.rgba[i + k])));
        if (diff > 16) ++changed;
    }
    return double(changed) / double(a.rgba.size() / 4);
}

// A temporary output folder; `path` is its name as the generator takes it.
struct TemporaryDirectory {
    // Must stay declared before path, whose initializer reads it.
    testsupport::TempDir dir{"resgen-test"};
    std::string path = dir.Path().string();
};

}  // namespace

// ---- The list format ---------------------------------------------------------------------------

TEST(NameListTest, ReadsNamesWithFoldersBlanksAndParentheses) {
    auto list = resgen::ParseNameList(
        "# a comment\n"
        "\n"
        "picture\tcount_down_ (7)\t314x400@1.25\tcountdown 7/53\tcountdown frame\n"
        "sound\tSound/click\t0.08s\tclick\r\n",
        "test");
    ASSERT_TRUE(list.Ok()) << list.ErrorMessage();
    ASSERT_EQ(list->size(), 2u);
    const Resource& frame = (*list)[0];
    EXPECT_EQ(frame.kind, Kind::Picture);
    EXPECT_EQ(frame.name, "count_down_ (7)");
    EXPECT_EQ(frame.FileName(), "count_down_ (7).png");
    // 314 * 1.25 is 392.5, so this pins down that half pixels round up; the height, 400 * 1.25, is
    // exactly 500.
    EXPECT_EQ(frame.PixelWidth(), 393);
    EXPECT_EQ(frame.PixelHeight(), 500);
    EXPECT_EQ(frame.look, "countdown");
    EXPECT_EQ(frame.lookArgs, std::vector<std::string>{"7/53"});
    EXPECT_EQ(frame.line, 3);
    const Resource& click = (*list)[1];
    EXPECT_EQ(click.kind, Kind::Sound);
    EXPECT_EQ(click.FileName(), "Sound/click.mp3");
    EXPECT_FLOAT_EQ(click.seconds, 0.08f);
    EXPECT_TRUE(click.use.empty());
}

TEST(NameListTest, RefusesMalformedAndUnsafeLines) {
    // Each case pairs a text with a fragment its error message must contain. The last one needs
    // two lines, because a duplicate only shows at the second entry.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"picture\tx\t10x10\tdisc #000000", "WxH@S"},
        {"picture\tx\t10x-2@2\tdisc #000000", "WxH@S"},
        {"sound\tSound/a\t1\tclick", "<seconds>s"},
        {"movie\tx\t10x10@2\tdisc #000000", "unknown kind"},
        {"picture\tx\t10x10@2", "tab-separated"},
        {"picture\t../x\t10x10@2\tdisc #000000", "leave the resource folder"},
        {"picture\t/etc/x\t10x10@2\tdisc #000000", "leave the resource folder"},
        {"picture\ta/../../b\t10x10@2\tdisc #000000", "leave the resource folder"},
        {"picture\ta\\b\t10x10@2\tdisc #000000", "leave the resource folder"},
        {"picture\tx\t10x10@2\t \t", "no look"},
        {"picture\tx\t1x1@2\tdisc #000000\npicture\tx\t2x2@2\tdisc #000000", "listed twice"},
    };
    for (const auto& [text, why] : cases) {
        auto list = resgen::ParseNameList(text, "names.txt");
        ASSERT_FALSE(list.Ok()) << text;
        EXPECT_NE(list.ErrorMessage().find(why), std::string::npos) << text << " -> " << list.ErrorMessage();
        // Searching backwards from position 0 can match only at the very start, so the message has
        // to begin with the source name passed to the parser.
        EXPECT_EQ(list.ErrorMessage().rfind("names.txt:", 0), 0u) << list.ErrorMessage();
    }
}

// ---- The project's list ------------------------------------------------------------------------

TEST(ResourceListTest, EveryEntryHasALookTheGeneratorKnows) {
    const std::vector<std::string> pictures = resgen::PictureLooks();
    const std::vector<std::string> sounds = resgen::SoundLooks();
    ASSERT_FALSE(List().empty());
    for (const Resource& r : List()) {
        // Looks are checked against their own kind, so a picture that names a sound look fails.
        const auto& known = r.kind == Kind::Picture ? pictures : sounds;
        EXPECT_NE(std::find(known.begin(), known.end(), r.look), known.end()) << r.name << ": " << r.look;
    }
}

TEST(ResourceListTest, NamesEveryFrameOfTheThreeAnimations) {
    struct Animation {
        std::string look;
        int count;
        std::string (*name)(int);
    };
    const std::vector<Animation> animations = {
        {"spinner", 14, [](int i) { return "game_load0" + std::to_string(i); }},
        {"countdown", 53, [](int i) { return "count_down_ (" + std::to_string(i) + ")"; }},
        {"treasure_burst", 38, [](int i) { return "game_settleGif0" + std::to_string(i); }},
    };
    for (const Animation& a : animations) {
        const std::vector<const Resource*> frames = Sequence(a.look);
        // Being fatal, this check also keeps the index i - 1 below within range.
        ASSERT_EQ(int(frames.size()), a.count) << a.look;
        for (int i = 1; i <= a.count; ++i) {
            // Frame numbers start at 1 and the vector at 0. Frame 1 of the spinner is element 0,
            // named game_load01 with the argument 1/14.
            const Resource& frame = *frames[std::size_t(i - 1)];
            EXPECT_EQ(frame.name, a.name(i));
            EXPECT_EQ(frame.lookArgs, std::vector<std::string>{std::to_string(i) + "/" + std::to_string(a.count)});
        }
    }
}

// ---- The committed files -----------------------------------------------------------------------

TEST(CommittedResourcesTest, EveryPictureIsAPngOfItsListedSize) {
    int checked = 0;
    for (const Resource& r : List()) {
        if (r.kind != Kind::Picture) continue;
        const fs::path path = fs::path(RESOURCE_DIR) / r.FileName();
        const auto picture = DecodePng(ReadBytes(path));
        ASSERT_TRUE(picture.has_value()) << path << " is missing or not a PNG (run scripts/gen-resources)";
        EXPECT_EQ(picture->width, r.PixelWidth()) << r.name;
        EXPECT_EQ(picture->height, r.PixelHeight()) << r.name;
        const bool drawn = std::any_of(picture->rgba.begin() + 3, picture->rgba.end(), [](std::uint8_t v) { return v > 0; });
        EXPECT_TRUE(drawn) << r.name << " is blank";
        ++checked;
    }
    // Without this, an empty or badly shortened list would pass, since the loop would have nothing
    // to check.
    EXPECT_GT(checked, 200);
}

TEST(CommittedResourcesTest, EverySoundIsAMonoMp3OfItsListedLength) {
    for (const Resource& r : List()) {
        if (r.kind != Kind::Sound) continue;
        const fs::path path = fs::path(RESOURCE_DIR) / r.FileName();
        const auto clip = DecodeMp3(path);
        ASSERT_TRUE(clip.has_value()) << path << " is missing or not an MP3 (run scripts/gen-resources)";
        EXPECT_EQ(clip->rate, resgen::SAMPLE_RATE) << r.name;
        EXPECT_EQ(clip->channels, 1) << r.name;
        // The tolerance is 10 ms either way, so a sound listed at 0.08s may last from about 0.07
        // to 0.09 seconds.
        EXPECT_NEAR(double(clip->frames) / double(clip->rate), r.seconds, 0.01) << r.name;
    }
}

TEST(CommittedResourcesTest, AnimationFramesChangeFromOneFrameToTheNext) {
    // Looping animations must also change from their last frame back to the first.
    const std::vector<std::pair<std::string, bool>> animations = {{"spinner", true}, {"countdown", false}, {"treasure_burst", true}};
    for (const auto& [look, loops] : animations) {
        std::vector<Picture> frames;
        for (const Resource* r : Sequence(look)) {
            auto picture = DecodePng(ReadBytes(fs::path(RESOURCE_DIR) / r->FileName()));
            ASSERT_TRUE(picture.has_value()) << r->name;
            frames.push_back(std::move(*picture));
        }
        // Guards the loop and the front and back calls below, which would prove nothing or be
        // invalid with too few frames.
        ASSERT_GT(frames.size(), 2u);
        for (std::size_t i = 1; i < frames.size(); ++i) {
            // More than 0.2% of the pixels must differ: over 20 in a 100x100 picture. The message
            // counts frames from 1, hence i and i + 1.
            EXPECT_GT(ChangedShare(frames[i - 1], frames[i]), 0.002) << look << " frames " << i << " and " << i + 1;
        }
        if (loops) {
            EXPECT_GT(ChangedShare(frames.back(), frames.front()), 0.002) << look << " wrap-around";
        }
    }
}

// ---- The generator -----------------------------------------------------------------------------

TEST(GeneratorTest, RegeneratesTheCommittedFilesByteForByte) {
    // One resource of every look and the first two frames of each animation, leaving out the
    // full-screen backgrounds, keep this quick; `scripts/gen-resources --check` checks the whole
    // list.
    std::set<std::string> looks;
    std::map<std::string, int> framesTaken;
    std::set<std::string> chosen;
    for (const Resource& r : List()) {
        // Skipped frames are not counted in framesTaken, as this comes before the selection.
        if (r.kind == Kind::Picture && r.PixelWidth() * r.PixelHeight() > 600000) continue;
        const bool animation = r.kind == Kind::Picture && (r.look == "spinner" || r.look == "countdown" || r.look == "treasure_burst");
        // For animations the counter is read before it goes up, so the values 0 and 1 pass and the
        // third frame is refused. For the rest, insert reports true only for a new key. The key
        // joins the look with its first argument, so the same look with two different first
        // arguments is taken twice, while later arguments make no difference.
        if (animation ? framesTaken[r.look]++ < 2 : looks.insert(r.look + " " + (r.lookArgs.empty() ? "" : r.lookArgs[0])).second) {
            chosen.insert(r.name);
        }
    }
    // The committed folder itself is passed as the output folder, so the mode has to stay Check;
    // Write would replace the very files being compared.
    auto report = resgen::Generate(List(), RESOURCE_DIR, resgen::Mode::Check, [&](const Resource& r) { return chosen.count(r.name) > 0; });
    ASSERT_TRUE(report.Ok()) << report.ErrorMessage();
    // Shows that the selection really reached the generator; an empty list of changes would mean
    // little if nothing had been processed.
    EXPECT_EQ(report->pictures + report->sounds, int(chosen.size()));
    // Reports each differing file separately instead of stopping at the first.
    for (const std::string& file : report->changed) {
        ADD_FAILURE() << file << " differs from what the generator makes now (run scripts/gen-resources)";
    }
}

TEST(GeneratorTest, WritesFoldersAndOddNamesAndLeavesUnchangedFilesAlone) {
    TemporaryDirectory out;
    ASSERT_FALSE(out.path.empty());
    // Covers a name with a space and parentheses, a picture in a subfolder and a sound in another.
    // All three must stay in the project's list, or the count of 3 below fails.
    const std::set<std::string> names = {"count_down_ (12)", "Fireworks/fireworks_icon", "Sound/click"};
    auto select = [&](const Resource& r) { return names.count(r.name) > 0; };
    auto first = resgen::Generate(List(), out.path, resgen::Mode::Write, select);
    ASSERT_TRUE(first.Ok()) << first.ErrorMessage();
    // The folder starts out empty, so every selected file counts as changed.
    EXPECT_EQ(first->changed.size(), 3u);
    for (const Resource& r : List()) {
        if (!select(r)) continue;
        const fs::path path = fs::path(out.path) / r.FileName();
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        EXPECT_FALSE(fs::exists(path.string() + ".part")) << path;
        // Compares with the committed copy, so this also fails when that copy is out of date.
        EXPECT_EQ(ReadBytes(path), ReadBytes(fs::path(RESOURCE_DIR) / r.FileName())) << r.name;
    }
    // The same call on the now filled folder must report no change, which holds only if the
    // generator gives identical bytes on each run.
    auto second = resgen::Generate(List(), out.path, resgen::Mode::Write, select);
    ASSERT_TRUE(second.Ok()) << second.ErrorMessage();
    EXPECT_TRUE(second->changed.empty());
}

TEST(GeneratorTest, RefusesAnUnknownLookWithItsLine) {
    // Parsing accepts any look name; the refusal is expected from Generate, which still has to
    // know the line the entry came from.
    auto list = resgen::ParseNameList("picture\tx\t4x4@1\tnot_a_look\n", "names.txt");
    ASSERT_TRUE(list.Ok()) << list.ErrorMessage();
    TemporaryDirectory out;
    auto report = resgen::Generate(*list, out.path, resgen::Mode::Write);
    ASSERT_FALSE(report.Ok());
    EXPECT_NE(report.ErrorMessage().find("line 1 (x): unknown look \"not_a_look\""), std::string::npos) << report.ErrorMessage();
    // The refused entry must not leave an output file behind.
    EXPECT_FALSE(fs::exists(fs::path(out.path) / "x.png"));
}
