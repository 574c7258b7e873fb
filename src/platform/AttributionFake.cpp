/*
 * Records attribution events in memory, or throws on demand before anything is stored; failed
 * calls still count as attempts.
 */
#include "platform/AttributionFake.h"

namespace platform {

void FakeAttribution::SendEvent(std::string_view name, const AttributionValues& values) {
    ++attempts_;
    bool fail = failAlways_;
    // The count also runs down while failAlways_ is set, so it may be spent once that is lifted.
    if (failNext_ > 0) {
        --failNext_;
        fail = true;
    }
    if (fail) {
        throw AttributionError("attribution service unavailable");
    }
    events_.push_back(Event{std::string(name), values});
}

void FakeAttribution::FailNext(int count) { failNext_ = count; }

void FakeAttribution::FailAlways(bool fail) { failAlways_ = fail; }

void FakeAttribution::Clear() {
    events_.clear();
    attempts_ = 0;
    failNext_ = 0;
    failAlways_ = false;
}

}  // namespace platform
