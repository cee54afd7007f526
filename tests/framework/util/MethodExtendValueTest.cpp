/*
 * Checks the value helpers of game::MethodExtend: decimal rounding, texts to and from vectors and
 * numbers, the material settings of each rendering mode, and reading members from JSON. Tables of
 * cases feed the helpers and compare exact results. Bad input is expected to give a fallback value
 * plus a log line, so ExpectLog objects stand around the calls that should complain, and their
 * scope decides which calls they cover. The JSON tests share one constant reply, while the
 * transform tests need a world to create objects in.
 */
#include "framework/util/MethodExtendValue.h"

#include <gtest/gtest.h>

#include "support/WorldFixture.h"

#include <cmath>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "framework/util/MethodExtendWidget.h"
#include "engine/core/World.h"
#include "support/LogCapture.h"

namespace {

namespace ME = game::MethodExtend;
using engine::Json;
using engine::Vector3;
using testing_support::ExpectLog;

// Rounding ---------------------------------------------------------------------------------------

struct RoundCase {
    float value;
    int digits;
    // Compared with EXPECT_EQ, so the result must be the very float that this literal stands for,
    // not one close to it.
    float expected;
};

// Rounding takes two steps: the float is first read as a decimal of 7 significant digits, then
// that decimal is rounded to the wanted places with halves going away from zero. For 1.23455f the
// first step gives 1.234550 and the second 1.2346; rounding the stored binary value directly would
// give 1.2345.
TEST(MethodExtendRound, SevenSignificantDigitsThenHalfAwayFromZero) {
    const RoundCase cases[] = {
        // The float lies just below the half; its 7-digit decimal is the half itself.
        {1.23455f, 4, 1.2346f},
        {-1.23455f, 4, -1.2346f},
        {1.00005f, 4, 1.0001f},
        {0.00015f, 4, 0.0002f},  // stored as 1.49999996e-4
        {-0.00005f, 4, -0.0001f},
        {0.00004f, 4, 0.f},
        {0.3f, 4, 0.3f},
        {2.5f, 0, 3.f},
        {-2.5f, 0, -3.f},
        {1.5f, 0, 2.f},  // not to even
        {0.5f, 0, 1.f},
        {0.49999997f, 0, 1.f},  // 7 digits read it as 0.5000000
        {9.99995f, 4, 10.f},    // the carry runs through every digit
        {12345.67f, 1, 12345.7f},
        {1.2344f, 4, 1.2344f},
        {1e-10f, 4, 0.f},
        {0.123456789f, 8, 0.1234568f},  // no more than 7 digits survive
        {123456789.f, 2, 123456800.f},  // nor in the integer part
        {0.f, 4, 0.f},
        {3.4028235e38f, 4, 3.402823e38f},  // the largest float, too, keeps 7 digits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " to " << c.digits);
        EXPECT_EQ(ME::Round(c.value, c.digits), c.expected);
    }
    EXPECT_EQ(ME::Round(1.23455f), 1.2346f) << "4 digits by default";
}

// A small negative value such as -0.00004 rounds to zero and must not keep its minus sign. signbit
// is needed because -0.f == 0.f, so an equality check would pass for both.
TEST(MethodExtendRound, ZeroResultsHaveNoSign) {
    for (float v : {-0.00001f, -0.00004f, -0.f}) {
        SCOPED_TRACE(v);
        EXPECT_FALSE(std::signbit(ME::Round(v, 4)));
    }
}

// The value comes back unchanged in all five calls, and each call logs one error.
TEST(MethodExtendRound, NonFiniteValuesAndBadDigitsAreErrors) {
    ExpectLog error(engine::LogLevel::Error, "[MethodExtend.Round]", 5);
    // NaN is unequal to itself, so it can't be checked with EXPECT_EQ.
    EXPECT_TRUE(std::isnan(ME::Round(std::nanf(""), 4)));
    EXPECT_EQ(ME::Round(INFINITY, 4), INFINITY);
    EXPECT_EQ(ME::Round(-INFINITY, 4), -INFINITY);
    // -1 and 29 both lie outside the accepted number of digits; the value is then returned without
    // rounding.
    EXPECT_EQ(ME::Round(1.23455f, -1), 1.23455f);
    EXPECT_EQ(ME::Round(1.23455f, 29), 1.23455f);
}

TEST(MethodExtendRound, FixedVector3RoundsEachComponent) {
    EXPECT_EQ(ME::FixedVector3(Vector3(1.00004f, -0.00005f, 2.f)), Vector3(1.f, -0.0001f, 2.f));
    // One digit in place of the default four: 1.25 goes up to 1.3, -1.35 goes away from zero to
    // -1.4, and 0.04 becomes 0.
    EXPECT_EQ(ME::FixedVector3(Vector3(1.25f, -1.35f, 0.04f), 1), Vector3(1.3f, -1.4f, 0.f));
}

// A world with one scene, for the functions that read or set a transform.
class MethodExtendTransformTest : public testing_support::WorldFixture {};

// The two helpers differ in the space they round in: FixedLocalVector3 rounds the position
// relative to the parent, FixedVector3 the world position. With the parent at x 10 these are
// different numbers; the world x of 1.00004 below is a local x of -8.99996.
TEST_F(MethodExtendTransformTest, FixedPositionsInPlace) {
    auto parent = engine::GameObject::Create("Parent");
    parent->transform().SetPosition({10.f, 0.f, 0.f});
    auto child = engine::GameObject::Create("Child", &parent->transform());
    child->transform().SetLocalPosition({0.123449f, 1.00005f, -2.00005f});
    ME::FixedLocalVector3(child->transform());
    EXPECT_EQ(child->transform().localPosition(), Vector3(0.1234f, 1.0001f, -2.0001f));

    child->transform().SetPosition({1.00004f, 2.00006f, 3.f});
    ME::FixedVector3(child->transform());
    EXPECT_EQ(child->transform().position(), Vector3(1.f, 2.0001f, 3.f));
}

TEST_F(MethodExtendTransformTest, TransformTextsAreRoundedWorldValues) {
    auto go = engine::GameObject::Create("Piece");
    go->transform().SetPosition({0.12345f, -1.5f, 300.f});
    go->transform().SetEulerAngles({0.f, 90.f, 0.f});
    // 0.12345 is rounded to 0.1235, and numbers are written without trailing zeros.
    EXPECT_EQ(ME::ToStringPosition(&go->transform()), "0.1235,-1.5,300");
    EXPECT_EQ(ME::ToStringAngle(&go->transform()), "0,90,0");
    auto read = ME::ToVector3(*ME::ToStringPosition(&go->transform()));
    // Reading the text back gives the rounded position, not the original 0.12345.
    EXPECT_EQ(read, Vector3(0.1235f, -1.5f, 300.f));

    // A null transform gives no text at all, where an empty string could be taken for a result,
    // and logs one error per call.
    ExpectLog error(engine::LogLevel::Error, "ToVector3 is null:", 2);
    EXPECT_EQ(ME::ToStringPosition(nullptr), std::nullopt);
    EXPECT_EQ(ME::ToStringAngle(nullptr), std::nullopt);
}

// Vector and number texts ------------------------------------------------------------------------

TEST(MethodExtendText, VectorsFromTextsAndLists) {
    struct Case {
        const char* text;
        Vector3 expected;
    };
    // Spaces around a part and exponents are accepted, and parts after the third are ignored.
    const Case cases[] = {
        {"1,2,3", {1, 2, 3}},
        {"1.5,-2,3e-1", {1.5f, -2.f, 0.3f}},
        {" 1, 2 ,3", {1, 2, 3}},
        {"4,5,6,7,8", {4, 5, 6}},  // the first three
        {"-0.0001,0.0459,12", {-0.0001f, 0.0459f, 12.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The explicit string_view selects the text form of ToVector3, which also takes a list of
        // doubles.
        EXPECT_EQ(ME::ToVector3(std::string_view(c.text)), c.expected);
    }
    const std::vector<double> three = {0.25, -1, 2.5};
    EXPECT_EQ(ME::ToVector3(three), Vector3(0.25f, -1.f, 2.5f));
    EXPECT_EQ(ME::ToStringVector3(three), "0.25,-1,2.5");
    // The comparison can be exact because 0.25, -1 and 2.5 have exact binary values and short
    // decimal texts.
    EXPECT_EQ(ME::ToDoubleArray(*ME::ToStringVector3(three)), three);
}

// A list must hold exactly three numbers, so four are an error here, although a text with five
// parts is accepted. The fallback is the zero vector, which looks the same as a valid "0,0,0";
// only the log tells them apart.
TEST(MethodExtendText, MalformedVectorTextsAreErrorsWithZero) {
    {
        ExpectLog error(engine::LogLevel::Error, "ToVector3 list count is:2");
        const std::vector<double> two = {1, 2};
        EXPECT_EQ(ME::ToVector3(two), Vector3(0, 0, 0));
    }
    {
        ExpectLog error(engine::LogLevel::Error, "ToVector3 list count is:4");
        const std::vector<double> four = {1, 2, 3, 4};
        // The text form reports the same fault but returns no value instead of a zero vector.
        EXPECT_EQ(ME::ToStringVector3(four), std::nullopt);
    }
    // In turn: too few parts, no text, a part that is not a number, the wrong separator, and an
    // empty part.
    for (const char* text : {"1,2", "", "1,x,3", "1;2;3", "1,,3"}) {
        SCOPED_TRACE(text);
        ExpectLog error(engine::LogLevel::Error, "[MethodExtend.ToVector3]");
        EXPECT_EQ(ME::ToVector3(std::string_view(text)), Vector3(0, 0, 0));
    }
}

TEST(MethodExtendText, DoubleArraysAndIntegers) {
    EXPECT_EQ(ME::ToDoubleArray("1,2.5,-3e2"), (std::vector<double>{1, 2.5, -300}));
    EXPECT_EQ(ME::ToDoubleArray("7"), (std::vector<double>{7}));
    // An empty text is an empty list and not an error, which is why it stands outside the block
    // that expects errors.
    EXPECT_TRUE(ME::ToDoubleArray("").empty());
    {
        ExpectLog error(engine::LogLevel::Error, "[MethodExtend.ToDoubleArray]", 2);
        // One bad part discards the whole list: "1,two,3" gives nothing, not {1, 3}. The comma at
        // the end of "1," leaves an empty second part, which counts as bad.
        EXPECT_TRUE(ME::ToDoubleArray("1,two,3").empty());
        EXPECT_TRUE(ME::ToDoubleArray("1,").empty());
    }
    EXPECT_EQ(ME::ToInt("42"), 42);
    EXPECT_EQ(ME::ToInt("-7"), -7);
    EXPECT_EQ(ME::ToInt(" 12 "), 12);
    // Fractions, an empty text and exponents are refused, as is 3000000000, which is above the
    // largest int, 2147483647. Each gives 0 and one error, so 0 alone does not show whether the
    // text was valid.
    ExpectLog error(engine::LogLevel::Error, "[MethodExtend.ToInt]", 4);
    EXPECT_EQ(ME::ToInt("12.5"), 0);
    EXPECT_EQ(ME::ToInt(""), 0);
    EXPECT_EQ(ME::ToInt("3000000000"), 0);
    EXPECT_EQ(ME::ToInt("1e3"), 0);
}

TEST(MethodExtendText, ColourEulerAndVector2Texts) {
    EXPECT_EQ(ME::ToStringColor({1.f, 0.5f, 0.25f, 0.1f}), "1,0.5,0.25,0.1");
    // Only the number of parts is checked, since 0.3f and 0.7f are not exactly the doubles 0.3 and
    // 0.7.
    EXPECT_EQ(ME::ToDoubleArray(ME::ToStringColor({0.3f, 0.7f, 0.f, 1.f})).size(), 4u);
    struct Case {
        Vector3 euler;
        const char* text;
    };
    // Angles are brought into range first and then rounded to one decimal. So -30 becomes 330,
    // while 359.97 is already in range and rounds to 360, which is not wrapped back to 0.
    const Case cases[] = {
        {{0, 0, 0}, "0,0,0"},
        {{30, 45.26f, 0}, "30,45.3,0"},
        {{-30, 0, 0}, "330,0,0"},   // brought into 0..360
        {{0, -90, 10}, "0,270,10"},
        {{0, 359.97f, 0}, "0,360,0"},  // rounded after being brought into range
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ME::GetEulerString(engine::math::Euler(c.euler)), c.text);
    }
    EXPECT_EQ(ME::ToVector2(Vector3(1, 2, 3)), engine::Vector2(1, 2));
}

TEST(MethodExtendText, FormatReplaceAndCounting) {
    // An argument may be used more than once and with its own format: X2 writes 10 as two
    // hexadecimal digits, 0A.
    EXPECT_EQ(ME::Format("{0}/{1}:{0:X2}", 10, "ten"), "10/ten:0A");
    EXPECT_EQ(ME::Replace("abcdef", 1, 2, "XYZ"), "aXYZdef");
    // A start equal to the length is allowed when nothing is removed, and appends the new text.
    EXPECT_EQ(ME::Replace("abc", 3, 0, "!"), "abc!");
    EXPECT_EQ(ME::Replace("名字很长", 1, 2, "ab"), "名ab长");  // counted in characters, not bytes
    // Start and length count UTF-16 units, so the emoji at index 1 takes a length of 2; a length
    // of 1 would cover only half of it.
    EXPECT_EQ(ME::Replace("a😀b", 1, 2, "-"), "a-b");         // an emoji is two UTF-16 units
    {
        // A range past the end (2 + 2 is more than 3), a negative start and a negative length each
        // log an error and return the text unchanged.
        ExpectLog error(engine::LogLevel::Error, "[MethodExtend.Replace]", 3);
        EXPECT_EQ(ME::Replace("abc", 2, 2, "x"), "abc");
        EXPECT_EQ(ME::Replace("abc", -1, 1, "x"), "abc");
        EXPECT_EQ(ME::Replace("abc", 0, -1, "x"), "abc");
    }
    struct Count {
        const char* text;
        const char* part;
        int count;
    };
    // Matches do not overlap: "aaa" holds "aa" once, as the search goes on behind the match. An
    // empty part counts as 0.
    const Count counts[] = {
        {"aaaa", "aa", 2}, {"aaa", "aa", 1}, {"abcabc", "abc", 2}, {"abc", "d", 0},
        {"", "a", 0},      {"abc", "", 0},   {"木木木", "木", 3},   {"ab", "abc", 0},
    };
    for (const auto& c : counts) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.part);
        EXPECT_EQ(ME::SubstringCount(c.text, c.part), c.count);
    }
}

