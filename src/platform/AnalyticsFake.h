#pragma once

#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Analytics.h"

namespace platform {

// An analytics service for tests: records every delivered event and fails on demand.
// A failing call throws AnalyticsError and records nothing, as a real transport that
// refused the event would.
class FakeAnalytics : public IAnalyticsService {
public:
    struct Event {
        std::string name;
        std::vector<AnalyticsParameter> parameters;
    };

    void LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) override;

    // The next `count` calls fail.
    void FailNext(int count = 1);
    // The call with this 1-based number (counted over the fake's life) fails.
    void FailOnAttempt(int attempt);
    void FailAlways(bool fail);
    void SetFailureMessage(std::string message);

    const std::vector<Event>& events() const { return events_; }
    std::vector<std::string> names() const;
    int attempts() const { return attempts_; }
    void Clear();

private:
    std::vector<Event> events_;
    int attempts_ = 0;
    int failNext_ = 0;
    bool failAlways_ = false;
    std::set<int> failingAttempts_;
    std::string failureMessage_ = "analytics service unavailable";
};

}  // namespace platform
