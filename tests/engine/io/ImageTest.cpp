// Fixture images are made here with libpng's and libjpeg's own writers, so the decoder is
// checked against files it did not produce.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <span>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>

#include "engine/io/Io.h"
#include "support/TestSupport.h"

namespace engine::io {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Top half red, bottom half blue; with alpha, the alpha falls from 255 on the left.
Image TwoBands(int width, int height, int channels) {
    Image image{width, height, channels, {}};
    image.pixels.resize(image.RowBytes() * std::size_t(height));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Rows are packed without padding, top row first. The size_t cast makes the arithmetic
            // run in size_t rather than int. At width 37 with 4 channels, pixel (1, 2) starts at
            // (2 * 37 + 1) * 4 = 300.
            std::uint8_t* p = &image.pixels[(std::size_t(y) * width + x) * channels];
            // Integer division gives an odd height's spare row to the blue band: of 33 rows, 0 to
            // 15 are red and 16 to 32 blue.
            const bool top = y < height / 2;
            p[0] = top ? 255 : 0;
            // Green holds the column number, so a mirrored or sideways-shifted row fails a
            // comparison that flat bands would pass. The value wraps past column 255; the tests
            // here stay at 64 columns or fewer.
            p[1] = static_cast<std::uint8_t>(x);
            p[2] = top ? 0 : 255;
            if (channels == 4) p[3] = static_cast<std::uint8_t>(255 - x);
        }
    }
    return image;
}

// The pointer borrows from the image: it holds while the image lives and its pixels are not
// resized. Nothing checks x and y, so callers must stay inside the picture.
const std::uint8_t* Pixel(const Image& image, int x, int y) { return &image.pixels[(std::size_t(y) * image.width + x) * image.channels]; }

// libpng's simplified writer in any of its formats (grey, grey+alpha, ...).
Bytes WritePngWithLibpng(int width, int height, png_uint_32 format, std::span<const std::uint8_t> pixels) {
    // The braces zero the struct, which libpng's simplified API requires before the version and
    // the picture's shape are filled in.
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = width;
    png.height = height;
    png.format = format;
    png_alloc_size_t size = 0;
    // With a null buffer libpng writes no bytes and just reports how many are needed in size; the
    // second call then fills a buffer of that length. The zero row stride means tightly packed
    // rows.
    EXPECT_TRUE(png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr));
    Bytes out(size);
    EXPECT_TRUE(png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr));
    // The second call sets size to the bytes really written, so the buffer is trimmed to drop any
    // unused tail.
    out.resize(size);
    return out;
}

