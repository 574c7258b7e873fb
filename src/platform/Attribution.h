#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

// The values of an attribution event, text to text. The service treats them as a
// map; they are kept in the order given so that its log reads like the call.
using AttributionValues = std::vector<std::pair<std::string, std::string>>;

class AttributionError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The attribution service's send-event operation. Throws AttributionError (or what
// the transport throws) when the event could not be handed over.
class IAttributionService {
public:
    virtual ~IAttributionService() = default;
    virtual void SendEvent(std::string_view name, const AttributionValues& values) = 0;
};

// The service in use. Until something else is installed it is the JSON-lines file
// "attribution.jsonl" in the save folder, opened on first use.
class Attribution {
public:
    static std::shared_ptr<IAttributionService> Service();
    // Null restores the default file.
    static void Use(std::shared_ptr<IAttributionService> service);
    static void UseDefault();

    static constexpr std::string_view kFileName = "attribution.jsonl";
};

}  // namespace platform