TEST(MethodExtendText, ItemStringsAndListEquality) {
    const std::vector<std::pair<std::string, std::string>> answer = {{"uid", "7"}, {"code", "0"}};
    // Each pair ends in "; ", the last one included, so callers get a trailing space.
    EXPECT_EQ(ME::GetItemString(answer), "uid: 7; code: 0; ");
    EXPECT_EQ(ME::GetItemString(std::map<std::string, std::string>{}), "");

    // The order does not matter: the lists must have the same length, and each item of the first
    // must occur somewhere in the second.
    EXPECT_TRUE(ME::ListEquals(std::vector<int>{1, 2, 3}, std::vector<int>{3, 1, 2}));
    EXPECT_FALSE(ME::ListEquals(std::vector<int>{1, 2}, std::vector<int>{1, 2, 3}));
    EXPECT_FALSE(ME::ListEquals(std::vector<int>{1, 4}, std::vector<int>{1, 2}));
    // Membership only: duplicates in the first are not matched one to one.
    EXPECT_TRUE(ME::ListEquals(std::vector<std::string>{"a", "a"}, std::vector<std::string>{"a", "b"}));
}

// The rendering-mode table -------------------------------------------------------------------------

// What the game's mode table asks of a material, applied through the helper to a material that
// starts in another mode (so every setting is seen to change). Blend factors: 0 zero, 1 one,
// 5 source alpha, 10 one minus source alpha; -1 keeps the shader's queue.
TEST(MethodExtendRenderingMode, EachModeSetsItsRowOnTheMaterial) {
    using game::RenderingMode;
    // `from` is applied before `mode`, and the remaining fields are what must be found on the
    // material afterwards.
    struct Row {
        RenderingMode mode, from;
        int src, dst, zWrite;
        bool alphaTest, alphaBlend, alphaPremultiply;
        int queue;
    };
    const Row rows[] = {
        {RenderingMode::Opaque, RenderingMode::Fade, 1, 0, 1, false, false, false, -1},
        {RenderingMode::Cutout, RenderingMode::Transparent, 1, 0, 1, true, false, false, 2450},
        {RenderingMode::Fade, RenderingMode::Cutout, 5, 10, 0, false, true, false, 3000},
        {RenderingMode::Transparent, RenderingMode::Opaque, 1, 10, 0, false, false, true, 3000},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.mode));
        engine::Material material("Standard");
        ME::SetMaterialRenderingMode(material, r.from);
        // The second call has to undo what the first one set. Going from Fade to Opaque, for
        // instance, must turn _ALPHABLEND_ON off, _ZWrite back on and the queue from 3000 back to
        // -1; a mode that set only its own values would leave remains of the old one.
        ME::SetMaterialRenderingMode(material, r.mode);
        EXPECT_EQ(material.GetInt("_SrcBlend"), r.src);
        EXPECT_EQ(material.GetInt("_DstBlend"), r.dst);
        EXPECT_EQ(material.GetInt("_ZWrite"), r.zWrite);
        EXPECT_EQ(material.IsKeywordEnabled("_ALPHATEST_ON"), r.alphaTest);
        EXPECT_EQ(material.IsKeywordEnabled("_ALPHABLEND_ON"), r.alphaBlend);
        EXPECT_EQ(material.IsKeywordEnabled("_ALPHAPREMULTIPLY_ON"), r.alphaPremultiply);
        EXPECT_EQ(material.renderQueue, r.queue);
    }
}

