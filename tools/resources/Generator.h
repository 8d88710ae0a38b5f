#pragma once
// Produces the app resource files of a name list: pictures as "<name>.png", sounds as
// "<name>.mp3" under one folder, the folder part of a name becoming a real folder.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Result.h"
#include "tools/resources/NameList.h"

namespace resgen {

// The bytes of one resource file, drawn or synthesised and encoded. `workDirectory` holds the
// sound encoder's temporary files.
engine::Result<std::vector<std::uint8_t>> RenderResource(const Resource& resource, const std::string& workDirectory);

enum class Mode {
    Write,  // write every file whose bytes differ from what is there
    Check,  // write nothing; report the files that are missing or differ
};

struct GenerateReport {
    int pictures = 0;
    int sounds = 0;
    std::uintmax_t bytes = 0;
    std::vector<std::string> changed;  // files written (Write) or out of date (Check)
};

// Renders every resource of `list` accepted by `select` (all when empty) into `outDirectory`.
// Stops at the first resource that cannot be rendered or written.
engine::Result<GenerateReport> Generate(const std::vector<Resource>& list, const std::string& outDirectory, Mode mode,
                                        const std::function<bool(const Resource&)>& select = {},
                                        const std::function<void(const Resource&)>& progress = {});

}  // namespace resgen
