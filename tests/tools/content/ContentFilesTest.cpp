// The generated content folder against the gateway's seeded records: every file a record names
// is there, in the format its name says, and the generator gives the same bytes on every run.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "GltfPackage.h"
#include "SeededGateway.h"
#include "engine/audio/Audio.h"
#include "engine/io/Io.h"
#include "support/TestSupport.h"
#include "tools/content/ContentGenerator.h"

namespace contenttest {
namespace {

namespace fs = std::filesystem;

// "users/a.png" gives "png". Without a dot, npos + 1 wraps to 0 and the whole path comes back,
// which FormatProblem then reports as an unexpected kind.
std::string Extension(const std::string& path) { return path.substr(path.rfind('.') + 1); }

// A failed read gives an empty vector, which FormatProblem reports as "missing or empty" and the
// image decoder gets as empty input.
std::vector<std::uint8_t> Read(const std::string& relative) {
    auto bytes = engine::io::ReadAllBytes(ContentDir() + "/" + relative);
    return bytes ? bytes.Value() : std::vector<std::uint8_t>{};
}

// Checks that the file decodes as what its extension says; returns an explanation when not.
std::string FormatProblem(const std::string& relative) {
    // Each branch returns an empty string for a good file, so the tests can compare with "" and
    // print the explanation when it differs.
    const std::vector<std::uint8_t> bytes = Read(relative);
    if (bytes.empty()) return "missing or empty";
    const std::string ext = Extension(relative);
    if (ext == "glb") return std::equal(bytes.begin(), bytes.begin() + 4, "glTF") ? "" : "not a glTF binary";
    if (ext == "png" || ext == "jpg") {
        const bool png = bytes.size() > 8 && bytes[0] == 0x89 && bytes[1] == 'P';
        const bool jpeg = bytes.size() > 2 && bytes[0] == 0xFF && bytes[1] == 0xD8;
        // Compares both ways: a JPEG named .png fails because `png` is false where the extension
        // says true. The signature covers the first two bytes only; decoding tests the rest.
        if ((ext == "png") != png || (ext == "jpg") != jpeg) return "content does not match the extension";
        auto image = engine::io::DecodeImage(bytes);
        return image ? "" : image.ErrorMessage();
    }
    if (ext == "mp3") {
        auto clip = engine::DecodeMp3(bytes, relative);
        if (!clip) return clip.ErrorMessage();
        return clip.Value()->Length() >= 1.0f ? "" : "shorter than a second";
    }
    return "unexpected kind of file";
}

// Gives these tests their own suite name on top of the seeded gateway, whose store and file list
// they read.
class ContentFiles : public SeededGateway {};

TEST_F(ContentFiles, EveryFileTheSeededRecordsNameExistsInItsFormat) {
    // A set, so a file that several records name counts once towards the minimum below. That
    // minimum keeps the loop at the end from passing on a nearly empty list.
    const std::set<std::string> files = ReferencedFiles();
    // Models, options, the game, halls, antiques, scenes, landmarks, questions and avatars.
    ASSERT_GE(files.size(), 120u);
    // Samples from different folders, so that a kind of record missing from the list is noticed
    // even when the total is still large enough.
    for (const char* expected : {"fireworks/fw002_android.glb", "treasure/places/place08_2.jpg", "world/questions/q0203d.mp3",
                                 "users/qWk1RgGtPuIolGYzkSRDP.png", "users/83RZJzzzzgEOzdmenCkhv.png"})
        EXPECT_TRUE(files.count(expected)) << expected << " is among the records' files";
    for (const std::string& f : files) EXPECT_EQ(FormatProblem(f), "") << f;
}

TEST_F(ContentFiles, LandmarkPicturesHaveTheSizeTheirRecordsGive) {
    auto scenes = Store().Scenes(0, 100);
    ASSERT_TRUE(scenes.Ok());
    // Counted because the loops would pass without a single check if the store gave no scenes or
    // landmarks.
    int pictures = 0;
    for (const auto& scene : scenes.Value()) {
        auto landmarks = Store().Landmarks(scene.sceneId);
        ASSERT_TRUE(landmarks.Ok());
        for (const auto& l : landmarks.Value()) {
            auto image = engine::io::DecodeImage(Read(l.image));
            // Stops the test here, since the size of an image that failed to decode cannot be
            // read.
            ASSERT_TRUE(image.Ok()) << l.image;
            EXPECT_EQ(image.Value().width, static_cast<int>(l.imageWidth)) << l.image;
            EXPECT_EQ(image.Value().height, static_cast<int>(l.imageHeight)) << l.image;
            ++pictures;
        }
    }
    EXPECT_EQ(pictures, 42);
}

TEST_F(ContentFiles, FiringSoundsTheFireworksSettingsPointAtExist) {
    for (const char* f : {"fireworks/Sound/Fireworks.mp3", "fireworks/Sound/Burn_Fireworks.mp3"}) EXPECT_EQ(FormatProblem(f), "") << f;
}

// Generates a small part of the content into an empty folder, compares it with the content folder
// byte for byte, then generates it again over the first result.
TEST(ContentGenerator, GivesTheSameBytesOnEveryRunAndLeavesUnchangedFilesAlone) {
    const testsupport::TempDir temp("orvex-contentgen-test");
    const fs::path out = temp.Path();
    // The name beginnings in `only` keep the run short. Two packages for each of the two models
    // make 4 files, and the five single files bring the total to 9.
    contentgen::GenerateOptions options{.outDirectory = out.string(),
                                        .userIds = {"qWk1RgGtPuIolGYzkSRDP"},
                                        .only = {"showcase/sc001_", "treasure/palace_", "world/landmarks/lm0101", "users/"},
                                        .jobs = 4};
    auto first = contentgen::GenerateContent(options);
    ASSERT_TRUE(first.Ok()) << first.ErrorMessage();
    EXPECT_EQ(first.Value().written.size(), 9u);  // two packages each, cover, music, picture, narration, avatar
    for (const std::string& f : first.Value().written) {
        auto bytes = engine::io::ReadAllBytes((out / f).string());
        ASSERT_TRUE(bytes.Ok()) << f;
        // The output of four jobs has to equal the file already in the content folder, so the
        // bytes may not depend on how the work was shared out.
        EXPECT_EQ(bytes.Value(), Read(f)) << f << " is the same as the build's";
    }
    auto second = contentgen::GenerateContent(options);
    ASSERT_TRUE(second.Ok()) << second.ErrorMessage();
    // The second run finds its own files in place: it must write none and report the same list as
    // unchanged.
    EXPECT_TRUE(second.Value().written.empty());
    EXPECT_EQ(second.Value().unchanged, first.Value().written);
}

}  // namespace
}  // namespace contenttest