Bytes WriteJpegWithLibjpeg(int width, int height, int components, J_COLOR_SPACE space, std::span<const std::uint8_t> pixels) {
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    // The error handler must be in place before jpeg_create_compress, which already reports
    // through it. The standard handler exits the process on a fatal error, which is why no call
    // below has its result checked.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    // Starting from null and zero, jpeg_mem_dest allocates the buffer itself with malloc and
    // enlarges it as needed; the caller then owns it.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = width;
    info.image_height = height;
    info.input_components = components;
    info.in_color_space = space;
    // The defaults depend on in_color_space, so that must be set first, and the quality must come
    // after because the defaults would overwrite it. For RGB input they choose YCbCr with reduced
    // colour resolution, so decoded colours come back close but not equal.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 95, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // jpeg_write_scanlines moves next_scanline on, which is what ends this loop. The
        // const_cast is there because libjpeg's row type is not const, though the compressor just
        // reads the row.
        JSAMPROW row = const_cast<std::uint8_t*>(&pixels[std::size_t(info.next_scanline) * width * components]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    // The buffer address and size are final once jpeg_finish_compress has run. The bytes are
    // copied out before the free, which has to be std::free to match libjpeg's malloc.
    Bytes out(buffer, buffer + size);
    std::free(buffer);
    return out;
}

// Compares colour and leaves alpha to the caller. A tolerance of 0 demands exact values, as the
// lossless PNG test does.
void ExpectNear(const std::uint8_t* pixel, int r, int g, int b, int tolerance = 8) {
    EXPECT_NEAR(pixel[0], r, tolerance);
    EXPECT_NEAR(pixel[1], g, tolerance);
    EXPECT_NEAR(pixel[2], b, tolerance);
}

TEST(Png, EncodedImagesDecodeToTheSamePixelsTopRowFirst) {
    for (int channels : {3, 4}) {
        for (int level : {PNG_LEVEL_FAST, 9}) {
            SCOPED_TRACE(testing::Message() << channels << " channels, level " << level);
            // An odd width makes RGB rows 37 * 3 = 111 bytes long, not a multiple of four, so any
            // row padding left in the result would break the pixel comparison.
            const Image original = TwoBands(37, 20, channels);
            auto encoded = EncodePng(original, level);
            ASSERT_TRUE(encoded) << encoded.ErrorMessage();
            auto decoded = DecodeImage(*encoded);
            ASSERT_TRUE(decoded) << decoded.ErrorMessage();
            EXPECT_EQ(decoded->width, 37);
            EXPECT_EQ(decoded->height, 20);
            EXPECT_EQ(decoded->channels, channels);
            EXPECT_EQ(decoded->pixels, original.pixels);
            ExpectNear(Pixel(*decoded, 0, 0), 255, 0, 0, 0);   // top row: red
            ExpectNear(Pixel(*decoded, 0, 19), 0, 0, 255, 0);  // bottom row: blue
        }
    }
}

// Storage handed in is where the pixels go when it holds them (the memory stays the caller's);
// storage too small grows, and the picture is the same either way.
TEST(Png, PixelsGoIntoTheStorageHandedInWhenItHoldsThem) {
    const Image original = TwoBands(37, 20, 4);
    const Bytes png = *EncodePng(original, PNG_LEVEL_FAST);
    // The picture needs 37 * 20 * 4 = 2960 bytes, so the three rooms are an exact fit, 100 bytes
    // to spare, and far too small.
    for (size_t room : {size_t(37 * 20 * 4), size_t(37 * 20 * 4 + 100), size_t(16)}) {
        SCOPED_TRACE(room);
        PageBytes storage;
        storage.reserve(room);
        // The address is noted before the storage is moved away; comparing it afterwards tells
        // reuse from a new allocation. The check works both ways: with room for 16 bytes the
        // addresses must differ.
        const std::uint8_t* made = storage.data();
        auto decoded = DecodeImage(png, PixelLayout::Rgba, std::move(storage));
        ASSERT_TRUE(decoded) << decoded.ErrorMessage();
        EXPECT_EQ(decoded->pixels, original.pixels);
        EXPECT_EQ(decoded->pixels.data() == made, room >= original.pixels.size());
    }
}

TEST(Png, EncodingRefusesPixelsThatDoNotMatchTheSize) {
    Image wrongChannels = TwoBands(4, 4, 3);
    // The buffer keeps its 4 * 4 * 3 = 48 bytes while the channel count now asks for 32.
    wrongChannels.channels = 2;
    Image short_ = TwoBands(4, 4, 3);
    short_.pixels.pop_back();
    // Zero pixels and zero bytes agree with each other, so here it is the empty size itself that
    // must be refused.
    Image empty{0, 0, 3, {}};
    for (const Image* image : {&wrongChannels, &short_, &empty}) EXPECT_FALSE(EncodePng(*image));
}

TEST(Png, GreyAndPaletteFilesDecodeToRgbOrRgba) {
    // Two rows of two pixels: (1, 0) is the second byte, 128, and must come back in all three
    // colour channels.
    const Bytes grey = {0, 128, 255, 64};
    auto fromGrey = DecodeImage(WritePngWithLibpng(2, 2, PNG_FORMAT_GRAY, grey));
    ASSERT_TRUE(fromGrey) << fromGrey.ErrorMessage();
    EXPECT_EQ(fromGrey->channels, 3);
    ExpectNear(Pixel(*fromGrey, 1, 0), 128, 128, 128, 1);

    // Pairs of grey and alpha: the first pixel is opaque and the second fully transparent. The
    // alpha in the file is what makes the result four channels instead of three.
    const Bytes greyAlpha = {10, 255, 200, 0};
    auto fromGreyAlpha = DecodeImage(WritePngWithLibpng(2, 1, PNG_FORMAT_GA, greyAlpha));
    ASSERT_TRUE(fromGreyAlpha) << fromGreyAlpha.ErrorMessage();
    EXPECT_EQ(fromGreyAlpha->channels, 4);
    EXPECT_EQ(Pixel(*fromGreyAlpha, 0, 0)[3], 255);
    EXPECT_EQ(Pixel(*fromGreyAlpha, 1, 0)[3], 0);
}

TEST(Jpeg, ColourAndGreyFilesDecodeToRgb) {
    // At 32 rows the colour change falls at row 16, on a JPEG block boundary, and the samples at
    // rows 2 and 29 lie well away from it. The wide tolerance of 24 leaves room for lossy
    // compression.
    const Image bands = TwoBands(32, 32, 3);
    auto colour = DecodeImage(WriteJpegWithLibjpeg(32, 32, 3, JCS_RGB, bands.pixels));
    ASSERT_TRUE(colour) << colour.ErrorMessage();
    EXPECT_EQ(colour->width, 32);
    EXPECT_EQ(colour->height, 32);
    EXPECT_EQ(colour->channels, 3);
    ExpectNear(Pixel(*colour, 2, 2), 255, 2, 0, 24);
    ExpectNear(Pixel(*colour, 2, 29), 0, 2, 255, 24);

    const Bytes grey(16 * 8, 90);
    auto fromGrey = DecodeImage(WriteJpegWithLibjpeg(16, 8, 1, JCS_GRAYSCALE, grey));
    ASSERT_TRUE(fromGrey) << fromGrey.ErrorMessage();
    EXPECT_EQ(fromGrey->channels, 3);
    ExpectNear(Pixel(*fromGrey, 5, 5), 90, 90, 90, 3);
}

TEST(Jpeg, InvertedCmykFromPrintToolsDecodesToRgb) {
    // Such files carry the Adobe marker and store ink amounts inverted: pure red (no cyan,
    // full magenta and yellow, no black) is stored as the bytes 255, 0, 0, 255.
    Bytes cmyk;
    for (int i = 0; i < 16 * 16; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
    // For CMYK input libjpeg's defaults keep the four channels unconverted and write the Adobe
    // marker. Read as plain ink amounts, these bytes would mean full cyan and full black, so a
    // decoder that missed the inversion would not return red.
    auto red = DecodeImage(WriteJpegWithLibjpeg(16, 16, 4, JCS_CMYK, cmyk));
    ASSERT_TRUE(red) << red.ErrorMessage();
    EXPECT_EQ(red->channels, 3);
    ExpectNear(Pixel(*red, 8, 8), 255, 0, 0, 8);
}

TEST(DecodeImage, BrokenOrForeignDataIsAnErrorNotACrash) {
    const Bytes png = *EncodePng(TwoBands(64, 64, 4), PNG_LEVEL_FAST);
    // A fixed seed gives the same noise on each run, so a failure can be repeated.
    std::mt19937 random(7);
    Bytes noise(128 * 128 * 3);
    for (auto& b : noise) b = static_cast<std::uint8_t>(random());
    // Noise compresses badly, so the middle of the file lies well inside the pixel data.
    const Bytes jpeg = WriteJpegWithLibjpeg(128, 128, 3, JCS_RGB, noise);
    // The first 8 bytes are the PNG signature, so the data is recognised as PNG and fails later,
    // in its chunks.
    Bytes pngHeadThenNoise(png.begin(), png.begin() + 8);
    pngHeadThenNoise.insert(pngHeadThenNoise.end(), noise.begin(), noise.end());
    Bytes jpegHeadThenNoise = {0xFF, 0xD8, 0xFF};
    jpegHeadThenNoise.insert(jpegHeadThenNoise.end(), noise.begin(), noise.end());
    // A little-known format the decoder is not meant to take.
    const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, ';'};

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"random bytes", noise},
        {"PNG cut in its pixel data", Bytes(png.begin(), png.begin() + png.size() / 2)},
        {"PNG cut in its header", Bytes(png.begin(), png.begin() + 20)},
        {"PNG signature and noise", pngHeadThenNoise},
        {"JPEG cut in its pixel data", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
        {"JPEG cut in its header", Bytes(jpeg.begin(), jpeg.begin() + 40)},
        {"JPEG start and noise", jpegHeadThenNoise},
        {"GIF", gif},
    };
    for (const Case& c : cases) {
        auto decoded = DecodeImage(c.bytes);
        // The streamed text is evaluated just when the expectation fails, that is when decoded
        // holds an image, so reading its width here is valid.
        EXPECT_FALSE(decoded) << c.what << " decoded as " << decoded->width << "x" << decoded->height;
    }
}

