#pragma once
// A JSON number into a C++ number field. A file may hold any number JSON can write (1e300,
// 18446744073709551615, 2.5), and nlohmann's get<T>() converts it with a plain cast, which is
// undefined behaviour when the value does not fit T. Every reader of a number from a file, a
// reply or a template goes through here instead, and says in its own words what it refused.
#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>

#include "engine/json/Json.h"

namespace engine {

enum class JsonNumberFit {
    Fits,
    NotANumber,  // a string, a boolean, null, an array or an object
    NotWhole,    // a fraction where an integer is wanted
    NotFinite,   // NaN or an infinity (no parsed text holds one, but a tree built in code may)
    OutOfRange,  // a number the field cannot hold
};

// The integer types a field may have (std::uint8_t is one; the character types are text).
template <class T>
concept JsonIntegerField = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char> &&
                           !std::is_same_v<T, char8_t> && !std::is_same_v<T, char16_t> &&
                           !std::is_same_v<T, char32_t> && !std::is_same_v<T, wchar_t>;
template <class T>
concept JsonNumberField = JsonIntegerField<T> || std::is_same_v<T, float> || std::is_same_v<T, double>;

// `out` is written only when the answer is Fits. An integer field takes a JSON integer within
// its range, and a floating-point number with no fraction within it (writers that only know
// doubles put 3 as 3.0). A float or double field takes any finite number it can hold.
template <JsonNumberField T>
JsonNumberFit ReadJsonNumber(const Json& j, T& out) {
    if (!j.is_number()) return JsonNumberFit::NotANumber;
    if constexpr (JsonIntegerField<T>) {
        using Limits = std::numeric_limits<T>;
        if (j.is_number_unsigned()) {
            const auto v = j.get<std::uint64_t>();
            if (v > static_cast<std::uint64_t>(Limits::max())) return JsonNumberFit::OutOfRange;
            out = static_cast<T>(v);
            return JsonNumberFit::Fits;
        }
        if (j.is_number_integer()) {
            const auto v = j.get<std::int64_t>();
            if constexpr (std::is_unsigned_v<T>) {
                if (v < 0 || static_cast<std::uint64_t>(v) > static_cast<std::uint64_t>(Limits::max()))
                    return JsonNumberFit::OutOfRange;
            } else if (v < static_cast<std::int64_t>(Limits::min()) || v > static_cast<std::int64_t>(Limits::max())) {
                return JsonNumberFit::OutOfRange;
            }
            out = static_cast<T>(v);
            return JsonNumberFit::Fits;
        }
        const double d = j.get<double>();
        if (!std::isfinite(d)) return JsonNumberFit::NotFinite;
        if (std::trunc(d) != d) return JsonNumberFit::NotWhole;
        // min is 0 or minus a power of two, and max + 1 is a power of two, so both bounds are
        // exact doubles: the comparison decides before any cast is made.
        const double low = static_cast<double>(Limits::min());
        const double high = static_cast<double>(Limits::max()) + 1.0;
        if (d < low || d >= high) return JsonNumberFit::OutOfRange;
        out = static_cast<T>(d);
        return JsonNumberFit::Fits;
    } else {
        const double d = j.get<double>();  // any JSON integer converts to double without harm
        if (!std::isfinite(d)) return JsonNumberFit::NotFinite;
        if constexpr (std::is_same_v<T, float>) {
            if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) return JsonNumberFit::OutOfRange;
        }
        out = static_cast<T>(d);
        return JsonNumberFit::Fits;
    }
}

// The same as a yes or no, for readers that word their own refusal.
template <JsonNumberField T>
bool JsonNumberFits(const Json& j, T& out) {
    return ReadJsonNumber(j, out) == JsonNumberFit::Fits;
}

}  // namespace engine
