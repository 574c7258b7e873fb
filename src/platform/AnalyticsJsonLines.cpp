/*
 * Writes events as JSON, one per line, to a file that is moved aside when it grows too large.
 * LogEvent builds the document, and JsonLinesFile::Append serialises it, opens the file, moves it
 * if needed, writes and closes. The file is opened afresh for each line, so no descriptor is held
 * between events. A mutex keeps the threads that share one JsonLinesFile from mixing these steps.
 */
#include "platform/AnalyticsJsonLines.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <fmt/format.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include "engine/Clock.h"

namespace platform {
namespace {

// Closes the descriptor on every way out of Append.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    // Append needs this to put the reopened file in the same variable; the source gives up its
    // descriptor, so it is closed once.
    FileDescriptor& operator=(FileDescriptor&& other) noexcept {
        if (this != &other) {
            if (fd_ >= 0) ::close(fd_);
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    int get() const { return fd_; }
    // A failed close can mean the data never reached the disk (network file systems).
    int Close() {
        const int rc = ::close(fd_);
        // Cleared even when close failed, so the destructor does not close a number that may by
        // then belong to another file.
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

}  // namespace

JsonLinesFile::JsonLinesFile(std::filesystem::path file, std::uintmax_t maxBytes)
    : file_(std::move(file)), maxBytes_(maxBytes) {}

std::filesystem::path JsonLinesFile::previousPath() const {
    std::filesystem::path previous = file_;
    previous += ".1";
    return previous;
}

std::string JsonLinesFile::Serialise(const nlohmann::ordered_json& document) {
    // Indent -1 keeps the document on one line, and line breaks inside strings are escaped, so the
    // newline Append adds is the only one.
    return document.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesFile::Append(const nlohmann::ordered_json& document) {
    std::string line = Serialise(document);
    line += '\n';

    std::lock_guard lock(mutex_);
    const auto openFile = [this] {
        // O_APPEND puts each line at the end even when another process (or a second game
        // window) appends to the same file.
        const int fd = ::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) {
            throw std::runtime_error(fmt::format("Cannot open {}: {}", file_.string(), std::strerror(errno)));
        }
        return fd;
    };
    FileDescriptor fd(openFile());
    struct stat status {};
    // An empty file is never moved, so a line longer than the limit still gets written. With a
    // limit of 100 and 90 bytes in the file, a 10-byte line fits and an 11-byte one moves the
    // file; the newline counts.
    if (::fstat(fd.get(), &status) == 0 && status.st_size > 0 &&
        static_cast<std::uintmax_t>(status.st_size) + line.size() > maxBytes_) {
        // Another writer may have moved it already; then the line goes to the file that took
        // its place, which is what a rename of ours would have given too.
        if (::rename(file_.c_str(), previousPath().c_str()) != 0 && errno != ENOENT) {
            throw std::runtime_error(fmt::format("Cannot move {} to {}: {}", file_.string(),
                                                 previousPath().string(), std::strerror(errno)));
        }
        // The old descriptor still points at the moved file, so the path has to be opened again to
        // reach the new one.
        fd.Close();
        fd = FileDescriptor(openFile());
    }
    size_t written = 0;
    // A write may take only part of the line; the loop goes on from the first byte not yet written
    // and repeats a call interrupted by a signal.
    while (written < line.size()) {
        const ssize_t rc = ::write(fd.get(), line.data() + written, line.size() - written);
        if (rc < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error(fmt::format("Cannot write to {}: {}", file_.string(), std::strerror(errno)));
        }
        written += static_cast<size_t>(rc);
    }
    if (fd.Close() != 0) {
        throw std::runtime_error(fmt::format("Cannot write to {}: {}", file_.string(), std::strerror(errno)));
    }
}

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file, std::uintmax_t maxBytes)
    : file_(std::move(file), maxBytes) {}

nlohmann::ordered_json JsonLinesAnalytics::ToJson(const AnalyticsParameter& parameter) {
    nlohmann::ordered_json entry;
    entry["name"] = parameter.name;
    entry["kind"] = parameter.kind();
    // The value keeps its JSON type, text or number; a NaN or infinite double is dumped as null.
    std::visit([&](const auto& value) { entry["value"] = value; }, parameter.value);
    return entry;
}

void JsonLinesAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
    nlohmann::ordered_json event;
    event["name"] = name;
    event["params"] = nlohmann::ordered_json::array();
    for (const AnalyticsParameter& parameter : parameters) {
        event["params"].push_back(ToJson(parameter));
    }
    event["time"] = engine::Clock::FormatIso8601(engine::Clock::UtcNow());
    // Callers get a file failure as AnalyticsError, with the event's name in front of the cause.
    try {
        file_.Append(event);
    } catch (const std::runtime_error& error) {
        throw AnalyticsError(fmt::format("Analytics event {} not logged: {}", name, error.what()));
    }
}

}  // namespace platform
