#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <span>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/Analytics.h"

namespace platform {

// Appends one JSON document per line to a file, so a studio can read the events with
// any JSON tool and a torn last line (a kill mid-write) spoils nothing before it.
// Every line is plain ASCII: quotes, control characters and non-ASCII text are
// escaped, and bytes that are not UTF-8 become U+FFFD instead of losing the event.
//
// The file is kept to a size: a line that would take it past maxBytes first moves the
// file to "<name>.1" (replacing the one kept there before) and starts a new one, so at
// most two files of about maxBytes each stay on the device. Lines are never split.
class JsonLinesFile {
public:
    // 8 MiB: months of a player's events, a trifle on any device.
    static constexpr std::uintmax_t kDefaultMaxBytes = 8u << 20;

    explicit JsonLinesFile(std::filesystem::path file, std::uintmax_t maxBytes = kDefaultMaxBytes);

    // Throws std::runtime_error naming the file when the line could not be written;
    // the file then holds no part of it unless the disk failed mid-write.
    void Append(const nlohmann::ordered_json& document);

    const std::filesystem::path& path() const { return file_; }
    // Where the previous file is kept: the path with ".1" added.
    std::filesystem::path previousPath() const;

    static std::string Serialise(const nlohmann::ordered_json& document);

private:
    std::filesystem::path file_;
    std::uintmax_t maxBytes_;
    std::mutex mutex_;
};

// The local analytics service: one line per event,
//   {"name":"LevelStart","params":[{"name":"level_id","kind":"string","value":"3"},...],
//    "time":"2027-01-02T00:01:00Z"}
// with the parameters in the order they were given and "time" the UTC moment the
// service received the event (an event sent from the offline queue keeps its own
// "timeStamp" parameter, so both moments can be read).
class JsonLinesAnalytics : public IAnalyticsService {
public:
    explicit JsonLinesAnalytics(std::filesystem::path file,
                                std::uintmax_t maxBytes = JsonLinesFile::kDefaultMaxBytes);
    void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;

    const std::filesystem::path& path() const { return file_.path(); }

    static nlohmann::ordered_json ToJson(const AnalyticsParameter& parameter);

private:
    JsonLinesFile file_;
};

}  // namespace platform
