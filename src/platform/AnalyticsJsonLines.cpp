#include "platform/AnalyticsJsonLines.h"

#include <fcntl.h>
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
    int get() const { return fd_; }
    // A failed close can mean the data never reached the disk (network file systems).
    int Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc;
    }

private:
    int fd_;
};

}  // namespace

JsonLinesFile::JsonLinesFile(std::filesystem::path file) : file_(std::move(file)) {}

std::string JsonLinesFile::Serialise(const nlohmann::ordered_json& document) {
    return document.dump(-1, ' ', true, nlohmann::ordered_json::error_handler_t::replace);
}

void JsonLinesFile::Append(const nlohmann::ordered_json& document) {
    std::string line = Serialise(document);
    line += '\n';

    std::lock_guard lock(mutex_);
    // O_APPEND puts each line at the end even when another process (or a second game
    // window) appends to the same file.
    FileDescriptor fd(::open(file_.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    if (fd.get() < 0) {
        throw std::runtime_error(fmt::format("Cannot open {}: {}", file_.string(), std::strerror(errno)));
    }
    size_t written = 0;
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

JsonLinesAnalytics::JsonLinesAnalytics(std::filesystem::path file) : file_(std::move(file)) {}

nlohmann::ordered_json JsonLinesAnalytics::ToJson(const AnalyticsParameter& parameter) {
    nlohmann::ordered_json entry;
    entry["name"] = parameter.name;
    entry["kind"] = parameter.kind();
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
    try {
        file_.Append(event);
    } catch (const std::runtime_error& error) {
        throw AnalyticsError(fmt::format("Analytics event {} not logged: {}", name, error.what()));
    }
}

}  // namespace platform
