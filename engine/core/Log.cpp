// Process-wide log sink: file, stderr echo and live captures, guarded by one mutex.
#include "engine/core/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iostream>
#include <mutex>
#include <system_error>

namespace engine {

namespace {
// Passes each log line to the places that want it: an open file, stderr, the live captures and a
// short history. The Log functions for writing all end in logDeliver, which does this under the
// one mutex that also guards the settings and the captures' lines. The mutex is not recursive, so
// code that holds it must not write a log line.
struct LogState {
    std::mutex mutex;
    std::ofstream file;
    std::string fileError; // why the last write to the file failed
    bool echoWarnings = true;
    bool echoVerbose = false;
    int errors = 0;
    // Not owned. A capture adds itself when constructed and removes itself when destroyed, so the
    // pointers here stay valid.
    std::vector<LogCapture*> captures;
    std::deque<LogLine> recent; // the last kRecentLines lines
};

LogState& state() {
    static LogState s;
    return s;
}

const char* prefix(LogLevel level) {
    switch (level) {
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
    default: return "";
    }
}
} // namespace

void logDeliver(LogLevel level, std::string_view text) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (level == LogLevel::Error) ++s.errors;
    if (s.file.is_open()) {
        // Cleared first so that a leftover value from an earlier call is not reported as the cause
        // of this failure.
        errno = 0;
        s.file << prefix(level) << text << '\n';
        // Flushing each line brings a write error to light on the line that caused it.
        s.file.flush();
        if (!s.file) {
            s.fileError = errno ? std::generic_category().message(errno) : "write failed";
            // With the file closed, later lines skip this block and fileError keeps the first
            // reason.
            s.file.close();
        }
    }
    // Verbose overrides the warnings switch. With the defaults, debug lines are not echoed.
    if (s.echoVerbose || (s.echoWarnings && level != LogLevel::Debug)) {
        std::cerr << prefix(level) << text << '\n';
    }
    // Captures and history store the text without its prefix, and do so even when the line is not
    // echoed.
    for (LogCapture* c : s.captures) c->lines_.push_back({level, std::string(text)});
    s.recent.push_back({level, std::string(text)});
    if (s.recent.size() > Log::kRecentLines) s.recent.pop_front();
}

namespace Log {
void debug(std::string_view text) { logDeliver(LogLevel::Debug, text); }
void warning(std::string_view text) { logDeliver(LogLevel::Warning, text); }
void error(std::string_view text) { logDeliver(LogLevel::Error, text); }
void write(LogLevel level, std::string_view text) { logDeliver(level, text); }

// Returns a copy, so the caller can read it after the lock is released.
std::vector<LogLine> recentLines() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return {s.recent.begin(), s.recent.end()};
}

bool openFile(const std::string& path) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    if (path.empty()) {
        s.file.close();
        s.fileError.clear();
        return true;
    }
    // Opened as a separate stream, so that a failure leaves the current file in use.
    std::ofstream f(path, std::ios::trunc);
    if (!f) return false;
    s.file = std::move(f);
    s.fileError.clear();
    return true;
}

std::string fileError() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.fileError;
}

void setEcho(bool warnings, bool verbose) {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.echoWarnings = warnings;
    s.echoVerbose = verbose;
}

int errorCount() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    return s.errors;
}
} // namespace Log

LogCapture::LogCapture() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    s.captures.push_back(this);
}

// Taking the lock means no line is being delivered to this capture while it is removed.
LogCapture::~LogCapture() {
    LogState& s = state();
    std::lock_guard lock(s.mutex);
    std::erase(s.captures, this);
}

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(state().mutex);
    return lines_;
}

std::vector<std::string> LogCapture::texts() const {
    std::lock_guard lock(state().mutex);
    std::vector<std::string> out;
    out.reserve(lines_.size());
    for (const auto& l : lines_) out.push_back(l.text);
    return out;
}

// Compares the text without the "warning: " or "error: " prefix.
bool LogCapture::contains(std::string_view text) const {
    std::lock_guard lock(state().mutex);
    return std::any_of(lines_.begin(), lines_.end(), [&](const LogLine& l) { return l.text == text; });
}

bool LogCapture::containsPart(std::string_view part) const {
    std::lock_guard lock(state().mutex);
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const LogLine& l) { return l.text.find(part) != std::string::npos; });
}

void LogCapture::clear() {
    std::lock_guard lock(state().mutex);
    lines_.clear();
}

} // namespace engine
