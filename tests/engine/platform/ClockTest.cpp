/*
 * Checks the arithmetic between DateTime, 100-ns ticks and Unix milliseconds, then text formatting
 * and the replaceable clock. The conversions are held against listed dates, against the C library
 * over the whole calendar, and at the limits, where invalid dates give 0 and counts out of range
 * are clamped, with a warning logged in both cases. The fake time is static state of Clock, so
 * FakeClockTest clears it after each test.
 */
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <ctime>
#include <limits>

#include "support/LogCapture.h"

namespace {

using engine::Clock;
using engine::DateTime;
using engine::LogLevel;
using testing_support::ExpectLog;

// Makes failure messages readable. It is also called with invalid dates, so Format has to cope
// with fields such as month 13 or hour -1.
std::string Show(const DateTime& t) { return Clock::Format(t, "yyyy-MM-dd HH:mm:ss.fff"); }

// A date and its tick count, compared in both directions. For 1970-01-01 the count is 719162 days
// of 864,000,000,000 ticks, which gives 621355968000000000.
struct KnownDate {
    DateTime date;
    std::int64_t ticks;
};

// Values as the server's calendar counts them (100-ns units since 0001-01-01).
const KnownDate kKnownDates[] = {
    {{1, 1, 1, 0, 0, 0, 0}, 0},
    {{1970, 1, 1, 0, 0, 0, 0}, 621355968000000000},
    {{2024, 2, 29, 12, 34, 56, 789}, 638448068967890000},
    {{2000, 3, 1, 0, 0, 0, 0}, 630874656000000000},   // after a 400-year leap day
    {{1900, 3, 1, 0, 0, 0, 0}, 599317056000000000},   // 1900 has no leap day
    {{1600, 2, 29, 0, 0, 0, 1}, 504645984000010000},
    {{9999, 12, 31, 23, 59, 59, 999}, 3155378975999990000},
};

TEST(ClockTest, KnownDatesToTicksAndBack) {
    for (const auto& k : kKnownDates) {
        SCOPED_TRACE(Show(k.date));
        EXPECT_EQ(Clock::ToTicks(k.date), k.ticks);
        EXPECT_EQ(Clock::FromTicks(k.ticks), k.date);
    }
}

TEST(ClockTest, EveryDayAgreesWithTheCLibrary) {
    // timegm is an independent calendar. Every day of the two centuries around now, and a
    // stride that lands on every month and leap pattern over the rest of years 1..9999.
    const std::int64_t firstDay = -Clock::kUnixEpochTicks / Clock::kTicksPerDay;
    // The division drops the unfinished part, leaving the number of the last calendar day; the
    // time of day added in the loop stays within that day.
    const std::int64_t lastDay = (Clock::kMaxTicks - Clock::kUnixEpochTicks) / Clock::kTicksPerDay;
    // Steps one day at a time between roughly 1887 and 2134 and 37 days elsewhere, which spares
    // most of the more than 3.6 million days in the range.
    for (std::int64_t day = firstDay; day <= lastDay; day += (day > -30'000 && day < 60'000) ? 1 : 37) {
        // The time of day makes dates before 1970 test rounding. Day -1 gives -82,676,996 ms,
        // which must land on 1969-12-31 at 01:02:03.004; division that truncates toward zero would
        // put it on 1970-01-01.
        std::int64_t ms = day * 86'400'000 + 3'723'004;  // 01:02:03.004
        DateTime t = Clock::FromUnixMs(ms);
        std::tm tm{};
        // std::tm counts years from 1900 and months from 0.
        tm.tm_year = t.year - 1900;
        tm.tm_mon = t.month - 1;
        tm.tm_mday = t.day;
        tm.tm_hour = t.hour;
        tm.tm_min = t.minute;
        tm.tm_sec = t.second;
        // timegm reads the fields as UTC and returns whole seconds, so the milliseconds are added
        // back: for day -1, -82,677 * 1000 + 4 = -82,676,996. ASSERT stops at the first mismatch
        // instead of reporting thousands.
        ASSERT_EQ(static_cast<std::int64_t>(timegm(&tm)) * 1000 + t.millisecond, ms) << Show(t);
        ASSERT_EQ(Clock::ToUnixMs(t), ms) << Show(t);
    }
}

TEST(ClockTest, UnixMillisecondsRoundTowardThePast) {
    EXPECT_EQ(Clock::TicksToUnixMs(Clock::kUnixEpochTicks), 0);
    EXPECT_EQ(Clock::TicksToUnixMs(Clock::kUnixEpochTicks + 9'999), 0);
    // One tick before the epoch already belongs to millisecond -1. Truncation would give 0 and
    // make that millisecond twice as long as the others.
    EXPECT_EQ(Clock::TicksToUnixMs(Clock::kUnixEpochTicks - 1), -1);
    EXPECT_EQ(Clock::UnixMsToTicks(-1), Clock::kUnixEpochTicks - 10'000);
    EXPECT_EQ(Clock::FromUnixMs(-1), (DateTime{1969, 12, 31, 23, 59, 59, 999}));
    EXPECT_EQ(Clock::FromUnixMs(1'709'210'096'789), (DateTime{2024, 2, 29, 12, 34, 56, 789}));
}

TEST(ClockTest, InvalidDatesAreRefused) {
    const DateTime invalid[] = {
        {2023, 2, 29, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0}, {2024, 13, 1, 0, 0, 0, 0}, {2024, 0, 1, 0, 0, 0, 0},
        {2024, 4, 31, 0, 0, 0, 0}, {0, 12, 31, 0, 0, 0, 0},   {10000, 1, 1, 0, 0, 0, 0}, {2024, 1, 1, 24, 0, 0, 0},
        {2024, 1, 1, 0, 60, 0, 0}, {2024, 1, 1, 0, 0, 60, 0}, {2024, 1, 1, 0, 0, 0, 1000}, {2024, 1, 1, -1, 0, 0, 0},
    };
    // Expects twelve warnings, one for each ToTicks call in the loop.
    ExpectLog guard(LogLevel::Warning, "[Clock.ToTicks] not a date", static_cast<int>(std::size(invalid)));
    for (const auto& t : invalid) {
        SCOPED_TRACE(Show(t));
        EXPECT_FALSE(Clock::IsValid(t));
        // 0 is also the valid count of 0001-01-01, so callers that must tell a refusal from that
        // date have to ask IsValid.
        EXPECT_EQ(Clock::ToTicks(t), 0);
    }
    EXPECT_TRUE(Clock::IsValid({2024, 2, 29, 23, 59, 59, 999}));
}

TEST(ClockTest, OutOfCalendarValuesAreClamped) {
    ExpectLog guard(LogLevel::Warning, "outside the calendar", 4);
    EXPECT_EQ(Clock::FromTicks(-1), (DateTime{1, 1, 1, 0, 0, 0, 0}));
    EXPECT_EQ(Clock::FromTicks(Clock::kMaxTicks + 1), (DateTime{9999, 12, 31, 23, 59, 59, 999}));
    // The largest whole millisecond, 23:59:59.999, starts 9,999 ticks before the last tick.
    // Multiplying this input by 10,000 would overflow, so the range has to be checked before the
    // multiplication.
    EXPECT_EQ(Clock::UnixMsToTicks(std::numeric_limits<std::int64_t>::max()), Clock::kMaxTicks - 9'999);
    EXPECT_EQ(Clock::UnixMsToTicks(std::numeric_limits<std::int64_t>::min()), 0);
}

TEST(ClockTest, Format) {
    const DateTime t{2024, 2, 9, 7, 4, 5, 6};
    // Case matters: MM is the month and mm the minute. Characters outside the known runs are
    // copied, so the quotes, the single h and [x] come out as they went in.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyyMMddHHmmss", "20240209070405"},
        {"yyyy-MM-dd HH:mm:ss.fff", "2024-02-09 07:04:05.006"},
        {"dd/MM/yyyy", "09/02/2024"},
        {"HH'h' [x]", "07'h' [x]"},
        {"", ""},
    };
    for (const auto& [pattern, expected] : cases) EXPECT_EQ(Clock::Format(t, pattern), expected) << pattern;
    // Year 5 is padded to four digits, which keeps the compact form at fourteen characters.
    EXPECT_EQ(Clock::FormatCompact({5, 1, 2, 3, 4, 5, 0}), "00050102030405");
}

class FakeClockTest : public ::testing::Test {
protected:
    void TearDown() override { Clock::ClearFake(); }
};

TEST_F(FakeClockTest, LocalTimeIsTheFakeInstantPlusItsOffset) {
    const DateTime utc{2023, 12, 31, 20, 30, 0, 250};
    // The offset is in minutes: 480 moves 20:30 to 04:30 on the next day, here across a month and
    // a year boundary.
    Clock::SetFakeNow(utc, 8 * 60);
    EXPECT_EQ(Clock::UtcNow(), utc);
    EXPECT_EQ(Clock::Now(), (DateTime{2024, 1, 1, 4, 30, 0, 250}));
    EXPECT_EQ(Clock::UtcNowTicks(), Clock::ToTicks(utc));
    EXPECT_EQ(Clock::NowTicks() - Clock::UtcNowTicks(), 8 * 3600 * Clock::kTicksPerSecond);
    EXPECT_EQ(Clock::UtcNowUnixMs(), Clock::ToUnixMs(utc));

    // -300 minutes gives 15:30 on the same day. The second call replaces the first fake without
    // clearing it.
    Clock::SetFakeNow(utc, -5 * 60);
    EXPECT_EQ(Clock::Now(), (DateTime{2023, 12, 31, 15, 30, 0, 250}));
}

TEST_F(FakeClockTest, ClearingReturnsToTheRealClock) {
    Clock::SetFakeNow({2001, 1, 1, 0, 0, 0, 0});
    Clock::ClearFake();
    // The year 2001 set above would fail this bound, so passing means the fake is gone.
    EXPECT_GE(Clock::UtcNow().year, 2024);
    EXPECT_TRUE(Clock::IsValid(Clock::Now()));
}

}  // namespace