// Safe JSON getters -------------------------------------------------------------------------------

class SafeJsonTest : public testing::Test {
protected:
    // One member for each kind of input: numbers written as text, a number too large for int, a
    // whole and a broken fraction, a null, and texts that do or do not hold JSON. In the raw
    // string the backslashes reach the JSON parser, which makes objText a text containing an
    // object.
    const Json reply = Json::parse(R"({
        "count": "12", "coin": 30, "big": 3000000000, "ratio": 2.5, "whole": 12.0, "neg": "-4",
        "name": "木工", "flag": true, "none": null, "list": [1, 2], "obj": {"a": 1},
        "objText": "{\"a\":{\"b\":2}}", "badText": "{\"a\":", "word": "hello", "spaced": " 7 "
    })");
};

TEST_F(SafeJsonTest, TryGetIntReadsTextsAndNumbers) {
    struct Case {
        const char* key;
        int expected;
        bool warns;
    };
    // A missing or null member is quietly 0; one that is there but is not an integer gives 0 with
    // a warning. 12.0 passes because nothing is lost, 2.5 does not, and true is not taken as 1.
    const Case cases[] = {
        {"count", 12, false}, {"coin", 30, false}, {"neg", -4, false},   {"spaced", 7, false},
        {"whole", 12, false}, {"missing", 0, false}, {"none", 0, false}, {"ratio", 0, true},
        {"big", 0, true},     {"word", 0, true},     {"flag", 0, true},  {"list", 0, true},
        {"obj", 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // For the quiet cases the expected number of warnings is 0, and count() below compares the
        // actual number.
        ExpectLog warn(engine::LogLevel::Warning, "[MethodExtend.TryGetInt]", c.warns ? 1 : 0);
        EXPECT_EQ(ME::TryGetInt(reply, c.key), c.expected);
        EXPECT_EQ(warn.count(), c.warns ? 1 : 0);
    }
}

TEST_F(SafeJsonTest, TrySetIntKeepsTheVariableUnlessAnIntegerIsThere) {
    struct Case {
        const char* key;
        int expected;
    };
    // Only "word" and "flag" hold something unusable, which makes the two expected warnings; a
    // missing or null member is passed over in silence.
    const Case cases[] = {{"count", 12}, {"coin", 30}, {"missing", 99}, {"none", 99}, {"word", 99}, {"flag", 99}};
    ExpectLog warn(engine::LogLevel::Warning, "[MethodExtend.TrySetInt]", 2);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Set again for every case, so a 99 afterwards means that the helper left it alone.
        int variable = 99;
        ME::TrySetInt(reply, c.key, variable);
        EXPECT_EQ(variable, c.expected);
    }
}

