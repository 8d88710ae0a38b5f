/*
 * Turns a decoded URL path into a regular file below the content folder, in two stages:
 * SafeRelative judges the text before the disk is touched, then IsInside judges the real location
 * once links are resolved. The outcome travels in ContentLookup's status, which starts as
 * NotFound, so only a refusal or a success has to set it.
 */
#include "devgateway/Content.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace devgateway {

namespace fs = std::filesystem;

std::string ContentTypeFor(const fs::path& file) {
    std::string ext = file.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (ext == ".glb") return "model/gltf-binary";
    if (ext == ".gltf") return "model/gltf+json";
    if (ext == ".png") return "image/png";
    if (ext == ".jpg" || ext == ".jpeg") return "image/jpeg";
    if (ext == ".mp3") return "audio/mpeg";
    if (ext == ".json") return "application/json";
    if (ext == ".txt") return "text/plain; charset=utf-8";
    return "application/octet-stream";
}

namespace {

bool SafeRelative(std::string_view relative) {
    if (relative.empty() || relative.front() == '/') return false;
    if (relative.find('\\') != std::string_view::npos) return false;
    if (relative.find('\0') != std::string_view::npos) return false;
    size_t start = 0;
    // The `<=` gives a trailing slash one more pass: for "a/", start becomes 2, equal to the size,
    // the segment is empty and the path is refused. For "a/b", the last segment moves start to 4,
    // past the size of 3, and the loop ends.
    while (start <= relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string_view::npos) end = relative.size();
        std::string_view segment = relative.substr(start, end - start);
        if (segment.empty() || segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

// Compares whole path components, not characters, so /data/content2 does not pass for something
// inside /data/content. Both paths must already be canonical. The root itself gives false, since
// no component of `file` is left over.
bool IsInside(const fs::path& root, const fs::path& file) {
    auto r = root.begin();
    auto f = file.begin();
    for (; r != root.end(); ++r, ++f)
        if (f == file.end() || *r != *f) return false;
    return f != file.end();
}

}  // namespace

ContentLookup FindContent(const fs::path& root, std::string_view relative) {
    ContentLookup lookup;
    if (!SafeRelative(relative)) {
        lookup.status = ContentStatus::Refused;
        return lookup;
    }
    std::error_code error;
    const fs::path realRoot = fs::canonical(root, error);
    if (error) return lookup;
    const fs::path candidate = realRoot / fs::path(std::string(relative));
    const fs::path realFile = fs::canonical(candidate, error);
    if (error) return lookup;  // missing
    if (!IsInside(realRoot, realFile)) {
        lookup.status = ContentStatus::Refused;
        return lookup;
    }
    if (!fs::is_regular_file(realFile, error)) return lookup;
    lookup.status = ContentStatus::Found;
    lookup.file = realFile;
    lookup.contentType = ContentTypeFor(realFile);
    return lookup;
}

std::optional<std::string> ContentFolderProblem(const fs::path& root) {
    std::error_code ec;
    const fs::file_status status = fs::status(root, ec);
    if (!fs::exists(status)) return "the content folder " + root.string() + " does not exist";
    if (!fs::is_directory(status)) return "the content folder " + root.string() + " is not a folder";
    if (fs::directory_iterator(root, ec) == fs::directory_iterator()) return "the content folder " + root.string() + " is empty";
    return std::nullopt;
}

}  // namespace devgateway
