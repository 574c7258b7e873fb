/*
 * Stores listeners in registration order and delivers each event to those of its kind.
 */
#include "engine/ui/EventTrigger.h"

#include <algorithm>

namespace engine {

int EventTrigger::AddListener(EventTriggerType type, Callback callback) {
    entries_.push_back({++nextId_, type, std::move(callback)});
    return nextId_;
}

void EventTrigger::RemoveListener(int id) {
    std::erase_if(entries_, [id](const Entry& e) { return e.id == id; });
}

void EventTrigger::RemoveAllListeners() { entries_.clear(); }

// Entries with an empty callback are counted too, although Fire skips them.
int EventTrigger::listenerCount(EventTriggerType type) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [type](const Entry& e) { return e.type == type; }));
}

void EventTrigger::Fire(EventTriggerType type, PointerEventData& e) {
    // A listener may add or remove listeners; the call goes to those registered now.
    std::vector<Entry> snapshot = entries_;
    // The copied callbacks stay alive here, so a listener can remove itself while running; one
    // removed by an earlier listener is still called this time.
    for (Entry& entry : snapshot)
        if (entry.type == type && entry.callback) entry.callback(e);
}

}  // namespace engine
