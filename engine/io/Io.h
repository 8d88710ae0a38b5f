#pragma once
// Files and images of the engine: the host's cache and persistent directories, whole-file reads
// and atomic whole-file writes, a guard for file names that come from content, PNG/JPEG decoding
// and PNG encoding.
//
// Paths are UTF-8 strings. Every operation that touches the disk or decodes outside data returns
// a Result the caller must look at; none throws.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/PageMemory.h"
#include "engine/core/Result.h"

namespace engine::io {

// Where the module may keep files, given by the host when it creates the module.
struct Directories {
    // Files the platform may clear when it needs room (downloaded packages, pictures).
    std::string cache{};
    // Files kept until the app is removed.
    std::string persistent{};
};

// ---- Paths -----------------------------------------------------------------------------------

// `directory` and `name` with exactly one '/' between them. `name` is appended as given: it is
// never taken as an absolute path that replaces `directory`. Either part empty: the other.
std::string JoinPath(std::string_view directory, std::string_view name);

// Accepts a name for a file directly inside `directory` and returns the joined path. Refused: an
// empty name, ".", a name containing '/', '\\', "..", or a NUL, and a name whose path resolves
// outside `directory` (a symbolic link pointing elsewhere). Names of cache files come from
// content records; this keeps them from reaching other files.
Result<std::string> SafeFilePath(std::string_view directory, std::string_view name);

// ---- Files -----------------------------------------------------------------------------------

// A regular file (or a link to one) exists at `path`. Directories do not count.
bool FileExists(const std::string& path);
bool DirectoryExists(const std::string& path);

Result<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path);
Result<std::string> ReadAllText(const std::string& path);

// Replaces the file at `path` with `bytes` atomically: the bytes go to a temporary file in the
// same directory, which is flushed to the disk and then renamed over `path`. A reader sees the
// old file or the new one, never a part; on failure the old file is untouched and no temporary
// file stays behind. The directory must exist. New files are readable by others (0644).
Result<void> WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
Result<void> WriteAllText(const std::string& path, std::string_view text);

// A file filled over time (a download) replaces its target the same way, in two steps:
// `MakeTemporaryBeside` creates an empty temporary file in the target's directory and returns its
// path (".<name>.tmp-XXXXXX"); `CommitTemporary` flushes it to the disk and renames it over the
// target. On failure the temporary file is removed. A process killed in between leaves the
// temporary file, which `RemoveStaleTemporaries` deletes (with those of interrupted
// WriteAllBytes); it returns how many it removed.
Result<std::string> MakeTemporaryBeside(const std::string& path);
Result<void> CommitTemporary(const std::string& temporaryPath, const std::string& path);
int RemoveStaleTemporaries(const std::string& directory);

// Creates `path` and its missing parents. An existing directory is success.
Result<void> MakeDirectories(const std::string& path);

// ---- Images ----------------------------------------------------------------------------------

// A decoded image: 8 bits per channel, `channels` 3 (RGB) or 4 (RGBA, straight alpha). Rows are
// stored top row first, each `width * channels` bytes with no padding; the pixel (x, y) from the
// top-left corner starts at `(y * width + x) * channels`. Large pixel buffers are pages of their
// own, given back to the system when freed (engine/core/PageMemory.h).
struct Image {
    int width = 0;
    int height = 0;
    int channels = 0;
    PageBytes pixels{};

    std::size_t RowBytes() const { return std::size_t(width) * std::size_t(channels); }
};

// The largest picture (width * height) that is decoded. The size is read from the header first,
// and a larger picture is refused before any pixel memory is taken: a small file may claim a
// picture of gigabytes. The default (4096 x 4096, 64 MB as RGBA) is what a phone can afford for
// one picture; the module sets the limit from its settings when it starts. The limit is one for
// the process and applies to every decode, wherever the picture comes from.
inline constexpr std::int64_t DEFAULT_MAX_IMAGE_PIXELS = 4096ll * 4096;
void SetMaxImagePixels(std::int64_t pixels);  // values below 1 restore the default
std::int64_t MaxImagePixels();

// How the decoded pixels are laid out.
enum class PixelLayout {
    AsStored,  // RGB, or RGBA when the picture has alpha
    Rgba,      // always RGBA (opaque pictures get alpha 255)
};

// Decodes a PNG, JPEG or WebP file's bytes through libpng, libjpeg or libwebp, the one picture
// decoder of the system: downloaded pictures, app resources and package textures all come through here. With
// `PixelLayout::AsStored`, grey images come out as RGB; images with an alpha channel or PNG
// transparency as RGBA; CMYK JPEGs as RGB. Other formats, truncated or corrupt data, and pictures
// over `MaxImagePixels()` give an error.
// The pixels are written into `storage` when its capacity holds them (else it grows).
Result<Image> DecodeImage(std::span<const std::uint8_t> bytes, PixelLayout layout = PixelLayout::AsStored, PageBytes storage = {});

// PNG compression levels (zlib's): 1 is fast and a little larger, 9 small and slow.
inline constexpr int PNG_LEVEL_FAST = 1;

// Encodes an image as PNG (8-bit RGB or RGBA as the image has it). An image whose size and
// channel count do not match its pixels gives an error.
Result<std::vector<std::uint8_t>> EncodePng(const Image& image, int compressionLevel = PNG_LEVEL_FAST);

// EncodePng, then WriteAllBytes (atomic).
Result<void> WritePng(const std::string& path, const Image& image, int compressionLevel = PNG_LEVEL_FAST);

}  // namespace engine::io
