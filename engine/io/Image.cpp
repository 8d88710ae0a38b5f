// PNG through libpng, JPEG through libjpeg. Both libraries report errors by longjmp; the
// functions that call setjmp hold no object with a destructor that a jump could skip, and all
// their results go to caller-owned storage.

#include <atomic>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>
#include <png.h>
#include <webp/decode.h>

#include "engine/io/Io.h"

namespace engine::io {

namespace {

// Turns PNG, JPEG and WebP bytes into 8-bit RGB or RGBA images, and such images back into PNG
// bytes. DecodeImage picks a decoder by the leading bytes and hands it the caller's buffer; the
// decoder reads the header, holds the size against the process-wide pixel limit, and only then
// sizes the buffer and fills it. JPEG rows are decoded as RGB and widened in place afterwards when
// RGBA is asked for. EncodePng validates the image first, then lets libpng push its output through
// callbacks into a growing vector. Library failures end up as an error text in the returned
// Result.
constexpr std::uint8_t PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// The length is tested first, so memcmp does not read past the end of a shorter input.
bool IsPng(std::span<const std::uint8_t> bytes) { return bytes.size() >= 8 && std::memcmp(bytes.data(), PNG_SIGNATURE, 8) == 0; }

// The start-of-image marker FF D8 must be followed by the FF that opens the next marker.
bool IsJpeg(std::span<const std::uint8_t> bytes) { return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF; }

// Bytes 4 to 7 hold the RIFF chunk size, which differs from file to file, so only the tags on
// either side of it are compared.
bool IsWebp(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

// Atomic because the limit may be set on one thread while a decode on another reads it.
std::atomic<std::int64_t> maxImagePixels{DEFAULT_MAX_IMAGE_PIXELS};

// The limit itself is still allowed: at the default, 4096 x 4096 = 16777216 pixels pass and 4097 x
// 4096 are refused. The sides arrive as 64-bit values, so the product of two large header fields
// is not cut to 32 bits before the comparison.
bool TooLarge(std::int64_t width, std::int64_t height) { return width <= 0 || height <= 0 || width * height > MaxImagePixels(); }

std::string TooLargeMessage(const char* format, std::int64_t width, std::int64_t height) {
    return std::string(format) + ": picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is over the limit of " +
           std::to_string(MaxImagePixels()) + " pixels";
}

// Widens RGB rows to RGBA in place; `pixels` holds width * height * 3 bytes on entry.
void ExpandRgbToRgba(Image& image) {
    const std::size_t count = std::size_t(image.width) * std::size_t(image.height);
    image.pixels.resize(count * 4);
    // Runs from the last pixel to the first because each target lies at or behind its source. For
    // i = 1, bytes 3..5 move to 4..6 and alpha goes to 7; going forward, the alpha of pixel 0 at
    // byte 3 would overwrite the red of pixel 1. Within a pixel the order alpha, blue, green, red
    // matters for the same reason.
    for (std::size_t i = count; i-- > 0;) {
        image.pixels[i * 4 + 3] = 255;
        image.pixels[i * 4 + 2] = image.pixels[i * 3 + 2];
        image.pixels[i * 4 + 1] = image.pixels[i * 3 + 1];
        image.pixels[i * 4 + 0] = image.pixels[i * 3 + 0];
    }
    image.channels = 4;
}

// ---- PNG decode (libpng's simplified reader: errors come back as return values) -------------

Result<Image> DecodePng(std::span<const std::uint8_t> bytes, PixelLayout layout, PageBytes storage) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    // On failure libpng has already released its own state and left the text in png.message, so
    // this path needs no png_image_free.
    if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return MakeError(std::string("PNG: ") + png.message);
    if (TooLarge(png.width, png.height)) {
        // Leaving between the begin and finish calls means the reader still holds memory, which
        // has to be released by hand here and in the out-of-memory path below.
        png_image_free(&png);
        return MakeError(TooLargeMessage("PNG", png.width, png.height));
    }
    // The format reports alpha also for palette or grey images with a transparency chunk.
    const bool hasAlpha = layout == PixelLayout::Rgba || (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Setting the format asks libpng to convert palette, grey and 16-bit pictures to this layout.
    // It must come before PNG_IMAGE_SIZE, which computes the byte count from it: 10 x 2 pixels
    // take 80 bytes as RGBA and 60 as RGB.
    png.format = hasAlpha ? PNG_FORMAT_RGBA : PNG_FORMAT_RGB;

    Image image;
    image.width = static_cast<int>(png.width);
    image.height = static_cast<int>(png.height);
    image.channels = hasAlpha ? 4 : 3;
    image.pixels = std::move(storage);
    try {
        image.pixels.resize(PNG_IMAGE_SIZE(png));
    } catch (const std::bad_alloc&) {
        png_image_free(&png);
        return MakeError("PNG: out of memory");
    }
    // A row stride of 0 means tightly packed rows, as Image requires. No background colour is
    // needed, since a picture with alpha is read as RGBA and nothing is composited away. The call
    // releases the reader's state whether it succeeds or fails.
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr)) return MakeError(std::string("PNG: ") + png.message);
    return image;
}

// ---- JPEG decode -----------------------------------------------------------------------------

struct JpegErrorManager {
    jpeg_error_mgr base;  // first: libjpeg sees a jpeg_error_mgr*
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Set by OnJpegMessage and looked at between the libjpeg calls, because running out of data is
    // only a warning to libjpeg and does not stop it.
    bool truncated;
};

// libjpeg does not expect error_exit to return, so this jumps to the setjmp in DecodeJpegInto. The
// text is formatted before the jump, while the error's parameters are still in place. The cast
// works because base is the first member.
[[noreturn]] void OnJpegError(j_common_ptr info) {
    auto* errors = reinterpret_cast<JpegErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
    // Warnings are tolerated (browsers show such pictures too), except running out of data:
    // a cut-off file is a failed image, as with PNG.
    if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) reinterpret_cast<JpegErrorManager*>(info->err)->truncated = true;
}

