/*
 * Checks the clock in its fixed and system modes, its local offset, and the reading and writing of
 * ISO 8601 times. Expected instants are given as seconds since 1970 and turned into time points by
 * At. The clock's settings are static and outlast a test, so the fixture returns it to the system
 * clock afterwards, and tests that depend on the machine's zone swap TZ for their own duration.
 * Parsing is covered by two tables, one of accepted texts with their instants and one of texts
 * that must be refused.
 */
#include "engine/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace engine {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// The sum is formed in nanoseconds, so epochSeconds must stay within what 64 bits of them hold,
// about 292 years either side of 1970. The cast then fits it to the clock's own duration.
Clock::TimePoint At(int64_t epochSeconds, int64_t nanos = 0) {
    return Clock::TimePoint{
        duration_cast<Clock::TimePoint::duration>(seconds{epochSeconds} + nanoseconds{nanos})};
}

// Sets the process time zone for one test and puts the old one back.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) {
            // Copied into a string, because the pointer from getenv may no longer be valid after
            // the setenv below.
            saved_ = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library take up the new TZ value for its local time functions.
        tzset();
    }
    ~ScopedTimeZone() {
        if (saved_) {
            setenv("TZ", saved_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was not set at all, so the destructor removes the variable again instead of
    // leaving one behind.
    std::optional<std::string> saved_;
};

class ClockTest : public ::testing::Test {
protected:
    // Runs after a failed assertion too, so a fixed time or offset does not leak into the next
    // test.
    void TearDown() override { Clock::UseSystem(); }
};

TEST_F(ClockTest, FixedClockStandsStillAndLocalFollowsTheOffset) {
    const Clock::TimePoint newYear = At(1798761600);  // 2027-01-01T00:00:00Z
    Clock::SetFixed(newYear);
    Clock::SetLocalOffset(-5h);
    EXPECT_TRUE(Clock::IsFixed());
    EXPECT_EQ(Clock::UtcNow(), newYear);
    EXPECT_EQ(Clock::UtcNow(), newYear);
    // Five hours west it is still the last evening of 2026.
    EXPECT_EQ(Clock::LocalNow(), newYear - 5h);
    // LocalNow shifts the time point itself, so the formatter prints local wall time and still
    // ends it with Z.
    EXPECT_EQ(Clock::FormatIso8601(Clock::LocalNow()), "2026-12-31T19:00:00Z");

    Clock::SetLocalOffset(9h);
    EXPECT_EQ(Clock::LocalNow(), newYear + 9h);
}

TEST_F(ClockTest, AdvanceMovesTheFixedClockByExactlyTheStep) {
    Clock::SetFixed(At(1798848060));
    Clock::Advance(24h);
    EXPECT_EQ(Clock::UtcNow(), At(1798848060 + 86400));
    // A negative step moves the clock back: 1500 ms less 500 ms is the one extra second expected
    // below.
    Clock::Advance(1500ms);
    Clock::Advance(-500ms);
    EXPECT_EQ(Clock::UtcNow(), At(1798848060 + 86401));
    Clock::Advance(1ns);
    EXPECT_EQ(Clock::UtcNow(), At(1798848060 + 86401, 1));
}

TEST_F(ClockTest, AdvanceOnTheSystemClockFreezesItAtTheStepAhead) {
    // The real clock is read on both sides of the call, which bounds the result without assuming
    // how long the call takes.
    const auto before = system_clock::now();
    Clock::Advance(2h);
    const auto after = system_clock::now();
    EXPECT_TRUE(Clock::IsFixed());
    const auto first = Clock::UtcNow();
    EXPECT_GE(first, before + 2h);
    EXPECT_LE(first, after + 2h);
    EXPECT_EQ(Clock::UtcNow(), first);
}

TEST_F(ClockTest, UseSystemReturnsToTheRealClockAndTheMachineZone) {
    ScopedTimeZone zone("UTC0");
    Clock::SetFixed(At(0));
    Clock::SetLocalOffset(3h);
    Clock::UseSystem();
    EXPECT_FALSE(Clock::IsFixed());
    const auto before = system_clock::now();
    const auto utc = Clock::UtcNow();
    const auto local = Clock::LocalNow();
    const auto after = system_clock::now();
    EXPECT_GE(utc, before);
    EXPECT_LE(utc, after);
    // The machine here is on UTC, so the 3 hour override must be gone.
    EXPECT_GE(local, before);
    EXPECT_LE(local, after);
}

// The zone is a POSIX rule, where the sign is reversed: CET-1 is one hour ahead of UTC. M3.5.0 and
// M10.5.0 are the last Sundays of March and October, so January and July fall on different sides
// of the change.
TEST_F(ClockTest, MachineOffsetIsTakenAtTheClocksOwnInstant) {
    // Central European time: +1 in winter, +2 in summer. A frozen summer date must get
    // the summer offset whatever the real date is.
    ScopedTimeZone zone("CET-1CEST,M3.5.0,M10.5.0/3");
    const Clock::TimePoint winter = At(1800014400);  // 2027-01-15T12:00:00Z
    const Clock::TimePoint summer = At(1815652800);  // 2027-07-15T12:00:00Z
    Clock::SetFixed(winter);
    EXPECT_EQ(Clock::LocalNow(), winter + 1h);
    Clock::SetFixed(summer);
    EXPECT_EQ(Clock::LocalNow(), summer + 2h);
}

// The expected instant is epochSeconds plus nanos, already converted to UTC.
struct ValidTime {
    const char* text;
    int64_t epochSeconds;
    int64_t nanos;
};

class ParseValidTest : public ::testing::TestWithParam<ValidTime> {};

TEST_P(ParseValidTest, GivesTheUtcInstant) {
    const ValidTime& c = GetParam();
    const std::optional<Clock::TimePoint> parsed = Clock::ParseIso8601(c.text);
    // Has to end the test on failure, since the next line dereferences the optional.
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, At(c.epochSeconds, c.nanos)) << c.text;
}

// Several rows spell one instant in different zones: 01:01 at +01:00 and 19:01 the evening before
// at -05:00 are both 00:01 UTC. An offset is subtracted to get UTC, so midnight at -05:30 lies
// 19800 s later than midnight UTC.
INSTANTIATE_TEST_SUITE_P(
    Clock, ParseValidTest,
    ::testing::Values(ValidTime{"2027-01-02T00:01:00Z", 1798848060, 0},
                      ValidTime{"2027-01-02T01:01:00+01:00", 1798848060, 0},
                      ValidTime{"2027-01-01T19:01:00-05:00", 1798848060, 0},
                      ValidTime{"2027-01-02T01:01:00+0100", 1798848060, 0},
                      ValidTime{"2027-01-02T01:01:00+01", 1798848060, 0},
                      ValidTime{"2027-01-02T00:01:00+00:00", 1798848060, 0},
                      ValidTime{"2027-01-02T00:01:00-00:00", 1798848060, 0},
                      ValidTime{"2027-01-02t00:01:00z", 1798848060, 0},
                      ValidTime{"2000-01-01T00:00:00-05:30", 946704600, 0},
                      ValidTime{"2024-02-29T23:59:59Z", 1709251199, 0},
                      ValidTime{"1970-01-01T00:00:00Z", 0, 0}, ValidTime{"1969-12-31T23:59:59Z", -1, 0},
                      ValidTime{"2027-01-02T00:01:00.5Z", 1798848060, 500000000},
                      ValidTime{"2027-01-02T00:01:00.250+01:00", 1798848060 - 3600, 250000000},
                      ValidTime{"2027-01-02T00:01:00,125Z", 1798848060, 125000000},
                      ValidTime{"2027-01-02T00:01:00.123456789Z", 1798848060, 123456789},
                      // Digits finer than the nanosecond are dropped, not rounded up.
                      ValidTime{"2027-01-02T00:01:00.9999999999Z", 1798848060, 999999999},
                      ValidTime{"2262-04-11T23:47:15Z", 9223372035, 0}));

class ParseInvalidTest : public ::testing::TestWithParam<const char*> {};

TEST_P(ParseInvalidTest, GivesNothing) {
    EXPECT_FALSE(Clock::ParseIso8601(GetParam()).has_value()) << GetParam();
}

// Covers missing or over-short fields, values out of range such as 29 February in a common year or
// second 60, a fraction without digits, offsets beyond 23:59, and extra text before or after the
// time.
INSTANTIATE_TEST_SUITE_P(
    Clock, ParseInvalidTest,
    ::testing::Values(
        "", "2027-01-02", "2027-01-02T00:01:00",  // no zone: ambiguous
        "2027-01-02 00:01:00Z", "2027-1-2T00:01:00Z", "27-01-02T00:01:00Z", "2027-01-02T0:01:00Z",
        "2027-01-02T00:01Z", "2027-13-01T00:00:00Z", "2027-00-10T00:00:00Z", "2027-02-29T00:00:00Z",
        "2027-04-31T00:00:00Z", "2027-01-00T00:00:00Z", "2027-01-02T24:00:00Z", "2027-01-02T00:60:00Z",
        "2027-01-02T00:00:60Z", "2027-01-02T00:01:00.Z", "2027-01-02T00:01:00+1:00",
        "2027-01-02T00:01:00+01:0", "2027-01-02T00:01:00+24:00", "2027-01-02T00:01:00+01:60",
        "2027-01-02T00:01:00ZZ", "2027-01-02T00:01:00Z ", " 2027-01-02T00:01:00Z", "2027-01-02T00:01:00UTC",
        "2027-01-02T00:01:00+01:00:00", "abcd-ef-ghTij:kl:mnZ", "+2027-01-02T00:01:00Z",
        // Outside what the clock can hold: refused instead of wrapping.
        "9999-12-31T23:59:59Z", "2262-04-12T00:00:00Z", "1677-09-20T00:00:00Z", "0000-01-01T00:00:00Z"));

TEST(ClockFormat, WritesWholeUtcSecondsAndReadsBack) {
    // The fraction is cut off, not rounded up to the next second.
    EXPECT_EQ(Clock::FormatIso8601(At(1798848060, 999999999)), "2027-01-02T00:01:00Z");
    // Before 1970 the day has to be rounded down: dividing -1 s toward zero would land on 1
    // January 1970.
    EXPECT_EQ(Clock::FormatIso8601(At(-1)), "1969-12-31T23:59:59Z");
    for (const char* text : {"2027-01-02T00:01:00Z", "2024-02-29T23:59:59Z", "1999-12-31T00:00:00Z"}) {
        const auto parsed = Clock::ParseIso8601(text);
        ASSERT_TRUE(parsed);
        EXPECT_EQ(Clock::FormatIso8601(*parsed), text);
    }
}

}  // namespace
}  // namespace engine
