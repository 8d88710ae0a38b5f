/*
 * Reads the tab-separated resource list into Resource values and derives their pixel sizes and
 * file names. LoadNameList passes a file's whole text to ParseNameList, which walks it line by
 * line, splits a line into fields and checks kind, name, size and look in that order. The first
 * bad line ends the parse with an error naming the origin and line, so a caller gets the complete
 * list in file order or nothing.
 */
#include "tools/resources/NameList.h"

#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

namespace resgen {

namespace {

// Empty fields are kept, so that the field count stays meaningful: two tabs in a row give an empty
// field between them, and a line without tabs gives one field.
std::vector<std::string> SplitTabs(std::string_view line) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos) break;
        start = tab + 1;
    }
    return fields;
}

std::vector<std::string> SplitWords(std::string_view text) {
    std::vector<std::string> words;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Accepts a finite number above zero that fills the whole text: "0", "-2", "3x" and "1e99" are
// refused. On failure out keeps its old value.
bool ParseNumber(std::string_view text, float& out) {
    if (text.empty()) return false;
    std::string s(text);
    char* end = nullptr;
    const float v = std::strtof(s.c_str(), &end);
    if (end != s.c_str() + s.size() || !std::isfinite(v) || v <= 0) return false;
    out = v;
    return true;
}

// Checks the name part by part between slashes. "a//b" and "a/../b" are refused, while dots inside
// a longer part, as in "a..b", are allowed.
bool SafeName(std::string_view name) {
    if (name.empty() || name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t slash = name.find('/', start);
        const std::string_view part = name.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return true;
}

}  // namespace

// Rounding matters, because a float product may fall just below a whole number and a plain cast
// would then lose a pixel. 36 * 3 gives 108.
int Resource::PixelWidth() const { return int(std::lround(width * scale)); }
int Resource::PixelHeight() const { return int(std::lround(height * scale)); }
std::string Resource::FileName() const { return name + (kind == Kind::Picture ? ".png" : ".mp3"); }

engine::Result<std::vector<Resource>> ParseNameList(std::string_view text, std::string_view origin) {
    std::vector<Resource> list;
    std::set<std::string> seen;
    int lineNumber = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        // Counted before blank and comment lines are skipped, so that messages give the line
        // number an editor shows.
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        auto fail = [&](const std::string& why) {
            return engine::MakeError(std::string(origin) + ":" + std::to_string(lineNumber) + ": " + why);
        };
        const std::vector<std::string> fields = SplitTabs(line);
        if (fields.size() < 4 || fields.size() > 5) return fail("expected kind, name, size, look and use, tab-separated");
        Resource r;
        r.line = lineNumber;
        if (fields[0] == "picture")
            r.kind = Kind::Picture;
        else if (fields[0] == "sound")
            r.kind = Kind::Sound;
        else
            return fail("unknown kind \"" + fields[0] + "\"");
        r.name = fields[1];
        if (!SafeName(r.name)) return fail("name \"" + r.name + "\" would leave the resource folder");
        // The file name is the key, so a picture and a sound may share a name, since their endings
        // differ.
        if (!seen.insert(r.FileName()).second) return fail("\"" + r.name + "\" is listed twice");
        const std::string& size = fields[2];
        if (r.kind == Kind::Picture) {
            const std::size_t x = size.find('x');
            const std::size_t at = size.find('@');
            // The test at < x has to come before the substrings: at - x - 1 is unsigned and would
            // wrap round to a huge length. "36x24@3" gives width 36, height 24 and scale 3.
            if (x == std::string::npos || at == std::string::npos || at < x || !ParseNumber(std::string_view(size).substr(0, x), r.width) ||
                !ParseNumber(std::string_view(size).substr(x + 1, at - x - 1), r.height) ||
                !ParseNumber(std::string_view(size).substr(at + 1), r.scale)) {
                return fail("picture size \"" + size + "\" is not WxH@S");
            }
        } else {
            if (size.size() < 2 || size.back() != 's' || !ParseNumber(std::string_view(size).substr(0, size.size() - 1), r.seconds)) {
                return fail("sound length \"" + size + "\" is not <seconds>s");
            }
        }
        std::vector<std::string> words = SplitWords(fields[3]);
        if (words.empty()) return fail("no look given");
        r.look = words.front();
        r.lookArgs.assign(words.begin() + 1, words.end());
        if (fields.size() == 5) r.use = fields[4];
        list.push_back(std::move(r));
    }
    if (list.empty()) return engine::MakeError(std::string(origin) + ": no resources listed");
    return list;
}

engine::Result<std::vector<Resource>> LoadNameList(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return engine::MakeError("cannot read " + path);
    std::ostringstream text;
    text << in.rdbuf();
    return ParseNameList(text.str(), path);
}

}  // namespace resgen
