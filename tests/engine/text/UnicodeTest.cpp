/*
 * Checks the character classification functions against a table and at the edges of the surrogate
 * ranges. Each table row gives one code point and the answer expected from every class test, so a
 * character that wrongly falls into a second class is caught too. Controls, separators and
 * surrogates are not in the table and have a test of their own.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/text/Unicode.h"

namespace {

// One row per character: which classes it belongs to.
struct CategoryRow {
    // The type is char32_t so that rows can hold emoji, a lone surrogate and even a value past the
    // last code point, 0x10FFFF.
    char32_t c;
    const char* note;
    // Rows fill these flags by position, so their order must match the column heads in the table.
    // Classes may overlap: an upper-case letter sets letter and upper, and a decimal digit sets
    // digit and number.
    bool letter, upper, lower, digit, number, whiteSpace, punctuation, symbol;
};

TEST(Unicode, GeneralCategories) {
    // The rows are picked where classes are easily confused. The ideograph for one is a letter, a
    // zero width space is not white space, and '+', '$' and '^' are symbols while '_' is
    // punctuation. The last three rows belong to no class, so the functions must answer false even
    // for a value outside Unicode.
    const CategoryRow rows[] = {
        // c        note                   L      Lu     Ll     Nd     N      WS     P      S
        {U'A',     "latin upper",          true,  true,  false, false, false, false, false, false},
        {U'z',     "latin lower",          true,  false, true,  false, false, false, false, false},
        {0x00E9,   "e acute",              true,  false, true,  false, false, false, false, false},
        {0x6728,   "CJK ideograph",        true,  false, false, false, false, false, false, false},
        {0x3042,   "hiragana",             true,  false, false, false, false, false, false, false},
        {0xAC00,   "hangul syllable",      true,  false, false, false, false, false, false, false},
        {0xFF21,   "full-width A",         true,  true,  false, false, false, false, false, false},
        {U'7',     "ascii digit",          false, false, false, true,  true,  false, false, false},
        {0xFF10,   "full-width 0",         false, false, false, true,  true,  false, false, false},
        {0xFF19,   "full-width 9",         false, false, false, true,  true,  false, false, false},
        {0x0663,   "arabic-indic 3",       false, false, false, true,  true,  false, false, false},
        {0x2164,   "roman numeral V (Nl)", false, false, false, false, true,  false, false, false},
        {0x00BD,   "one half (No)",        false, false, false, false, true,  false, false, false},
        {0x4E00,   "CJK one: a letter",    true,  false, false, false, false, false, false, false},
        {U' ',     "space",                false, false, false, false, false, true,  false, false},
        {U'\t',    "tab",                  false, false, false, false, false, true,  false, false},
        {U'\r',    "carriage return",      false, false, false, false, false, true,  false, false},
        {0x0085,   "next line",            false, false, false, false, false, true,  false, false},
        {0x00A0,   "no-break space",       false, false, false, false, false, true,  false, false},
        {0x3000,   "ideographic space",    false, false, false, false, false, true,  false, false},
        {0x2028,   "line separator",       false, false, false, false, false, true,  false, false},
        {0x200B,   "zero width space (Cf)",false, false, false, false, false, false, false, false},
        {U'!',     "exclamation",          false, false, false, false, false, false, true,  false},
        {U'-',     "hyphen",               false, false, false, false, false, false, true,  false},
        {U'_',     "low line (Pc)",        false, false, false, false, false, false, true,  false},
        {0x3002,   "ideographic full stop",false, false, false, false, false, false, true,  false},
        {0xFF01,   "full-width !",         false, false, false, false, false, false, true,  false},
        {U'+',     "plus (Sm)",            false, false, false, false, false, false, false, true},
        {U'$',     "dollar (Sc)",          false, false, false, false, false, false, false, true},
        {U'^',     "circumflex (Sk)",      false, false, false, false, false, false, false, true},
        {0x1F600,  "emoji (So)",           false, false, false, false, false, false, false, true},
        {0x0000,   "nul",                  false, false, false, false, false, false, false, false},
        {0xD800,   "surrogate",            false, false, false, false, false, false, false, false},
        {0x110000, "past the range",       false, false, false, false, false, false, false, false},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.note);
        EXPECT_EQ(engine::IsLetter(r.c), r.letter);
        EXPECT_EQ(engine::IsUpper(r.c), r.upper);
        EXPECT_EQ(engine::IsLower(r.c), r.lower);
        EXPECT_EQ(engine::IsDigit(r.c), r.digit);
        EXPECT_EQ(engine::IsNumber(r.c), r.number);
        // This answer is derived from two columns and uses digit, not number: the Roman numeral V
        // is a number but neither a letter nor a decimal digit, so it must give false.
        EXPECT_EQ(engine::IsLetterOrDigit(r.c), r.letter || r.digit);
        EXPECT_EQ(engine::IsWhiteSpace(r.c), r.whiteSpace);
        EXPECT_EQ(engine::IsPunctuation(r.c), r.punctuation);
        EXPECT_EQ(engine::IsSymbol(r.c), r.symbol);
    }
}

TEST(Unicode, ControlsAndSurrogates) {
    EXPECT_TRUE(engine::IsControl(U'\n'));
    EXPECT_TRUE(engine::IsControl(0x7F));
    EXPECT_FALSE(engine::IsControl(U' '));
    // Separator is narrower than white space: a tab counts as white space in the table above but
    // is a control character, not a separator.
    EXPECT_TRUE(engine::IsSeparator(0x3000));
    EXPECT_FALSE(engine::IsSeparator(U'\t'));
    // Both ends of each range are tested with a neighbour outside: high surrogates run from 0xD800
    // to 0xDBFF, low ones from 0xDC00 to 0xDFFF. 0xDC00 therefore has to fail the first test and
    // pass the second.
    EXPECT_TRUE(engine::IsHighSurrogate(0xD800));
    EXPECT_TRUE(engine::IsHighSurrogate(0xDBFF));
    EXPECT_FALSE(engine::IsHighSurrogate(0xDC00));
    EXPECT_TRUE(engine::IsLowSurrogate(0xDC00));
    EXPECT_TRUE(engine::IsLowSurrogate(0xDFFF));
    EXPECT_FALSE(engine::IsLowSurrogate(0xE000));
    EXPECT_TRUE(engine::IsSurrogate(0xDABC));
    EXPECT_FALSE(engine::IsSurrogate(0xD7FF));
}

}  // namespace
