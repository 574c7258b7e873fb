/*
 * Checks that a fault in an outside service ends as an error line in the log and not as an
 * exception in the game. Tests switch a fault on in one of the fixture's fakes, make an ordinary
 * logging call, then compare the captured log with what the fakes received. An event whose send
 * fails while online is lost, not queued. Analytics and attribution fail independently of each
 * other.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "logging_fixture.h"
#include "services/AnalyticsLogger.h"
#include "services/LogController.h"

namespace services_test {
namespace {

class LogFailuresTest : public LoggingTest {
protected:
    // Built with the test object, before SetUp runs, so it is in place before a logger exists.
    engine::LogCapture capture;
};

TEST_F(LogFailuresTest, AFailedSendIsLoggedAndTheEventIsLost) {
    AnalyticsLogger logger;
    analytics->SetFailureMessage("disk full");
    // Only the next attempt fails, which is why LevelFail below gets through on the same logger.
    analytics->FailNext();

    EXPECT_NO_THROW(logger.LevelStart(1, 2, 0));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "Analytics event LevelStart lost: disk full"));
    EXPECT_TRUE(logger.offlineLogs.empty());

    logger.LevelFail(1, 2, 0);
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"LevelFail"}));
}

// Whatever part of the platform breaks, the caller (a level end, an ad callback) goes on.
TEST_F(LogFailuresTest, PlatformFailuresNeverReachTheCaller) {
    struct Breakage {
        const char* label;
        // The lambdas capture this, not a fake, so each one acts on whatever fake the fixture
        // holds when it is called. That lets the loop replace the fakes first.
        std::function<void()> breakIt;
        const char* message;
    };
    const Breakage breakages[] = {
        {"analytics service", [this] { analytics->FailAlways(true); },
         "Analytics event LevelSuccess lost: analytics service unavailable"},
        {"reachability query", [this] { network->FailQueries(true); },
         "Analytics event LevelSuccess lost: reachability query failed"},
        {"device identifier", [this] { device->FailReads(true); },
         "Analytics event LevelSuccess lost: device identifier unavailable"},
    };
    for (const Breakage& b : breakages) {
        SCOPED_TRACE(b.label);
        // Undoes the breakage of the row before and empties the recorded events. It must come
        // before breakIt, which would otherwise act on fakes about to be thrown away.
        InstallFreshFakes();
        capture.Clear();
        b.breakIt();
        LogController log;
        EXPECT_NO_THROW(log.LevelSuccess(1, 3, 2));
        EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, b.message));
        EXPECT_TRUE(analytics->events().empty());
        EXPECT_TRUE(log.analyticsLog.offlineLogs.empty());
        // The attribution event does not depend on the analytics one.
        EXPECT_EQ(attribution->events().size(), 1u);
    }
}

TEST_F(LogFailuresTest, AFailedAttributionSendIsLoggedAndTheCallerGoesOn) {
    LogController log;
    attribution->FailAlways(true);
    EXPECT_NO_THROW(log.LevelSuccess(1, 3, 2));
    EXPECT_NO_THROW(log.OnImpressAds(ImpressionData{"net", "unit", "inst", 0.1}));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "Attribution event af_level_achieved lost: attribution service unavailable"));
    EXPECT_TRUE(capture.Contains(engine::LogLevel::Error,
                                 "Attribution event ad_impression lost: attribution service unavailable"));
    // The analytics half of the level success still goes out although its attribution half failed.
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"LevelSuccess"}));
}

TEST_F(LogFailuresTest, ADestroyedLoggerWhoseFlushFailsLogsWhatIsLost) {
    {
        // The inner scope makes the destructor, and with it the last flush, run before the checks.
        AnalyticsLogger logger;
        network->SetOffline(true);
        logger.LevelStart(1, 1, 0);
        logger.LevelFail(1, 1, 0);
        logger.LevelRestart(1, 1, 0);
        network->SetOffline(false);
        // Offline calls make no attempts, so attempt 2 is the second queued event. LevelStart goes
        // out, LevelFail fails and LevelRestart is not tried: 2 events are lost.
        analytics->FailOnAttempt(2);
    }
    EXPECT_EQ(analytics->names(), (std::vector<std::string>{"LevelStart"}));
    EXPECT_TRUE(
        capture.Contains(engine::LogLevel::Error, "2 queued analytics events lost: analytics service unavailable"));
}

}  // namespace
}  // namespace services_test
