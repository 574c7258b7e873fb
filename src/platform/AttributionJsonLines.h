#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "platform/AnalyticsJsonLines.h"
#include "platform/Attribution.h"

namespace platform {

// The local attribution service: one line per event,
//   {"name":"af_level_achieved","values":{"af_param_1":"1",...},"time":"2027-01-02T00:01:00Z"}
// with the values in the order given and "time" the UTC moment of sending.
class JsonLinesAttribution : public IAttributionService {
public:
    explicit JsonLinesAttribution(std::filesystem::path file,
                                  std::uintmax_t maxBytes = JsonLinesFile::kDefaultMaxBytes);
    void SendEvent(std::string_view name, const AttributionValues& values) override;

    const std::filesystem::path& path() const { return file_.path(); }

private:
    JsonLinesFile file_;
};

}  // namespace platform