// The caller puts its reusable buffer into image.pixels and sets rgba before the call. After a
// failure only error is meaningful, as the image may be partly filled.
struct JpegOutput {
    Image image;
    std::string error;
    // RGBA wanted: room for it is taken before the rows are read, so widening them later moves
    // nothing (a buffer grown from RGB would take half as much again).
    bool rgba = false;
};

// Adobe writes CMYK inverted (the marker tells); plain CMYK is stored as ink amounts.
void CmykToRgb(const std::uint8_t* cmyk, std::uint8_t* rgb, int width, bool inverted) {
    for (int x = 0; x < width; ++x, cmyk += 4, rgb += 3) {
        int c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        // All four values now count light, not ink, so black scales each colour down. Plain ink of
        // c = 51 and k = 51 becomes 204 and 204, giving red 204 * 204 / 255 = 163. The largest
        // product, 255 * 255, divides back to 255, so the cast loses nothing.
        rgb[0] = static_cast<std::uint8_t>(c * k / 255);
        rgb[1] = static_cast<std::uint8_t>(m * k / 255);
        rgb[2] = static_cast<std::uint8_t>(y * k / 255);
    }
}

// Decodes to RGB rows in out->image, or returns false with out->error set. Each way out destroys
// the decompressor, and the row buffer is freed wherever it may have been allocated.
bool DecodeJpegInto(const std::uint8_t* data, std::size_t size, JpegOutput* out) {
    jpeg_decompress_struct info;
    JpegErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    // The handlers are replaced after jpeg_std_error, which fills the whole base struct with the
    // defaults; the default error_exit would end the process.
    errors.base.error_exit = &OnJpegError;
    errors.base.emit_message = &OnJpegMessage;
    errors.message[0] = '\0';
    errors.truncated = false;
    // One row of CMYK before conversion; malloc'd so that a jump cannot leak a destructor.
    std::uint8_t* volatile cmykRow = nullptr;

    // Armed before jpeg_create_decompress because that call can already report an error.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        // The pointer changes after setjmp, so without volatile its value here would be
        // indeterminate. It is null until a CMYK row is allocated, and free accepts null.
        std::free(cmykRow);
        out->error = std::string("JPEG: ") + errors.message;
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    // The memory source does not fail at the end of its data: it warns and supplies an
    // end-of-image marker. The flag therefore has to be checked even though the header call
    // returned.
    if (errors.truncated) {
        jpeg_destroy_decompress(&info);
        out->error = "JPEG: premature end of data";
        return false;
    }
    const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    // libjpeg turns YCCK into CMYK but does not convert either to RGB, so those pictures are read
    // as CMYK and converted row by row below.
    info.out_color_space = cmyk ? JCS_CMYK : JCS_RGB;
    // The size is checked before decompression starts: a progressive picture takes memory for
    // all of its coefficients there.
    jpeg_calc_output_dimensions(&info);
    if (TooLarge(info.output_width, info.output_height)) {
        out->error = TooLargeMessage("JPEG", info.output_width, info.output_height);
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_start_decompress(&info);
    Image& image = out->image;
    image.width = static_cast<int>(info.output_width);
    image.height = static_cast<int>(info.output_height);
    image.channels = 3;
    try {
        // For 100 x 50 pixels this reserves 20000 bytes while the resize below uses 15000;
        // ExpandRgbToRgba later grows into the rest.
        if (out->rgba) image.pixels.reserve(std::size_t(image.width) * std::size_t(image.height) * 4);
        image.pixels.resize(image.RowBytes() * std::size_t(image.height));
    } catch (const std::bad_alloc&) {
        jpeg_destroy_decompress(&info);
        out->error = "JPEG: out of memory";
        return false;
    }
    if (cmyk) {
        cmykRow = static_cast<std::uint8_t*>(std::malloc(std::size_t(image.width) * 4));
        if (!cmykRow) {
            jpeg_destroy_decompress(&info);
            out->error = "JPEG: out of memory";
            return false;
        }
    }
    while (info.output_scanline < info.output_height) {
        std::uint8_t* target = image.pixels.data() + image.RowBytes() * info.output_scanline;
        JSAMPROW row = cmyk ? cmykRow : target;
        // A call that delivers no row would leave output_scanline unchanged and the loop would not
        // end. Breaking out leaves the count short, which is treated as truncation below.
        if (jpeg_read_scanlines(&info, &row, 1) != 1) break;
        if (cmyk) CmykToRgb(cmykRow, target, image.width, info.saw_Adobe_marker);
    }
    const bool truncated = errors.truncated || info.output_scanline < info.output_height;
    // Finishing before all rows are read is an error in libjpeg and would jump away with a
    // different message, so a short picture goes straight to destroy. Finishing also reads on to
    // the end marker and can itself run out of data, hence the second look at errors.truncated.
    if (!truncated) jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    std::free(cmykRow);
    if (truncated || errors.truncated) {
        out->error = "JPEG: premature end of data";
        return false;
    }
    return true;
}

// ---- WebP decode ---------------------------------------------------------------------------

// The size comes from the header (WebPGetInfo) and is checked against the pixel limit before any
// pixel memory is taken.
Result<Image> DecodeWebp(std::span<const std::uint8_t> bytes, PixelLayout layout, PageBytes storage) {
    int width = 0, height = 0;
    if (!WebPGetInfo(bytes.data(), bytes.size(), &width, &height)) return MakeError("WebP: not a readable WebP header");
    if (TooLarge(width, height)) return MakeError(TooLargeMessage("WebP", width, height));
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &features) != VP8_STATUS_OK) return MakeError("WebP: broken header");
    Image image;
    image.width = width;
    image.height = height;
    // The buffer size, the stride and the choice of decode function below all follow from this
    // channel count, so they stay in step.
    image.channels = features.has_alpha || layout == PixelLayout::Rgba ? 4 : 3;
    image.pixels = std::move(storage);
    try {
        image.pixels.resize(image.RowBytes() * std::size_t(height));
    } catch (const std::bad_alloc&) {
        return MakeError("WebP: out of memory");
    }
    const int stride = static_cast<int>(image.RowBytes());
    const std::uint8_t* done = image.channels == 4
                                   ? WebPDecodeRGBAInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), stride)
                                   : WebPDecodeRGBInto(bytes.data(), bytes.size(), image.pixels.data(), image.pixels.size(), stride);
    if (!done) return MakeError("WebP: the picture data is damaged");
    return image;
}

