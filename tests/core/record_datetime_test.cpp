// The record's date-time: ticks and kind, the clock behind "now", and ISO-8601 text.

#include <cstdlib>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "core/record/DateTime.h"

namespace {

// A tick is 100 ns, counted from 0001-01-01T00:00:00, so one second is 10,000,000 ticks.
constexpr std::int64_t kTicks2026 = 639'335'952'000'000'000;  // 2026-12-23T04:00:00

TEST(DateTime, ConvertsFromAndToSystemClock) {
    using namespace std::chrono;
    // 123456789 ns is 1,234,567 whole ticks with 89 ns left over, which is why the way back gives
    // 123456700 ns.
    const sys_days day = 2026y / December / 23;
    const system_clock::time_point when = day + 4h + 123456789ns;
    const DateTime d = DateTime::FromTimePoint(when);
    EXPECT_EQ(d.kind, DateTimeKind::Utc);
    // Nanoseconds below the tick are dropped.
    EXPECT_EQ(d.ticks, kTicks2026 + 1'234'567);
    EXPECT_EQ(d.ToTimePoint(), day + 4h + 123456700ns);
    EXPECT_EQ(DateTime::FromTimePoint(system_clock::time_point{}).ticks, DateTime::kUnixEpochTicks);
}

TEST(DateTime, UtcNowComesFromTheInstalledClock) {
    // SetUtcNowSource hands back the source it replaces. It is kept so the last line can reinstall
    // it; otherwise later tests in this process would run on another clock.
    auto saved = DateTime::SetUtcNowSource([] { return DateTime{42, DateTimeKind::Utc}; });
    EXPECT_EQ(DateTime::UtcNow(), (DateTime{42, DateTimeKind::Utc}));
    // A null source brings back the system clock, and what comes back here is the lambda installed
    // above, still callable.
    const auto mine = DateTime::SetUtcNowSource(nullptr);
    EXPECT_EQ(mine().ticks, 42);
    const auto before = std::chrono::system_clock::now();
    const auto now = DateTime::UtcNow();
    EXPECT_EQ(now.kind, DateTimeKind::Utc);
    // Cutting to whole ticks can put now up to 99 ns before the earlier reading, hence the small
    // allowance.
    EXPECT_GE(now.ToTimePoint(), before - std::chrono::microseconds(1));
    DateTime::SetUtcNowSource(std::move(saved));
}

TEST(DateTime, DayArithmeticIgnoresTheKind) {
    // The base time is 04:00, so 19 hours more is 23:00 and midnight of that day lies 4 hours
    // before the base. One further hour reaches the next midnight, 20 hours after the base.
    const DateTime late{kTicks2026 + 19 * 3600 * DateTime::kTicksPerSecond, DateTimeKind::Utc};  // 23:00
    EXPECT_EQ(late.Date(), (DateTime{kTicks2026 - 4 * 3600 * DateTime::kTicksPerSecond, DateTimeKind::Utc}));
    EXPECT_EQ(late.AddTicks(3600 * DateTime::kTicksPerSecond).Date().ticks, kTicks2026 + 20 * 3600 * DateTime::kTicksPerSecond);
    const DateTime other{kTicks2026, DateTimeKind::Unspecified};
    // One operand is Utc and the other Unspecified; the difference is taken on the ticks alone,
    // with no zone conversion.
    EXPECT_EQ((late - other).count(), 19 * 3600 * DateTime::kTicksPerSecond);
    EXPECT_EQ(late.AddDays(-1).ticks, late.ticks - DateTime::kTicksPerDay);
}

struct IsoCase {
    std::int64_t ticks;
    DateTimeKind kind;
    const char* text;
};

TEST(DateTime, WritesRoundTripIsoText) {
    const IsoCase cases[] = {
        {kTicks2026, DateTimeKind::Utc, "2026-12-23T04:00:00.0000000Z"},
        {kTicks2026 + 1'234'567, DateTimeKind::Unspecified, "2026-12-23T04:00:00.1234567"},
        {0, DateTimeKind::Unspecified, "0001-01-01T00:00:00.0000000"},
        {DateTime::kMaxTicks, DateTimeKind::Utc, "9999-12-31T23:59:59.9999999Z"},
        {630'873'792'000'000'000, DateTimeKind::Utc, "2000-02-29T00:00:00.0000000Z"},
    };
    // The suffix carries the kind: Z for Utc, nothing for Unspecified. Writing uses seven fraction
    // digits even when they are zero.
    for (const auto& c : cases) {
        const DateTime d{c.ticks, c.kind};
        EXPECT_EQ(d.ToIso8601(), c.text);
        EXPECT_EQ(DateTime::FromIso8601(c.text), d) << c.text;
    }
}

TEST(DateTime, ReadsShorterFractions) {
    EXPECT_EQ(DateTime::FromIso8601("2026-12-23T04:00:00Z"), (DateTime{kTicks2026, DateTimeKind::Utc}));
    // A short fraction is filled up on the right: .25 reads as .2500000, which is 2,500,000 ticks.
    EXPECT_EQ(DateTime::FromIso8601("2026-12-23T04:00:00.25Z").ticks, kTicks2026 + 2'500'000);
}

TEST(DateTime, RefusesTextThatIsNotADateTime) {
    for (const char* text : {"", "2026-12-23", "2026-12-23 04:00:00Z", "2026-13-01T00:00:00Z", "2025-02-29T00:00:00Z",
                             "2026-12-23T24:00:00Z", "2026-12-23T04:00:00.12345678Z", "2026-12-23T04:00:00.Z",
                             "2026-12-23T04:00:00Zjunk", "0000-01-01T00:00:00Z", "2026-12-23T04:00:00+1:00",
                             "\xff\xfe"}) {
        EXPECT_THROW(DateTime::FromIso8601(text), std::invalid_argument) << text;
    }
}

// Local wall-clock times depend on the machine's zone; these run in a fixed one.
class InZone : public ::testing::Test {
protected:
    void SetUp() override {
        // The value is copied into a string because the setenv below may invalidate the pointer
        // from getenv.
        if (const char* tz = std::getenv("TZ")) saved_ = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
    }
    void TearDown() override {
        // A variable that was not set is removed again, since an empty TZ means something else
        // than no TZ. The tzset afterwards makes the C library take up the restored zone.
        if (saved_) setenv("TZ", saved_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(InZone, LocalTimesCarryTheZoneOffset) {
    // The ticks of a Local time are the wall clock itself; the offset is worked out from the zone
    // when text or a time point is needed.
    const DateTime winter{kTicks2026, DateTimeKind::Local};
    EXPECT_EQ(winter.ToIso8601(), "2026-12-23T04:00:00.0000000+01:00");
    // 04:00 in Berlin in winter is 03:00 UTC.
    EXPECT_EQ(DateTime::FromTimePoint(winter.ToTimePoint()).ticks, kTicks2026 - 3600 * DateTime::kTicksPerSecond);
    const DateTime summer = DateTime::FromIso8601("2026-07-01T12:00:00.0000000+02:00");
    EXPECT_EQ(summer.kind, DateTimeKind::Local);
    EXPECT_EQ(summer.ToIso8601(), "2026-07-01T12:00:00.0000000+02:00");
    // A moment given in another zone becomes Berlin wall-clock time.
    EXPECT_EQ(DateTime::FromIso8601("2026-07-01T10:00:00Z").kind, DateTimeKind::Utc);
    // 06:00 at -04:00 is 10:00 UTC, and Berlin in summer is two hours ahead, so 12:00.
    EXPECT_EQ(DateTime::FromIso8601("2026-07-01T06:00:00-04:00").ToIso8601(), "2026-07-01T12:00:00.0000000+02:00");
}

}  // namespace