// The bitwise CRC-32 that PNG chunks carry, taken over the chunk's type and data but not its
// length. The inner subtraction turns the low bit into a mask of all ones or all zeros, which
// applies the polynomial without a branch.
std::uint32_t Crc(const std::uint8_t* data, std::size_t size) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

void PutBigEndian(Bytes& out, std::uint32_t v) {
    // Highest byte first, as PNG stores integers: 100000 is 0x000186A0 and goes out as 00 01 86
    // A0.
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

TEST(DecodeImage, AHeaderClaimingHugeDimensionsIsRefused) {
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes ihdr = {'I', 'H', 'D', 'R'};
    PutBigEndian(ihdr, 100'000);
    PutBigEndian(ihdr, 100'000);
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
    // The length counts the data without the type: two 4-byte dimensions and 5 single bytes make
    // 13, while the CRC below covers all 17 bytes of ihdr.
    PutBigEndian(png, 13);
    png.insert(png.end(), ihdr.begin(), ihdr.end());
    PutBigEndian(png, Crc(ihdr.data(), ihdr.size()));
    // The header is judged before any pixel data is read: an empty data chunk will do.
    const std::uint8_t idat[] = {'I', 'D', 'A', 'T'};
    PutBigEndian(png, 0);
    png.insert(png.end(), idat, idat + 4);
    PutBigEndian(png, Crc(idat, 4));
    const std::uint8_t iend[] = {'I', 'E', 'N', 'D'};
    PutBigEndian(png, 0);
    png.insert(png.end(), iend, iend + 4);
    PutBigEndian(png, Crc(iend, 4));

    auto decoded = DecodeImage(png);
    ASSERT_FALSE(decoded);
    // Checking the text shows that the size caused the refusal, not the missing pixel data. The
    // claimed 100000 * 100000 is ten thousand million pixels, more than 32 bits can count.
    EXPECT_NE(decoded.ErrorMessage().find("over the limit"), std::string::npos) << decoded.ErrorMessage();
}

// Sets the pixel limit for one test and puts the default back after it.
class PixelLimit {
public:
    explicit PixelLimit(std::int64_t pixels) { SetMaxImagePixels(pixels); }
    // Runs on an early return from an ASSERT too, so a failed test does not leave its limit to the
    // next one. It restores the default rather than the previous value, so these guards do not
    // nest.
    ~PixelLimit() { SetMaxImagePixels(DEFAULT_MAX_IMAGE_PIXELS); }
};

TEST(DecodeImage, PicturesOverThePixelLimitAreRefusedAndThoseAtItDecode) {
    // The guard needs a name: an unnamed temporary would restore the default at the end of this
    // statement. The limit is 2048 pixels, and one more row of 64 makes 2112.
    const PixelLimit limit(64 * 32);
    const Image atLimit = TwoBands(64, 32, 3);
    const Image over = TwoBands(64, 33, 3);
    struct Case {
        const char* what;
        Bytes bytes;
        bool decodes;
    } cases[] = {
        {"PNG at the limit", *EncodePng(atLimit), true},
        {"PNG one row over", *EncodePng(over), false},
        {"JPEG at the limit", WriteJpegWithLibjpeg(64, 32, 3, JCS_RGB, atLimit.pixels), true},
        {"JPEG one row over", WriteJpegWithLibjpeg(64, 33, 3, JCS_RGB, over.pixels), false},
    };
    for (const Case& c : cases) {
        auto decoded = DecodeImage(c.bytes);
        EXPECT_EQ(bool(decoded), c.decodes) << c.what;
        if (!c.decodes && !decoded) {
            EXPECT_NE(decoded.ErrorMessage().find("over the limit of 2048 pixels"), std::string::npos) << decoded.ErrorMessage();
        }
    }
}

TEST(DecodeImage, RgbaLayoutGivesOpaqueAlphaToPicturesWithout) {
    const Image bands = TwoBands(16, 16, 3);
    for (const Bytes& bytes : {*EncodePng(bands), WriteJpegWithLibjpeg(16, 16, 3, JCS_RGB, bands.pixels)}) {
        auto decoded = DecodeImage(bytes, PixelLayout::Rgba);
        ASSERT_TRUE(decoded) << decoded.ErrorMessage();
        EXPECT_EQ(decoded->channels, 4);
        // A fatal check, because the Pixel calls below index into these 1024 bytes on the
        // assumption of four channels.
        ASSERT_EQ(decoded->pixels.size(), 16u * 16 * 4);
        ExpectNear(Pixel(*decoded, 3, 2), 255, 3, 0, 8);
        EXPECT_EQ(Pixel(*decoded, 3, 2)[3], 255);
        ExpectNear(Pixel(*decoded, 3, 12), 0, 3, 255, 8);
    }
}

// Crafted pictures that broke picture decoders (a table overrun, an out-of-range shift, a null
// palette, a picture bomb): each is refused with an error.
TEST(DecodeImage, RegressionInputsAreRefused) {
    const fs::path folder = fs::path(ORVEX_SOURCE_DIR) / "tests/engine/io/regressions";
    // Counts the files so that an emptied folder fails the test instead of passing with nothing
    // checked.
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // Without the extra parentheses round the first iterator this line would declare a
        // function instead of a vector.
        const Bytes bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (PixelLayout layout : {PixelLayout::AsStored, PixelLayout::Rgba}) {
            auto decoded = DecodeImage(bytes, layout);
            EXPECT_FALSE(decoded) << entry.path().filename() << " decoded as " << decoded->width << "x" << decoded->height;
        }
        ++seen;
    }
    EXPECT_GE(seen, 6);
}

TEST(WritePng, WritesAFileThatDecodesBack) {
    const testsupport::TempDir dir("orvex-png");
    const std::string pattern = dir.Path().string();
    const std::string path = pattern + "/ARPhoto.png";
    const Image photo = TwoBands(50, 30, 3);
    ASSERT_TRUE(WritePng(path, photo));
    auto bytes = ReadAllBytes(path);
    ASSERT_TRUE(bytes);
    auto back = DecodeImage(*bytes);
    ASSERT_TRUE(back) << back.ErrorMessage();
    EXPECT_EQ(back->pixels, photo.pixels);
    // The parent folder does not exist, so the write has to report failure rather than create it.
    EXPECT_FALSE(WritePng(pattern + "/missing/ARPhoto.png", photo));
}

}  // namespace
}  // namespace engine::io
