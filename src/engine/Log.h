#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The engine's debug log. It is for developers and testers only: nothing written
// here ever reaches the player's screen.
enum class LogLevel { Info, Warning, Error };

struct LogEntry {
    LogLevel level;
    std::string message;
};

class Debug {
public:
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);

    // Echo to stderr is on by default for warnings and errors; information lines are
    // echoed only when verbose. SetEcho(false) silences the echo entirely.
    static void SetEcho(bool toStderr);
    static void SetVerbose(bool verbose);

private:
    static void Write(LogLevel level, std::string_view message);
};

// While a capture is alive every entry is recorded in it and nothing is echoed, so
// tests can assert on the exact messages the game writes. Captures may nest; each one
// sees every entry written during its own lifetime. All members may be called while
// other threads log, except that the reference from entries() must only be read
// when no other thread is logging.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<LogEntry>& entries() const;
    bool Contains(std::string_view exactMessage) const;
    bool Contains(LogLevel level, std::string_view exactMessage) const;
    size_t Count(std::string_view exactMessage) const;
    void Clear();

private:
    friend class Debug;
    void Record(LogLevel level, std::string_view message);

    std::vector<LogEntry> entries_;
};

std::string_view ToString(LogLevel level);

}  // namespace engine
