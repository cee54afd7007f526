// The banned-word filter: list loading, first-listed-word-wins masking, code points.
#include "framework/util/FilterSensitiveWords.h"

#include <gtest/gtest.h>

#include <string>

#include "framework/ManagerFixture.h"

namespace {

using game::FilterSensitiveWords;

class WordFilterTest : public manager_test::ManagerFixture {
protected:
    // The masked text, or "(clean)" when nothing matched; the matched word in `matched`.
    static std::string Mask(std::string text, std::string* matched = nullptr) {
        std::string word = "stale";
        const bool found = FilterSensitiveWords::IsContainSensitiveWords(text, word);
        if (matched) *matched = word;
        return found ? text : "(clean)";
    }
};

TEST_F(WordFilterTest, WithoutAListNothingMatches) {
    std::string text = "abc", word = "stale";
    EXPECT_FALSE(FilterSensitiveWords::IsContainSensitiveWords(text, word));
    EXPECT_EQ(text, "abc");
    EXPECT_EQ(word, "");
}

TEST_F(WordFilterTest, MasksEveryListedWordScanningFromTheLeft) {
    FilterSensitiveWords::Initialize("ab\nabc\n\nxy\r\nzz\r");
    EXPECT_EQ(FilterSensitiveWords::state().sensitiveWordsArray.size(), 4u) << "the empty line is dropped";
    struct Case {
        const char* text;
        const char* masked;
        const char* matched;
    };
    const Case cases[] = {
        {"abcd", "**cd", "ab"},          // the first listed word wins, not the longest
        {"xyab", "****", "ab"},          // the last match is the one returned
        {"a b", "(clean)", ""},
        {"zzxy", "****", "xy"},          // carriage returns are trimmed from the words
        {"aab", "a**", "ab"},
        {"", "(clean)", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string matched;
        EXPECT_EQ(Mask(c.text, &matched), c.masked);
        EXPECT_EQ(matched, c.matched);
    }
}

TEST_F(WordFilterTest, CharactersAreCodePoints) {
    FilterSensitiveWords::Initialize("坏话\n😀x");
    EXPECT_EQ(Mask("你说坏话了"), "你说**了");
    EXPECT_EQ(Mask("a😀xb"), "a**b");
    EXPECT_EQ(Mask("坏"), "(clean)") << "a word past the text's end does not match";
}

TEST_F(WordFilterTest, AnEmptyTextKeepsTheListAndALineOfCarriageReturnsMatchesNothing) {
    FilterSensitiveWords::Initialize("bad\n\r\r");
    FilterSensitiveWords::Initialize("");
    EXPECT_EQ(Mask("so bad"), "so ***");
    EXPECT_EQ(Mask("a\r\rb"), "(clean)");
    FilterSensitiveWords::Initialize("worse");
    EXPECT_EQ(Mask("so bad"), "(clean)") << "a new list replaces the old one";
}

}  // namespace
