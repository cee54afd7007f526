/*
 * Checks how numbered items in a format string are replaced by arguments. Most tests are tables of
 * format string, arguments and expected text that go through RunCases, which calls the list form,
 * FormatArgs. The malformed strings have their own loop because each row must also log an error.
 * One test compares the variadic Format with its list form, so the tables speak for both.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/text/Format.h"
#include "support/LogCapture.h"

namespace {

using engine::Format;
using engine::FormatArg;

struct FormatCase {
    const char* fmt;
    std::vector<FormatArg> args;
    const char* expected;
};

// The trace names the failing row by its format string, since all rows share one EXPECT line.
void RunCases(const std::vector<FormatCase>& cases) {
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt);
        EXPECT_EQ(engine::FormatArgs(c.fmt, c.args), c.expected);
    }
}

// Doubled braces are read from the left: "{{{0}}}" is an escaped brace, the item and another
// escaped brace, giving "{5}". The width is a minimum, right-aligned when positive and
// left-aligned when negative, and longer text is not cut. It counts UTF-16 units, so an emoji
// fills two of three places and gets one space.
TEST(Format, ItemsEscapesAndAlignment) {
    RunCases({
        {"plain text", {}, "plain text"},
        {"", {}, ""},
        {"{0}", {std::string("Oak")}, "Oak"},
        {"{1}-{0}-{1}", {1, 2}, "2-1-2"},
        {"{{0}}", {5}, "{0}"},
        {"{{{0}}}", {5}, "{5}"},
        {"a}}b{{", {}, "a}b{"},
        {"[{0,5}]", {"ab"}, "[   ab]"},
        {"[{0,-5}]", {"ab"}, "[ab   ]"},
        {"[{0,2}]", {"abcdef"}, "[abcdef]"},
        {"[{0,4:F1}]", {2.25}, "[ 2.3]"},
        {"[{0 , -4 }]", {7}, "[7   ]"},
        {"[{0,3}]", {"\xe6\x9c\xa8"}, "[  \xe6\x9c\xa8]"},         // one unit
        {"[{0,3}]", {"\xf0\x9f\x98\x80"}, "[ \xf0\x9f\x98\x80]"},  // two units
        {"{0}{1}{2}", {true, false, 'x'}, "TrueFalsex"},
        {"{0:X2}", {"text ignores formats"}, "text ignores formats"},
        {"{0}", {"{1} is not expanded again"}, "{1} is not expanded again"},
    });
}

// Hex shows a negative number in the width of its own type: -2 as std::int8_t is FE, while -1 as
// int is eight F digits. The number after D counts digits without the sign, so -42 with D5 becomes
// -00042. The case of X sets the case of the digits.
TEST(Format, Integers) {
    RunCases({
        {"{0}", {42}, "42"},
        {"{0}", {-7}, "-7"},
        {"{0}", {std::numeric_limits<std::int64_t>::min()}, "-9223372036854775808"},
        {"{0:G}", {12}, "12"},
        {"{0:D}", {0}, "0"},
        {"{0:D5}", {42}, "00042"},
        {"{0:d5}", {-42}, "-00042"},
        {"{0:D1}", {1234}, "1234"},
        {"{0:X2}", {10}, "0A"},
        {"{0:x2}", {255}, "ff"},
        {"{0:X}", {0x1ABCD}, "1ABCD"},
        {"{0:X8}", {0xBEEF}, "0000BEEF"},
        {"{0:X2}", {std::uint8_t{5}}, "05"},
        {"{0:X}", {-1}, "FFFFFFFF"},
        {"{0:X}", {std::int64_t{-1}}, "FFFFFFFFFFFFFFFF"},
        {"{0:X}", {std::int8_t{-2}}, "FE"},
        {"{0:N}", {1234}, "1,234.00"},
        {"{0:N0}", {-1234567}, "-1,234,567"},
        {"{0:N0}", {999}, "999"},
        {"{0:F3}", {7}, "7.000"},
        {"{0:F0}", {7}, "7"},
        {"{0:00}", {5}, "05"},
        {"{0:#,##0}", {1234567}, "1,234,567"},
        {"{0:0.0}", {3}, "3.0"},
        {"{0:#}", {0}, ""},
    });
}

// The text is the shortest that reads back as the same value of the same type, so a float widened
// to double shows its extra digits. The switch to an exponent depends on the digits too: 1e7f
// becomes 1E+07, but 12345678.0f, with eight significant digits, stays plain. Negative zero loses
// its sign, and infinity ignores the format.
TEST(Format, FloatingPointDefaultText) {
    RunCases({
        {"{0}", {1.5}, "1.5"},
        {"{0}", {0.1f}, "0.1"},
        {"{0}", {0.1}, "0.1"},
        {"{0}", {static_cast<double>(0.1f)}, "0.10000000149011612"},
        {"{0}", {1.0 / 3.0}, "0.3333333333333333"},
        {"{0}", {1.0f / 3.0f}, "0.33333334"},
        {"{0}", {-60.0}, "-60"},
        {"{0}", {-0.0}, "0"},
        {"{0}", {1e14}, "100000000000000"},
        {"{0}", {1e15}, "1E+15"},
        {"{0}", {123456789012345680.0}, "1.2345678901234568E+17"},
        {"{0}", {0.0001}, "0.0001"},
        {"{0}", {0.00001}, "1E-05"},
        {"{0}", {1.5e-300}, "1.5E-300"},
        {"{0}", {1234567.0f}, "1234567"},
        {"{0}", {12345678.0f}, "12345678"},
        {"{0}", {1e7f}, "1E+07"},
        {"{0:G}", {2.5}, "2.5"},
        {"{0:R}", {0.1}, "0.1"},
        {"{0}", {std::numeric_limits<double>::quiet_NaN()}, "NaN"},
        {"{0:F2}", {-std::numeric_limits<double>::infinity()}, "-Infinity"},
    });
}

// Rounding looks at the exact stored value, not the decimal in the source: 2.25 is a true tie and
// goes to 2.3, while 1.45 is stored slightly below and goes to 1.4. The carry comes before
// grouping, so 999999.96 gives 1,000,000.0. A result of zero drops its minus sign.
TEST(Format, FixedAndGroupedRoundHalfAwayFromZero) {
    RunCases({
        {"{1:N2}", {"x", 1234.567}, "1,234.57"},
        {"{0:N2}", {1234567.891}, "1,234,567.89"},
        {"{0:N}", {0.5}, "0.50"},
        {"{0:N0}", {999.5}, "1,000"},
        {"{0:N2}", {-1234.5}, "-1,234.50"},
        {"{0:N2}", {-0.004}, "0.00"},
        {"{0:N1}", {999999.96}, "1,000,000.0"},
        {"{1:f1}", {"x", 2.25}, "2.3"},    // an exact tie goes away from zero
        {"{0:f1}", {-2.25}, "-2.3"},
        {"{0:F1}", {2.35}, "2.4"},         // stored as 2.35000000000000008...
        {"{0:F1}", {1.45}, "1.4"},         // stored as 1.44999999999999995...
        {"{0:F1}", {0.05}, "0.1"},
        {"{0:F1}", {0.15f}, "0.2"},        // the float's own value, 0.150000006
        {"{0:F2}", {1.005}, "1.00"},
        {"{0:F2}", {0.125}, "0.13"},
        {"{0:F}", {3.14159}, "3.14"},
        {"{0:F0}", {0.5}, "1"},
        {"{0:F0}", {-0.5}, "-1"},
        {"{0:F0}", {-0.4}, "0"},
        {"{0:F3}", {1e20}, "100000000000000000000.000"},
        {"{0:F10}", {0.1f}, "0.1000000015"},
    });
}

// A 0 always prints a digit, while # prints one only where it is needed: 0.5 with "#.##" gives
// ".5", and 2.0 with "0.#" loses the point as well. The sign goes before the padding zeros, as in
// -01.3.
TEST(Format, CustomPatterns) {
    RunCases({
        {"{0:0.00}", {3.14159}, "3.14"},
        {"{0:0.0}", {2.25}, "2.3"},
        {"{0:0.00}", {-0.001}, "0.00"},
        {"{0:0}", {2.5}, "3"},
        {"{0:00}", {5.0f}, "05"},
        {"{0:00.0}", {-1.25}, "-01.3"},
        {"{0:#}", {0.0}, ""},
        {"{0:#.##}", {1.5}, "1.5"},
        {"{0:#.##}", {0.5}, ".5"},
        {"{0:0.#}", {2.0}, "2"},
        {"{0:0.0#}", {2.0}, "2.0"},
        {"{0:#,##0.00}", {1234567.891}, "1,234,567.89"},
        {"{0:#,##0.00}", {12.0}, "12.00"},
        {"{0:0.0 pts}", {3.25}, "3.3 pts"},
        {"{0:<0>}", {7.0}, "<7>"},
    });
}

TEST(Format, VariadicAndListFormsAgree) {
    EXPECT_EQ(Format("{0}/{1:F1}/{2}/{3}", 3, 0.25f, std::string("s"), std::string_view("v")), "3/0.3/s/v");
    EXPECT_EQ(Format("{0}/{1:F1}/{2}/{3}", {3, 0.25f, "s", std::string_view("v")}), "3/0.3/s/v");
    EXPECT_EQ(Format("no items"), "no items");
    // A named std::size_t variable must be accepted like a literal.
    std::size_t count = 12;
    EXPECT_EQ(Format("{0:D3}", count), "012");
}

// Formatting is all or nothing: "{0} and {2}" with two arguments comes back with {0} still in
// place. Rows cover stray braces, bad or missing indexes, and formats the argument cannot take,
// such as D or X on a floating-point value. A space is refused before the index, though it is
// allowed around the width.
TEST(Format, MalformedStringsAreReturnedUnchanged) {
    const std::vector<FormatCase> cases = {
        {"{", {1}, "{"},
        {"}", {1}, "}"},
        {"x}y", {1}, "x}y"},
        {"{0", {1}, "{0"},
        {"{0:X2", {1}, "{0:X2"},
        {"{a}", {1}, "{a}"},
        {"{}", {1}, "{}"},
        {"{ 0}", {1}, "{ 0}"},
        {"{-1}", {1}, "{-1}"},
        {"{0,}", {1}, "{0,}"},
        {"{0,x}", {1}, "{0,x}"},
        {"{0:{1}}", {1, 2}, "{0:{1}}"},
        {"{1}", {1}, "{1}"},
        {"{0} and {2}", {1, 2}, "{0} and {2}"},
        {"{0}", {}, "{0}"},
        {"{9999999}", {1}, "{9999999}"},
        {"{0:D2}", {1.5}, "{0:D2}"},
        {"{0:X}", {1.5f}, "{0:X}"},
        {"{0:Q}", {1}, "{0:Q}"},
        {"{0:E2}", {1.5}, "{0:E2}"},
        {"{0:F100}", {1.5}, "{0:F100}"},
        {"{0:0.0%}", {1.5}, "{0:0.0%}"},
        {"{0:abc}", {1.5}, "{0:abc}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fmt);
        // A new guard for each row means that every malformed string has to log its own error.
        testing_support::ExpectLog error(engine::LogLevel::Error, "[Format]");
        EXPECT_EQ(engine::FormatArgs(c.fmt, c.args), c.expected);
    }
}

}  // namespace
