/*
 * Checks the conversions between numbers and text in both directions. Formatting is tested in two
 * styles, the shortest text that reads back exactly and a fixed number of decimals, and parsing
 * must accept or refuse a whole string. The two sides meet in a round-trip loop that feeds
 * FormatFloat's output to ParseFloat.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/text/NumberText.h"

namespace {

// Only as many digits are written as the type needs, so the smallest float is just 1e-45. The
// exponent has a small e here, where Format writes a capital one.
TEST(NumberText, ShortestRoundTripText) {
    EXPECT_EQ(engine::FormatFloat(0.1f), "0.1");
    EXPECT_EQ(engine::FormatFloat(1.0f), "1");
    EXPECT_EQ(engine::FormatFloat(-2.5f), "-2.5");
    EXPECT_EQ(engine::FormatFloat(1e20f), "1e+20");
    EXPECT_EQ(engine::FormatFloat(std::numeric_limits<float>::max()), "3.4028235e+38");
    EXPECT_EQ(engine::FormatFloat(std::numeric_limits<float>::denorm_min()), "1e-45");
    EXPECT_EQ(engine::FormatFloat(std::nanf("")), "NaN");
    EXPECT_EQ(engine::FormatDouble(0.1), "0.1");
    EXPECT_EQ(engine::FormatDouble(static_cast<double>(0.1f)), "0.10000000149011612");
    EXPECT_EQ(engine::FormatDouble(-std::numeric_limits<double>::infinity()), "-Infinity");
    // ParseFloat returns an optional, so a refused text fails this comparison just as a changed
    // value does.
    for (float f : {0.1f, 1.0f / 3.0f, 123456.79f, 1e-30f, 7e30f}) {
        SCOPED_TRACE(f);
        EXPECT_EQ(engine::ParseFloat(engine::FormatFloat(f)), f);
    }
}

// Only exact ties round away from zero: 0.125 is stored exactly and gives 0.13, while 9.995 is
// stored slightly below and gives 9.99. A carry may lengthen the number, as 999.96 to 1000.0.
// Negative decimals count as none, and a result of zero has no sign.
TEST(NumberText, FixedRoundsHalfAwayFromZeroOnTheExactValue) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {0.5, 0, "1"},
        {0.125, 2, "0.13"},
        {-0.125, 2, "-0.13"},
        {1.005, 2, "1.00"},  // 1.00499999999999989...
        {2.675, 2, "2.67"},  // 2.67499999999999982...
        {9.995, 2, "9.99"},
        {9.9999, 2, "10.00"},
        {999.96, 1, "1000.0"},
        {-0.001, 2, "0.00"},
        {-0.0, 1, "0.0"},
        {0.0, 3, "0.000"},
        {123.456, 0, "123"},
        {123.456, -1, "123"},
        {1e20, 1, "100000000000000000000.0"},
        {static_cast<double>(0.1f), 10, "0.1000000015"},
        {std::numeric_limits<double>::denorm_min(), 2, "0.00"},
        {0.30000000000000004, 17, "0.30000000000000004"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(engine::FormatFixed(c.value, c.decimals), c.expected);
    }
}

TEST(NumberText, ParsesStrictlyButTrimsSpaces) {
    struct Case {
        const char* text;
        // An empty optional means that the parser must refuse the text.
        std::optional<double> asDouble;
        std::optional<std::int64_t> asInt;
    };
    // Spaces are trimmed at the ends only, and one leading plus is allowed. Values out of range
    // are refused, not clamped: 9223372036854775808 is one past the largest std::int64_t, so only
    // the double parser takes it.
    const Case cases[] = {
        {"0", 0.0, 0},
        {"42", 42.0, 42},
        {"+42", 42.0, 42},
        {"-42", -42.0, -42},
        {"  7\t\r\n", 7.0, 7},
        {"1.5", 1.5, std::nullopt},
        {".5", 0.5, std::nullopt},
        {"1e3", 1000.0, std::nullopt},
        {"-0.25", -0.25, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"   ", std::nullopt, std::nullopt},
        {"+", std::nullopt, std::nullopt},
        {"+-1", std::nullopt, std::nullopt},
        {"++1", std::nullopt, std::nullopt},
        {"- 1", std::nullopt, std::nullopt},
        {"1,5", std::nullopt, std::nullopt},
        {"12abc", std::nullopt, std::nullopt},
        {"1 2", std::nullopt, std::nullopt},
        {"0x10", std::nullopt, std::nullopt},
        {"inf", std::nullopt, std::nullopt},
        {"nan", std::nullopt, std::nullopt},
        {"1e999", std::nullopt, std::nullopt},
        {"9223372036854775807", 9223372036854775807.0, std::numeric_limits<std::int64_t>::max()},
        {"9223372036854775808", 9223372036854775808.0, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::ParseDouble(c.text), c.asDouble);
        EXPECT_EQ(engine::ParseInt64(c.text), c.asInt);
    }
    EXPECT_EQ(engine::ParseInt("2147483647"), 2147483647);
    EXPECT_EQ(engine::ParseInt("2147483648"), std::nullopt);
    EXPECT_EQ(engine::ParseInt("-2147483648"), std::numeric_limits<int>::min());
    EXPECT_EQ(engine::ParseFloat("0.1"), 0.1f);
    // 1e39 lies above the largest float, about 3.4e38, and is refused instead of becoming
    // infinity.
    EXPECT_EQ(engine::ParseFloat("1e39"), std::nullopt);
    EXPECT_EQ(engine::ParseFloat(" +3.5 "), 3.5f);
}

}  // namespace
