#pragma once
// The sample content set: every file the development gateway's seeded records point at, under
// the names of the content layout in docs/gateway.md — asset packages of the four experiences,
// covers, option and wish pictures, avatars, hall, antique and landmark pictures, music, firing
// and action sounds, narrations and spoken questions.
//
// Generation is deterministic: the same tool writes the same bytes. Files whose bytes would not
// change are left alone, so a second run touches nothing.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tools/content/PackageEncoding.h"

namespace contentgen {

// Where a content file's bytes come from. One job may give several files the same bytes (the
// Android and iOS packages of a model are the same glTF binary).
struct ContentJob {
    std::vector<std::string> paths;  // relative to the content folder, '/'-separated
    // Makes the bytes; `work` is a scratch folder of the run, `stem` a name unique to the job.
    std::function<engine::Result<std::vector<std::uint8_t>>(const std::string& work, const std::string& stem)> make;
    // For an asset package: how it is written (the bytes `make` gives are the plain package).
    std::optional<PackageEncoding> package;
};

// The users whose avatars are served: the configured ones (from the configuration file) come
// first, then the seeded ranking players.
std::vector<std::string> RankingPlayerIds();
engine::Result<std::vector<std::string>> ConfiguredUserIds(const std::string& configPath);

std::vector<ContentJob> ContentJobs(const std::vector<std::string>& userIds);

struct GenerateOptions {
    std::string outDirectory;
    std::vector<std::string> userIds;
    std::vector<std::string> only;  // path prefixes; empty: every file
    int jobs = 0;                   // threads; 0: one per processor
    // When set, every asset package is written this way instead of the way its job says.
    std::optional<PackageEncoding> encoding;
};

struct GenerateReport {
    std::vector<std::string> written;    // new or changed files
    std::vector<std::string> unchanged;  // files that already had these bytes
};

// Writes the content set (or the files under `only`) into `outDirectory`, creating folders as
// needed. Fails with the first job's error, after the other jobs have finished.
engine::Result<GenerateReport> GenerateContent(const GenerateOptions& options);

}  // namespace contentgen
