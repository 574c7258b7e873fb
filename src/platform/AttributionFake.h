#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Attribution.h"

namespace platform {

// An attribution service for tests: records every delivered event and fails on
// demand by throwing AttributionError (a failed call records nothing).
class FakeAttribution : public IAttributionService {
public:
    struct Event {
        std::string name;
        AttributionValues values;
    };

    void SendEvent(std::string_view name, const AttributionValues& values) override;

    void FailNext(int count = 1);
    void FailAlways(bool fail);

    const std::vector<Event>& events() const { return events_; }
    int attempts() const { return attempts_; }
    void Clear();

private:
    std::vector<Event> events_;
    int attempts_ = 0;
    int failNext_ = 0;
    bool failAlways_ = false;
};

}  // namespace platform
