#pragma once

#include <string>
#include <string_view>

#include "platform/Attribution.h"
#include "services/AnalyticsLogger.h"
#include "services/ImpressionData.h"

// The facade every logging component creates for itself: it forwards to its own
// AnalyticsLogger and sends the two attribution events (level achieved, ad impression).
// Nothing it does can fail the caller: a failed send is written to the debug log.
class LogController {
public:
    LogController() = default;
    LogController(const LogController&) = delete;
    LogController& operator=(const LogController&) = delete;

    AnalyticsLogger analyticsLog;

    void LevelStart(int mode_id, int level_id, int car_id) { analyticsLog.LevelStart(mode_id, level_id, car_id); }
    // The analytics event, then "af_level_achieved" for attribution.
    void LevelSuccess(int mode_id, int level_id, int car_id);
    void LevelFail(int mode_id, int level_id, int car_id) { analyticsLog.LevelFail(mode_id, level_id, car_id); }
    void LevelRestart(int mode_id, int level_id, int car_id) { analyticsLog.LevelRestart(mode_id, level_id, car_id); }
    void LevelRevive(int mode_id, int level_id, int car_id) { analyticsLog.LevelRevive(mode_id, level_id, car_id); }
    void BuyItem(std::string_view name, std::string_view type, int level_id) {
        analyticsLog.BuyItem(name, type, level_id);
    }
    void DayRetention(int day, int level_id) { analyticsLog.DayRetention(day, level_id); }
    void ReOpen(int day, int level_id) { analyticsLog.ReOpen(day, level_id); }
    void InitMediationSuccess() { analyticsLog.InitMediationSuccess(); }
    void InitMediationFail(int errorCode) { analyticsLog.InitMediationFail(errorCode); }
    void BannerCall(std::string_view typeAds) { analyticsLog.BannerCall(typeAds); }
    void BannerReady(std::string_view typeAds) { analyticsLog.BannerReady(typeAds); }
    void BannerCallFail(std::string_view typeAds, int errorCode) { analyticsLog.BannerCallFail(typeAds, errorCode); }
    void OpenadsCall() { analyticsLog.OpenadsCall(); }
    void OpenadsReady() { analyticsLog.OpenadsReady(); }
    void OpenadsFail(int errorCode) { analyticsLog.OpenadsFail(errorCode); }
    void OpenadsShow() { analyticsLog.OpenadsShow(); }
    void OpenadsShowFail(int errorCode) { analyticsLog.OpenadsShowFail(errorCode); }
    void OpenadsShowSuccess() { analyticsLog.OpenadsShowSuccess(); }
    void OpenadsNotReady() { analyticsLog.OpenadsNotReady(); }
    void InterCall(std::string_view typeAds) { analyticsLog.InterCall(typeAds); }
    void InterReady(std::string_view typeAds) { analyticsLog.InterReady(typeAds); }
    void InterCallFail(std::string_view typeAds, int errorCode) { analyticsLog.InterCallFail(typeAds, errorCode); }
    void InterShow(std::string_view typeAds, std::string_view place, int level, int mode) {
        analyticsLog.InterShow(typeAds, place, level, mode);
    }
    void InterShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) {
        analyticsLog.InterShowSuccess(typeAds, place, level, mode);
    }
    void InterShowFail(std::string_view typeAds, std::string_view place, int level, int mode, int errorCode) {
        analyticsLog.InterShowFail(typeAds, place, level, mode, errorCode);
    }
    void InterShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) {
        analyticsLog.InterShowNotReady(typeAds, place, level, mode);
    }
    void RewardCall(std::string_view typeAds) { analyticsLog.RewardCall(typeAds); }
    void RewardReady(std::string_view typeAds) { analyticsLog.RewardReady(typeAds); }
    void RewardCallFail(std::string_view typeAds, int errorCode) { analyticsLog.RewardCallFail(typeAds, errorCode); }
    void RewardShow(std::string_view typeAds, std::string_view place, int level, int mode) {
        analyticsLog.RewardShow(typeAds, place, level, mode);
    }
    void RewardShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) {
        analyticsLog.RewardShowSuccess(typeAds, place, level, mode);
    }
    void RewardShowFail(std::string_view typeAds, std::string_view place, int level, int mode, int errorCode) {
        analyticsLog.RewardShowFail(typeAds, place, level, mode, errorCode);
    }
    void RewardShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) {
        analyticsLog.RewardShowNotReady(typeAds, place, level, mode);
    }
    void PushOpen(std::string_view type, std::string_view message) { analyticsLog.PushOpen(type, message); }
    // "ad_impression" for attribution; analytics gets nothing.
    void OnImpressAds(const ImpressionData& impressionData);

    // The retention events of a new day's first garage visit: D1Retention or
    // D3Retention on login days 2 and 4, then ReOpenGame once the player has unlocked
    // a second level.
    void LogRetention(int dayLogin, int currentLevel, int unlockedLevel);

    // "" when the impression carries no revenue (or a value that is not a number);
    // otherwise the shortest plain decimal that reads back as the same double, with a
    // '.' whatever the locale and never an exponent ("0.000015", not "1.5e-05").
    static std::string RevenueText(const ImpressionData& impressionData);

    static constexpr std::string_view kAdPlatform = "Brelvik";

private:
    static void SendAttribution(std::string_view name, const platform::AttributionValues& values);
};
