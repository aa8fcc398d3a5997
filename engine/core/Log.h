// The engine's debug log: one process-wide sink that writes plain text lines, optionally to a
// file, and lets tests capture the lines written while a capture is alive.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Debug, Warning, Error };

struct LogLine {
    LogLevel level;
    std::string text;
};

namespace Log {

// Debug lines are written as they are; warnings and errors get a "warning: " / "error: " prefix
// in the file and on stderr so a person can grep a run for problems.
void debug(std::string_view text);
void warning(std::string_view text);
void error(std::string_view text);
void write(LogLevel level, std::string_view text);

// The last lines written (at most kRecentLines), oldest first; thread-safe.
inline constexpr std::size_t kRecentLines = 200;
std::vector<LogLine> recentLines();

// Sends every following line to PATH (truncated first). Returns false and leaves the current
// file in place if PATH cannot be opened. An empty path closes the file.
bool openFile(const std::string& path);
// Why a line could not be written to the file opened last ("" while every line was): after a
// failed write (a full device) the file is closed, and the following lines go to the echo and
// the captures only.
std::string fileError();
// Echo lines to stderr: warnings and errors by default, everything when verbose.
void setEcho(bool warnings, bool verbose);

// Thread-safe: lines may come from worker threads (HTTP, service call-backs).
// Number of error lines written since start (or the last reset), for exit summaries.
int errorCount();

} // namespace Log

// Records every line written while it lives. Captures nest; each sees every line.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts() const;
    bool contains(std::string_view text) const;     // a whole line equal to text
    bool containsPart(std::string_view part) const; // a line containing part
    void clear();

private:
    friend void logDeliver(LogLevel, std::string_view);
    std::vector<LogLine> lines_;
};

} // namespace engine
