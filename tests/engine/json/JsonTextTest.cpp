/*
 * Pins down how JSON text is read and written: which input is accepted, what is logged when it is
 * refused, and the exact characters that come out. Reading yields an optional, empty on refusal,
 * and the caller's context string appears in brackets in the warning. Writing yields text even for
 * values JSON cannot hold, after swapping in something it can. An ExpectLog placed before the call
 * names the level and message that call should log.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "engine/json/JsonText.h"
#include "support/LogCapture.h"

namespace {

using engine::Json;
using engine::ParseJson;
using engine::WriteJson;
using testing_support::ExpectLog;

TEST(ParseJson, ReadsOneValueKeepingKeyOrder) {
    auto j = ParseJson(R"( {"z":1,"a":[true,null,"x"],"m":{"k":-2.5}} )", "Test");
    ASSERT_TRUE(j);
    EXPECT_EQ(WriteJson(*j), R"({"z":1,"a":[true,null,"x"],"m":{"k":-2.5}})");
}

TEST(ParseJson, BadTextGivesNulloptAndAWarningWithTheContext) {
    // Besides plain syntax errors, the list holds a second value after the first (1 2), a surplus
    // closing brace, a string with the invalid UTF-8 byte FF, and 1e400, which is well formed but
    // too large for a double.
    const char* cases[] = {"", "   ", "{", "{\"a\":}", "[1,]", "{'a':1}", "1 2", "nul", "\"\xff\"", "[1e400]",
                           "{\"a\":1}}"};
    for (const char* text : cases) {
        SCOPED_TRACE(text);
        ExpectLog warn(engine::LogLevel::Warning, "[SaveLoad] invalid JSON");
        EXPECT_FALSE(ParseJson(text, "SaveLoad"));
    }
}

TEST(ParseJson, NestingDeeperThanTheLimitIsRefusedBracketsInStringsDoNotCount) {
    auto nested = [](int depth, char open, char close) {
        // Arrays need just repeated brackets, so depth 2 gives [[]]. Objects need a key at each
        // level and a value in the innermost one, so the text is rebuilt and depth 2 gives
        // {"a":{"a":1}}.
        std::string text(static_cast<std::size_t>(depth), open);
        if (open == '{') {
            text.clear();
            for (int i = 0; i < depth; ++i) text += R"({"a":)";
            text += "1";
            text += std::string(static_cast<std::size_t>(depth), close);
            return text;
        }
        return text + std::string(static_cast<std::size_t>(depth), close);
    };
    EXPECT_TRUE(ParseJson(nested(engine::kMaxJsonDepth, '[', ']'), "Deep"));
    EXPECT_TRUE(ParseJson(nested(engine::kMaxJsonDepth, '{', '}'), "Deep"));
    // The last text is 70000 opening brackets with the closing half cut off. It still gets the
    // depth message, so depth is judged before the missing brackets are reported. The expected
    // message spells out 256 and has to change together with kMaxJsonDepth.
    for (const std::string& text : {nested(engine::kMaxJsonDepth + 1, '[', ']'), nested(70000, '{', '}'),
                                    nested(70000, '[', ']').substr(0, 70000)}) {
        ExpectLog refused(engine::LogLevel::Warning, "[Deep] invalid JSON: nested deeper than 256 levels");
        EXPECT_FALSE(ParseJson(text, "Deep"));
    }
    // The escaped quote sits between the two runs of brackets. A depth count that took it for the
    // end of the string would go on to count the three braces; the right answer is 1, for the
    // outer array.
    const std::string brackets = "[\"" + std::string(1000, '[') + "\\\"{{{\"]";
    auto inString = ParseJson(brackets, "Deep");
    ASSERT_TRUE(inString);
    EXPECT_EQ(engine::JsonNestingDepth(brackets), 1);
}

TEST(WriteJson, IsCompactAndWidensFloatsExactly) {
    Json j = Json::object();
    // 0.1f is not the same number as 0.1: widened to double it prints as 0.10000000149011612,
    // while the double prints as 0.1.
    j["f"] = static_cast<double>(0.1f);
    j["d"] = 0.1;
    j["one"] = 1.0;
    j["i"] = -3;
    j["u"] = std::numeric_limits<std::uint64_t>::max();
    j["s"] = "a\"b\\c\n\u00e9";
    j["e"] = Json::array();
    EXPECT_EQ(WriteJson(j),
              "{\"f\":0.10000000149011612,\"d\":0.1,\"one\":1.0,\"i\":-3,\"u\":18446744073709551615,"
              "\"s\":\"a\\\"b\\\\c\\n\xc3\xa9\",\"e\":[]}");
}

TEST(WriteJson, ReplacesInvalidUtf8InValuesAndKeys) {
    const std::string r = "\xef\xbf\xbd";  // U+FFFD
    Json j = Json::object();
    // A stray byte, an overlong form, an encoded surrogate and a sequence cut off at the end.
    j["k\xff"] = std::string("a\xc0\xaf" "b\xed\xa0\x80" "c\xe4\xb8");
    const std::string text = WriteJson(j);
    // The stray pair C0 AF gives two replacements, the surrogate ED A0 80 three, and the cut-off
    // E4 B8 a single one. The input literal is split before b and c because a hex escape would
    // otherwise take those letters in as digits.
    EXPECT_EQ(text, "{\"k" + r + "\":\"a" + r + r + "b" + r + r + r + "c" + r + "\"}");
    // The replaced text is valid and reads back to itself.
    auto back = ParseJson(text, "Test");
    ASSERT_TRUE(back);
    EXPECT_EQ(WriteJson(*back), text);
}

TEST(WriteJson, RefusesNonFiniteNumbers) {
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        SCOPED_TRACE(bad);
        ExpectLog error(engine::LogLevel::Error, "[WriteJson] a non-finite number");
        // The bad number sits two levels down, so the error must be raised for nested values too.
        // The rest of the document is still written, with null in the number's place.
        Json j = Json::array({1, Json::object({{"x", bad}})});
        EXPECT_EQ(WriteJson(j), "[1,{\"x\":null}]");
    }
}

}  // namespace
