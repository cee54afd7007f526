/*
 * Checks that splitting keeps empty pieces, so a text with n separators gives n + 1 pieces.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/text/Split.h"

namespace {

TEST(SplitText, KeepsEveryPieceBetweenSeparators) {
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string_view> expected;
    };
    // Empty text still gives one empty piece, and an empty separator returns the text whole. The
    // em dash row needs a separator of several bytes to match as one unit.
    const Case cases[] = {
        {"a,b,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {"", ",", {""}},
        {"no separator", ",", {"no separator"}},
        {"a  b", " ", {"a", "", "b"}},
        {"Be yourself\u2014\u2014Oscar", "\u2014", {"Be yourself", "", "Oscar"}},
        {"x<>y<>", "<>", {"x", "y", ""}},
        {"whole", "", {"whole"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " by \"" + c.separator + "\"");
        EXPECT_EQ(engine::SplitText(c.text, c.separator), c.expected);
    }
    // The overload for a single character follows the same rule.
    EXPECT_EQ(engine::SplitText("1-2-3", '-'), (std::vector<std::string_view>{"1", "2", "3"}));
}

}  // namespace
