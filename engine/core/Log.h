#pragma once
// The engine log: every line the module writes for developers, with its level.

#include <deque>
#include <functional>
#include <string>

namespace engine {

enum class LogLevel { Info, Warning, Error };

const char* LogLevelName(LogLevel level);

class Log {
public:
    using Sink = std::function<void(LogLevel, const std::string&)>;

    void Info(const std::string& text) { Write(LogLevel::Info, text); }
    void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
    void Error(const std::string& text) { Write(LogLevel::Error, text); }
    void Write(LogLevel level, const std::string& text);

    // Every line also goes to the sink (the host app's console, the player's log file).
    void SetSink(Sink sink) { this->sink = std::move(sink); }

    struct Line {
        LogLevel level;
        std::string text;
    };
    // The most recent lines (at most RECENT_LINES), oldest first; for diagnostics and tests.
    const std::deque<Line>& Recent() const { return recent; }
    bool Contains(const std::string& fragment) const;
    static constexpr size_t RECENT_LINES = 4000;

private:
    Sink sink;
    std::deque<Line> recent;
};

}  // namespace engine
