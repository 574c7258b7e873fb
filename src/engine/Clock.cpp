/*
 * Tells the time from one shared state: a frozen instant if one is set, otherwise the system
 * clock, with an optional override for the local offset. The calls that read or change that state
 * lock its mutex, so a frozen time and its offset are never seen half written. Parsing and
 * formatting touch no state; they only convert between text and UTC time points. Parsing keeps a
 * fraction of a second and formatting drops it, so a round trip can lose up to a second.
 */
#include "engine/Clock.h"

#include <fmt/format.h>

#include <ctime>
#include <limits>
#include <mutex>
#include <string>

namespace engine {
namespace {

using namespace std::chrono;

// An empty `fixed` means the system clock runs; an empty `localOffset` means the machine is asked.
// The two are independent, so freezing the time leaves the zone as it was.
struct ClockState {
    std::mutex mutex;
    std::optional<Clock::TimePoint> fixed;
    std::optional<seconds> localOffset;
};

// Built on the first call, so code that runs during static initialisation can already use the
// clock.
ClockState& State() {
    static ClockState state;
    return state;
}

// The machine's offset from UTC at that instant (it changes with summer time).
seconds MachineOffsetAt(Clock::TimePoint utc) {
    const std::time_t t = system_clock::to_time_t(utc);
    std::tm local{};
    // localtime_r fills the caller's buffer rather than a shared one. If it fails, the offset is
    // zero and local time reads as UTC.
    if (localtime_r(&t, &local) == nullptr) {
        return seconds{0};
    }
    return seconds{local.tm_gmtoff};
}

// Reads exactly `count` decimal digits.
bool ReadDigits(std::string_view text, size_t& pos, size_t count, int& out) {
    if (pos + count > text.size()) {
        return false;
    }
    // `pos` and `out` change only after all digits are read, so a failed call leaves both as they
    // were.
    int value = 0;
    for (size_t i = 0; i < count; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    pos += count;
    out = value;
    return true;
}

// Consumes the character only on a match, so callers can try alternatives in a row at the same
// position.
bool Expect(std::string_view text, size_t& pos, char c) {
    if (pos < text.size() && text[pos] == c) {
        ++pos;
        return true;
    }
    return false;
}

}  // namespace

Clock::TimePoint Clock::UtcNow() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.fixed ? *state.fixed : system_clock::now();
}

Clock::TimePoint Clock::LocalNow() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    // The instant is read once, so the offset is looked up for the same moment it is added to.
    const TimePoint utc = state.fixed ? *state.fixed : system_clock::now();
    return utc + (state.localOffset ? *state.localOffset : MachineOffsetAt(utc));
}

void Clock::SetFixed(TimePoint utc) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.fixed = utc;
}

void Clock::SetLocalOffset(seconds offset) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.localOffset = offset;
}

// Reads the state directly: calling UtcNow() under this lock would lock a non-recursive mutex
// twice.
void Clock::Advance(nanoseconds step) {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    const TimePoint from = state.fixed ? *state.fixed : system_clock::now();
    state.fixed = from + duration_cast<system_clock::duration>(step);
}

void Clock::UseSystem() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    state.fixed.reset();
    state.localOffset.reset();
}

bool Clock::IsFixed() {
    ClockState& state = State();
    std::lock_guard lock(state.mutex);
    return state.fixed.has_value();
}

