#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "logging_fixture.h"
#include "services/AnalyticsLogger.h"
#include "services/LogController.h"

namespace services_test {
namespace {

struct EventCase {
    std::string label;
    std::string event;
    TextParameters further;
    std::function<void(ILoggerController&)> viaLogger;
    std::function<void(LogController&)> viaController;
};

// One call written once, made on both the logger and the facade that forwards to it.
template <class Call>
EventCase Case(std::string label, std::string event, TextParameters further, Call call) {
    return {std::move(label), std::move(event), std::move(further), [call](ILoggerController& log) { call(log); },
            [call](LogController& log) { call(log); }};
}

std::vector<EventCase> AllEvents() {
    return {
        Case("LevelStart", "LevelStart", {{"mode_id", "1"}, {"level_id", "7"}, {"car_id", "3"}},
             [](auto& log) { log.LevelStart(1, 7, 3); }),
        Case("LevelSuccess", "LevelSuccess", {{"mode_id", "1"}, {"level_id", "12"}, {"car_id", "0"}},
             [](auto& log) { log.LevelSuccess(1, 12, 0); }),
        Case("LevelFail", "LevelFail", {{"mode_id", "1"}, {"level_id", "-4"}, {"car_id", "11"}},
             [](auto& log) { log.LevelFail(1, -4, 11); }),
        Case("LevelRestart", "LevelRestart", {{"mode_id", "2"}, {"level_id", "2147483647"}, {"car_id", "5"}},
             [](auto& log) { log.LevelRestart(2, 2147483647, 5); }),
        Case("LevelRevive", "LevelRevive", {{"mode_id", "1"}, {"level_id", "9"}, {"car_id", "-2147483648"}},
             [](auto& log) { log.LevelRevive(1, 9, -2147483647 - 1); }),
        Case("BuyItem", "BuyItem_Character", {{"name_item", "Raptor"}, {"type_buy", "gold"}, {"level_id", "4"}},
             [](auto& log) { log.BuyItem("Raptor", "gold", 4); }),
        Case("DayRetention day 1", "D1Retention", {{"level_id", "7"}}, [](auto& log) { log.DayRetention(1, 7); }),
        Case("DayRetention day 3", "D3Retention", {{"level_id", "20"}}, [](auto& log) { log.DayRetention(3, 20); }),
        Case("ReOpen", "ReOpenGame", {{"day", "3"}, {"level_id", "8"}}, [](auto& log) { log.ReOpen(3, 8); }),
        Case("InitMediationSuccess", "Init_mivra_success", {}, [](auto& log) { log.InitMediationSuccess(); }),
        Case("InitMediationFail", "Init_mivra_failed", {{"Error", "508"}}, [](auto& log) { log.InitMediationFail(508); }),
        Case("BannerCall", "Banner_call", {{"TypeAds", "talvex"}}, [](auto& log) { log.BannerCall("talvex"); }),
        Case("BannerReady", "Banner_ready", {{"TypeAds", "zunda"}}, [](auto& log) { log.BannerReady("zunda"); }),
        Case("BannerCallFail", "Banner_call_fail", {{"TypeAds", "zunda"}, {"Error", "-1"}},
             [](auto& log) { log.BannerCallFail("zunda", -1); }),
        Case("OpenadsCall", "Openad_call", {}, [](auto& log) { log.OpenadsCall(); }),
        Case("OpenadsReady", "Openad_ready", {}, [](auto& log) { log.OpenadsReady(); }),
        Case("OpenadsFail", "Openad_call_fail", {{"Error", "3"}}, [](auto& log) { log.OpenadsFail(3); }),
        Case("OpenadsShow", "Openad_show", {}, [](auto& log) { log.OpenadsShow(); }),
        Case("OpenadsShowFail", "Openad_show_fail", {{"Error", "9"}}, [](auto& log) { log.OpenadsShowFail(9); }),
        Case("OpenadsShowSuccess", "Openad_show_success", {}, [](auto& log) { log.OpenadsShowSuccess(); }),
        Case("OpenadsNotReady", "Openad_not_ready", {}, [](auto& log) { log.OpenadsNotReady(); }),
        Case("InterCall", "Ad_inters_call", {{"TypeAds", "talvex"}}, [](auto& log) { log.InterCall("talvex"); }),
        Case("InterReady", "Ad_inters_call_available", {{"TypeAds", "zunda"}},
             [](auto& log) { log.InterReady("zunda"); }),
        Case("InterCallFail", "Ad_inters_call_failed", {{"TypeAds", "zunda"}, {"Error", "3"}},
             [](auto& log) { log.InterCallFail("zunda", 3); }),
        Case("InterShow at an empty placement", "Ad_inters_show_Active",
             {{"TypeAds", "talvex"}, {"Placement", ""}, {"Level", "5"}, {"Mode", "1"}},
             [](auto& log) { log.InterShow("talvex", "", 5, 1); }),
        Case("InterShowSuccess", "Ad_inters_show_Success",
             {{"TypeAds", "zunda"}, {"Placement", "complete"}, {"Level", "12"}, {"Mode", "1"}},
             [](auto& log) { log.InterShowSuccess("zunda", "complete", 12, 1); }),
        Case("InterShowFail", "Ad_inters_show_Failed",
             {{"TypeAds", "talvex"}, {"Placement", "pause"}, {"Level", "2"}, {"Mode", "1"}, {"Error", "509"}},
             [](auto& log) { log.InterShowFail("talvex", "pause", 2, 1, 509); }),
        Case("InterShowNotReady", "Ad_inters_show_unavailable",
             {{"TypeAds", "zunda"}, {"Placement", "fail"}, {"Level", "6"}, {"Mode", "1"}},
             [](auto& log) { log.InterShowNotReady("zunda", "fail", 6, 1); }),
        Case("RewardCall", "Ad_reward_call", {{"TypeAds", "zunda"}}, [](auto& log) { log.RewardCall("zunda"); }),
        Case("RewardReady", "Ad_reward_call_available", {{"TypeAds", "talvex"}},
             [](auto& log) { log.RewardReady("talvex"); }),
        Case("RewardCallFail", "Ad_reward_call_failed", {{"TypeAds", "talvex"}, {"Error", "-1"}},
             [](auto& log) { log.RewardCallFail("talvex", -1); }),
        Case("RewardShow", "Ad_reward_show_Active",
             {{"TypeAds", "talvex"}, {"Placement", "revive"}, {"Level", "3"}, {"Mode", "1"}},
             [](auto& log) { log.RewardShow("talvex", "revive", 3, 1); }),
        Case("RewardShowSuccess", "Ad_reward_show_Success",
             {{"TypeAds", "zunda"}, {"Placement", "x3gold"}, {"Level", "8"}, {"Mode", "1"}},
             [](auto& log) { log.RewardShowSuccess("zunda", "x3gold", 8, 1); }),
        Case("RewardShowFail", "Ad_reward_show_Failed",
             {{"TypeAds", "zunda"}, {"Placement", "magnet"}, {"Level", "10"}, {"Mode", "1"}, {"Error", "0"}},
             [](auto& log) { log.RewardShowFail("zunda", "magnet", 10, 1, 0); }),
        // The one event that lists "Mode" before "Level".
        Case("RewardShowNotReady", "Ad_reward_show_unavailable",
             {{"TypeAds", "talvex"}, {"Placement", "gold"}, {"Mode", "1"}, {"Level", "14"}},
             [](auto& log) { log.RewardShowNotReady("talvex", "gold", 14, 1); }),
        Case("PushOpen", "Push_open", {{"type", "daily"}, {"message", "Your reward \"waits\""}},
             [](auto& log) { log.PushOpen("daily", "Your reward \"waits\""); }),
    };
}

class AnalyticsEventsTest : public LoggingTest {};

TEST_F(AnalyticsEventsTest, EveryEventHasItsNameAndParametersInOrder) {
    const std::int64_t now = TicksAt("2027-03-04T05:06:07Z");
    for (const EventCase& c : AllEvents()) {
        SCOPED_TRACE(c.label);
        analytics->Clear();
        AnalyticsLogger logger;
        c.viaLogger(logger);

        ASSERT_EQ(analytics->events().size(), 1u);
        const auto& event = analytics->events()[0];
        EXPECT_EQ(event.name, c.event);
        ASSERT_EQ(event.parameters.size(), 2 + c.further.size());
        EXPECT_EQ(event.parameters[0], platform::AnalyticsParameter::Text("deviceUniqueIdentifier", kDevice));
        EXPECT_EQ(event.parameters[1], platform::AnalyticsParameter::Long("timeStamp", now));
        EXPECT_EQ(Further(event), c.further);
        EXPECT_TRUE(attribution->events().empty());
    }
}

TEST_F(AnalyticsEventsTest, TheFacadeSendsTheSameAnalyticsEvents) {
    for (const EventCase& c : AllEvents()) {
        SCOPED_TRACE(c.label);
        analytics->Clear();
        LogController log;
        c.viaController(log);
        ASSERT_EQ(analytics->events().size(), 1u);
        EXPECT_EQ(analytics->events()[0].name, c.event);
        EXPECT_EQ(Further(analytics->events()[0]), c.further);
    }
}

TEST_F(AnalyticsEventsTest, TheDeviceIdentifierIsReadForEachEvent) {
    AnalyticsLogger logger;
    logger.OpenadsCall();
    device->Set("second-device");
    logger.OpenadsReady();
    ASSERT_EQ(analytics->events().size(), 2u);
    EXPECT_EQ(std::get<std::string>(analytics->events()[0].parameters[0].value), kDevice);
    EXPECT_EQ(std::get<std::string>(analytics->events()[1].parameters[0].value), "second-device");
}

TEST_F(AnalyticsEventsTest, TimeStampCountsHundredNanosecondTicksSince1970) {
    struct Stamp {
        const char* utc;
        std::int64_t ticks;
    };
    const Stamp stamps[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"1970-01-01T00:00:01Z", 10'000'000},
        {"1970-01-01T00:00:00.0000001Z", 1},
        {"1970-01-01T00:00:00.00000019Z", 1},  // below a tick is dropped, not rounded
        {"2027-03-04T05:06:07.5Z", 18'041'367'675'000'000},
        {"1969-12-31T23:59:59Z", -10'000'000},
    };
    for (const Stamp& s : stamps) {
        SCOPED_TRACE(s.utc);
        engine::Clock::SetFixed(*engine::Clock::ParseIso8601(s.utc));
        analytics->Clear();
        AnalyticsLogger logger;
        logger.LevelStart(1, 1, 0);
        ASSERT_EQ(analytics->events().size(), 1u);
        EXPECT_EQ(TimeStampOf(analytics->events()[0]), s.ticks);
    }
}

TEST_F(AnalyticsEventsTest, AnImpressionSendsNoAnalyticsEvent) {
    AnalyticsLogger logger;
    logger.OnImpressAds(ImpressionData{"network", "unit", "instance", 0.5});
    EXPECT_EQ(analytics->attempts(), 0);
    EXPECT_TRUE(logger.offlineLogs.empty());
}

}  // namespace
}  // namespace services_test
