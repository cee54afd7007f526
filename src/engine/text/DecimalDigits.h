#pragma once
// Exact decimal digits of a number, shared by NumberText and Format (not for use elsewhere).
// Rounding works on these digits, not on the binary value, so "half away from zero" means what
// it says on the written-out number.
#include <cstdint>
#include <string>
#include <string_view>

namespace engine::text_detail {

struct DecimalDigits {
    bool negative = false;
    std::string integer = "0";  // no leading zeros
    std::string fraction;       // exact; no trailing zeros until rounded
};

DecimalDigits ExactDecimal(double finiteValue);
DecimalDigits ExactDecimal(std::int64_t value);

// Leaves exactly `decimals` fraction digits, rounding half away from zero; a result of zero
// loses its sign.
void RoundDecimals(DecimalDigits& d, int decimals);

// "1234567" -> "1,234,567".
std::string GroupThousands(std::string_view integerDigits);

// Shortest round-trip digits of a finite value: value = 0.<digits> x 10^scale ("0" has
// digits "0" and scale 1).
struct ShortestDigits {
    bool negative = false;
    std::string digits;
    int scale = 0;
};
ShortestDigits Shortest(double finiteValue);
ShortestDigits Shortest(float finiteValue);

std::string NonFiniteText(double value);

}  // namespace engine::text_detail
