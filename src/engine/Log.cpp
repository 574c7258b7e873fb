/*
 * Sends each engine log message to one of two places: the captures currently alive or, when there
 * are none and the echo settings allow it, stderr as a single tagged line. Debug::Log, LogWarning
 * and LogError all funnel into Write, which works on the shared LogState under its mutex. A
 * LogCapture adds itself to that state on construction and removes itself on destruction.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace engine {
namespace {

struct LogState {
    // Guards the fields below and also the entries_ of every registered capture.
    std::mutex mutex;
    bool echo = true;
    bool verbose = false;
    // Not owned: each pointer is valid because the capture's destructor erases it under the mutex.
    std::vector<LogCapture*> captures;
};

// Built on first use so that code running during static initialisation can log.
LogState& State() {
    static LogState state;
    return state;
}

}  // namespace

std::string_view ToString(LogLevel level) {
    switch (level) {
        case LogLevel::Info:
            return "info";
        case LogLevel::Warning:
            return "warning";
        case LogLevel::Error:
            return "error";
    }
    return "unknown";
}

void Debug::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (!state.captures.empty()) {
        for (LogCapture* capture : state.captures) {
            // Record takes no lock of its own; the mutex is already held here and is not
            // recursive.
            capture->Record(level, message);
        }
        return;
    }
    if (!state.echo || (level == LogLevel::Info && !state.verbose)) {
        return;
    }
    // One write per line so that lines from different threads never interleave.
    std::string line;
    // The longest tag, "[warning] ", plus the newline takes 11 characters, so 12 spares a
    // reallocation.
    line.reserve(message.size() + 12);
    line += '[';
    line += ToString(level);
    line += "] ";
    line += message;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

void Debug::Log(std::string_view message) { Write(LogLevel::Info, message); }
void Debug::LogWarning(std::string_view message) { Write(LogLevel::Warning, message); }
void Debug::LogError(std::string_view message) { Write(LogLevel::Error, message); }

void Debug::SetEcho(bool toStderr) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = toStderr;
}

void Debug::SetVerbose(bool verbose) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.verbose = verbose;
}

LogCapture::LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.captures.push_back(this);
}

LogCapture::~LogCapture() {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    std::erase(state.captures, this);
}

void LogCapture::Record(LogLevel level, std::string_view message) {
    entries_.push_back(LogEntry{level, std::string(message)});
}

const std::vector<LogEntry>& LogCapture::entries() const { return entries_; }

// Takes no lock, because Count locks the same mutex and a second lock would deadlock.
bool LogCapture::Contains(std::string_view exactMessage) const { return Count(exactMessage) > 0; }

bool LogCapture::Contains(LogLevel level, std::string_view exactMessage) const {
    std::lock_guard lock(State().mutex);
    return std::any_of(entries_.begin(), entries_.end(), [&](const LogEntry& entry) {
        return entry.level == level && entry.message == exactMessage;
    });
}

size_t LogCapture::Count(std::string_view exactMessage) const {
    std::lock_guard lock(State().mutex);
    return static_cast<size_t>(std::count_if(entries_.begin(), entries_.end(), [&](const LogEntry& entry) {
        return entry.message == exactMessage;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(State().mutex);
    entries_.clear();
}

}  // namespace engine
