/*
 * Converts numbers to decimal text and back. FormatFixed expands a value into its complete decimal
 * digits, rounds those digit strings and then joins sign, integer and fraction, so the rounding
 * step sees no binary error. FormatFloat and FormatDouble print the shortest form directly, while
 * Shortest hands out digits and a scale instead of text. The parsers share one template that
 * trims, converts and then requires the whole text to be used up.
 */
#include "engine/text/NumberText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>

#include "engine/text/DecimalDigits.h"

namespace engine {
namespace text_detail {
namespace {

// Reads the digits out of the shortest scientific form, so the code here does no arithmetic on the
// value itself. The sign of a negative zero is kept.
template <class T>
ShortestDigits ShortestOf(T value) {
    std::array<char, 64> buf;
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::scientific);
    std::string_view text(buf.data(), ec == std::errc() ? static_cast<std::size_t>(end - buf.data()) : 0);
    ShortestDigits out;
    if (!text.empty() && text.front() == '-') {
        out.negative = true;
        text.remove_prefix(1);
    }
    auto e = text.find('e');
    for (char c : text.substr(0, e))
        if (c != '.') out.digits.push_back(c);
    int exponent = 0;
    std::string_view exp = text.substr(e + 1);
    // from_chars rejects a leading '+', which the scientific form writes for exponents of zero and
    // up.
    if (!exp.empty() && exp.front() == '+') exp.remove_prefix(1);
    std::from_chars(exp.data(), exp.data() + exp.size(), exponent);
    // The scale places the point before the first digit: 1234.5 prints as "1.2345e+03", giving
    // digits "12345" and scale 4, that is 0.12345 * 10^4.
    out.scale = exponent + 1;
    if (out.digits == "0") out.scale = 1;
    return out;
}

}  // namespace

DecimalDigits ExactDecimal(double value) {
    // A double with k fraction bits has exactly k fraction digits, so this precision prints it
    // exactly; Ryu-based to_chars handles any precision exactly.
    int exponent = 0;
    std::frexp(value, &exponent);
    // frexp gives value = m * 2^exponent with m in [0.5, 1), so the lowest of the 53 bits is worth
    // 2^(exponent - 53). For 0.125 the exponent is -2 and the precision 55. The upper bound covers
    // the smallest denormal, 2^-1074, and keeps the text within the buffer.
    const int precision = std::clamp(53 - exponent, 0, 1075);
    std::array<char, 1500> buf;
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value, std::chars_format::fixed, precision);
    DecimalDigits d;
    if (ec != std::errc()) return d;
    std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    if (!text.empty() && text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    auto point = text.find('.');
    d.integer = std::string(text.substr(0, point));
    if (point != std::string_view::npos) d.fraction = std::string(text.substr(point + 1));
    while (!d.fraction.empty() && d.fraction.back() == '0') d.fraction.pop_back();
    // Negative zero prints as "-0..." and loses its sign here.
    if (d.integer == "0" && d.fraction.empty()) d.negative = false;
    return d;
}

// The integer is printed directly, not by way of double, which would lose digits past 2^53.
// Stripping the sign from the text also avoids negating the smallest value, which has no positive
// counterpart.
DecimalDigits ExactDecimal(std::int64_t value) {
    std::array<char, 32> buf;
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    DecimalDigits d;
    if (ec != std::errc()) return d;
    std::string_view text(buf.data(), static_cast<std::size_t>(end - buf.data()));
    if (text.front() == '-') {
        d.negative = true;
        text.remove_prefix(1);
    }
    d.integer = std::string(text);
    return d;
}

void RoundDecimals(DecimalDigits& d, int decimals) {
    const auto n = static_cast<std::size_t>(std::max(decimals, 0));
    // The digits are exact, so the first dropped one decides alone. It must be read before the
    // resize cuts it off.
    bool roundUp = d.fraction.size() > n && d.fraction[n] >= '5';
    d.fraction.resize(n, '0');
    // The carry runs from the last kept digit leftwards into the integer. 9.96 at one decimal goes
    // from "9" and "9" to "0" and "0" with a carry left over, and the inserted '1' makes it 10.0.
    if (roundUp) {
        bool carry = true;
        for (auto it = d.fraction.rbegin(); carry && it != d.fraction.rend(); ++it) {
            carry = *it == '9';
            *it = carry ? '0' : static_cast<char>(*it + 1);
        }
        for (auto it = d.integer.rbegin(); carry && it != d.integer.rend(); ++it) {
            carry = *it == '9';
            *it = carry ? '0' : static_cast<char>(*it + 1);
        }
        if (carry) d.integer.insert(d.integer.begin(), '1');
    }
    // An empty fraction counts as zero too, so -0.4 at no decimals becomes "0" and not "-0".
    auto isZero = [](const std::string& s) { return s.find_first_not_of('0') == std::string::npos; };
    if (isZero(d.integer) && isZero(d.fraction)) d.negative = false;
}

std::string GroupThousands(std::string_view digits) {
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three: "1234567" gets
        // one at i = 1 (6 left) and at i = 4 (3 left). Each character counts as a digit, so the
        // sign must be kept out.
        if (i > 0 && (digits.size() - i) % 3 == 0) out.push_back(',');
        out.push_back(digits[i]);
    }
    return out;
}

ShortestDigits Shortest(double value) { return ShortestOf(value); }
ShortestDigits Shortest(float value) { return ShortestOf(value); }

std::string NonFiniteText(double value) {
    if (std::isnan(value)) return "NaN";
    return value < 0 ? "-Infinity" : "Infinity";
}

}  // namespace text_detail

namespace {

template <class T>
std::string ShortestText(T value) {
    if (!std::isfinite(value)) return text_detail::NonFiniteText(value);
    std::array<char, 64> buf;
    // The overload for T matters: 0.1f widened to double would print its extra digits instead of
    // "0.1".
    auto [end, ec] = std::to_chars(buf.data(), buf.data() + buf.size(), value);
    return ec == std::errc() ? std::string(buf.data(), end) : std::string();
}

std::string_view Trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n\f\v";
    auto first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    auto last = text.find_last_not_of(kSpace);
    return text.substr(first, last - first + 1);
}

template <class T>
std::optional<T> ParseNumber(std::string_view text) {
    text = Trim(text);
    // from_chars takes no '+', and "+-1" must not slip through as -1.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) return std::nullopt;
    }
    if (text.empty()) return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Stopping early is a failure, so "12px" and, for integers, "1.5" are refused. Overflow
    // arrives through ec.
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if constexpr (std::is_floating_point_v<T>) {
        // from_chars reads "inf" and "nan" as valid floating-point input.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

}  // namespace

std::string FormatFloat(float value) { return ShortestText(value); }
std::string FormatDouble(double value) { return ShortestText(value); }

std::string FormatFixed(double value, int decimals) {
    if (!std::isfinite(value)) return text_detail::NonFiniteText(value);
    auto d = text_detail::ExactDecimal(value);
    text_detail::RoundDecimals(d, std::clamp(decimals, 0, 99));
    std::string out = d.negative ? "-" : "";
    out += d.integer;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

std::optional<float> ParseFloat(std::string_view text) { return ParseNumber<float>(text); }
std::optional<double> ParseDouble(std::string_view text) { return ParseNumber<double>(text); }
std::optional<int> ParseInt(std::string_view text) { return ParseNumber<int>(text); }
std::optional<std::int64_t> ParseInt64(std::string_view text) { return ParseNumber<std::int64_t>(text); }

}  // namespace engine