// Numbers are given back as their digits, so 3000000000 works here although it is too large for
// TryGetInt. A null counts as missing, while a bool, list or object is refused with a warning.
TEST_F(SafeJsonTest, StringsAreTextOrNumberDigits) {
    EXPECT_EQ(ME::TryGetString(reply, "name"), "木工");
    EXPECT_EQ(ME::TryGetString(reply, "coin"), "30");
    EXPECT_EQ(ME::TryGetString(reply, "ratio"), "2.5");
    EXPECT_EQ(ME::TryGetString(reply, "big"), "3000000000");
    EXPECT_EQ(ME::TryGetString(reply, "missing"), std::nullopt);
    EXPECT_EQ(ME::TryGetString(reply, "none"), std::nullopt);
    {
        ExpectLog warn(engine::LogLevel::Warning, "[MethodExtend.TryGetString]", 3);
        EXPECT_EQ(ME::TryGetString(reply, "flag"), std::nullopt);
        EXPECT_EQ(ME::TryGetString(reply, "list"), std::nullopt);
        EXPECT_EQ(ME::TryGetString(reply, "obj"), std::nullopt);
    }
    std::string variable = "old";
    ME::TrySetString(reply, "missing", variable);
    EXPECT_EQ(variable, "old");
    ME::TrySetString(reply, "coin", variable);
    EXPECT_EQ(variable, "30");
}

