/*
 * Turns a format string and its arguments into text in one left-to-right pass. Expand copies
 * literal text and parses the items, and FormatValue picks the formatting by the argument's stored
 * type. Numeric formats are tried first as a letter with digits, then as a custom pattern. Apart
 * from hex and the default text of floating-point values, numbers are rounded and padded as
 * decimal digit strings, not in binary. A helper that cannot go on fills `why` and returns
 * nullopt, which stops the whole expansion; FormatArgs alone logs it and falls back to the
 * unformatted string.
 */
#include "engine/text/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "engine/log/Log.h"
#include "engine/text/DecimalDigits.h"
#include "engine/text/Utf8.h"

namespace engine {
namespace {

using text_detail::DecimalDigits;

// Bounds the zeros a short format such as "F99" can ask for; ParseStandard refuses anything
// larger.
constexpr int kMaxPrecision = 99;
// Caps both the argument index and the padding width, and keeps ReadNumber's sum far from int
// overflow.
constexpr int kMaxIndexOrWidth = 999999;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// Joins the digits as they stand, without rounding, so callers round or pad first. The point
// appears only when there are fraction digits: an integer under "F0" gives "5", not "5.".
std::string Compose(const DecimalDigits& d, bool group) {
    std::string out = d.negative ? "-" : "";
    out += group ? text_detail::GroupThousands(d.integer) : d.integer;
    if (!d.fraction.empty()) out += "." + d.fraction;
    return out;
}

// Lays out the shortest digits by where the decimal point falls, since the value is 0.<digits> x
// 10^scale. The template keeps float and double apart so that each gets its own shortest digits
// and threshold.
template <class T>
std::string GeneralText(T value) {
    if (!std::isfinite(value)) return text_detail::NonFiniteText(value);
    auto s = text_detail::Shortest(value);
    // Returning here also drops the sign of a negative zero.
    if (s.digits == "0") return "0";
    // Past this many integer digits the text switches to scientific form, as the game's
    // platform does for its default number text.
    constexpr int kThreshold = std::is_same_v<T, float> ? 7 : 15;
    const int length = static_cast<int>(s.digits.size());
    std::string out = s.negative ? "-" : "";
    // Taking the larger of length and threshold keeps a number plain when no zeros need to be
    // added: a double with 16 digits and scale 16 is written out, while 1E+15 (one digit, scale
    // 16) is not. At the small end 0.0001 has scale -3 and stays plain; 0.00001 has scale -4 and
    // becomes "1E-05".
    if (s.scale > std::max(length, kThreshold) || s.scale < -3) {
        out.push_back(s.digits[0]);
        if (length > 1) out += "." + s.digits.substr(1);
        // The scale counts from before the first digit, but scientific form puts one digit ahead
        // of the point, hence one less.
        const int exponent = s.scale - 1;
        out += exponent < 0 ? "E-" : "E+";
        const int magnitude = std::abs(exponent);
        // The exponent has at least two digits, as in "1E+05".
        if (magnitude < 10) out.push_back('0');
        char buf[8];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, magnitude);
        out.append(buf, end);
    } else if (s.scale <= 0) {
        // For 0.05 the digits are "5" and the scale is -1, so one zero goes between the point and
        // the digits.
        out += "0." + std::string(static_cast<std::size_t>(-s.scale), '0') + s.digits;
    } else if (s.scale >= length) {
        // The digits end before the units place, so zeros fill the gap: "15" with scale 4 gives
        // "1500".
        out += s.digits + std::string(static_cast<std::size_t>(s.scale - length), '0');
    } else {
        // The point falls inside the digits: "12345" with scale 4 gives "1234.5".
        out += s.digits.substr(0, static_cast<std::size_t>(s.scale)) + "." + s.digits.substr(static_cast<std::size_t>(s.scale));
    }
    return out;
}

// A custom numeric pattern such as "#,##0.00" with literal text before and after it.
struct CustomPattern {
    std::string prefix;
    std::string suffix;
    // Least number of integer digits; 0 lets a zero integer part vanish, as in ".5".
    int minInteger = 0;
    bool group = false;
    // Fraction digits kept even when they are zero; those from here up to maxFraction appear only
    // when needed.
    int minFraction = 0;
    int maxFraction = 0;
};

// Splits a pattern into literal prefix, digit body and literal suffix, then reduces the body to
// counts. "#,##0.0#" gives group on, minInteger 1, minFraction 1 and maxFraction 2. On nullopt
// `why` holds the reason.
std::optional<CustomPattern> ParseCustom(std::string_view f, std::string& why) {
    for (std::size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        // An 'e' counts as an exponent mark only before '0', '+' or '-', so ordinary words may
        // stand in the literal text.
        const bool exponent = (c == 'E' || c == 'e') && i + 1 < f.size() &&
                              (f[i + 1] == '0' || f[i + 1] == '+' || f[i + 1] == '-');
        // These characters are refused anywhere in the pattern, even in the prefix or suffix,
        // rather than printed as literals.
        if (c == ';' || c == '%' || c == '\'' || c == '"' || c == '\\' || exponent ||
            f.substr(i, 3) == "\xe2\x80\xb0") {
            why = "unsupported custom format \"" + std::string(f) + "\"";
            return std::nullopt;
        }
    }
    CustomPattern p;
    const auto start = f.find_first_of("0#.");
    if (start == std::string_view::npos) {
        why = "unknown format \"" + std::string(f) + "\"";
        return std::nullopt;
    }
    auto end = f.find_first_not_of("0#.,", start);
    if (end == std::string_view::npos) end = f.size();
    p.prefix = std::string(f.substr(0, start));
    p.suffix = std::string(f.substr(end));
    // The digits must form one unbroken run; a pattern such as "0-0" would otherwise print its
    // second placeholder as text.
    if (p.suffix.find_first_of("0#") != std::string::npos) {
        why = "unsupported custom format \"" + std::string(f) + "\"";
        return std::nullopt;
    }
    const std::string_view body = f.substr(start, end - start);
    const auto point = body.find('.');
    const std::string_view integer = body.substr(0, point);
    const std::string_view fraction = point == std::string_view::npos ? std::string_view() : body.substr(point + 1);
    // A ',' right before the point or the end scales by 1000, and ',' or a second '.' in the
    // fraction is meaningless; neither is used by our texts, so they are refused.
    if (fraction.find_first_of(".,") != std::string_view::npos || (!integer.empty() && integer.back() == ',')) {
        why = "unsupported custom format \"" + std::string(f) + "\"";
        return std::nullopt;
    }
    p.group = integer.find(',') != std::string_view::npos;
    // Every placeholder from the first '0' onwards is a required digit, even a '#', and commas do
    // not count: "0,000" requires four.
    const auto firstZero = integer.find('0');
    if (firstZero != std::string_view::npos)
        p.minInteger = static_cast<int>(std::count_if(integer.begin() + static_cast<std::ptrdiff_t>(firstZero),
                                                      integer.end(), [](char c) { return c != ','; }));
    p.maxFraction = static_cast<int>(fraction.size());
    // A '0' makes the places before it required too, so "#0" after the point keeps two digits.
    const auto lastZero = fraction.rfind('0');
    p.minFraction = lastZero == std::string_view::npos ? 0 : static_cast<int>(lastZero) + 1;
    return p;
}

// Takes the digits by value because it edits them. The order matters: rounding can carry into the
// integer part, so it comes before the zero test and the padding, and padding comes before
// grouping so that the added zeros are grouped as well.
std::string ApplyCustom(DecimalDigits d, const CustomPattern& p) {
    text_detail::RoundDecimals(d, p.maxFraction);
    while (static_cast<int>(d.fraction.size()) > p.minFraction && d.fraction.back() == '0') d.fraction.pop_back();
    // With "#.##" 0.5 becomes ".5", and with "#" a zero becomes empty text.
    if (d.integer == "0" && p.minInteger == 0) d.integer.clear();
    if (static_cast<int>(d.integer.size()) < p.minInteger)
        d.integer.insert(0, static_cast<std::size_t>(p.minInteger) - d.integer.size(), '0');
    // The sign goes ahead of the literal prefix, so -5 with "(0)" gives "-(5)".
    std::string out = d.negative ? "-" : "";
    out += p.prefix;
    out += p.group ? text_detail::GroupThousands(d.integer) : d.integer;
    if (!d.fraction.empty()) out += "." + d.fraction;
    out += p.suffix;
    return out;
}

struct Standard {
    char kind = 0;       // upper-case letter
    bool lower = false;  // for 'x'
    int precision = -1;  // -1: not given
};

// A letter followed by digits is a standard format; anything else is a pattern.
std::optional<Standard> ParseStandard(std::string_view f) {
    // An empty format yields nullopt as well, so both callers test for it themselves.
    if (f.empty() || !IsAsciiLetter(f[0])) return std::nullopt;
    // One letter with digits never reaches the pattern parser: "k0" is read as kind K and refused,
    // not as a literal k before a digit.
    if (!std::all_of(f.begin() + 1, f.end(), IsDigit)) return std::nullopt;
    Standard s;
    s.lower = f[0] >= 'a';
    s.kind = static_cast<char>(s.lower ? f[0] - 'a' + 'A' : f[0]);
    if (f.size() > 1) {
        auto [end, ec] = std::from_chars(f.data() + 1, f.data() + f.size(), s.precision);
        // A number too large for int leaves precision at -1, so the error code must be tested too
        // or it would pass for "not given".
        if (ec != std::errc() || s.precision > kMaxPrecision) s.kind = '?';  // refused by every value kind
    }
    return s;
}

// `bits` is the width of the argument's original integer type and matters only for hex, because
// the value itself has been widened to 64 bits.
std::optional<std::string> FormatInteger(std::int64_t v, int bits, std::string_view f, std::string& why) {
    auto standard = ParseStandard(f);
    if (!standard) {
        if (f.empty()) return Compose(text_detail::ExactDecimal(v), false);
        auto pattern = ParseCustom(f, why);
        if (!pattern) return std::nullopt;
        return ApplyCustom(text_detail::ExactDecimal(v), *pattern);
    }
    const int precision = standard->precision;
    switch (standard->kind) {
        case 'G':
            // G is accepted only without a precision; "G5" falls through to the error below.
            if (precision < 0) return Compose(text_detail::ExactDecimal(v), false);
            break;
        case 'D': {
            auto d = text_detail::ExactDecimal(v);
            // The precision counts digits and not the sign, so -5 with "D3" gives "-005".
            if (static_cast<int>(d.integer.size()) < precision)
                d.integer.insert(0, static_cast<std::size_t>(precision) - d.integer.size(), '0');
            return Compose(d, false);
        }
        case 'X': {
            auto u = static_cast<std::uint64_t>(v);
            // Cuts the sign extension back to the original width: a 32-bit -1 gives "FFFFFFFF"
            // rather than sixteen digits. The test also avoids a shift by 64, which is undefined.
            if (bits < 64) u &= (std::uint64_t{1} << bits) - 1;
            char buf[24];
            auto [end, ec] = std::to_chars(buf, buf + sizeof buf, u, 16);
            std::string out(buf, end);
            if (!standard->lower) std::transform(out.begin(), out.end(), out.begin(), [](char c) {
                return c >= 'a' ? static_cast<char>(c - 'a' + 'A') : c;
            });
            if (static_cast<int>(out.size()) < precision) out.insert(0, static_cast<std::size_t>(precision) - out.size(), '0');
            return out;
        }
        case 'N':
        case 'F': {
            auto d = text_detail::ExactDecimal(v);
            text_detail::RoundDecimals(d, precision < 0 ? 2 : precision);
            return Compose(d, standard->kind == 'N');
        }
        default: break;
    }
    why = "format \"" + std::string(f) + "\" does not apply to an integer";
    return std::nullopt;
}

// The format is checked in full before the value is looked at, so a bad format fails for NaN and
// infinity too.
template <class T>
std::optional<std::string> FormatReal(T v, std::string_view f, std::string& why) {
    auto standard = ParseStandard(f);
    if (f.empty() || (standard && standard->precision < 0 && (standard->kind == 'G' || standard->kind == 'R')))
        return GeneralText(v);
    if (standard && standard->kind != 'N' && standard->kind != 'F') {
        why = "format \"" + std::string(f) + "\" does not apply to a floating-point number";
        return std::nullopt;
    }
    std::optional<CustomPattern> pattern;
    if (!standard) {
        pattern = ParseCustom(f, why);
        if (!pattern) return std::nullopt;
    }
    if (!std::isfinite(v)) return text_detail::NonFiniteText(v);
    // A float is formatted by its own exact value, which widening keeps.
    auto d = text_detail::ExactDecimal(static_cast<double>(v));
    if (pattern) return ApplyCustom(std::move(d), *pattern);
    // An explicit 0 differs from no precision: 2.5 gives "3" with "F0" but "2.50" with "F".
    text_detail::RoundDecimals(d, standard->precision < 0 ? 2 : standard->precision);
    return Compose(d, standard->kind == 'N');
}

std::optional<std::string> FormatValue(const FormatArg& arg, std::string_view f, std::string& why) {
    struct Visitor {
        const FormatArg& arg;
        std::string_view f;
        std::string& why;
        std::optional<std::string> operator()(std::int64_t v) const { return FormatInteger(v, arg.intBits(), f, why); }
        std::optional<std::string> operator()(double v) const { return FormatReal(v, f, why); }
        std::optional<std::string> operator()(float v) const { return FormatReal(v, f, why); }
        // From here on `f` is ignored, so even a malformed item format succeeds for text, bools
        // and chars.
        std::optional<std::string> operator()(const std::string& v) const { return v; }
        std::optional<std::string> operator()(bool v) const { return std::string(v ? "True" : "False"); }
        std::optional<std::string> operator()(char v) const { return std::string(1, v); }
    };
    return std::visit(Visitor{arg, f, why}, arg.value());
}

// Reads a decimal number of at most six digits at `pos`.
bool ReadNumber(std::string_view s, std::size_t& pos, int& out) {
    const std::size_t start = pos;
    out = 0;
    while (pos < s.size() && IsDigit(s[pos])) {
        out = out * 10 + (s[pos] - '0');
        // Checked after each digit, before the next multiplication. On false `pos` and `out` are
        // left part-way, and the callers give up at once.
        if (out > kMaxIndexOrWidth) return false;
        ++pos;
    }
    return pos > start;
}

void SkipSpaces(std::string_view s, std::size_t& pos) {
    while (pos < s.size() && s[pos] == ' ') ++pos;
}

// Each turn of the loop consumes an escaped brace, one literal byte or one whole item. Text built
// before a failure is discarded with the nullopt.
std::optional<std::string> Expand(std::string_view fmt, std::span<const FormatArg> args, std::string& why) {
    std::string out;
    out.reserve(fmt.size() + 16);
    std::size_t pos = 0;
    while (pos < fmt.size()) {
        const char c = fmt[pos];
        if (c == '}') {
            if (pos + 1 < fmt.size() && fmt[pos + 1] == '}') {
                out.push_back('}');
                pos += 2;
                continue;
            }
            why = "unmatched '}' at " + std::to_string(pos);
            return std::nullopt;
        }
        if (c != '{') {
            out.push_back(c);
            ++pos;
            continue;
        }
        if (pos + 1 < fmt.size() && fmt[pos + 1] == '{') {
            out.push_back('{');
            pos += 2;
            continue;
        }
        // Keeps the position of the opening brace for the error messages, as a byte offset from 0.
        const std::size_t itemStart = pos++;
        int index = 0;
        // Spaces are allowed after the index but not before it, so "{ 0}" is refused.
        if (!ReadNumber(fmt, pos, index)) {
            why = "bad format item at " + std::to_string(itemStart);
            return std::nullopt;
        }
        SkipSpaces(fmt, pos);
        int alignment = 0;
        if (pos < fmt.size() && fmt[pos] == ',') {
            ++pos;
            SkipSpaces(fmt, pos);
            bool left = pos < fmt.size() && fmt[pos] == '-';
            if (left) ++pos;
            if (!ReadNumber(fmt, pos, alignment)) {
                why = "bad alignment at " + std::to_string(itemStart);
                return std::nullopt;
            }
            // The sign carries the side from here on: negative pads on the right, positive on the
            // left, and 0 means no padding.
            if (left) alignment = -alignment;
            SkipSpaces(fmt, pos);
        }
        std::string_view itemFormat;
        if (pos < fmt.size() && fmt[pos] == ':') {
            // The item format ends at the first brace of either kind, so it cannot contain one;
            // stopping at '{' leads to the "unclosed" error below.
            const std::size_t formatStart = ++pos;
            while (pos < fmt.size() && fmt[pos] != '}' && fmt[pos] != '{') ++pos;
            itemFormat = fmt.substr(formatStart, pos - formatStart);
        }
        if (pos >= fmt.size() || fmt[pos] != '}') {
            why = "unclosed format item at " + std::to_string(itemStart);
            return std::nullopt;
        }
        ++pos;
        if (static_cast<std::size_t>(index) >= args.size()) {
            why = "index " + std::to_string(index) + " past the " + std::to_string(args.size()) + " argument(s)";
            return std::nullopt;
        }
        auto text = FormatValue(args[static_cast<std::size_t>(index)], itemFormat, why);
        if (!text) return std::nullopt;
        const std::size_t width = static_cast<std::size_t>(std::abs(alignment));
        const std::size_t length = Utf16Length(*text);
        // Text longer than the width is kept whole. The comparison guards the unsigned
        // subtraction, which would otherwise wrap to a huge count.
        const std::size_t pad = width > length ? width - length : 0;
        if (alignment > 0) out.append(pad, ' ');
        out += *text;
        if (alignment < 0) out.append(pad, ' ');
    }
    return out;
}

}  // namespace

// Always returns usable text: a failure in any item gives back the whole format string, never a
// partly filled one.
std::string FormatArgs(std::string_view fmt, std::span<const FormatArg> args) {
    std::string why;
    if (auto out = Expand(fmt, args, why)) return std::move(*out);
    Logf(LogLevel::Error, "[Format] {} in \"{}\"", why, fmt);
    return std::string(fmt);
}

}  // namespace engine
