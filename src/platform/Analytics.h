#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace platform {

// One named value of an analytics event. The game sends text and 64-bit integers;
// doubles are accepted because the analytics service's own API takes them too.
struct AnalyticsParameter {
    using Value = std::variant<std::string, std::int64_t, double>;

    std::string name;
    Value value;

    static AnalyticsParameter Text(std::string name, std::string value);
    static AnalyticsParameter Long(std::string name, std::int64_t value);
    static AnalyticsParameter Double(std::string name, double value);

    // "string", "long" or "double": how the value travels to the service.
    std::string_view kind() const;

    friend bool operator==(const AnalyticsParameter&, const AnalyticsParameter&) = default;
};

class AnalyticsError : public std::runtime_error {
public:
    using runtime_error::runtime_error;
};

// The analytics service's log-event operation. Throws AnalyticsError (or whatever the
// transport throws) when the event could not be handed over.
class IAnalyticsService {
public:
    virtual ~IAnalyticsService() = default;
    virtual void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) = 0;
};

// The service in use. Until something else is installed it is the JSON-lines file
// "analytics.jsonl" in the save folder, opened on first use.
class Analytics {
public:
    static std::shared_ptr<IAnalyticsService> Service();
    // Installs a service (a fake in tests, another back end in the app); null restores
    // the default file.
    static void Use(std::shared_ptr<IAnalyticsService> service);
    static void UseDefault();

    static constexpr std::string_view kFileName = "analytics.jsonl";
};

}  // namespace platform
