/*
 * Checks the file helpers against real files: joining and vetting names, writing and reading bytes
 * and text, telling files from directories, and making directories. The tests on the Files fixture
 * work in a temporary directory, and comparing its whole listing shows whether a write left a
 * stray file behind. Results test false on failure and carry a message, which some tests search
 * for the path concerned.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/io/Io.h"
#include "support/TestSupport.h"

namespace engine::io {
namespace {

namespace fs = std::filesystem;

// GoogleTest makes a new fixture for each test, so no test sees the files of another.
class Files : public ::testing::Test {
protected:
    // Joins by hand, so the paths in these tests do not depend on JoinPath.
    std::string In(const std::string& name) const { return dir + "/" + name; }
    // Sorted because a directory is listed in no set order. Subdirectories and hidden files are
    // included, but not what lies inside a subdirectory.
    std::vector<std::string> Listing() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

    testsupport::TempDir temp{"orvex-io"};
    // Must stay below temp: members are initialized in the order declared, and this one reads the
    // path from it.
    std::string dir = temp.Path().string();
};

TEST(JoinPath, PutsExactlyOneSeparatorBetweenTheParts) {
    // An empty part brings no separator with it: "/cache" and "" give "/cache", not "/cache/".
    struct Case {
        const char* directory;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/cache", "A71688707412000", "/cache/A71688707412000"},
        {"/cache/", "file", "/cache/file"},
        {"/cache", "/file", "/cache/file"},
        {"/cache/", "/file", "/cache/file"},
        {"", "file", "file"},
        {"/cache", "", "/cache"},
        // Never an absolute name replacing the directory.
        {"/cache", "/etc/passwd", "/cache/etc/passwd"},
    };
    for (const Case& c : cases) EXPECT_EQ(JoinPath(c.directory, c.name), c.joined) << c.directory << " + " << c.name;
}

TEST_F(Files, SafeFilePathAcceptsPlainNamesInsideTheDirectory) {
    for (const char* name : {"A71688707412000", "tray_key-1.bin", "-123456789", ".hidden", "name with spaces"}) {
        auto path = SafeFilePath(dir, name);
        ASSERT_TRUE(path) << name << ": " << path.ErrorMessage();
        EXPECT_EQ(*path, dir + "/" + name);
    }
    auto withSlash = SafeFilePath(dir + "/", "file");
    ASSERT_TRUE(withSlash) << withSlash.ErrorMessage();
    EXPECT_EQ(*withSlash, dir + "/file");
    // The directory need not exist yet.
    EXPECT_TRUE(SafeFilePath(dir + "/not-yet", "file"));
    EXPECT_TRUE(SafeFilePath(dir + "/not-yet/", "file"));
}

TEST_F(Files, SafeFilePathRefusesNamesThatReachOtherFiles) {
    // Two dots in a row are refused anywhere, even in "a..b", which would name a plain file. The
    // last name is built with its length, because a string made from the bare literal would end
    // before the null byte and be just "a".
    const std::string refused[] = {
        "", ".", "..", "../escape", "a/b", "/etc/passwd", "a\\b", "..\\escape", "a..b", "ends..", std::string("a\0b", 3),
    };
    for (const std::string& name : refused) {
        auto path = SafeFilePath(dir, name);
        EXPECT_FALSE(path) << "accepted \"" << name << "\" as " << (path ? *path : "");
    }
}

TEST_F(Files, SafeFilePathRefusesALinkThatPointsOutOfTheDirectory) {
    fs::create_directory(In("inner"));
    fs::create_symlink("/etc/hostname", In("inner/outside"));
    // The target inner/kept is never created, so a link is judged by where it points and may
    // dangle.
    fs::create_symlink(In("inner/kept"), In("inner/inside"));
    EXPECT_FALSE(SafeFilePath(In("inner"), "outside"));
    EXPECT_TRUE(SafeFilePath(In("inner"), "inside"));
}

TEST_F(Files, WrittenBytesReadBackExactly) {
    std::vector<std::uint8_t> bytes;
    // 31 is odd, so the low byte runs through all 256 values, null bytes and line ends among them.
    // Reading as text or stopping at a null would change the content.
    for (int i = 0; i < 200'000; ++i) bytes.push_back(static_cast<std::uint8_t>(i * 31));
    bytes[10] = 0;
    ASSERT_TRUE(WriteAllBytes(In("package"), bytes));
    auto back = ReadAllBytes(In("package"));
    ASSERT_TRUE(back) << back.ErrorMessage();
    EXPECT_EQ(*back, bytes);

    // An empty file is a success with no bytes, not a failed read.
    ASSERT_TRUE(WriteAllBytes(In("empty"), {}));
    auto empty = ReadAllBytes(In("empty"));
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    ASSERT_TRUE(WriteAllText(In("text"), "暂无数据"));
    auto text = ReadAllText(In("text"));
    ASSERT_TRUE(text);
    EXPECT_EQ(*text, "暂无数据");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"empty", "package", "text"})) << "temporary files left";
}

TEST_F(Files, WritingReplacesTheFileInsteadOfRewritingIt) {
    ASSERT_TRUE(WriteAllBytes(In("photo"), Bytes("old picture")));
    // A reader that opened the old file keeps reading the old file whole: the new content is a
    // new file renamed into place, never the old one truncated and refilled.
    std::ifstream reader(In("photo"), std::ios::binary);
    ASSERT_TRUE(reader);
    ASSERT_TRUE(WriteAllBytes(In("photo"), Bytes("new picture, longer")));
    std::string seen((std::istreambuf_iterator<char>(reader)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seen, "old picture");
    EXPECT_EQ(*ReadAllText(In("photo")), "new picture, longer");
    EXPECT_EQ(Listing(), (std::vector<std::string>{"photo"}));

    struct stat info {};
    ASSERT_EQ(::stat(In("photo").c_str(), &info), 0);
    // The mask drops the file type and leaves the permissions: the owner may write, everyone may
    // read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
}

TEST_F(Files, AFailedWriteLeavesNothingBehind) {
    // Writing does not create the directory it needs.
    auto noDirectory = WriteAllBytes(In("missing/file"), Bytes("x"));
    EXPECT_FALSE(noDirectory);
    EXPECT_NE(noDirectory.ErrorMessage().find("missing/file"), std::string::npos) << noDirectory.ErrorMessage();

    fs::create_directory(In("taken"));
    // The inner directory makes "taken" non-empty, so it must survive whole. The listing then
    // shows that the failed write also removed its temporary file.
    fs::create_directory(In("taken/content"));
    auto overDirectory = WriteAllBytes(In("taken"), Bytes("x"));
    EXPECT_FALSE(overDirectory);
    EXPECT_TRUE(fs::is_directory(In("taken/content")));
    EXPECT_EQ(Listing(), (std::vector<std::string>{"taken"}));
}

TEST_F(Files, ReadingWhatIsNotAFileIsAnError) {
    auto missing = ReadAllBytes(In("nothing"));
    ASSERT_FALSE(missing);
    EXPECT_NE(missing.ErrorMessage().find(In("nothing")), std::string::npos);
    // A directory exists and can even be opened on Linux, but reading it has to fail rather than
    // give an empty result.
    EXPECT_FALSE(ReadAllBytes(dir));
}

TEST_F(Files, ExistsMeansARegularFile) {
    ASSERT_TRUE(WriteAllBytes(In("file"), Bytes("x")));
    fs::create_directory(In("folder"));
    EXPECT_TRUE(FileExists(In("file")));
    EXPECT_FALSE(FileExists(In("folder")));
    EXPECT_FALSE(FileExists(In("nothing")));
    EXPECT_TRUE(DirectoryExists(In("folder")));
    EXPECT_FALSE(DirectoryExists(In("file")));
}

TEST_F(Files, MakeDirectoriesCreatesParentsAndAcceptsExisting) {
    ASSERT_TRUE(MakeDirectories(In("a/b/c")));
    EXPECT_TRUE(DirectoryExists(In("a/b/c")));
    EXPECT_TRUE(MakeDirectories(In("a/b/c")));
    EXPECT_TRUE(MakeDirectories(In("a/b/c/")));

    ASSERT_TRUE(WriteAllBytes(In("plain"), Bytes("x")));
    // A regular file blocks the path both as its last part and as a parent, and an empty path is
    // an error too.
    EXPECT_FALSE(MakeDirectories(In("plain")));
    EXPECT_FALSE(MakeDirectories(In("plain/below")));
    EXPECT_FALSE(MakeDirectories(""));
}

}  // namespace
}  // namespace engine::io
