/*
 * Keeps the process-wide attribution service behind a mutex, with an empty slot standing for the
 * default file. Service creates that default when asked, and Use replaces whatever is there.
 */
#include "platform/Attribution.h"

#include <mutex>

#include "engine/Paths.h"
#include "platform/AttributionJsonLines.h"

namespace platform {
namespace {

struct AttributionSlot {
    std::mutex mutex;
    std::shared_ptr<IAttributionService> service;
};

AttributionSlot& Slot() {
    static AttributionSlot slot;
    return slot;
}

}  // namespace

std::shared_ptr<IAttributionService> Attribution::Service() {
    AttributionSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    if (!slot.service) {
        slot.service = std::make_shared<JsonLinesAttribution>(engine::Paths::SaveDir() / kFileName);
    }
    return slot.service;
}

void Attribution::Use(std::shared_ptr<IAttributionService> service) {
    AttributionSlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    // Null leaves the slot empty, so the next Service call makes a new default; callers holding
    // the old service keep it alive.
    slot.service = std::move(service);
}

void Attribution::UseDefault() { Use(nullptr); }

}  // namespace platform
