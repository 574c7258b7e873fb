/*
 * Converts between tick counts, calendar dates, ISO-8601 text and system time points. Ticks are
 * the common form: the text functions build or split them through the day-number pair
 * DaysFromCivil and CivilFromDays. Local values also need the machine's zone offset, looked up by
 * UTC instant or by wall clock, whichever is known. The replaceable clock behind UtcNow is shared
 * between threads and guarded by one mutex.
 */
#include "core/record/DateTime.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

// Function-local statics, here and in Source, are built on first use, so a clock can be installed
// even while other globals are still being initialised.
std::mutex& SourceMutex() {
    static std::mutex m;
    return m;
}

std::function<DateTime()>& Source() {
    static std::function<DateTime()> source;
    return source;
}

// Days since 0001-01-01 of a proleptic Gregorian date, and back (Howard Hinnant's algorithms, shifted
// from the Unix epoch).
constexpr std::int64_t kDaysTo1970 = 719'162;

// Years are counted from March, which puts a leap day last, and grouped into eras of 400 years, or
// 146,097 days. 1970-01-01 becomes year 1969, era 4, year of era 369, day 306 of that year, and
// comes out as 719,162.
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0, 31,
    // 61, 92 and so on.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + static_cast<std::int64_t>(doe) - 719'468 + kDaysTo1970;
}

struct Civil {
    std::int64_t year;
    unsigned month;
    unsigned day;
};

Civil CivilFromDays(std::int64_t days) {
    std::int64_t z = days - kDaysTo1970 + 719'468;
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    // The corrections remove leap days before the division by 365. Day 1460 is the leap day
    // closing year 3 of the era: 1459 / 365 gives 3, where the plain 1460 / 365 would give 4.
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    // January and February are months 10 and 11 of the March-based year, so they belong to the
    // next calendar year.
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

// Offset in seconds of local wall-clock time from UTC at the moment given as seconds since 1970.
long LocalOffsetAtUtc(std::time_t utc) {
    std::tm local{};
    // A failed lookup counts as UTC. Otherwise the offset is positive east of Greenwich and
    // includes daylight saving at that instant.
    if (localtime_r(&utc, &local) == nullptr) return 0;
    return local.tm_gmtoff;
}

// Offset in seconds of this machine's zone for a wall-clock time given as if it were UTC seconds.
long LocalOffsetAtWallClock(std::int64_t wallSeconds) {
    // First guess with the offset at the same instant read as UTC, then correct once: this settles
    // everywhere except inside a daylight-saving gap or overlap, where either answer is fair.
    const long first = LocalOffsetAtUtc(static_cast<std::time_t>(wallSeconds));
    return LocalOffsetAtUtc(static_cast<std::time_t>(wallSeconds - first));
}

// Rounds down where plain division rounds toward zero, so moments before 1970 land in the right
// second: -1 tick is second -1, not 0.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

}  // namespace

DateTime DateTime::UtcNow() {
    std::function<DateTime()> source;
    {
        // The clock is copied under the lock and called after its release, so a clock that itself
        // calls UtcNow or SetUtcNowSource does not deadlock.
        std::lock_guard lock(SourceMutex());
        source = Source();
    }
    if (source) return source();
    return FromTimePoint(std::chrono::system_clock::now());
}

std::function<DateTime()> DateTime::SetUtcNowSource(std::function<DateTime()> source) {
    std::lock_guard lock(SourceMutex());
    return std::exchange(Source(), std::move(source));
}

DateTime DateTime::FromTimePoint(std::chrono::system_clock::time_point when) {
    // The cast drops anything finer than 100 ns.
    const auto sinceEpoch = std::chrono::duration_cast<Ticks>(when.time_since_epoch()).count();
    return {kUnixEpochTicks + sinceEpoch, DateTimeKind::Utc};
}

std::chrono::system_clock::time_point DateTime::ToTimePoint() const {
    std::int64_t utcTicks = ticks;
    if (kind == DateTimeKind::Local) {
        const std::int64_t wallSeconds = FloorDiv(ticks - kUnixEpochTicks, kTicksPerSecond);
        // Wall-clock time is UTC plus the offset, so the offset comes off: 01:00 at +01:00 is
        // midnight UTC.
        utcTicks -= LocalOffsetAtWallClock(wallSeconds) * kTicksPerSecond;
    }
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(Ticks(utcTicks - kUnixEpochTicks)));
}

DateTime DateTime::Date() const { return {ticks - ticks % kTicksPerDay, kind}; }

// The result is not range-checked; callers keep it between 0 and kMaxTicks.
DateTime DateTime::AddTicks(std::int64_t delta) const { return {ticks + delta, kind}; }

