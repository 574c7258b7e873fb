/*
 * Answers whether the network is reachable through a replaceable service, by default a switch that
 * can be set offline. The slot's mutex guards the choice of service; queries run outside it on a
 * shared copy.
 */
#include "platform/Reachability.h"

#include <mutex>
#include <utility>

namespace platform {
namespace {

struct ReachabilitySlot {
    std::mutex mutex;
    std::shared_ptr<SwitchReachability> defaultSwitch = std::make_shared<SwitchReachability>();
    // Initialised from the member above, so the declaration order matters.
    std::shared_ptr<IReachability> service = defaultSwitch;
};

ReachabilitySlot& Slot() {
    static ReachabilitySlot slot;
    return slot;
}

std::shared_ptr<IReachability> Current() {
    ReachabilitySlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    return slot.service;
}

}  // namespace

NetworkReachability FakeReachability::internetReachability() {
    ++queries_;
    if (fail_) {
        throw std::runtime_error("reachability query failed");
    }
    return state_;
}

NetworkReachability Reachability::internetReachability() { return Current()->internetReachability(); }

// Acts on the default switch even while another service is installed, so the setting shows once
// the default returns.
void Reachability::SetOffline(bool offline) {
    ReachabilitySlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.defaultSwitch->SetOffline(offline);
}

void Reachability::Use(std::shared_ptr<IReachability> service) {
    ReachabilitySlot& slot = Slot();
    std::lock_guard lock(slot.mutex);
    slot.service = service ? std::move(service) : std::shared_ptr<IReachability>(slot.defaultSwitch);
}

void Reachability::UseDefault() { Use(nullptr); }

}  // namespace platform
