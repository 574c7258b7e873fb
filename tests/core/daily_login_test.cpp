#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "CoreWorld.h"
#include "core/DailyLogin.h"

using namespace core_test;

namespace {

// The record as the daily reward popup and the garage leave it; the case says what is different.
struct LoginCase {
    std::string name;
    std::optional<std::string> lastClaim;  // none: never claimed
    std::string lastLogin;
    std::string now;
    bool dailyReward;  // before
    int dayLogin;      // before
    int expectedDayLogin;
    bool expectedDailyReward;
    bool perDayCountersReset;  // adsSpin and freeSpin cleared
    bool expectedRewardShow;   // true before
};

std::ostream& operator<<(std::ostream& out, const LoginCase& c) { return out << c.name; }

class DailyLoginTest : public ::testing::TestWithParam<LoginCase> {};

}  // namespace

TEST_P(DailyLoginTest, AppliesTheStreakAndTheCounters) {
    const LoginCase& c = GetParam();
    PlayerModel player;
    player.lastClaim = c.lastClaim ? UtcDate(*c.lastClaim) : DateTime::MinValue();
    player.lastLogin = UtcDate(c.lastLogin);
    player.dailyReward = c.dailyReward;
    player.dayLogin = c.dayLogin;
    player.adsSpin = 3;
    player.freeSpin = 1;
    player.dailyRewardShow = true;
    player.spinRewardShow = true;
    player.completeCount = 4;
    player.failCount = 2;
    const DateTime now = UtcDate(c.now);

    ApplyDailyLogin(player, now);

    EXPECT_EQ(player.dayLogin, c.expectedDayLogin);
    EXPECT_EQ(player.dailyReward, c.expectedDailyReward);
    EXPECT_EQ(player.dailyRewardShow, c.expectedRewardShow);
    EXPECT_EQ(player.adsSpin, c.perDayCountersReset ? 0 : 3);
    EXPECT_EQ(player.freeSpin, c.perDayCountersReset ? 0 : 1);
    // Per run, whatever the dates.
    EXPECT_EQ(player.completeCount, 0);
    EXPECT_EQ(player.failCount, 0);
    EXPECT_FALSE(player.spinRewardShow);
    EXPECT_EQ(player.lastLogin, now);
}

INSTANTIATE_TEST_SUITE_P(
    Calendar, DailyLoginTest,
    ::testing::Values(LoginCase{"NeverClaimed", std::nullopt, "2027-03-09T10:00:00Z", "2027-03-10T10:00:00Z",
                                false, 1, 1, false, true, false},
                      LoginCase{"ClaimedYesterday", "2027-03-09T20:00:00Z", "2027-03-09T20:00:00Z",
                                "2027-03-10T09:00:00Z", true, 3, 4, false, true, false},
                      LoginCase{"NotClaimedYesterday", "2027-03-09T20:00:00Z", "2027-03-09T22:00:00Z",
                                "2027-03-10T09:00:00Z", false, 3, 3, false, true, false},
                      // About a day after the claim, but two calendar days on: neither reset nor step.
                      LoginCase{"LateClaimThenEarlyStartTwoDaysOn", "2027-03-01T23:59:00Z",
                                "2027-03-01T23:59:00Z", "2027-03-03T00:01:00Z", true, 3, 3, true, true,
                                false},
                      LoginCase{"ExactlyFortyEightHours", "2027-03-08T10:00:00Z", "2027-03-08T10:00:00Z",
                                "2027-03-10T10:00:00Z", true, 5, 1, false, true, false},
                      LoginCase{"WeeksLater", "2027-01-08T10:00:00Z", "2027-01-08T10:00:00Z",
                                "2027-03-10T10:00:00Z", true, 6, 1, false, true, false},
                      // One minute short of two whole days, two calendar days on.
                      LoginCase{"JustUnderFortyEightHours", "2027-03-08T10:00:00Z", "2027-03-08T10:00:00Z",
                                "2027-03-10T09:59:00Z", true, 5, 5, true, true, false},
                      LoginCase{"SecondStartOnTheSameDay", "2027-03-10T08:00:00Z", "2027-03-10T08:05:00Z",
                                "2027-03-10T21:00:00Z", true, 2, 2, true, false, true},
                      // The day after a claim, started twice: the second start finds the reward unclaimed and
                      // offers it again, without stepping the streak a second time.
                      LoginCase{"SecondStartOnTheDayAfterAClaim", "2027-03-09T20:00:00Z",
                                "2027-03-10T09:00:00Z", "2027-03-10T15:00:00Z", false, 4, 4, false, false,
                                false},
                      LoginCase{"NewDayJustAfterMidnight", "2027-03-05T08:00:00Z", "2027-03-09T23:59:59Z",
                                "2027-03-10T00:00:00Z", false, 1, 1, false, true, false},
                      LoginCase{"MonthAndYearChange", "2026-12-31T23:30:00Z", "2026-12-31T23:30:00Z",
                                "2027-01-01T00:10:00Z", true, 7, 8, false, true, false},
                      // A clock set back before the claim and the last login changes no streak and no day.
                      LoginCase{"ClockSetBack", "2027-03-10T08:00:00Z", "2027-03-10T08:00:00Z",
                                "2027-03-07T08:00:00Z", true, 2, 2, true, false, true}),
    [](const ::testing::TestParamInfo<LoginCase>& param) { return param.param.name; });

TEST(DailyLogin, TheBootStampsTheEngineClock) {
    CoreWorld w;
    SetCatalog(2);
    engine::Clock::SetFixed(Utc("2030-06-01T05:06:07Z"));

    GameController& boot = w.Boot();

    EXPECT_EQ(boot._player->lastLogin, UtcDate("2030-06-01T05:06:07Z"));
    EXPECT_EQ(StoredRecord().lastLogin, boot._player->lastLogin);
}
