/*
 * Abstract list of the events the game can report, grouped by levels, purchases, retention, ad
 * mediation and push messages. AnalyticsLogger implements it, while LogController offers similar
 * methods without deriving from it. The calls return nothing, so a caller cannot learn from them
 * whether an event was sent, queued or lost.
 */
#pragma once

#include <string_view>

#include "services/ImpressionData.h"

// Everything the game reports to analytics. Integers are the game's 32-bit values;
// `typeAds` is the tag of the ad network ("talvex", "zunda"), `place` a placement name.
class ILoggerController {
public:
    // Must stay virtual: AnalyticsLogger flushes its queue in its destructor, which has to run
    // when deleted through this type.
    virtual ~ILoggerController() = default;

    virtual void LevelStart(int mode_id, int level_id, int car_id) = 0;
    virtual void LevelSuccess(int mode_id, int level_id, int car_id) = 0;
    virtual void LevelFail(int mode_id, int level_id, int car_id) = 0;
    virtual void LevelRestart(int mode_id, int level_id, int car_id) = 0;
    virtual void LevelRevive(int mode_id, int level_id, int car_id) = 0;
    virtual void BuyItem(std::string_view name, std::string_view type, int level_id) = 0;
    // In AnalyticsLogger the day ends up in the event name; LogController::LogRetention passes 1
    // or 3.
    virtual void DayRetention(int day, int level_id) = 0;
    virtual void ReOpen(int day, int level_id) = 0;
    virtual void InitMediationSuccess() = 0;
    virtual void InitMediationFail(int errorCode) = 0;
    virtual void BannerCall(std::string_view typeAds) = 0;
    virtual void BannerReady(std::string_view typeAds) = 0;
    virtual void BannerCallFail(std::string_view typeAds, int errorCode) = 0;
    virtual void OpenadsCall() = 0;
    virtual void OpenadsReady() = 0;
    virtual void OpenadsFail(int errorCode) = 0;
    virtual void OpenadsShow() = 0;
    virtual void OpenadsShowFail(int errorCode) = 0;
    virtual void OpenadsShowSuccess() = 0;
    virtual void OpenadsNotReady() = 0;
    virtual void InterCall(std::string_view typeAds) = 0;
    virtual void InterReady(std::string_view typeAds) = 0;
    virtual void InterCallFail(std::string_view typeAds, int errorCode) = 0;
    // Show events take level before mode, whereas level events take mode_id before level_id. All
    // are plain ints, so swapped arguments compile without complaint.
    virtual void InterShow(std::string_view typeAds, std::string_view place, int level, int mode) = 0;
    virtual void InterShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) = 0;
    virtual void InterShowFail(std::string_view typeAds, std::string_view place, int level, int mode,
                               int errorCode) = 0;
    virtual void InterShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) = 0;
    virtual void RewardCall(std::string_view typeAds) = 0;
    virtual void RewardReady(std::string_view typeAds) = 0;
    virtual void RewardCallFail(std::string_view typeAds, int errorCode) = 0;
    virtual void RewardShow(std::string_view typeAds, std::string_view place, int level, int mode) = 0;
    virtual void RewardShowSuccess(std::string_view typeAds, std::string_view place, int level, int mode) = 0;
    virtual void RewardShowFail(std::string_view typeAds, std::string_view place, int level, int mode,
                                int errorCode) = 0;
    virtual void RewardShowNotReady(std::string_view typeAds, std::string_view place, int level, int mode) = 0;
    // In AnalyticsLogger this one can throw when a send fails, unlike its event methods, so direct
    // callers need a handler.
    virtual void SendOfflineLogs() = 0;
    virtual void PushOpen(std::string_view type, std::string_view message) = 0;
    // AnalyticsLogger ignores this; LogController reports impressions to attribution instead.
    virtual void OnImpressAds(const ImpressionData& impressionData) = 0;
};
