/*
 * Keeps the newest log lines in a bounded queue, hands each line to the sink when one is set, and
 * searches the queue for text.
 */
#include "engine/core/Log.h"

namespace engine {

const char* LogLevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Info: return "info";
        case LogLevel::Warning: return "warning";
        case LogLevel::Error: return "error";
    }
    return "info";
}

void Log::Write(LogLevel level, const std::string& text) {
    recent.push_back({level, text});
    // A line dropped here can no longer be found by Contains.
    if (recent.size() > RECENT_LINES) recent.pop_front();
    if (sink) sink(level, text);
}

bool Log::Contains(const std::string& fragment) const {
    for (const auto& line : recent)
        if (line.text.find(fragment) != std::string::npos) return true;
    return false;
}

}  // namespace engine
