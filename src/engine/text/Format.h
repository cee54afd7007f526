#pragma once
// The game's composite format items: "{index[,alignment][:format]}", "{{" and "}}" for braces.
//
//   Format("{0:X2}", 10)             -> "0A"
//   Format("{0} costs {1:N2}", "Oak", 1234.567) -> "Oak costs 1,234.57"
//   Format("[{0,-4}|{1,4:f1}]", "ab", 2.25) -> "[ab  | 2.3]"
//
// Numbers: none/G (decimal; shortest round-trip digits for floating point, "1E+15" style past
// 15 digits, 7 for float), D[n] (integers, at least n digits), X/x[n] (integers, hex, a negative
// value in its type's two's complement), N[n] (group separators, default 2 decimals), F[n]
// (fixed, default 2 decimals), and custom patterns of '0', '#', ',' and '.' with literal text
// around them ("0.00", "00", "#,##0.0", "#"). Rounding is half away from zero on the value's
// exact decimal expansion. Strings, bools ("True"/"False") and chars ignore the format. The
// alignment pads with spaces to that many UTF-16 units (negative: on the right).
//
// Invariant culture only. A malformed format string (an unbalanced brace, an index past the
// arguments, a format a value does not take) logs an error and returns `fmt` unchanged. The
// format string is always our own text; content (translations' arguments, names) only ever
// goes in as an argument.
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

namespace engine {

class FormatArg {
public:
    using Value = std::variant<std::int64_t, double, float, std::string, bool, char>;

    FormatArg(bool v) : value_(v) {}
    FormatArg(char v) : value_(v) {}
    FormatArg(float v) : value_(v) {}
    FormatArg(double v) : value_(v) {}
    FormatArg(const char* v) : value_(std::string(v ? v : "")) {}
    FormatArg(std::string_view v) : value_(std::string(v)) {}
    FormatArg(const std::string& v) : value_(v) {}
    FormatArg(std::string&& v) : value_(std::move(v)) {}
    // Every other integer type; an unsigned value past INT64_MAX is not supported.
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>)
    FormatArg(T v) : value_(static_cast<std::int64_t>(v)), intBits_(sizeof(T) * 8) {}

    const Value& value() const { return value_; }
    int intBits() const { return intBits_; }

private:
    Value value_;
    int intBits_ = 64;
};

std::string FormatArgs(std::string_view fmt, std::span<const FormatArg> args);

inline std::string Format(std::string_view fmt, std::initializer_list<FormatArg> args) {
    return FormatArgs(fmt, std::span<const FormatArg>(args.begin(), args.size()));
}

template <class... Args>
std::string Format(std::string_view fmt, const Args&... args) {
    const FormatArg list[] = {FormatArg(args)..., FormatArg(false)};  // the extra one keeps the array non-empty
    return FormatArgs(fmt, std::span<const FormatArg>(list, sizeof...(Args)));
}

}  // namespace engine
