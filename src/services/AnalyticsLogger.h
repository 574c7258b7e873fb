#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Clock.h"
#include "services/ILoggerController.h"
#include "services/OfflineLog.h"

// Builds each analytics event and sends it, or keeps it in `offlineLogs` while the
// device has no internet. Each owner has its own logger and its own queue; the queue
// lives in memory only.
//
// Nothing in the game asks for the queue to be sent, so the logger sends it itself:
// the first event logged back online goes out after the queued ones, and a logger
// destroyed while online sends what it still holds. An event that cannot be sent is
// written to the debug log and dropped; the failure never reaches the caller.
class AnalyticsLogger : public ILoggerController {
public:
    AnalyticsLogger() = default;
    ~AnalyticsLogger() override;
    // A copy would send the same queued events twice.
    AnalyticsLogger(const AnalyticsLogger&) = delete;
    AnalyticsLogger& operator=(const AnalyticsLogger&) = delete;

    std::vector<OfflineLog> offlineLogs;

    // The one sending point: sends now when the device reaches the internet, else queues.
    void SendLog(std::string logName, std::vector<AnalyticsParameter> param);

    void LevelStart(int mode_id, int level_id, int car_id) override;
    void LevelSuccess(int mode_id, int level_id, int car_id) override;
    void LevelFail(int mode_id, int level_id, int car_id) override;
    void LevelRestart(int mode_id, int level_id, int car_id) override;
    void LevelRevive(int mode_id, int level_id, int car_id) override;
    void BuyItem(std::string_view name, std::string_view type, int level_id) override;
    void DayRetention(int day, int level_id) override;
    void ReOpen(int day, int level_id) override;
    void InitMediationSuccess() override;
    void InitMediationFail(int errorCode) override;
    void BannerCall(std::string_view typeAds) override;
    void BannerReady(std::string_view typeAds) override;
    void BannerCallFail(std::string_view typeAds, int errorCode) override;
    void OpenadsCall() override;
    void OpenadsReady() override;
    void OpenadsFail(int errorCode) override;
    void OpenadsShow() override;
    void OpenadsShowFail(int errorCode) override;
    void OpenadsShowSuccess() override;
    void OpenadsNotReady() override;
    void InterCall(std::string_view typeAds) override;
    void InterReady(std::string_view typeAds) override;
    void InterCallFail(std::string_view typeAds, int errorCode) override;
    void InterShow(std::string_view typeAds, std::string_view place, int level, int mode) override;
    void InterShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) override;
    void InterShowFail(std::string_view typeAds, std::string_view place, int level, int mode,
                       int errorCode) override;
    void InterShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) override;
    void RewardCall(std::string_view typeAds) override;
    void RewardReady(std::string_view typeAds) override;
    void RewardCallFail(std::string_view typeAds, int errorCode) override;
    void RewardShow(std::string_view typeAds, std::string_view place, int level, int mode) override;
    void RewardShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) override;
    void RewardShowFail(std::string_view typeAds, std::string_view place, int level, int mode,
                        int errorCode) override;
    void RewardShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) override;

    // Sends the whole queue in order when the device is online (nothing when it is
    // not). When a send fails, the events already delivered leave the queue, the one
    // that failed and those after it stay, and the failure is thrown to the caller.
    void SendOfflineLogs() override;

    void PushOpen(std::string_view type, std::string_view message) override;
    // Impressions go to attribution only (LogController); analytics gets nothing.
    void OnImpressAds(const ImpressionData& impressionData) override;

    static constexpr std::string_view kPushOpenEvent = "Push_open";

    // 100-nanosecond ticks since 1970-01-01 00:00:00 UTC.
    static std::int64_t TimeStampTicks(engine::Clock::TimePoint utc);

private:
    using Field = std::pair<std::string_view, std::string>;
    // Prepends the device identifier and the time stamp, then sends.
    void Build(std::string eventName, std::initializer_list<Field> further);
    void LevelEvent(std::string eventName, int mode_id, int level_id, int car_id);
    void ShowEvent(std::string eventName, std::string_view typeAds, std::string_view place, int level, int mode);
};
