/*
 * Reads and replaces whole files through POSIX calls and reports failures as Result errors that
 * name the path. A write fills a temporary file beside its target, flushes it and renames it over
 * the target, so a reader opening the path gets the old content or the new, not a mixture.
 * WriteAllBytes does this in one call, while MakeTemporaryBeside and CommitTemporary are the two
 * halves for a caller that fills the file itself. RemoveStaleTemporaries finds leftovers by the
 * same name pattern. The path helpers join names and refuse those that resolve outside their
 * directory.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/io/Io.h"

namespace engine::io {

namespace {

namespace fs = std::filesystem;

Error SystemError(std::string_view what, const std::string& path, int code) {
    return MakeError(std::string(what) + " " + path + ": " + std::strerror(code));
}

// Closes a descriptor on every path out of a function.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd(fd) {}
    ~FileDescriptor() {
        if (fd >= 0) ::close(fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd; }
    // Closes now and reports the result: a failed close can mean unwritten data.
    int Close() {
        int result = ::close(fd);
        // Stops the destructor from closing the same number again, which by then could belong to
        // another open file.
        fd = -1;
        return result;
    }

private:
    int fd;
};

Result<void> WriteFully(int fd, const std::uint8_t* data, std::size_t size, const std::string& path) {
    while (size > 0) {
        // write may accept fewer bytes than asked: if 4 of 10 are taken, the next round offers the
        // other 6. A call interrupted by a signal before it wrote anything is simply repeated.
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return SystemError("cannot write", path, errno);
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return {};
}

}  // namespace

// Puts one slash at the seam: "a" with "b", "a/" with "b" and "a/" with "/b" all give "a/b". When
// one part is empty the other comes back unchanged, so an absolute name stays absolute.
std::string JoinPath(std::string_view directory, std::string_view name) {
    if (directory.empty()) return std::string(name);
    if (name.empty()) return std::string(directory);
    std::string joined(directory);
    const bool dirEndsWithSlash = joined.back() == '/';
    const bool nameStartsWithSlash = name.front() == '/';
    if (dirEndsWithSlash && nameStartsWithSlash)
        name.remove_prefix(1);
    else if (!dirEndsWithSlash && !nameStartsWithSlash)
        joined += '/';
    joined += name;
    return joined;
}

// Accepts a single path component: the text of the name is checked first, then where it leads on
// disk. The result is the joined path as the caller spelled it, not the resolved one.
Result<std::string> SafeFilePath(std::string_view directory, std::string_view name) {
    auto refuse = [&](std::string_view why) {
        // Cuts the quoted name at its first NUL; without one, find gives npos and substr keeps the
        // whole name.
        return MakeError("refused file name \"" + std::string(name.substr(0, name.find('\0'))) + "\": " + std::string(why));
    };
    if (name.empty()) return refuse("empty");
    if (name == ".") return refuse("names the directory itself");
    if (name.find('\0') != std::string_view::npos) return refuse("contains a NUL");
    if (name.find('/') != std::string_view::npos || name.find('\\') != std::string_view::npos) return refuse("contains a path separator");
    // Matches two dots anywhere, so a name such as "a..b" is refused as well.
    if (name.find("..") != std::string_view::npos) return refuse("contains \"..\"");

    std::string joined = JoinPath(directory, name);
    std::error_code error;
    // weakly_canonical resolves links in the part that exists and normalises the rest, so the
    // directory need not exist yet.
    fs::path base = fs::weakly_canonical(fs::absolute(fs::path(directory), error), error);
    if (error) return refuse("directory cannot be resolved");
    // "dir/" resolves with an empty last element when "dir" does not exist yet.
    if (!base.has_filename() && base != base.root_path()) base = base.parent_path();
    const fs::path resolved = fs::weakly_canonical(fs::absolute(fs::path(joined), error), error);
    if (error) return refuse("path cannot be resolved");
    // Catches a link inside the directory that points elsewhere: its resolved parent differs from
    // base. Links in the directory's own path do no harm, since both sides resolve them alike.
    if (resolved.parent_path() != base) return refuse("resolves outside its directory");
    return joined;
}

// stat follows links, so a link to a regular file counts; any failure, including a denied lookup,
// gives false.
bool FileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool DirectoryExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

Result<std::vector<std::uint8_t>> ReadAllBytes(const std::string& path) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return SystemError("cannot open", path, errno);
    struct stat info {};
    // Asks about the open descriptor rather than the path, so the type and size belong to the file
    // being read even if the path is replaced meanwhile.
    if (::fstat(file.Get(), &info) != 0) return SystemError("cannot read", path, errno);
    if (!S_ISREG(info.st_mode)) return MakeError("cannot read " + path + ": not a regular file");

    std::vector<std::uint8_t> bytes;
    try {
        // Read straight into the result, sized from the file, and to the end rather than trusting
        // the size: the file may grow or shrink meanwhile.
        bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
        std::size_t filled = 0;
        for (;;) {
            // The extra byte leaves room for the read that reports the end: a 100-byte file gets a
            // 101-byte buffer, the first read can fill 100 and the next returns 0 without growing
            // it. It also keeps the size above zero, which the doubling needs.
            if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
            ssize_t got = ::read(file.Get(), bytes.data() + filled, bytes.size() - filled);
            if (got < 0) {
                if (errno == EINTR) continue;
                return SystemError("cannot read", path, errno);
            }
            if (got == 0) break;
            filled += static_cast<std::size_t>(got);
        }
        bytes.resize(filled);
    } catch (const std::bad_alloc&) {
        return MakeError("cannot read " + path + ": out of memory");
    }
    return bytes;
}

Result<std::string> ReadAllText(const std::string& path) {
    auto bytes = ReadAllBytes(path);
    if (!bytes) return bytes.GetError();
    return std::string(bytes->begin(), bytes->end());
}

namespace {

constexpr std::string_view TEMPORARY_MARK = ".tmp-";
constexpr std::size_t TEMPORARY_TOKEN = 6;  // the XXXXXX of mkostemp

// A bare file name has no parent; "." keeps the later open of the directory from getting an empty
// path.
fs::path DirectoryOf(const fs::path& target) { return target.has_parent_path() ? target.parent_path() : fs::path("."); }

// Temporary files sit beside their target so that the rename stays on one file system:
// ".<name>.tmp-XXXXXX".
std::string TemporaryPattern(const fs::path& target) {
    // "a/b.json" gives "a/.b.json.tmp-XXXXXX". mkostemp needs the six X at the very end and
    // overwrites them in place.
    std::string name(1, '.');
    name += target.filename().string();
    name += TEMPORARY_MARK;
    name += "XXXXXX";
    return (DirectoryOf(target) / name).string();
}

// Renames a flushed temporary file over `path`, then makes the rename itself durable. The new
// file is in place once the rename succeeds, so a failed flush of the directory is not reported:
// readers see the complete new file either way.
Result<void> RenameIntoPlace(const std::string& tempPath, const std::string& path) {
    if (::rename(tempPath.c_str(), path.c_str()) != 0) return SystemError("cannot replace", path, errno);
    FileDescriptor dir(::open(DirectoryOf(fs::path(path)).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.Get() >= 0) ::fsync(dir.Get());
    return {};
}

}  // namespace

// Creates an empty file and closes it again on return. The caller then owns it by name: it fills
// the file and passes it to CommitTemporary, or deletes it.
Result<std::string> MakeTemporaryBeside(const std::string& path) {
    const fs::path target(path);
    if (!target.has_filename()) return MakeError("cannot write " + path + ": not a file path");
    std::string tempPath = TemporaryPattern(target);
    FileDescriptor file(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (file.Get() < 0) return SystemError("cannot write", path, errno);
    return tempPath;
}

Result<void> CommitTemporary(const std::string& tempPath, const std::string& path) {
    // The Error argument is built before this runs, so errno is read before unlink can change it.
    auto fail = [&](Error error) {
        ::unlink(tempPath.c_str());
        return error;
    };
    // The caller must have written out its own buffers by now. fsync works on the file, not on
    // what one descriptor wrote, so a read-only descriptor is enough.
    FileDescriptor file(::open(tempPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) return fail(SystemError("cannot open", tempPath, errno));
    // mkostemp creates the file readable by its owner alone; this gives the final file its usual
    // mode, whatever the umask.
    if (::fchmod(file.Get(), 0644) != 0) return fail(SystemError("cannot write", path, errno));
    if (::fsync(file.Get()) != 0) return fail(SystemError("cannot flush", path, errno));
    if (file.Close() != 0) return fail(SystemError("cannot write", path, errno));
    if (auto renamed = RenameIntoPlace(tempPath, path); !renamed) return fail(renamed.GetError());
    return {};
}

// Returns how many files were deleted, 0 if the directory cannot be opened. A temporary still
// being filled matches too, so call this when no write is under way there.
int RemoveStaleTemporaries(const std::string& directory) {
    std::error_code error;
    int removed = 0;
    for (fs::directory_iterator it(directory, error), end; !error && it != end; it.increment(error)) {
        const std::string name = it->path().filename().string();
        // The last mark counts, since the target's own name may contain one. For ".b.tmp-a1B2c3",
        // 13 characters with the mark at 2 leave 13 - 2 - 5 = 6, the token's length.
        const std::size_t mark = name.rfind(TEMPORARY_MARK);
        if (name.size() < 2 || name.front() != '.' || mark == std::string::npos ||
            name.size() - mark - TEMPORARY_MARK.size() != TEMPORARY_TOKEN)
            continue;
        // Kept apart from the loop's error, so one entry that cannot be examined or removed does
        // not end the scan.
        std::error_code kind;
        if (!it->is_regular_file(kind)) continue;
        if (fs::remove(it->path(), kind)) ++removed;
    }
    return removed;
}

Result<void> WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
    const fs::path target(path);
    if (!target.has_filename()) return MakeError("cannot write " + path + ": not a file path");

    std::string tempPath = TemporaryPattern(target);
    FileDescriptor file(::mkostemp(tempPath.data(), O_CLOEXEC));
    if (file.Get() < 0) return SystemError("cannot write", path, errno);

    auto fail = [&](Error error) {
        ::unlink(tempPath.c_str());
        return error;
    };
    if (auto written = WriteFully(file.Get(), bytes.data(), bytes.size(), path); !written) return fail(written.GetError());
    if (::fchmod(file.Get(), 0644) != 0) return fail(SystemError("cannot write", path, errno));
    // The data must reach the disk before the rename; otherwise a crash could leave the target's
    // name on an incomplete file. Until the rename, a failure leaves the old target untouched.
    if (::fsync(file.Get()) != 0) return fail(SystemError("cannot flush", path, errno));
    if (file.Close() != 0) return fail(SystemError("cannot write", path, errno));
    if (auto renamed = RenameIntoPlace(tempPath, path); !renamed) return fail(renamed.GetError());
    return {};
}

Result<void> WriteAllText(const std::string& path, std::string_view text) {
    return WriteAllBytes(path, {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

Result<void> MakeDirectories(const std::string& path) {
    if (path.empty()) return MakeError("cannot create a directory with an empty path");
    std::error_code error;
    fs::create_directories(fs::path(path), error);
    if (error) return MakeError("cannot create directory " + path + ": " + error.message());
    // create_directories reports no error for a directory that already exists, so success is
    // judged by what is at the path now.
    if (!DirectoryExists(path)) return MakeError("cannot create directory " + path + ": not a directory");
    return {};
}

}  // namespace engine::io
