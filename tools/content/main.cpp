// orvex-contentgen: writes the sample content that the development gateway serves.
//
//   orvex-contentgen [--out DIR] [--config FILE] [--only PREFIX]... [--jobs N] [--list] [--verbose]
//                    [--geometry plain|quantize|meshopt|draco] [--pictures png|webp]
//
// --out defaults to build/content of the source tree (the development gateway's default content
// folder), --config to config/development.json (its configured users get avatars). --only limits
// the run to files whose paths start with PREFIX ("world/", "treasure/palace"). --list prints the
// file names and writes nothing. --geometry and --pictures write every asset package that way
// (without them, each package as the sample content has it: most plain, some compressed).

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tools/content/ContentGenerator.h"

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: orvex-contentgen [--out DIR] [--config FILE] [--only PREFIX]... [--jobs N] [--list] [--verbose]\n"
                 "                        [--geometry plain|quantize|meshopt|draco] [--pictures png|webp]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    contentgen::GenerateOptions options{.outDirectory = ORVEX_CONTENTGEN_SOURCE_DIR "/build/content"};
    std::string configPath = ORVEX_CONTENTGEN_SOURCE_DIR "/config/development.json";
    bool list = false;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string inlineValue;
        bool hasInline = false;
        if (const size_t eq = arg.find('='); arg.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
            hasInline = true;
        }
        auto value = [&]() -> const char* {
            if (hasInline) return inlineValue.c_str();
            return i + 1 < argc ? argv[++i] : nullptr;
        };
        if (arg == "--geometry" || arg == "--pictures") {
            const char* v = value();
            if (!v) return Usage();
            if (!options.encoding) options.encoding = contentgen::PackageEncoding{};
            if (arg == "--geometry") {
                auto geometry = contentgen::ParseGeometryEncoding(v);
                if (!geometry) return Usage();
                options.encoding->geometry = *geometry;
            } else if (std::string(v) == "webp" || std::string(v) == "png") {
                options.encoding->webp = std::string(v) == "webp";
            } else
                return Usage();
        } else if (arg == "--out" || arg == "--config" || arg == "--only" || arg == "--jobs") {
            const char* v = value();
            if (!v || !*v) return Usage();
            if (arg == "--out") options.outDirectory = v;
            if (arg == "--config") configPath = v;
            if (arg == "--only") options.only.emplace_back(v);
            if (arg == "--jobs") {
                char* end = nullptr;
                const long n = std::strtol(v, &end, 10);
                if (*end != '\0' || n < 1 || n > 256) return Usage();
                options.jobs = static_cast<int>(n);
            }
        } else if (arg == "--list" && !hasInline) {
            list = true;
        } else if (arg == "--verbose" && !hasInline) {
            verbose = true;
        } else if (arg == "--help" || arg == "-h") {
            Usage();
            return 0;
        } else {
            return Usage();
        }
    }

    auto configured = contentgen::ConfiguredUserIds(configPath);
    if (!configured) {
        std::fprintf(stderr, "orvex-contentgen: %s\n", configured.ErrorMessage().c_str());
        return 1;
    }
    options.userIds = configured.Value();
    for (const std::string& id : contentgen::RankingPlayerIds()) options.userIds.push_back(id);

    if (list) {
        for (const contentgen::ContentJob& job : contentgen::ContentJobs(options.userIds))
            for (const std::string& path : job.paths) std::printf("%s\n", path.c_str());
        return 0;
    }

    auto report = contentgen::GenerateContent(options);
    if (!report) {
        std::fprintf(stderr, "orvex-contentgen: %s\n", report.ErrorMessage().c_str());
        return 1;
    }
    if (verbose)
        for (const std::string& path : report.Value().written) std::printf("wrote %s\n", path.c_str());
    std::printf("orvex-contentgen: %zu files written, %zu unchanged, in %s\n", report.Value().written.size(),
                report.Value().unchanged.size(), options.outDirectory.c_str());
    return 0;
}
