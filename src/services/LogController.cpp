/*
 * Adds the attribution side to the analytics events: level success goes to both services, ad
 * impressions to attribution alone. Both attribution events pass through SendAttribution, which
 * has no queue, so a failed one is logged and gone.
 */
#include "services/LogController.h"

#include <fmt/format.h>

#include <array>
#include <charconv>
#include <cmath>
#include <exception>

#include "engine/Log.h"

// For (1, 12, 3) attribution receives af_param_1 "1", af_param_2 "3" and af_level "12".
void LogController::LevelSuccess(int mode_id, int level_id, int car_id) {
    analyticsLog.LevelSuccess(mode_id, level_id, car_id);
    SendAttribution("af_level_achieved", {{"af_param_1", std::to_string(mode_id)},
                                          {"af_param_2", std::to_string(car_id)},
                                          {"af_level", std::to_string(level_id)}});
}

void LogController::OnImpressAds(const ImpressionData& impressionData) {
    SendAttribution("ad_impression", {{"ad_platform", std::string(kAdPlatform)},
                                      {"ad_source", impressionData.adNetwork},
                                      {"ad_unit_name", impressionData.adUnit},
                                      {"ad_format", impressionData.instanceName},
                                      {"currency", "USD"},
                                      {"value", RevenueText(impressionData)}});
}

void LogController::LogRetention(int dayLogin, int currentLevel, int unlockedLevel) {
    // Login days count from 1, retention days from 0: login day 2 reports day 1, login day 4
    // reports day 3, and login day 3 reports nothing.
    if (dayLogin != 2 && dayLogin != 4) return;
    DayRetention(dayLogin - 1, currentLevel);
    if (unlockedLevel > 1) {
        ReOpen(dayLogin - 1, currentLevel);
    }
}

std::string LogController::RevenueText(const ImpressionData& impressionData) {
    // Rejects infinities as well as NaN.
    if (!impressionData.revenue || !std::isfinite(*impressionData.revenue)) return {};
    // Fixed notation of the smallest double is a little over 300 digits.
    std::array<char, 400> buffer{};
    const auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), *impressionData.revenue, std::chars_format::fixed);
    if (error != std::errc{}) return {};
    // Built from the end pointer because to_chars writes no terminating zero.
    return std::string(buffer.data(), end);
}

// Static and without state, so it leaves the analytics queue untouched.
void LogController::SendAttribution(std::string_view name, const platform::AttributionValues& values) {
    // Attribution failures stay here like analytics ones: a level end or an ad callback
    // must not break because a tracking call did.
    try {
        platform::Attribution::Service()->SendEvent(name, values);
    } catch (const std::exception& error) {
        engine::Debug::LogError(fmt::format("Attribution event {} lost: {}", name, error.what()));
    } catch (...) {
        engine::Debug::LogError(fmt::format("Attribution event {} lost: unknown exception", name));
    }
}
