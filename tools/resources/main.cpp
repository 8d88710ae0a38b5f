// orvex-resgen: draws and synthesises the app's pictures and sounds from the name list.
//
//   orvex-resgen [--list FILE] [--out DIR] [--only NAME]... [--check] [--verbose]
//
// --list defaults to the list beside this tool's sources, --out to module/resources of the
// same tree. --only limits the run to the named resources. --check writes nothing and exits
// with 1 when a file is missing or differs from what the tool makes now.

#include <cstdio>
#include <set>
#include <string>

#include "tools/resources/Generator.h"
#include "tools/resources/NameList.h"

namespace {

int Usage() {
    std::fprintf(stderr, "usage: orvex-resgen [--list FILE] [--out DIR] [--only NAME]... [--check] [--verbose]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string listPath = ORVEX_RESGEN_SOURCE_DIR "/tools/resources/names.txt";
    std::string outDirectory = ORVEX_RESGEN_SOURCE_DIR "/module/resources";
    std::set<std::string> only;
    bool check = false;
    bool verbose = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (arg == "--list") {
            const char* v = value();
            if (!v) return Usage();
            listPath = v;
        } else if (arg == "--out") {
            const char* v = value();
            if (!v) return Usage();
            outDirectory = v;
        } else if (arg == "--only") {
            const char* v = value();
            if (!v) return Usage();
            only.insert(v);
        } else if (arg == "--check") {
            check = true;
        } else if (arg == "--verbose") {
            verbose = true;
        } else {
            return Usage();
        }
    }

    auto list = resgen::LoadNameList(listPath);
    if (!list) {
        std::fprintf(stderr, "orvex-resgen: %s\n", list.ErrorMessage().c_str());
        return 1;
    }
    for (const std::string& name : only) {
        bool known = false;
        for (const resgen::Resource& r : *list) known = known || r.name == name;
        if (!known) {
            std::fprintf(stderr, "orvex-resgen: \"%s\" is not in %s\n", name.c_str(), listPath.c_str());
            return 1;
        }
    }
    auto report = resgen::Generate(
        *list, outDirectory, check ? resgen::Mode::Check : resgen::Mode::Write,
        [&](const resgen::Resource& r) { return only.empty() || only.count(r.name) > 0; },
        [&](const resgen::Resource& r) {
            if (verbose) std::fprintf(stderr, "  %s\n", r.FileName().c_str());
        });
    if (!report) {
        std::fprintf(stderr, "orvex-resgen: %s\n", report.ErrorMessage().c_str());
        return 1;
    }
    for (const std::string& file : report->changed) {
        std::printf("%s %s\n", check ? "out of date:" : "wrote", file.c_str());
    }
    std::printf("%d pictures, %d sounds, %.1f MB in %s%s\n", report->pictures, report->sounds, double(report->bytes) / (1024.0 * 1024.0),
                outDirectory.c_str(), report->changed.empty() ? " (all up to date)" : "");
    return check && !report->changed.empty() ? 1 : 0;
}
