/*
 * Answers character class questions by turning ICU's general category of a code point into a
 * one-bit mask and testing it against the wanted categories. The predicates differ only in their
 * mask, apart from white space, which adds a few control characters.
 */
#include "engine/text/Unicode.h"

#include <unicode/uchar.h>

namespace engine {
namespace {

bool InCategories(char32_t c, std::uint32_t mask) {
    // Tested before the cast to ICU's signed type, where a huge value could turn negative.
    if (c > 0x10FFFF) return false;
    return (U_GET_GC_MASK(static_cast<UChar32>(c)) & mask) != 0;
}

}  // namespace

bool IsLetter(char32_t c) { return InCategories(c, U_GC_L_MASK); }
bool IsUpper(char32_t c) { return InCategories(c, U_GC_LU_MASK); }
bool IsLower(char32_t c) { return InCategories(c, U_GC_LL_MASK); }
bool IsDigit(char32_t c) { return InCategories(c, U_GC_ND_MASK); }
bool IsNumber(char32_t c) { return InCategories(c, U_GC_N_MASK); }
bool IsLetterOrDigit(char32_t c) { return InCategories(c, U_GC_L_MASK | U_GC_ND_MASK); }
bool IsPunctuation(char32_t c) { return InCategories(c, U_GC_P_MASK); }
bool IsSymbol(char32_t c) { return InCategories(c, U_GC_S_MASK); }
bool IsSeparator(char32_t c) { return InCategories(c, U_GC_Z_MASK); }
bool IsControl(char32_t c) { return InCategories(c, U_GC_CC_MASK); }

bool IsWhiteSpace(char32_t c) {
    // The control characters tab..carriage return and NEL count as white space although their
    // category is Cc.
    return (c >= 0x09 && c <= 0x0D) || c == 0x85 || InCategories(c, U_GC_Z_MASK);
}

}  // namespace engine
