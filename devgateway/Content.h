#pragma once
// The sample content served under GET /content/: files below one folder, nothing outside it.

#include <filesystem>
#include <string>
#include <string_view>

namespace devgateway {

enum class ContentStatus { Found, NotFound, Refused };

struct ContentLookup {
    ContentStatus status = ContentStatus::NotFound;
    std::filesystem::path file;
    std::string contentType;
};

// Finds the file named by `relative`, the percent-decoded URL path after "/content/". Empty,
// "." and ".." segments, backslashes, NUL bytes and absolute paths are refused, and so is a
// file whose real location (after links) lies outside `root`.
ContentLookup FindContent(const std::filesystem::path& root, std::string_view relative);

// The media type of a content file, by its extension.
std::string ContentTypeFor(const std::filesystem::path& file);

}  // namespace devgateway