// One position walks the text from left to right; each part must match before the next is read.
std::optional<Clock::TimePoint> Clock::ParseIso8601(std::string_view text) {
    size_t pos = 0;
    int yearValue = 0, monthValue = 0, dayValue = 0, hour = 0, minute = 0, second = 0;
    if (!ReadDigits(text, pos, 4, yearValue) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, monthValue) || !Expect(text, pos, '-') ||
        !ReadDigits(text, pos, 2, dayValue)) {
        return std::nullopt;
    }
    if (!Expect(text, pos, 'T') && !Expect(text, pos, 't')) {
        return std::nullopt;
    }
    if (!ReadDigits(text, pos, 2, hour) || !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, minute) ||
        !Expect(text, pos, ':') || !ReadDigits(text, pos, 2, second)) {
        return std::nullopt;
    }
    // Leap seconds (":60") cannot be told apart on the system clock, so they are refused
    // rather than silently folded into the next minute.
    if (hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }

    nanoseconds fraction{0};
    if (Expect(text, pos, '.') || Expect(text, pos, ',')) {
        const size_t start = pos;
        int64_t nanos = 0;
        while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
            // Digits beyond the nanosecond are below what the clock can hold; dropped.
            if (pos - start < 9) {
                nanos = nanos * 10 + (text[pos] - '0');
            }
            ++pos;
        }
        // A separator with no digit after it is refused.
        if (pos == start) {
            return std::nullopt;
        }
        // Scales a short fraction up to nanoseconds: ".250" reads as 250 and is multiplied by ten
        // six times, giving 250000000.
        for (size_t digits = pos - start; digits < 9; ++digits) {
            nanos *= 10;
        }
        fraction = nanoseconds{nanos};
    }

    seconds offset{0};
    if (Expect(text, pos, 'Z') || Expect(text, pos, 'z')) {
        // UTC
    } else if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        const bool negative = text[pos] == '-';
        ++pos;
        int offsetHours = 0, offsetMinutes = 0;
        if (!ReadDigits(text, pos, 2, offsetHours)) {
            return std::nullopt;
        }
        // A colon demands minutes. Without one, the text may end here ("+01") or go on with two
        // digits ("+0130", 90 minutes).
        if (Expect(text, pos, ':')) {
            if (!ReadDigits(text, pos, 2, offsetMinutes)) {
                return std::nullopt;
            }
        } else if (pos < text.size() && !ReadDigits(text, pos, 2, offsetMinutes)) {
            return std::nullopt;
        }
        if (offsetHours > 23 || offsetMinutes > 59) {
            return std::nullopt;
        }
        offset = hours{offsetHours} + minutes{offsetMinutes};
        // The sign covers hours and minutes together: "-03:30" is -12600 seconds.
        if (negative) {
            offset = -offset;
        }
    } else {
        return std::nullopt;
    }
    // Text left over after the zone makes the whole input invalid.
    if (pos != text.size()) {
        return std::nullopt;
    }

    const year_month_day date{year{yearValue}, month{static_cast<unsigned>(monthValue)},
                              day{static_cast<unsigned>(dayValue)}};
    // Catches month 13 or 30 February, which the digit checks let through.
    if (!date.ok()) {
        return std::nullopt;
    }
    // Whole seconds first: a time_point in nanoseconds only spans about 1678..2262, and
    // a year outside that must be refused instead of overflowing.
    const sys_seconds local = sys_days{date} + hours{hour} + minutes{minute} + seconds{second};
    // The text holds local time, so the offset is taken away: 01:01 at +01:00 is 00:01 UTC.
    const sys_seconds utc = local - offset;
    using Rep = system_clock::duration::rep;
    constexpr auto ticksPerSecond = system_clock::period::den / system_clock::period::num;
    // One second is held back at each end so that adding the fraction below cannot overflow.
    constexpr Rep maxSeconds = std::numeric_limits<Rep>::max() / ticksPerSecond - 1;
    constexpr Rep minSeconds = std::numeric_limits<Rep>::min() / ticksPerSecond + 1;
    const Rep count = utc.time_since_epoch().count();
    if (count > maxSeconds || count < minSeconds) {
        return std::nullopt;
    }
    return TimePoint{duration_cast<system_clock::duration>(utc.time_since_epoch())} +
           duration_cast<system_clock::duration>(fraction);
}

std::string Clock::FormatIso8601(TimePoint utc) {
    // Rounds down, not towards zero: half a second before 1970 formats as 1969-12-31T23:59:59Z.
    const auto whole = floor<seconds>(utc);
    const auto dayPoint = floor<days>(whole);
    const year_month_day date{dayPoint};
    const hh_mm_ss<seconds> time{whole - dayPoint};
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z", static_cast<int>(date.year()),
                       static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                       time.hours().count(), time.minutes().count(), time.seconds().count());
}

}  // namespace engine
