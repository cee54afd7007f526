/*
 * Checks UTF-8 decoding, encoding, UTF-16 conversion, length counting and truncation against byte
 * strings written out by hand. A small helper drains the decoder's range into a vector, so a whole
 * result is compared at once, and the same table holds the code point count to the decoder's
 * output. One rule runs through the expectations: a byte that is not part of a valid sequence
 * stands alone, as one replacement character, one code point and one UTF-16 unit.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/Utf8.h"

namespace {

using engine::kReplacementChar;

std::vector<char32_t> Decode(std::string_view s) {
    std::vector<char32_t> out;
    for (char32_t c : engine::Utf8CodePoints(s)) out.push_back(c);
    return out;
}

struct DecodeCase {
    const char* name;
    std::string bytes;
    std::vector<char32_t> expected;
};

TEST(Utf8, DecodesValidAndInvalidSequences) {
    constexpr char32_t R = kReplacementChar;
    // Literals such as "\xe6" "A" are split because a hex escape swallows every hex digit after
    // it, and A and B are hex digits. The embedded nul case passes a length, since a plain literal
    // would end at the nul.
    const DecodeCase cases[] = {
        {"ascii", "Az~", {U'A', U'z', U'~'}},
        {"two three four", "\xc3\xa9\xe6\x9c\xa8\xf0\x9f\x98\x80", {0xE9, 0x6728, 0x1F600}},
        {"limits", "\x7f\xc2\x80\xdf\xbf\xe0\xa0\x80\xef\xbf\xbf\xf0\x90\x80\x80\xf4\x8f\xbf\xbf",
         {0x7F, 0x80, 0x7FF, 0x800, 0xFFFF, 0x10000, 0x10FFFF}},
        {"embedded nul", std::string("a\0b", 3), {U'a', 0, U'b'}},
        {"lone continuation", "\x80x\xbf", {R, U'x', R}},
        {"overlong two", "\xc0\xaf\xc1\xbf", {R, R, R, R}},
        {"overlong three", "\xe0\x80\xaf", {R, R, R}},
        {"overlong four", "\xf0\x8f\xbf\xbf", {R, R, R, R}},
        {"surrogate", "\xed\xa0\x80", {R, R, R}},
        {"past U+10FFFF", "\xf4\x90\x80\x80\xf5\x80", {R, R, R, R, R, R}},
        {"0xFE 0xFF", "\xfe\xff", {R, R}},
        {"truncated at end", "a\xe6\x9c", {U'a', R, R}},
        {"truncated four at end", "\xf0\x9f\x98", {R, R, R}},
        {"interrupted", "\xe6" "A\xe6\x9c" "B", {R, U'A', R, R, U'B'}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Decode(c.bytes), c.expected);
        // Counting must agree with decoding on bad input too: "\xf0\x9f\x98" counts as 3, one for
        // each stray byte.
        EXPECT_EQ(engine::CodePointCount(c.bytes), c.expected.size());
    }
}

TEST(Utf8, DecoderNeverReadsPastTheView) {
    // The byte after the view would complete the sequence; it must not be looked at.
    const std::string backing = "\xe6\x9c\xa8";
    // Two of the three bytes of U+6728 are in view, so two replacement characters are expected; a
    // decoder that read on would return the single value 0x6728.
    std::string_view view(backing.data(), 2);
    EXPECT_EQ(Decode(view), (std::vector<char32_t>{kReplacementChar, kReplacementChar}));
}

TEST(Utf8, EncodesAndRefusesNonCharacters) {
    EXPECT_EQ(engine::EncodeUtf8(U'A'), "A");
    EXPECT_EQ(engine::EncodeUtf8(0x7FF), "\xdf\xbf");
    EXPECT_EQ(engine::EncodeUtf8(0x6728), "\xe6\x9c\xa8");
    EXPECT_EQ(engine::EncodeUtf8(0x10FFFF), "\xf4\x8f\xbf\xbf");
    // A surrogate and a value one past U+10FFFF have no UTF-8 form, so both come out as the three
    // bytes of U+FFFD.
    EXPECT_EQ(engine::EncodeUtf8(0xD800), "\xef\xbf\xbd");
    EXPECT_EQ(engine::EncodeUtf8(0x110000), "\xef\xbf\xbd");
}

TEST(Utf8, ConvertsToAndFromUtf16) {
    const std::string text = "A\xc3\xa9\xe6\x9c\xa8\xf0\x9f\x98\x80";
    // U+1F600 needs a surrogate pair, so four code points become five units here and ten bytes in
    // the UTF-8 text.
    const std::u16string units = u"A\u00e9\u6728\U0001F600";
    EXPECT_EQ(engine::Utf8ToUtf16(text), units);
    EXPECT_EQ(engine::Utf16ToUtf8(units), text);
    EXPECT_EQ(engine::Utf8ToUtf16("a\xff"), u"a\uFFFD");
    // Lone surrogates: high at the end, low alone, high followed by a non-surrogate.
    EXPECT_EQ(engine::Utf16ToUtf8(std::u16string{u'a', char16_t(0xD83D)}), "a\xef\xbf\xbd");
    // The lone surrogate must not consume its neighbour: the b after it survives.
    EXPECT_EQ(engine::Utf16ToUtf8(std::u16string{char16_t(0xDE00), u'b'}), "\xef\xbf\xbd" "b");
    EXPECT_EQ(engine::Utf16ToUtf8(std::u16string{char16_t(0xD83D), u'b'}), "\xef\xbf\xbd" "b");
}

TEST(Utf8, LengthsCountCodePointsAndUtf16Units) {
    const std::string text = "A\xe6\x9c\xa8\xf0\x9f\x98\x80";
    EXPECT_EQ(engine::CodePointCount(text), 3u);
    EXPECT_EQ(engine::Utf16Length(text), 4u);
    EXPECT_EQ(engine::Utf16Length(""), 0u);
    EXPECT_EQ(engine::Utf16Length("\xff\xfe"), 2u);
}

TEST(Utf8, TruncationNeverSplitsASequence) {
    const std::string text = "A\xe6\x9c\xa8\xf0\x9f\x98\x80" "B";  // bytes: 1, 3, 4, 1; units: 1, 1, 2, 1
    // Indexed by the byte budget. Sequences end at bytes 1, 4, 8 and 9, so a budget of 7 falls
    // back to 4, and 10 returns the whole text.
    const std::size_t byteCut[] = {0, 1, 1, 1, 4, 4, 4, 4, 8, 9, 9};
    for (std::size_t max = 0; max <= 10; ++max) {
        SCOPED_TRACE(max);
        EXPECT_EQ(engine::TruncateUtf8Bytes(text, max), text.substr(0, byteCut[max]));
    }
    // Indexed by a budget in UTF-16 units, but the entries are byte offsets. With 3 units the
    // four-byte character no longer fits, as it needs two, so the cut stays at byte 4.
    const std::size_t unitCut[] = {0, 1, 4, 4, 8, 9, 9};
    for (std::size_t max = 0; max <= 6; ++max) {
        SCOPED_TRACE(max);
        EXPECT_EQ(engine::TruncateUtf16Units(text, max), text.substr(0, unitCut[max]));
    }
    // Invalid bytes are single units and may be cut between.
    EXPECT_EQ(engine::TruncateUtf8Bytes("\xe6\x9c" "x", 1), "\xe6");
}

}  // namespace
