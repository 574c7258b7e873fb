/*
 * Checks which of two outside services hears of each game event, and in what form. Each test makes
 * a LogController, calls it as the game would, then reads what the analytics and attribution fakes
 * of the shared fixture recorded. A level success reaches both services, an ad impression only
 * attribution, and the other events tried here only analytics. The last test drives the retention
 * rules from a table of login days and unlocked levels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "logging_fixture.h"
#include "services/LogController.h"

namespace services_test {
namespace {

class LogControllerTest : public LoggingTest {};

TEST_F(LogControllerTest, ALevelSuccessSendsOneAnalyticsAndOneAttributionEvent) {
    LogController log;
    // The arguments do not arrive in call order: the first becomes af_param_1, the third
    // af_param_2 and the second af_level. Three different numbers make a swap show up.
    log.LevelSuccess(1, 12, 4);

    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"LevelSuccess"}));
    // ASSERT rather than EXPECT, because the lines below index element 0.
    ASSERT_EQ(attribution->events().size(), 1u);
    EXPECT_EQ(attribution->events()[0].name, "af_level_achieved");
    EXPECT_EQ(attribution->events()[0].values,
              (platform::AttributionValues{{"af_param_1", "1"}, {"af_param_2", "4"}, {"af_level", "12"}}));
}

TEST_F(LogControllerTest, OtherEventsSendNoAttribution) {
    LogController log;
    log.LevelStart(1, 12, 4);
    log.LevelFail(1, 12, 4);
    log.InterShowSuccess("talvex", "complete", 12, 1);
    EXPECT_EQ(analytics->events().size(), 3u);
    EXPECT_TRUE(attribution->events().empty());
}

TEST_F(LogControllerTest, AnAdImpressionSendsOnlyTheAttributionEvent) {
    LogController log;
    // The four fields end up as ad_source, ad_unit_name, ad_format and value, in that order;
    // ad_platform and currency are not in the input and come from the controller.
    log.OnImpressAds(ImpressionData{"AdNet", "inter_unit", "Bidding", 0.0125});

    EXPECT_EQ(analytics->attempts(), 0);
    ASSERT_EQ(attribution->events().size(), 1u);
    EXPECT_EQ(attribution->events()[0].name, "ad_impression");
    EXPECT_EQ(attribution->events()[0].values, (platform::AttributionValues{{"ad_platform", "Brelvik"},
                                                                            {"ad_source", "AdNet"},
                                                                            {"ad_unit_name", "inter_unit"},
                                                                            {"ad_format", "Bidding"},
                                                                            {"currency", "USD"},
                                                                            {"value", "0.0125"}}));
}

TEST_F(LogControllerTest, ImpressionRevenueIsPlainDecimalText) {
    struct Revenue {
        std::optional<double> value;
        const char* text;
    };
    // Absent, NaN and infinite revenue all give empty text, while zero gives "0". Small values
    // must not slip into exponent form: 1e-7 has to read 0.0000001.
    const Revenue revenues[] = {
        {std::nullopt, ""},
        {0.0, "0"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {0.000015, "0.000015"},
        {1e-7, "0.0000001"},
        {1234567.125, "1234567.125"},
        {-0.5, "-0.5"},
        {std::numeric_limits<double>::quiet_NaN(), ""},
        {std::numeric_limits<double>::infinity(), ""},
    };
    for (const Revenue& r : revenues) {
        ImpressionData impression{"net", "unit", "instance", r.value};
        EXPECT_EQ(LogController::RevenueText(impression), r.text) << (r.value ? std::to_string(*r.value) : "none");
    }
    // The text reads back as the very same double.
    const double awkward = 0.1 + 0.2;
    // The sum is 0.30000000000000004 as a double, not 0.3, so text cut to six or even fifteen
    // digits would read back as another number.
    EXPECT_EQ(std::stod(LogController::RevenueText(ImpressionData{"", "", "", awkward})), awkward);
}

TEST_F(LogControllerTest, ImpressionsAreNotHeldBackOffline) {
    // The attribution service keeps its own queue; the game hands the event over at once.
    network->SetOffline(true);
    LogController log;
    // An impression without revenue is still sent.
    log.OnImpressAds(ImpressionData{"net", "unit", "instance", std::nullopt});
    EXPECT_EQ(attribution->events().size(), 1u);
    EXPECT_TRUE(log.analyticsLog.offlineLogs.empty());
}

TEST_F(LogControllerTest, RetentionEventsOfANewDaysFirstGarageVisit) {
    struct Day {
        int dayLogin;
        int unlockedLevel;
        std::vector<std::string> events;
    };
    // The first login day counts as day 1, so dayLogin 2 is D1 and dayLogin 4 is D3; 1, 3 and 5
    // send nothing. On those two days ReOpenGame follows once unlockedLevel is at least 2.
    const Day days[] = {
        {1, 5, {}},
        {2, 1, {"D1Retention"}},
        {2, 2, {"D1Retention", "ReOpenGame"}},
        {3, 4, {}},
        {4, 1, {"D3Retention"}},
        {4, 9, {"D3Retention", "ReOpenGame"}},
        {5, 9, {}},
    };
    for (const Day& d : days) {
        SCOPED_TRACE(d.dayLogin);
        SCOPED_TRACE(d.unlockedLevel);
        // The fake is shared by all rows, so events of the row before have to go first.
        analytics->Clear();
        LogController log;
        log.LogRetention(d.dayLogin, 7, d.unlockedLevel);
        EXPECT_EQ(analytics->names(), d.events);
        for (const auto& event : analytics->events()) {
            const TextParameters further = Further(event);
            if (event.name == "ReOpenGame") {
                // The day sent is one less than dayLogin, so 4 gives "3". The level_id is the
                // second argument, 7, and not the unlocked level.
                EXPECT_EQ(further, (TextParameters{{"day", std::to_string(d.dayLogin - 1)}, {"level_id", "7"}}));
            } else {
                EXPECT_EQ(further, (TextParameters{{"level_id", "7"}}));
            }
        }
    }
}

}  // namespace
}  // namespace services_test
