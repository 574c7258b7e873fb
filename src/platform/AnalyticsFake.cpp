/*
 * Records events in memory and fails chosen calls. Every LogEvent call is counted first, then the
 * failure settings are checked, and only a call that passes them is stored.
 */
#include "platform/AnalyticsFake.h"

#include <utility>

namespace platform {

void FakeAnalytics::LogEvent(std::string_view name, std::span<const AnalyticsParameter> parameters) {
    ++attempts_;
    // The erase both tests and uses up the number, so FailOnAttempt(3) fails the third call once.
    bool fail = failAlways_ || failingAttempts_.erase(attempts_) > 0;
    // A call that fails for another reason still uses up one of the FailNext count.
    if (failNext_ > 0) {
        --failNext_;
        fail = true;
    }
    if (fail) {
        throw AnalyticsError(failureMessage_);
    }
    events_.push_back(Event{std::string(name), {parameters.begin(), parameters.end()}});
}

void FakeAnalytics::FailNext(int count) { failNext_ = count; }

void FakeAnalytics::FailOnAttempt(int attempt) { failingAttempts_.insert(attempt); }

void FakeAnalytics::FailAlways(bool fail) { failAlways_ = fail; }

void FakeAnalytics::SetFailureMessage(std::string message) { failureMessage_ = std::move(message); }

std::vector<std::string> FakeAnalytics::names() const {
    std::vector<std::string> result;
    result.reserve(events_.size());
    for (const Event& event : events_) result.push_back(event.name);
    return result;
}

// Numbering restarts at 1 afterwards; the failure message is kept.
void FakeAnalytics::Clear() {
    events_.clear();
    attempts_ = 0;
    failNext_ = 0;
    failAlways_ = false;
    failingAttempts_.clear();
}

}  // namespace platform
