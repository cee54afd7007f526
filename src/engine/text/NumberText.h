#pragma once
// Numbers to text and back without the C locale: a player's decimal comma must never reach a
// save, a request or a fingerprint. Everything goes through std::to_chars / std::from_chars.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// The shortest text that reads back to the same value ("0.1" for 0.1f, "1e+20" for 1e20).
// Non-finite values are written "NaN", "Infinity", "-Infinity".
std::string FormatFloat(float value);
std::string FormatDouble(double value);

// Exactly `decimals` (0..99) digits after the point, rounded half away from zero on the value's
// exact decimal expansion (2.5 -> "3", 0.125 -> "0.13", 1.005 -> "1.00" since 1.005 is stored
// as 1.00499...). A negative value that rounds to zero is written without its sign.
std::string FormatFixed(double value, int decimals);

// Surrounding white space is ignored and one leading '+' is accepted; anything else around the
// number, an out-of-range value or a non-finite one gives nullopt.
std::optional<float> ParseFloat(std::string_view text);
std::optional<double> ParseDouble(std::string_view text);
std::optional<int> ParseInt(std::string_view text);
std::optional<std::int64_t> ParseInt64(std::string_view text);

}  // namespace engine
