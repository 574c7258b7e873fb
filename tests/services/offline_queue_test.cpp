/*
 * Checks the queue that holds analytics events while the device is offline: events wait in order,
 * keep the time they happened, and go out once. The tests flip the fake network, log through a
 * logger and compare its offlineLogs with what the fake service received. A flush is started in
 * three ways: by SendOfflineLogs, by the next event logged online, or by destroying the logger.
 * How a failure surfaces depends on the way: the explicit call throws, while an ordinary event
 * call logs it and keeps the queue.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "logging_fixture.h"
#include "services/AnalyticsLogger.h"
#include "services/LogController.h"

namespace services_test {
namespace {

using namespace std::chrono_literals;

class OfflineQueueTest : public LoggingTest {
protected:
    // Five level starts, one second apart, levels 1 to 5.
    void FiveLevelStarts(ILoggerController& logger) {
        for (int level = 1; level <= 5; ++level) {
            logger.LevelStart(1, level, 0);
            // The clock is frozen, so without this step all five events would carry the same time
            // stamp.
            engine::Clock::Advance(1s);
        }
    }

    // The level_id of each event the service accepted, in arrival order. Comparing this list shows
    // loss, repetition and wrong order at once. Events without a level_id are passed over.
    std::vector<std::string> SentLevels() const {
        std::vector<std::string> levels;
        for (const auto& event : analytics->events()) {
            for (const auto& parameter : event.parameters) {
                if (parameter.name == "level_id") levels.push_back(std::get<std::string>(parameter.value));
            }
        }
        return levels;
    }
};

TEST_F(OfflineQueueTest, OfflineEventsWaitAndGoOutInOrderWithTheirOwnTimeStamps) {
    // The fixture's frozen time, in the same unit as the time stamps sent.
    const std::int64_t start = TicksAt("2027-03-04T05:06:07Z");
    AnalyticsLogger logger;
    network->SetOffline(true);
    FiveLevelStarts(logger);

    EXPECT_EQ(analytics->attempts(), 0);
    // Stops here on a wrong size, since the next check reads element 0.
    ASSERT_EQ(logger.offlineLogs.size(), 5u);
    EXPECT_EQ(logger.offlineLogs[0].EventName, "LevelStart");

    logger.SendOfflineLogs();  // still offline
    EXPECT_EQ(logger.offlineLogs.size(), 5u);
    EXPECT_EQ(analytics->attempts(), 0);

    network->SetOffline(false);
    logger.SendOfflineLogs();
    EXPECT_TRUE(logger.offlineLogs.empty());
    ASSERT_EQ(analytics->events().size(), 5u);
    EXPECT_EQ(SentLevels(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(analytics->events()[i].name, "LevelStart");
        // By the flush the clock stands five seconds past the start, so a stamp taken on sending
        // would be the same for all. The event at i = 2 must carry start + 20'000'000.
        EXPECT_EQ(TimeStampOf(analytics->events()[i]), start + static_cast<std::int64_t>(i) * 10'000'000) << i;
    }
}

TEST_F(OfflineQueueTest, TheNextEventOnlineSendsTheQueueFirst) {
    AnalyticsLogger logger;
    network->SetOffline(true);
    logger.LevelStart(1, 1, 0);
    logger.LevelFail(1, 1, 0);
    network->SetOffline(false);
    // This call has to empty the queue before it sends its own event; the other way round
    // LevelRestart would arrive first.
    logger.LevelRestart(1, 1, 0);

    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"LevelStart", "LevelFail", "LevelRestart"}));
    EXPECT_TRUE(logger.offlineLogs.empty());
}

// Connectivity comes and goes during a session: every event reaches the service once,
// in the order it happened.
TEST_F(OfflineQueueTest, NothingIsLostOrSentTwiceAcrossManyFlips) {
    AnalyticsLogger logger;
    // Single flips and longer runs of both states, so events join an empty queue as well as a
    // filled one.
    const bool offlinePattern[] = {true, true, false, true, false, false, true, true, true, false,
                                   true, false, true, false, false, true, false, true, true, false};
    int level = 0;
    for (bool offline : offlinePattern) {
        network->SetOffline(offline);
        logger.LevelStart(1, ++level, 0);
        // Adds flushes with nothing to do: at levels 3, 6, 12 and 15 the device is online and the
        // queue already empty, at 9 and 18 it is offline and the queue must stay.
        if (level % 3 == 0) logger.SendOfflineLogs();
        engine::Clock::Advance(1s);
    }
    network->SetOffline(false);
    logger.SendOfflineLogs();

    std::vector<std::string> expected;
    for (int i = 1; i <= level; ++i) expected.push_back(std::to_string(i));
    EXPECT_EQ(SentLevels(), expected);
    EXPECT_TRUE(logger.offlineLogs.empty());
    for (size_t i = 1; i < analytics->events().size(); ++i) {
        // Strictly less, because each event is a second after the last; a repeated event would
        // break this too.
        EXPECT_LT(TimeStampOf(analytics->events()[i - 1]), TimeStampOf(analytics->events()[i])) << i;
    }
}

// The service fails on the third of five queued events: the two delivered ones must
// not be delivered again with the next flush.
TEST_F(OfflineQueueTest, AFlushThatFailsPartWayKeepsOnlyTheUnsentEvents) {
    AnalyticsLogger logger;
    network->SetOffline(true);
    FiveLevelStarts(logger);
    network->SetOffline(false);
    // Nothing was attempted while offline, so the count starts with the first queued event and the
    // third one fails.
    analytics->FailOnAttempt(3);

    // A direct flush passes the error to its caller, unlike the event calls.
    EXPECT_THROW(logger.SendOfflineLogs(), platform::AnalyticsError);
    EXPECT_EQ(SentLevels(), (std::vector<std::string>{"1", "2"}));
    // Levels 3, 4 and 5 remain; the event that failed is kept along with those not yet tried.
    ASSERT_EQ(logger.offlineLogs.size(), 3u);

    // The fault was for one attempt only, so this flush goes through from level 3 on.
    logger.SendOfflineLogs();
    EXPECT_EQ(SentLevels(), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_TRUE(logger.offlineLogs.empty());
}

// A failed flush during an ordinary call stays inside the logger; the new event waits
// behind the older ones so the order holds.
TEST_F(OfflineQueueTest, AFailedFlushBeforeANewEventQueuesTheNewEventBehind) {
    engine::LogCapture capture;
    AnalyticsLogger logger;
    network->SetOffline(true);
    logger.LevelStart(1, 1, 0);
    logger.LevelStart(1, 2, 0);
    network->SetOffline(false);
    // Hits the flush of level 1, which the next call starts before sending its own event. Level 3
    // is then queued without an attempt of its own, giving 3 events kept.
    analytics->FailNext();

    EXPECT_NO_THROW(logger.LevelStart(1, 3, 0));
    EXPECT_TRUE(analytics->events().empty());
    ASSERT_EQ(logger.offlineLogs.size(), 3u);
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "Analytics queue not sent, 3 events kept: analytics service unavailable"));

    // Sends levels 1 to 3 from the queue first, then level 4.
    logger.LevelStart(1, 4, 0);
    EXPECT_EQ(SentLevels(), (std::vector<std::string>{"1", "2", "3", "4"}));
}

TEST_F(OfflineQueueTest, EachLoggerKeepsItsOwnQueue) {
    LogController popup;
    LogController ads;
    network->SetOffline(true);
    popup.analyticsLog.LevelRestart(1, 2, 0);
    ads.InterCall("talvex");
    ads.InterReady("talvex");
    EXPECT_EQ(popup.analyticsLog.offlineLogs.size(), 1u);
    EXPECT_EQ(ads.analyticsLog.offlineLogs.size(), 2u);

    network->SetOffline(false);
    // Both controllers share one analytics service, but the flush touches only the queue it is
    // called on.
    ads.analyticsLog.SendOfflineLogs();
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"Ad_inters_call", "Ad_inters_call_available"}));
    EXPECT_EQ(popup.analyticsLog.offlineLogs.size(), 1u);
}

TEST_F(OfflineQueueTest, ALoggerDestroyedOnlineSendsWhatItStillHolds) {
    {
        // The scope ends the logger's life before the check; no call after the reconnect starts
        // the flush, only the destructor.
        AnalyticsLogger logger;
        network->SetOffline(true);
        logger.LevelStart(1, 1, 0);
        logger.LevelFail(1, 1, 0);
        network->SetOffline(false);
    }
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"LevelStart", "LevelFail"}));
}

TEST_F(OfflineQueueTest, ALoggerDestroyedOfflineDropsItsQueueAndSaysSo) {
    engine::LogCapture capture;
    {
        AnalyticsLogger logger;
        network->SetOffline(true);
        logger.LevelStart(1, 1, 0);
        logger.LevelFail(1, 1, 0);
    }
    EXPECT_EQ(analytics->attempts(), 0);
    // Dropping the queue offline is logged as Info and not as an error, and the service is not
    // tried.
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "2 analytics events queued offline are dropped"));
}

TEST_F(OfflineQueueTest, CarrierDataCountsAsOnline) {
    network->Set(platform::NetworkReachability::ReachableViaCarrierDataNetwork);
    AnalyticsLogger logger;
    logger.OpenadsCall();
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"Openad_call"}));
    EXPECT_TRUE(logger.offlineLogs.empty());
}

TEST_F(OfflineQueueTest, TheAppsOfflineSwitchQueuesEvents) {
    // Takes the fixture's fake out again, so the logger asks the platform's own reachability,
    // which the static switch controls.
    platform::Reachability::UseDefault();
    platform::Reachability::SetOffline(true);
    AnalyticsLogger logger;
    logger.OpenadsCall();
    EXPECT_EQ(logger.offlineLogs.size(), 1u);
    // The switch is static and not part of the fixture's fakes, so the test turns it back itself.
    // The reconnect alone sends nothing; the next event does.
    platform::Reachability::SetOffline(false);
    logger.OpenadsReady();
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"Openad_call", "Openad_ready"}));
}

}  // namespace
}  // namespace services_test
