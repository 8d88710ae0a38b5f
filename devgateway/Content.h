#pragma once
// The sample content served under GET /content/: files below one folder, nothing outside it.

#include <filesystem>
#include <optional>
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

// What is wrong with `root` as the content folder (missing, not a folder, empty), or nothing when it
// holds files. The server starts either way; this is for its start-up message, since every content
// request of a wrong folder answers 404.
std::optional<std::string> ContentFolderProblem(const std::filesystem::path& root);

// The media type of a content file, by its extension.
std::string ContentTypeFor(const std::filesystem::path& file);

}  // namespace devgateway