// A member that is text is itself parsed as JSON, so the caller gets the object inside objText.
// Text that doesn't parse, such as a plain word, gives no value and a warning.
TEST_F(SafeJsonTest, TryGetParsesTextMembers) {
    EXPECT_EQ(ME::TryGet(reply, "obj"), Json::parse(R"({"a":1})"));
    EXPECT_EQ(ME::TryGet(reply, "objText"), Json::parse(R"({"a":{"b":2}})"));
    EXPECT_EQ(ME::TryGet(reply, "count"), Json(12));  // the text 12 is the JSON number 12
    EXPECT_EQ(ME::TryGet(reply, "coin"), Json(30));
    EXPECT_EQ(ME::TryGet(reply, "missing"), std::nullopt);
    ExpectLog warn(engine::LogLevel::Warning, "[MethodExtend.TryGet] invalid JSON", 2);
    EXPECT_EQ(ME::TryGet(reply, "badText"), std::nullopt);
    EXPECT_EQ(ME::TryGet(reply, "word"), std::nullopt);
}

// Get returns a pointer into the reply, or nullptr, and the getters accept that pointer. This lets
// calls be chained without a check at each level.
TEST_F(SafeJsonTest, GetAndContainsOnNoneAndMistypedObjects) {
    ASSERT_NE(ME::Get(reply, "obj"), nullptr);
    EXPECT_EQ(*ME::Get(reply, "obj"), Json::parse(R"({"a":1})"));
    EXPECT_EQ(ME::Get(reply, "missing"), nullptr);
    EXPECT_EQ(ME::TryGetInt(ME::Get(reply, "obj"), "a"), 1);
    // Chained through a missing object: quietly none.
    EXPECT_EQ(ME::Get(ME::Get(reply, "missing"), "a"), nullptr);
    EXPECT_EQ(ME::TryGetInt(ME::Get(reply, "missing"), "a"), 0);
    EXPECT_EQ(ME::TryGetString(nullptr, "a"), std::nullopt);

    // Contains asks whether the key is there, so a member holding null counts as present.
    EXPECT_TRUE(ME::Contains(reply, "none"));
    EXPECT_FALSE(ME::Contains(reply, "missing"));
    EXPECT_TRUE(ME::Contains(reply.at("objText"), "a"));  // text holding an object is parsed first
    {
        // Both a null pointer and a JSON null count as no object; unlike the getters above,
        // Contains warns about it.
        ExpectLog warn(engine::LogLevel::Warning, "[MethodExtend.Contains] JSON is null", 2);
        EXPECT_FALSE(ME::Contains(nullptr, "a"));
        EXPECT_FALSE(ME::Contains(reply.at("none"), "a"));
    }
    {
        ExpectLog warn(engine::LogLevel::Warning, "invalid JSON");
        EXPECT_FALSE(ME::Contains(reply.at("badText"), "a"));
    }
    ExpectLog warn(engine::LogLevel::Warning, "not an object", 3);
    EXPECT_FALSE(ME::Contains(reply.at("list"), "a"));
    EXPECT_EQ(ME::Get(reply.at("coin"), "a"), nullptr);
    // A key is not used as an index: "0" on a list does not read its first item, it warns and
    // gives 0.
    EXPECT_EQ(ME::TryGetInt(reply.at("list"), "0"), 0);
}

