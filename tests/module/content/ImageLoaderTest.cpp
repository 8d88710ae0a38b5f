// Remote pictures: fetched once, kept in memory and as a PNG copy on disk, loaded from that copy
// after a restart without the network.

#include <cstddef>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "ContentFixture.h"
#include "engine/io/Io.h"
#include "module/content/ImageLoader.h"

using namespace contenttest;
using orvex::ImageLoader;
namespace fs = std::filesystem;

namespace {

// A small JPEG written with libjpeg: red on the left half, green on the right.
Bytes MakeJpeg(int width, int height) {
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width * height * 3));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = &pixels[static_cast<size_t>((y * width + x) * 3)];
            // With a width of 8, columns 0 to 3 are red and 4 to 7 green.
            p[0] = x < width / 2 ? 220 : 20;
            p[1] = x < width / 2 ? 20 : 220;
            p[2] = 20;
        }
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be set before the compressor is created, because creation already
    // reports through it.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // Starting from a null buffer, libjpeg allocates the output itself and leaves it to the
    // caller, hence the std::free below.
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on the input colour space, so that has to be set first; the quality then
    // adjusts the tables made here.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines advances next_scanline, which ends the loop. At width 8, row 2
        // starts at byte 2 * 8 * 3 = 48.
        JSAMPROW row = &pixels[static_cast<size_t>(info.next_scanline) * width * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    // Copied only after finishing, when the last bytes are written and `size` is final.
    Bytes out(buffer, buffer + size);
    jpeg_destroy_compress(&info);
    std::free(buffer);
    return out;
}

// The bytes that every PNG file starts with; they tell the loader's own copy from the JPEG that
// was served.
const Bytes PNG_SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct ImageTest : ::testing::Test {
    TempDir dir;
    ContentServer server;

    // A module with an image loader in its scene.
    std::unique_ptr<ModuleFixture> Start(ModuleOptions options = {}) {
        // Each call makes a new engine and module on the same folder, so memory starts empty while
        // the files of an earlier run remain. That is how a restart is played out.
        auto f = std::make_unique<ModuleFixture>(dir.Path(), options);
        f->Engine().CreateObject("ImageLoader")->AddComponent<ImageLoader>();
        return f;
    }
};

}  // namespace

TEST(ImageLoaderHash, TheCachePathIsTheCacheFolderFollowedByAStableHash) {
    // FNV-1a, 32 bits, read as a signed number.
    EXPECT_EQ(ImageLoader::UrlHash(""), -2128831035);
    // Unsigned, the hash of "a" is 3826002220; less 2^32 that is -468965076. The value names files
    // on disk, so a different hash would no longer find the copies already there.
    EXPECT_EQ(ImageLoader::UrlHash("a"), -468965076);
    EXPECT_EQ(ImageLoader::UrlHash("https://oss.example.com/cover/1.png"), ImageLoader::UrlHash("https://oss.example.com/cover/1.png"));
    EXPECT_NE(ImageLoader::UrlHash("https://oss.example.com/cover/1.png"), ImageLoader::UrlHash("https://oss.example.com/cover/2.png"));

    TempDir dir;
    ModuleFixture f(dir.Path());
    // No separator is added: a folder named "cache" gives the file "cache-468965076" beside it,
    // where the dash is the minus sign of the hash.
    EXPECT_EQ(ImageLoader::CachePathOf(f.Engine(), "a"), f.CacheDir().string() + "-468965076");
}

TEST_F(ImageTest, AJpegIsFetchedOnceAndComesBackFromDiskAsPngAfterARestart) {
    server.Serve("cover.jpg", {.body = MakeJpeg(8, 4)});
    const std::string url = server.Url("cover.jpg");
    std::string path;
    engine::ui::PicturePtr first;
    {
        // The inner scope ends the first module, so the later load can come only from the disk or
        // the network.
        auto f = Start();
        path = ImageLoader::CachePathOf(f->Engine(), url);
        ImageLoader::LoadImageThen(f->Engine(), url, [&](const engine::ui::PicturePtr& p) { first = p; });
        // A picture that has to be fetched is never delivered inside the call; it takes frames to
        // arrive.
        EXPECT_EQ(first, nullptr);
        ASSERT_TRUE(f->RunUntil([&] { return first != nullptr; }));
        EXPECT_EQ(first->width, 8);
        EXPECT_EQ(first->height, 4);

        // In memory from now on: the same picture, before the call returns.
        engine::ui::PicturePtr again;
        ImageLoader::LoadImageThen(f->Engine(), url, [&](const engine::ui::PicturePtr& p) { again = p; });
        EXPECT_EQ(again, first);
        // "StartImg:" is logged when a picture is read from its disk copy, as the second run
        // shows, so 0 here means neither load used the disk.
        EXPECT_EQ(f->LogCount("StartImg:"), 0);
    }
    const Bytes copy = FileBytes(path);
    // Asserted because the comparison below reads eight bytes of the copy.
    ASSERT_GE(copy.size(), PNG_SIGNATURE.size());
    EXPECT_TRUE(std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), copy.begin()));
    // Beside the cache folder, its name starting with the folder's own.
    EXPECT_EQ(fs::path(path).parent_path(), dir.Path());
    EXPECT_EQ(fs::path(path).filename().string().rfind("cache", 0), 0u);

    auto f = Start();
    engine::ui::PicturePtr fromDisk;
    ImageLoader::LoadImageThen(f->Engine(), url, [&](const engine::ui::PicturePtr& p) { fromDisk = p; });
    // No frame has run since the call, so a disk copy is delivered before the call returns.
    ASSERT_NE(fromDisk, nullptr);
    EXPECT_EQ(fromDisk->width, 8);
    EXPECT_EQ(fromDisk->height, 4);
    // Exact equality is fair although JPEG loses detail: the copy stores the pixels already
    // decoded, and PNG keeps them unchanged.
    EXPECT_EQ(fromDisk->rgba, first->rgba);
    EXPECT_EQ(f->LogCount("StartImg:"), 1);
    EXPECT_EQ(f->LogCount("EndImg:"), 1);
    // Gives a stray request the chance to go out; the count must still be the single fetch of the
    // first run.
    f->Frames(2);
    EXPECT_EQ(server.Hits("cover.jpg"), 1);
}

