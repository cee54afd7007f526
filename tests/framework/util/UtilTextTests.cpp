/*
 * Checks the text helpers: display widths, cutting to a width, single-digit numerals, packed
 * parameter lists and line wrapping. Cutting builds on the width rule, so its tests measure their
 * results with GetStringSize. Wrapping and alignment run against a fake widget that gives
 * whole-number widths, which makes each expected line break and each padding space countable by
 * hand.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/text/Utf8.h"
#include "framework/util/UtilText.h"

namespace {

using game::Util::CutString;
using game::Util::GetStringSize;
using game::Util::NumberToChinese;

// Display widths ---------------------------------------------------------------------------------

struct WidthCase {
    const char* name;
    std::string text;
    int width;
};

// The width is summed over UTF-16 units: an ASCII letter or a character from a Unicode number
// category costs 1, any other unit 2. A character beyond the BMP is two units and neither is seen
// as a letter or number, so an emoji costs 4, and so does the digit U+1D7CE. For example, "a" and
// an emoji make 1 + 4 = 5.
TEST(UtilTextWidth, CountsLettersAndNumbersOneAndEverythingElseTwo) {
    const WidthCase cases[] = {
        {"empty", "", 0},
        {"ascii letters", "abc", 3},
        {"letters and digits", "ABC123", 6},
        {"ab12", "ab12", 4},
        {"full-width digits", "\uFF11\uFF12", 2},
        {"chinese", "名字", 4},
        {"letter then chinese", "A名", 3},
        {"space counts two", "a b", 4},
        {"underscore alone", "_", 2},
        {"accented letter is not ascii", "\u00E9", 2},
        {"arabic-indic digit", "\u0663", 1},
        {"roman numeral (letter number)", "\u216B", 1},
        {"vulgar fraction (other number)", "\u00BD", 1},
        {"emoji beyond the BMP", "\U0001F600", 4},
        {"letter and emoji", "a\U0001F600", 5},
        {"digit beyond the BMP still two units", "\U0001D7CE", 4},
        {"stray byte", "\xFF", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetStringSize(c.text), c.width);
    }
}

// Cutting --------------------------------------------------------------------------------------

struct CutCase {
    const char* name;
    std::string text;
    int limit;
    std::string expected;
};

// Characters are taken from the front until one does not fit, and nothing after that one is tried.
// With limit 4, "ab名字" spends 1 + 1 + 2 = 4 and stops, as 字 would make 6. Bytes that do not decode
// come out as U+FFFD, one for each byte in the last case, so for malformed input the result need
// not be a byte prefix of the text.
TEST(UtilTextCut, KeepsTheLongestPrefixWithinTheLimit) {
    const CutCase cases[] = {
        {"limit 4", "ab名字", 4, "ab名"},
        {"limit 3 stops before 名", "ab名字", 3, "ab"},
        {"limit 0", "ab名字", 0, ""},
        {"stops at the first misfit although b would fit", "a名b", 2, "a"},
        {"emoji needs four", "ab\U0001F600c", 5, "ab"},
        {"emoji fits at six", "ab\U0001F600c", 6, "ab\U0001F600"},
        {"whole text within the limit", "abc", 10, "abc"},
        {"negative limit", "abc", -1, ""},
        {"truncated sequence becomes replacement characters", "ab\xE5\x90", 10, "ab\uFFFD\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CutString(c.text, c.limit), c.expected);
    }
}

TEST(UtilTextCut, NeverSplitsACharacterAtAnyLimit) {
    // Mixes characters of one to four bytes. The widths are 1, 2, 4, 1, 2, 1, 2, 4 and 1, in all
    // 18, so the loop runs from limit 0 to 19 and also covers a limit larger than the text.
    const std::string text = "a名\U0001F600b\u00E9\uFF12字\U0001F9E1z";
    for (int limit = 0; limit <= GetStringSize(text) + 1; ++limit) {
        SCOPED_TRACE(limit);
        std::string cut = CutString(text, limit);
        EXPECT_EQ(text.compare(0, cut.size(), cut), 0) << "not a prefix";
        EXPECT_LE(GetStringSize(cut), limit < 0 ? 0 : limit);
        // Ends on a boundary: the rest of the text decodes without a replacement character.
        std::string rest = text.substr(cut.size());
        // A cut inside a character would leave its continuation bytes at the front of the rest,
        // and those decode to the replacement character.
        for (char32_t c : engine::Utf8CodePoints(rest)) EXPECT_NE(c, engine::kReplacementChar);
        // And the next character would not have fitted.
        if (!rest.empty()) {
            std::size_t pos = 0;
            // Moves pos past one character, so the prefix taken below is the whole next character,
            // however many bytes it has.
            engine::DecodeUtf8(rest, pos);
            EXPECT_GT(GetStringSize(cut + rest.substr(0, pos)), limit);
        }
    }
}

// Numerals -------------------------------------------------------------------------------------

TEST(UtilTextNumerals, OnlyASingleAsciiDigitHasANumeral) {
    // The lookup takes the whole string, so a second digit, a leading zero, a sign, a space or a
    // full-width digit gives an empty result.
    const std::pair<std::string, std::string> cases[] = {
        {"0", "零"}, {"1", "一"}, {"2", "二"}, {"3", "三"},    {"4", "四"}, {"5", "五"},
        {"6", "六"}, {"7", "七"}, {"8", "八"}, {"9", "九"},    {"10", ""},  {"07", ""},
        {"", ""},    {"a", ""},   {"-1", ""},  {"\uFF17", ""}, {" 7", ""},
    };
    for (const auto& [text, numeral] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(NumberToChinese(text), numeral);
    }
}

// Notification bodies --------------------------------------------------------------------------

TEST(UtilTextPackParams, KeepsEveryValueInOrder) {
    // The literal "tip" must arrive as a string: in C++ a const char* converts to bool more
    // readily than to std::string, so an overload set without its own case for it would store
    // true.
    engine::Value body = game::Util::PackParams(3, "tip", 2.5, true, std::string("x"));
    ASSERT_EQ(body.kind(), engine::Value::Kind::List);
    ASSERT_EQ(body.AsList().size(), 5u);
    EXPECT_EQ(body.At(0).AsInt(), 3);
    EXPECT_EQ(body.At(1).AsString(), "tip");
    EXPECT_DOUBLE_EQ(body.At(2).AsDouble(), 2.5);
    EXPECT_TRUE(body.At(3).AsBool());
    EXPECT_EQ(body.At(4).AsString(), "x");
    EXPECT_TRUE(game::Util::PackParams().empty());
}

// Wrapping ------------------------------------------------------------------------------------

// Measures one unit per code point (or per non-space one), and remembers what it was given.
class FakeMeasurer final : public game::ITextMeasurer {
public:
    // Passing false makes spaces measure 0, which the test for endless padding needs.
    explicit FakeMeasurer(bool spacesHaveWidth = true) : spacesHaveWidth_(spacesHaveWidth) {}
    float PreferredWidth(std::string_view text) const override {
        ++measured;
        float width = 0;
        for (char32_t c : engine::Utf8CodePoints(text))
            if (spacesHaveWidth_ || c != U' ') width += 1;
        return width;
    }
    void SetText(const std::string& t) override { text = t; }
    std::string text;
    // Mutable because PreferredWidth is const and still has to count its calls.
    mutable int measured = 0;

private:
    bool spacesHaveWidth_;
};

struct WrapCase {
    const char* name;
    std::string text;
    float maxWidth;
    std::string expected;
};

// The text is split at single spaces and each piece goes back with a space after it, even an empty
// one, which is why "" becomes " ". A break comes before the piece that would pass the maximum:
// with 6, "aa bb " is exactly 6 wide and stays, and "cc " moves down. A piece wider than the
// maximum is not split, and as the first word it leaves no empty line above it.
TEST(UtilTextSetText, WrapsAtSpacesKeepingEachWordsTrailingSpace) {
    const WrapCase cases[] = {
        {"fits on one line", "hello world", 100, "hello world "},
        {"breaks before the word that overflows", "aa bb cc", 6, "aa bb \ncc "},
        {"exactly the maximum is no overflow", "aa bb", 6, "aa bb "},
        {"empty pieces of doubled spaces are kept", "a  b", 100, "a  b "},
        {"the empty text", "", 10, " "},
        {"an over-long word gets a line of its own", "a verylongword b", 5, "a \nverylongword \nb "},
        {"an over-long first word", "verylongword b", 5, "verylongword \nb "},
        {"an over-long last word", "a verylongword", 5, "a \nverylongword "},
        {"over-long words in a row", "aaaaaaa bbbbbbb", 3, "aaaaaaa \nbbbbbbb "},
        {"wide characters", "名字 名字 名字", 6, "名字 名字 \n名字 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMeasurer widget;
        EXPECT_EQ(game::Util::SetText(widget, c.text, c.maxWidth), c.expected);
        EXPECT_EQ(widget.text, c.expected);
    }
}

// The text is split at the doubled dash. The part before it is wrapped as SetText does, and the
// author follows on a new line, padded with one space fewer than reach the maximum: "——A" is 3
// wide, 7 spaces reach 10 and 6 are shown. A second doubled dash ends the author, so "B" is
// dropped. Without a doubled dash the text is only wrapped.
TEST(UtilTextAlignment, PushesTheAuthorLineToTheRight) {
    const WrapCase cases[] = {
        // "——Oscar" is 7 wide: 5 spaces reach 12, one less is shown.
        {"quotation with author", "Be yourself——Oscar", 12, "Be yourself \n    ——Oscar"},
        {"wrapped quotation", "aa bb cc——Me", 6, "aa bb \ncc \n ——Me"},
        {"author as wide as the line gets no padding", "x——LongAuthorName", 5, "x \n——LongAuthorName"},
        {"only the part after the doubled dash is the author", "q——A——B", 10, "q \n      ——A"},
        {"a single dash has no author part", "A—B", 20, "A—B "},
        {"no dash at all", "plain text", 20, "plain text "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeMeasurer widget;
        game::Util::TextLeftAndRightAlignment(widget, c.text, c.maxWidth);
        EXPECT_EQ(widget.text, c.expected);
    }
}

// Padding until the line is wide enough would never end if a space adds no width. The author must
// then stand without padding, after only a handful of measurements.
TEST(UtilTextAlignment, EndsWhenSpacesAddNoWidth) {
    FakeMeasurer widget(/*spacesHaveWidth=*/false);
    game::Util::TextLeftAndRightAlignment(widget, "q——Me", 50);
    EXPECT_EQ(widget.text, "q \n——Me");
    EXPECT_LT(widget.measured, 10);
}

}  // namespace
