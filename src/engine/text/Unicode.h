#pragma once
// Character classes as the game's input checks use them (names, codes, search text), by
// Unicode general category. Values past U+10FFFF belong to no class.
#include <cstdint>

namespace engine {

bool IsLetter(char32_t c);          // L*
bool IsUpper(char32_t c);           // Lu
bool IsLower(char32_t c);           // Ll
bool IsDigit(char32_t c);           // Nd: any script's decimal digits, full-width ones included
bool IsNumber(char32_t c);          // Nd, Nl, No
bool IsLetterOrDigit(char32_t c);   // L* or Nd
bool IsWhiteSpace(char32_t c);      // Z* plus U+0009..U+000D and U+0085
bool IsPunctuation(char32_t c);     // P*
bool IsSymbol(char32_t c);          // S*
bool IsSeparator(char32_t c);       // Z*
bool IsControl(char32_t c);         // Cc

constexpr bool IsHighSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool IsLowSurrogate(char32_t c) { return c >= 0xDC00 && c <= 0xDFFF; }
constexpr bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

}  // namespace engine