// ---- PNG encode ------------------------------------------------------------------------------

struct PngWriteContext {
    std::vector<std::uint8_t>* out;
    char message[256];
};

// Keeps the text for EncodePng to return; snprintf cuts it to the 255 characters that fit.
void OnPngError(png_structp png, png_const_charp message) {
    auto* context = static_cast<PngWriteContext*>(png_get_error_ptr(png));
    std::snprintf(context->message, sizeof context->message, "%s", message);
    // libpng jumps back to the setjmp in EncodePngInto when this returns.
}

void OnPngWarning(png_structp, png_const_charp) {}

void OnPngWrite(png_structp png, png_bytep data, png_size_t length) {
    auto* context = static_cast<PngWriteContext*>(png_get_io_ptr(png));
    bool ok = true;
    try {
        context->out->insert(context->out->end(), data, data + length);
    } catch (...) {
        ok = false;  // no exception may cross libpng's C frames
    }
    // Raised only after the catch block has ended, because png_error jumps and must not leave an
    // exception half handled.
    if (!ok) png_error(png, "out of memory");
}

// Nothing to flush for a memory target, but the function must exist: given null, libpng would fall
// back to its stdio flush and treat the context as a FILE.
void OnPngFlush(png_structp) {}

bool EncodePngInto(const Image& image, int level, PngWriteContext* context) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, context, &OnPngError, &OnPngWarning);
    if (!png) {
        std::snprintf(context->message, sizeof context->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(context->message, sizeof context->message, "out of memory");
        return false;
    }
    // Both structs are created before this point and not reassigned after it, so their pointers
    // are still valid after a jump. OnPngError has filled the message by then.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, context, &OnPngWrite, &OnPngFlush);
    png_set_compression_level(png, level);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 image.channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t rowBytes = image.RowBytes();
    for (int y = 0; y < image.height; ++y) png_write_row(png, image.pixels.data() + rowBytes * std::size_t(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

void SetMaxImagePixels(std::int64_t pixels) { maxImagePixels = pixels > 0 ? pixels : DEFAULT_MAX_IMAGE_PIXELS; }

std::int64_t MaxImagePixels() { return maxImagePixels; }

// Storage is moved into whichever decoder matches, so its capacity is reused there.
Result<Image> DecodeImage(std::span<const std::uint8_t> bytes, PixelLayout layout, PageBytes storage) {
    if (IsPng(bytes)) return DecodePng(bytes, layout, std::move(storage));
    if (IsJpeg(bytes)) {
        JpegOutput output;
        output.image.pixels = std::move(storage);
        output.rgba = layout == PixelLayout::Rgba;
        if (!DecodeJpegInto(bytes.data(), bytes.size(), &output)) return MakeError(std::move(output.error));
        if (layout == PixelLayout::Rgba) {
            try {
                ExpandRgbToRgba(output.image);
            } catch (const std::bad_alloc&) {
                return MakeError("JPEG: out of memory");
            }
        }
        // A member of a local is not moved implicitly on return; without std::move the pixels
        // would be copied.
        return std::move(output.image);
    }
    if (IsWebp(bytes)) return DecodeWebp(bytes, layout, std::move(storage));
    return MakeError("not a PNG, JPEG or WebP image");
}

Result<std::vector<std::uint8_t>> EncodePng(const Image& image, int compressionLevel) {
    if (image.width <= 0 || image.height <= 0) return MakeError("PNG: image has no pixels");
    if (image.channels != 3 && image.channels != 4)
        return MakeError("PNG: images have 3 or 4 channels, not " + std::to_string(image.channels));
    // EncodePngInto reads RowBytes for each row without further checks, so a shorter buffer would
    // be read past its end.
    if (image.pixels.size() != image.RowBytes() * std::size_t(image.height))
        return MakeError("PNG: pixel data does not match " + std::to_string(image.width) + "x" + std::to_string(image.height) + "x" +
                         std::to_string(image.channels));
    // Out-of-range levels are clamped: 12 becomes 9, and -1 becomes 0, which stores without
    // compression, rather than zlib's default level.
    const int level = compressionLevel < 0 ? 0 : compressionLevel > 9 ? 9 : compressionLevel;

    std::vector<std::uint8_t> bytes;
    PngWriteContext context{&bytes, {}};
    if (!EncodePngInto(image, level, &context)) return MakeError(std::string("PNG: ") + context.message);
    return bytes;
}

Result<void> WritePng(const std::string& path, const Image& image, int compressionLevel) {
    // Encoding finishes in memory first, so an image that cannot be encoded leaves the file at the
    // path untouched.
    auto encoded = EncodePng(image, compressionLevel);
    if (!encoded) return encoded.GetError();
    return WriteAllBytes(path, *encoded);
}

}  // namespace engine::io
