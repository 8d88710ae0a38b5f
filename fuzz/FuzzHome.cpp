#include "FuzzHome.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace fuzzhome {

namespace fs = std::filesystem;

const Home& Get() {
    // Never destroyed: the folder is removed at exit, after the last input.
    static const Home* home = [] {
        auto* made = new Home;
        Home& h = *made;
        std::string pattern = (fs::temp_directory_path() / "orvex-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        h.dir = pattern;
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(Get().dir, ignored);
        });

        std::ifstream in(fs::path(ORVEX_SOURCE_DIR) / "config/development.json");
        std::stringstream text;
        text << in.rdbuf();
        // Port 9 on loopback: nothing listens, every request fails at once.
        const std::string closed = std::regex_replace(text.str(), std::regex(":18443"), ":9");
        h.configFile = (fs::path(h.dir) / "config.json").string();
        std::ofstream(h.configFile) << closed;
        h.resourceDir = (fs::path(ORVEX_SOURCE_DIR) / "module/resources").string();
        return made;
    }();
    return *home;
}

}  // namespace fuzzhome