TEST_F(SafeJsonTest, TrySetJsonDataTakesAnyPresentMember) {
    Json variable = "kept";
    ME::TrySetJsonData(reply, "missing", variable);
    EXPECT_EQ(variable, "kept");
    ME::TrySetJsonData(reply, "list", variable);
    EXPECT_EQ(variable, Json::parse("[1,2]"));
    // Null is a value like any other here and replaces the old one, whereas TrySetInt keeps its
    // variable in that case.
    ME::TrySetJsonData(reply, "none", variable);
    EXPECT_TRUE(variable.is_null());
    // With no object to read from, the variable stays as it was: still null, not the list.
    ME::TrySetJsonData(nullptr, "list", variable);
    EXPECT_TRUE(variable.is_null());
}

TEST_F(SafeJsonTest, WarningsNameTheKeyButNeverTheValue) {
    const Json secret = Json::parse(R"({"token": {"value": "s3cr3t-t0ken"}, "key": ["k3y-bytes"]})");
    // Empties the recorded lines first, so the loop below sees only what these two calls logged.
    testing_support::TakeLines();
    ExpectLog warn(engine::LogLevel::Warning, "[MethodExtend.", 2);
    EXPECT_EQ(ME::TryGetString(secret, "token"), std::nullopt);
    EXPECT_EQ(ME::TryGetInt(secret, "key"), 0);
    // The log may name the key that was asked for but must not show any part of the member's
    // content, neither of a nested object nor of a list.
    for (const std::string& line : testing_support::TakeLines()) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos);
        EXPECT_EQ(line.find("k3y"), std::string::npos);
    }
}

}  // namespace
