/*
 * Keeps one process-wide analytics service behind a mutex and builds the typed parameters that
 * events carry. An empty slot means the default: Service fills it with the JSON-lines file when
 * next asked, so UseDefault only has to empty it.
 */
#include "platform/Analytics.h"

#include <mutex>
#include <utility>

#include "engine/Paths.h"
#include "platform/AnalyticsJsonLines.h"

namespace platform {
namespace {

struct AnalyticsSlot {
    std::mutex mutex;
    std::shared_ptr<IAnalyticsService> service;
};

AnalyticsSlot& Slot() {
    static AnalyticsSlot slot;
    return slot;
}

}  // namespace

AnalyticsParameter AnalyticsParameter::Text(std::string name, std::string value) {
    return {std::move(name), Value{std::in_place_type<std::string>, std::move(value)}};
}

AnalyticsParameter AnalyticsParameter::Long(std::string name, std::int64_t value) {
    return {std::move(name), Value{std::in_place_type<std::int64_t>, value}};
}

AnalyticsParameter AnalyticsParameter::Double(std::string name, double value) {
    return {std::move(name), Value{std::in_place_type<double>, value}};
}

// Follows the order of the alternatives in Value; reordering the variant would mislabel
// parameters.
std::string_view AnalyticsParameter::kind() const {
    switch (value.index()) {
        case 0:
            return "string";
        case 1:
            return "long";
        default:
            return "double";
    }
}

// Creation happens under the lock, so two first callers share one service. The returned shared_ptr
// keeps it alive for the caller even if Use replaces it meanwhile.
std::shared_ptr<IAnalyticsService> Analytics::Service() {
    AnalyticsSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.service) {
        slot.service = std::make_shared<JsonLinesAnalytics>(engine::Paths::SaveDir() / kFileName);
    }
    return slot.service;
}

void Analytics::Use(std::shared_ptr<IAnalyticsService> service) {
    AnalyticsSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.service = std::move(service);
}

void Analytics::UseDefault() { Use(nullptr); }

}  // namespace platform