TEST_F(ImageTest, NoPictureNoCallback) {
    auto f = Start();
    int calls = 0;
    auto count = [&](const engine::ui::PicturePtr&) { ++calls; };

    ImageLoader::LoadImageThen(f->Engine(), std::nullopt, count);
    ImageLoader::LoadImageThen(f->Engine(), "", count);
    EXPECT_EQ(f->LogCount("URL is empty or null."), 2);

    // Two kinds of failure: an unknown name gets a 404, while this one is answered with 200 but
    // does not decode.
    server.Serve("broken.png", {.body = TextBytes("not a picture")});
    ImageLoader::LoadImageThen(f->Engine(), server.Url("missing.png"), count);
    ImageLoader::LoadImageThen(f->Engine(), server.Url("broken.png"), count);
    ASSERT_TRUE(f->RunUntilIdle());
    f->Frame();
    EXPECT_EQ(calls, 0);
    // Disk copies lie beside the cache folder, so one kept for a failed picture would show up here
    // as a third entry.
    EXPECT_EQ(Listing(dir.Path()), (std::vector<std::string>{"cache", "data"}));
    // Failed loads must also leave the table of pending loads, not only skip the callback.
    EXPECT_TRUE(f->Engine().System<orvex::ImageCache>().m_TextureLoads.empty());

    engine::Engine& engine = f->Engine();
    engine.Destroy(engine.FindObject("ImageLoader"));
    // A frame lets the destruction take effect before the next call looks for the loader.
    f->Frame();
    ImageLoader::LoadImageThen(engine, server.Url("broken.png"), count);
    EXPECT_EQ(f->LogCount("ImageLoader instance not found in the scene."), 1);
    EXPECT_EQ(calls, 0);
}

// The picture limit is a setting of the module, read from the picture's header before anything
// is decoded: a picture over it is refused with one log line and calls nothing back.
TEST_F(ImageTest, APictureOverThePixelSettingIsRefused) {
    // The limit is 1024 pixels and includes its own value: 32x32 is exactly 1024 and loads, 64x32
    // is 2048 and is refused.
    auto f = Start({.content = {.maxPicturePixels = 32 * 32}});
    // The limit is set through a free function of the engine and not held by this fixture, so it
    // would carry over into later tests. The destructor restores it even when a failed assertion
    // leaves the test early.
    struct RestoreDefault {
        ~RestoreDefault() { engine::io::SetMaxImagePixels(engine::io::DEFAULT_MAX_IMAGE_PIXELS); }
    } restore;
    server.Serve("small.jpg", {.body = MakeJpeg(32, 32)});
    server.Serve("large.jpg", {.body = MakeJpeg(64, 32)});
    std::vector<int> widths;
    auto keep = [&](const engine::ui::PicturePtr& p) { widths.push_back(p->width); };
    ImageLoader::LoadImageThen(f->Engine(), server.Url("small.jpg"), keep);
    ImageLoader::LoadImageThen(f->Engine(), server.Url("large.jpg"), keep);
    ASSERT_TRUE(f->RunUntilIdle());
    f->Frame();
    EXPECT_EQ(widths, std::vector<int>{32});
    EXPECT_EQ(f->LogCount("JPEG: picture of 64x32 pixels is over the limit of 1024 pixels"), 1);
}

TEST_F(ImageTest, ABrokenDiskCopyIsFetchedAgainAndReplaced) {
    server.Serve("avatar.jpg", {.body = MakeJpeg(6, 6)});
    const std::string url = server.Url("avatar.jpg");
    auto f = Start();
    const std::string path = ImageLoader::CachePathOf(f->Engine(), url);
    // Written before the first load, so the loader finds a file at the right path that is no
    // picture.
    WriteFile(path, TextBytes("left over from a crash"));

    engine::ui::PicturePtr picture;
    ImageLoader::LoadImageThen(f->Engine(), url, [&](const engine::ui::PicturePtr& p) { picture = p; });
    // The callback must still come, now with the fetched picture: a bad copy counts as none.
    ASSERT_TRUE(f->RunUntil([&] { return picture != nullptr; }));
    EXPECT_EQ(picture->width, 6);
    // The file is read again to show that the fetch has overwritten the bad text with a PNG, so
    // the next start can use it.
    const Bytes copy = FileBytes(path);
    EXPECT_TRUE(std::equal(PNG_SIGNATURE.begin(), PNG_SIGNATURE.end(), copy.begin()));
}
