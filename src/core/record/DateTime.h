#pragma once

#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// How a stored date-time is to be read: as a moment in UTC, as local wall-clock time, or with no
// zone at all. The numbers are the ones the stored record carries in the top two bits.
enum class DateTimeKind : std::int32_t { Unspecified = 0, Utc = 1, Local = 2 };

// A date-time as the player record stores it: 100 ns ticks since 0001-01-01 00:00:00 plus its kind.
// Arithmetic and comparisons work on the ticks alone and ignore the kind, as the game's day counting
// expects.
struct DateTime {
    using Ticks = std::chrono::duration<std::int64_t, std::ratio<1, 10'000'000>>;

    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;  // 9999-12-31 23:59:59.9999999
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01

    std::int64_t ticks = 0;
    DateTimeKind kind = DateTimeKind::Unspecified;

    // 0001-01-01 00:00:00, kind Unspecified: the date-time of a claim that never happened.
    static constexpr DateTime MinValue() { return {}; }

    // The current UTC time, from the clock installed with SetUtcNowSource (the system clock unless a
    // test or the engine installed another).
    static DateTime UtcNow();
    // Installs the clock behind UtcNow and returns the one it replaces; an empty function stands for
    // the system clock.
    static std::function<DateTime()> SetUtcNowSource(std::function<DateTime()> source);

    static DateTime FromTimePoint(std::chrono::system_clock::time_point when);
    // The moment this date-time stands for: Utc and Unspecified ticks are read as UTC, Local ticks as
    // wall-clock time of this machine's time zone.
    std::chrono::system_clock::time_point ToTimePoint() const;

    // Midnight at the start of this date-time's day, same kind.
    DateTime Date() const;
    DateTime AddTicks(std::int64_t delta) const;
    DateTime AddDays(std::int64_t days) const { return AddTicks(days * kTicksPerDay); }
    Ticks operator-(const DateTime& other) const { return Ticks(ticks - other.ticks); }

    // Round-trip ISO-8601 text with seven fraction digits: "2026-12-23T04:00:00.0000000Z" for UTC, no
    // zone for Unspecified, the local offset ("+01:00") for Local.
    std::string ToIso8601() const;
    // Reads what ToIso8601 writes; fewer fraction digits or none are accepted. "Z" gives Utc, an offset
    // gives Local (converted to this machine's wall-clock time), no zone gives Unspecified.
    // Throws std::invalid_argument on anything else.
    static DateTime FromIso8601(std::string_view text);

    bool operator==(const DateTime&) const = default;
};

std::string_view ToString(DateTimeKind kind);