std::string DateTime::ToIso8601() const {
    const std::int64_t days = FloorDiv(ticks, kTicksPerDay);
    const std::int64_t inDay = ticks - days * kTicksPerDay;
    const Civil c = CivilFromDays(days);
    const std::int64_t seconds = inDay / kTicksPerSecond;
    const std::int64_t fraction = inDay % kTicksPerSecond;
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%04lld-%02u-%02uT%02lld:%02lld:%02lld.%07lld", static_cast<long long>(c.year),
                  c.month, c.day, static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                  static_cast<long long>(seconds % 60), static_cast<long long>(fraction));
    std::string text = buffer;
    if (kind == DateTimeKind::Utc) {
        text += 'Z';
    } else if (kind == DateTimeKind::Local) {
        const long offset = LocalOffsetAtWallClock(FloorDiv(ticks - kUnixEpochTicks, kTicksPerSecond));
        const long magnitude = offset < 0 ? -offset : offset;
        std::snprintf(buffer, sizeof buffer, "%c%02ld:%02ld", offset < 0 ? '-' : '+', magnitude / 3600,
                      magnitude / 60 % 60);
        text += buffer;
    }
    return text;
}

DateTime DateTime::FromIso8601(std::string_view text) {
    // Always throws; the return type is only nominal.
    const auto fail = [&]() -> DateTime {
        throw std::invalid_argument("not an ISO-8601 date-time: \"" + std::string(text) + "\"");
    };
    std::size_t pos = 0;
    // Reads exactly count digits and moves pos past them, so each call and each expect below
    // depends on the ones before it.
    const auto digits = [&](std::size_t count) -> std::int64_t {
        if (pos + count > text.size()) fail();
        std::int64_t value = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const char ch = text[pos + i];
            if (ch < '0' || ch > '9') fail();
            value = value * 10 + (ch - '0');
        }
        pos += count;
        return value;
    };
    const auto expect = [&](char ch) {
        if (pos >= text.size() || text[pos] != ch) fail();
        ++pos;
    };
    const std::int64_t year = digits(4);
    expect('-');
    const std::int64_t month = digits(2);
    expect('-');
    const std::int64_t day = digits(2);
    expect('T');
    const std::int64_t hour = digits(2);
    expect(':');
    const std::int64_t minute = digits(2);
    expect(':');
    const std::int64_t second = digits(2);
    std::int64_t fraction = 0;
    if (pos < text.size() && text[pos] == '.') {
        ++pos;
        std::size_t count = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // An eighth digit is rejected rather than rounded, since a tick is the seventh decimal
            // place.
            if (++count > 7) fail();
            fraction = fraction * 10 + (text[pos++] - '0');
        }
        if (count == 0) fail();
        // Scales a short fraction up to ticks: ".5" becomes 5,000,000.
        for (; count < 7; ++count) fraction *= 10;
    }
    static constexpr unsigned kMonthDays[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    // The month is tested before it indexes kMonthDays. The table allows 29 days in February, so
    // common years need the separate leap test.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > kMonthDays[month - 1] ||
        (month == 2 && day == 29 && !leap) || hour > 23 || minute > 59 || second > 59) {
        fail();
    }
    DateTime result;
    result.ticks = DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * kTicksPerDay +
                   ((hour * 60 + minute) * 60 + second) * kTicksPerSecond + fraction;
    if (pos == text.size()) {
        result.kind = DateTimeKind::Unspecified;
    } else if (text[pos] == 'Z' && pos + 1 == text.size()) {
        result.kind = DateTimeKind::Utc;
    } else if (text[pos] == '+' || text[pos] == '-') {
        const bool negative = text[pos] == '-';
        ++pos;
        const std::int64_t offsetHours = digits(2);
        expect(':');
        const std::int64_t offsetMinutes = digits(2);
        if (pos != text.size() || offsetHours > 14 || offsetMinutes > 59) fail();
        const std::int64_t offset = (offsetHours * 60 + offsetMinutes) * 60 * (negative ? -1 : 1);
        // The text names a moment; a Local date-time holds that moment as this machine's wall clock.
        const std::int64_t utcSeconds = FloorDiv(result.ticks - kUnixEpochTicks, kTicksPerSecond) - offset;
        // Ticks still hold the text's own wall clock, so they move by the difference of the
        // offsets: 12:00+01:00 on a machine at +02:00 becomes 13:00.
        result.ticks += (LocalOffsetAtUtc(static_cast<std::time_t>(utcSeconds)) - offset) * kTicksPerSecond;
        result.kind = DateTimeKind::Local;
    } else {
        fail();
    }
    // Checked last because the zone shift can push a date in year 1 or 9999 out of range.
    if (result.ticks < 0 || result.ticks > kMaxTicks) fail();
    return result;
}

std::string_view ToString(DateTimeKind kind) {
    switch (kind) {
        case DateTimeKind::Unspecified: return "Unspecified";
        case DateTimeKind::Utc: return "Utc";
        case DateTimeKind::Local: return "Local";
    }
    // Reached by a value cast from a number outside the three kinds.
    return "Unspecified";
}
