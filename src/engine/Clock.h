#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The wall clocks the game reads (daily login, ad pacing, timestamps). Tests freeze
// and move them; the game itself only ever reads them.
class Clock {
public:
    using TimePoint = std::chrono::system_clock::time_point;

    static TimePoint UtcNow();
    // Local wall time expressed as a time_point: UTC now plus the local offset, so its
    // calendar fields (via floor<days>) are the player's local date and time.
    static TimePoint LocalNow();

    // Freezes the clock at this UTC instant; the local clock follows with its offset.
    static void SetFixed(TimePoint utc);
    // Overrides the machine's time zone offset (tests). UseSystem() drops the override.
    static void SetLocalOffset(std::chrono::seconds offset);
    // Moves a frozen clock. On the running system clock it freezes the clock at the
    // real instant plus the step, so a test that only advances still sees a fixed time.
    static void Advance(std::chrono::nanoseconds step);
    // Back to the real clock and the machine's time zone.
    static void UseSystem();
    static bool IsFixed();

    // "2027-01-02T00:01:00Z", "2027-01-02T01:01:00+01:00", "2027-01-02T00:01:00.250Z".
    // The zone (Z or an offset of ±hh:mm, ±hhmm or ±hh) is required because a time
    // without one has no single meaning. Anything else, an impossible date or a time
    // outside what a time_point can hold gives nullopt.
    static std::optional<TimePoint> ParseIso8601(std::string_view text);
    // The inverse for logs and file names: "2027-01-02T00:01:00Z" (whole seconds).
    static std::string FormatIso8601(TimePoint utc);
};

}  // namespace engine
