#include "platform/AttributionJsonLines.h"

#include <fmt/format.h>

#include <utility>

#include "engine/Clock.h"

namespace platform {

JsonLinesAttribution::JsonLinesAttribution(std::filesystem::path file, std::uintmax_t maxBytes)
    : file_(std::move(file), maxBytes) {}

void JsonLinesAttribution::SendEvent(std::string_view name, const AttributionValues& values) {
    nlohmann::ordered_json event;
    event["name"] = name;
    event["values"] = nlohmann::ordered_json::object();
    for (const auto& [key, value] : values) {
        // A map on the service's side: a repeated key keeps its last value there too.
        event["values"][key] = value;
    }
    event["time"] = engine::Clock::FormatIso8601(engine::Clock::UtcNow());
    try {
        file_.Append(event);
    } catch (const std::runtime_error& error) {
        throw AttributionError(fmt::format("Attribution event {} not sent: {}", name, error.what()));
    }
}

}  // namespace platform
