#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/Analytics.h"

using AnalyticsParameter = platform::AnalyticsParameter;

// An analytics event built while the device was offline, kept exactly as built
// (its "timeStamp" included) until it can be sent.
struct OfflineLog {
    OfflineLog(std::string eventName, std::vector<AnalyticsParameter> parameters)
        : EventName(std::move(eventName)), Parameters(std::move(parameters)) {}

    std::string EventName;
    std::vector<AnalyticsParameter> Parameters;
};
