/*
 * Renders each selected resource to bytes in memory, compares them with the file in place and, in
 * Mode::Write, replaces that file when they differ. Generate drives this in list order and owns
 * the temporary folder that the sound encoder needs, while RenderResource chooses between the
 * picture and the sound path. Errors travel up as engine::Result and end the run; files written
 * before that stay.
 */
#include "tools/resources/Generator.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <system_error>

#include "tools/resources/Pictures.h"
#include "tools/resources/Sounds.h"
#include "tools/resources/Text.h"

namespace resgen {

namespace fs = std::filesystem;

namespace {

// The static keeps a failure as well as a success, so after a failed start each later call returns
// null with the same message. The renderer remains owned by the static.
TextRenderer* SharedText(std::string& error) {
    // The faces are opened once per process; every picture uses the same ones.
    static engine::Result<std::unique_ptr<TextRenderer>> text = TextRenderer::Create();
    if (!text) {
        error = text.ErrorMessage();
        return nullptr;
    }
    return text->get();
}

// The sizes are compared first, so the content is read only when they match. A missing file counts
// as different.
bool SameBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec) || fs::file_size(path, ec) != bytes.size()) return false;
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> existing((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return existing == bytes;
}

engine::Result<void> WriteFile(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    if (ec) return engine::MakeError("cannot create " + path.parent_path().string() + ": " + ec.message());
    // Written beside the target and renamed over it, so a reader never sees half a file.
    const fs::path temporary = path.string() + ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // Closing flushes what is still buffered, so a full disk shows in the check below; left to
        // the destructor, the failure would go unnoticed.
        out.close();
        if (!out) {
            fs::remove(temporary, ec);
            return engine::MakeError("cannot write " + temporary.string());
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        return engine::MakeError("cannot replace " + path.string());
    }
    return {};
}

// Removes the folder and its content on each way out of Generate. An empty path means that the
// folder could not be created.
struct WorkDirectory {
    std::string path;
    WorkDirectory() {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "orvex-resgen-XXXXXX").string();
        // mkdtemp fills in the X characters in place, so it needs a writable string.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~WorkDirectory() {
        std::error_code ec;
        if (!path.empty()) fs::remove_all(path, ec);
    }
};

}  // namespace

engine::Result<std::vector<std::uint8_t>> RenderResource(const Resource& resource, const std::string& workDirectory) {
    if (resource.kind == Kind::Picture) {
        std::string error;
        TextRenderer* text = SharedText(error);
        if (!text) return engine::MakeError(error);
        auto canvas = DrawPicture(resource, *text);
        if (!canvas) return canvas.GetError();
        return EncodePng(canvas->PixelWidth(), canvas->PixelHeight(), canvas->Rgba8());
    }
    auto samples = SynthesizeSound(resource);
    if (!samples) return samples.GetError();
    return EncodeMp3(*samples, SoundBitRate(resource), workDirectory);
}

engine::Result<GenerateReport> Generate(const std::vector<Resource>& list, const std::string& outDirectory, Mode mode,
                                        const std::function<bool(const Resource&)>& select,
                                        const std::function<void(const Resource&)>& progress) {
    // Declared before the loop so that one folder serves all sounds of the run.
    WorkDirectory work;
    if (work.path.empty()) return engine::MakeError("cannot create a temporary directory");
    GenerateReport report;
    for (const Resource& resource : list) {
        if (select && !select(resource)) continue;
        if (progress) progress(resource);
        auto bytes = RenderResource(resource, work.path);
        if (!bytes) return bytes.GetError();
        const fs::path path = fs::path(outDirectory) / resource.FileName();
        if (!SameBytes(path, *bytes)) {
            report.changed.push_back(resource.FileName());
            if (mode == Mode::Write) {
                auto written = WriteFile(path, *bytes);
                if (!written) return written.GetError();
            }
        }
        (resource.kind == Kind::Picture ? report.pictures : report.sounds)++;
        // The totals cover each resource rendered, including those whose file was already up to
        // date.
        report.bytes += bytes->size();
    }
    return report;
}

}  // namespace resgen
