/*
 * Converts between calendar dates, 100-ns ticks and Unix milliseconds, and tells the current time
 * in each. Readings of "now" go through UtcMsNow or LocalMsNow, which prefer the fake instant when
 * one is set. Dates are turned into day numbers by DaysFromCivil and back by CivilFromDays. Input
 * outside years 1 to 9999 is logged and replaced, except in TicksToUnixMs, which does plain
 * arithmetic.
 */
#include "engine/platform/Clock.h"

#include <chrono>
#include <ctime>
#include <optional>

#include "engine/log/Log.h"

namespace engine {
namespace {

struct FakeNow {
    std::int64_t utcMs;
    int offsetMinutes;
};
std::optional<FakeNow>& Fake() {
    static std::optional<FakeNow> fake;
    return fake;
}

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's algorithm).
constexpr std::int64_t DaysFromCivil(std::int64_t y, int m, int d) {
    // January and February count as the end of the previous year, so the leap day comes last and
    // month lengths follow one formula.
    y -= m <= 2;
    // Eras are 400 years, or 146097 days. Subtracting 399 first makes the division round down for
    // negative years.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<std::int64_t>(y - era * 400);
    // Days since 1 March. For 1970-01-01 the year is 1969 and this gives 306; with era 4 and year
    // 369 of the era the sum is 719468, so the result is 0.
    const std::int64_t doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of DaysFromCivil, through the same March-based year. Day 0 becomes 719468: era 4, year
// 369, day 306, month index 10, which is 1 January 1970.
constexpr void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    // Takes out the leap days passed so far, so that dividing by 365 gives the year within the
    // era, 0 to 399.
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

constexpr std::int64_t kDaysBeforeUnixEpoch = -DaysFromCivil(1, 1, 1);
// Proves at compile time that the day formula and the tick constant agree: 719162 days before
// 1970.
static_assert(kDaysBeforeUnixEpoch * Clock::kTicksPerDay == Clock::kUnixEpochTicks);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, since it indexes the table unchecked; IsValid tests it first.
int DaysInMonth(int y, int m) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

std::int64_t RealUtcMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// The offset is the one in force at that instant, so daylight saving is followed. If the
// conversion fails, local time equals UTC.
int LocalOffsetSeconds(std::int64_t utcMs) {
    std::time_t seconds = static_cast<std::time_t>(utcMs / 1000);
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return 0;
    return static_cast<int>(local.tm_gmtoff);
}

std::int64_t UtcMsNow() { return Fake() ? Fake()->utcMs : RealUtcMs(); }

std::int64_t LocalMsNow() {
    if (Fake()) return Fake()->utcMs + std::int64_t{Fake()->offsetMinutes} * 60'000;
    // One reading serves both the time and its offset, so the two cannot disagree.
    std::int64_t utc = RealUtcMs();
    return utc + std::int64_t{LocalOffsetSeconds(utc)} * 1000;
}

// Within these bounds the multiplication in UnixMsToTicks cannot overflow.
constexpr std::int64_t kMinUnixMs = -Clock::kUnixEpochTicks / Clock::kTicksPerMillisecond;
constexpr std::int64_t kMaxUnixMs = (Clock::kMaxTicks - Clock::kUnixEpochTicks) / Clock::kTicksPerMillisecond;

}  // namespace

DateTime Clock::Now() { return FromUnixMs(LocalMsNow()); }
DateTime Clock::UtcNow() { return FromUnixMs(UtcMsNow()); }
std::int64_t Clock::NowTicks() { return UnixMsToTicks(LocalMsNow()); }
std::int64_t Clock::UtcNowTicks() { return UnixMsToTicks(UtcMsNow()); }
std::int64_t Clock::UtcNowUnixMs() { return UtcMsNow(); }

bool Clock::IsValid(const DateTime& t) {
    return t.year >= 1 && t.year <= 9999 && t.month >= 1 && t.month <= 12 && t.day >= 1 &&
           t.day <= DaysInMonth(t.year, t.month) && t.hour >= 0 && t.hour < 24 && t.minute >= 0 &&
           t.minute < 60 && t.second >= 0 && t.second < 60 && t.millisecond >= 0 && t.millisecond < 1000;
}

std::int64_t Clock::ToTicks(const DateTime& t) {
    if (!IsValid(t)) {
        LogWarning(fmt::format("[Clock.ToTicks] not a date: {}-{}-{} {}:{}:{}.{}", t.year, t.month, t.day, t.hour,
                               t.minute, t.second, t.millisecond));
        // Zero is also the tick count of 0001-01-01 00:00, so check IsValid first where the
        // difference matters.
        return 0;
    }
    std::int64_t days = DaysFromCivil(t.year, t.month, t.day) + kDaysBeforeUnixEpoch;
    std::int64_t ms = ((std::int64_t{t.hour} * 60 + t.minute) * 60 + t.second) * 1000 + t.millisecond;
    return days * kTicksPerDay + ms * kTicksPerMillisecond;
}

DateTime Clock::FromTicks(std::int64_t ticks) {
    if (ticks < 0 || ticks > kMaxTicks) {
        LogWarning(fmt::format("[Clock.FromTicks] {} is outside the calendar; clamped", ticks));
        // After clamping ticks are not negative, which the divisions and remainders below rely on.
        ticks = ticks < 0 ? 0 : kMaxTicks;
    }
    DateTime t;
    CivilFromDays(ticks / kTicksPerDay - kDaysBeforeUnixEpoch, t.year, t.month, t.day);
    // Milliseconds within the day: 45296789 splits into 12:34:56.789.
    std::int64_t ms = ticks % kTicksPerDay / kTicksPerMillisecond;
    t.millisecond = static_cast<int>(ms % 1000);
    t.second = static_cast<int>(ms / 1000 % 60);
    t.minute = static_cast<int>(ms / 60'000 % 60);
    t.hour = static_cast<int>(ms / 3'600'000);
    return t;
}

std::int64_t Clock::TicksToUnixMs(std::int64_t ticks) {
    std::int64_t delta = ticks - kUnixEpochTicks;
    std::int64_t ms = delta / kTicksPerMillisecond;
    // Division truncates toward zero, so one tick before 1970 would give 0; the correction makes
    // it -1. An exact multiple has no remainder and stays.
    if (delta % kTicksPerMillisecond < 0) --ms;
    return ms;
}

std::int64_t Clock::UnixMsToTicks(std::int64_t unixMs) {
    if (unixMs < kMinUnixMs || unixMs > kMaxUnixMs) {
        LogWarning(fmt::format("[Clock.UnixMsToTicks] {} is outside the calendar; clamped", unixMs));
        unixMs = unixMs < kMinUnixMs ? kMinUnixMs : kMaxUnixMs;
    }
    return unixMs * kTicksPerMillisecond + kUnixEpochTicks;
}

std::string Clock::Format(const DateTime& t, std::string_view pattern) {
    std::string out;
    out.reserve(pattern.size() + 8);
    std::size_t i = 0;
    // Compares at the current position and steps past the token only on a match. Near the end
    // substr returns fewer characters, which simply do not match.
    auto takes = [&](std::string_view token) {
        if (pattern.substr(i, token.size()) != token) return false;
        i += token.size();
        return true;
    };
    // Case matters: "MM" is the month and "mm" the minute. A lone "M" is copied as text.
    while (i < pattern.size()) {
        if (takes("yyyy")) out += fmt::format("{:04}", t.year);
        else if (takes("MM")) out += fmt::format("{:02}", t.month);
        else if (takes("dd")) out += fmt::format("{:02}", t.day);
        else if (takes("HH")) out += fmt::format("{:02}", t.hour);
        else if (takes("mm")) out += fmt::format("{:02}", t.minute);
        else if (takes("ss")) out += fmt::format("{:02}", t.second);
        else if (takes("fff")) out += fmt::format("{:03}", t.millisecond);
        else out += pattern[i++];
    }
    return out;
}

// Time stands still at this instant until ClearFake. An offset of 540 puts local time nine hours
// ahead.
void Clock::SetFakeNow(const DateTime& utc, int utcOffsetMinutes) { Fake() = FakeNow{ToUnixMs(utc), utcOffsetMinutes}; }

void Clock::ClearFake() { Fake().reset(); }

}  // namespace engine
