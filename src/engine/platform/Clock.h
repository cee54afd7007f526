#pragma once
// Wall-clock dates, for the few places the game shows or sends real dates. Game timing never
// reads this; it reads engine::Time. Ticks are 100-ns units since 0001-01-01 00:00:00, the epoch
// the game's server counts from, and carry no time zone (a local and a UTC reading of the same
// instant give different ticks, as on the server).
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

struct DateTime {
    int year = 1, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const DateTime&) const = default;
};

class Clock {
public:
    static constexpr std::int64_t kTicksPerMillisecond = 10'000;
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 864'000'000'000;
    static constexpr std::int64_t kUnixEpochTicks = 621'355'968'000'000'000;  // 1970-01-01
    static constexpr std::int64_t kMaxTicks = 3'155'378'975'999'999'999;      // end of 9999-12-31

    static DateTime Now();  // local time
    static DateTime UtcNow();
    static std::int64_t NowTicks();
    static std::int64_t UtcNowTicks();
    static std::int64_t UtcNowUnixMs();

    // Years 1..9999, a real calendar day, 24-hour time.
    static bool IsValid(const DateTime& t);
    // An invalid date logs and gives 0.
    static std::int64_t ToTicks(const DateTime& t);
    // Ticks outside 0..kMaxTicks log and are clamped; below a millisecond is dropped.
    static DateTime FromTicks(std::int64_t ticks);
    static std::int64_t TicksToUnixMs(std::int64_t ticks);  // rounds toward the past
    static std::int64_t UnixMsToTicks(std::int64_t unixMs);
    static std::int64_t ToUnixMs(const DateTime& t) { return TicksToUnixMs(ToTicks(t)); }
    static DateTime FromUnixMs(std::int64_t unixMs) { return FromTicks(UnixMsToTicks(unixMs)); }

    // Fields yyyy MM dd HH mm ss fff, zero-padded; every other character is copied as it is.
    static std::string Format(const DateTime& t, std::string_view pattern);
    static std::string FormatCompact(const DateTime& t) { return Format(t, "yyyyMMddHHmmss"); }

    // Freezes "now" at a UTC instant; local time is that instant plus `utcOffsetMinutes`.
    static void SetFakeNow(const DateTime& utc, int utcOffsetMinutes = 0);
    static void ClearFake();
};

}  // namespace engine
