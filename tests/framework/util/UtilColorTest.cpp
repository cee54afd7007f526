/*
 * Checks the conversions between colours and hex text, the change of a UI colour to linear space,
 * and the reading of a light description. Both parsers answer malformed text with an empty result
 * and one error line that carries their name, so each refused case sets up its own log
 * expectation.
 */
#include "framework/util/UtilColor.h"

#include <gtest/gtest.h>

#include "support/LogCapture.h"

namespace {

namespace Util = game::Util;
using engine::Color;
using testing_support::ExpectLog;

// Two digits make one channel: 8B is 139, divided by 255. With alpha ignored, six digits are
// enough and alpha becomes 1; otherwise the fourth pair is read, and 80 gives 128 / 255.
TEST(UtilColor, HexToColorReadsBytesInEitherCase) {
    struct Case {
        const char* text;
        bool ignoreAlpha;
        Color expected;
    };
    const Case cases[] = {
        {"8B5A2B", true, {139 / 255.f, 90 / 255.f, 43 / 255.f, 1.f}},
        {"8b5a2b", true, {139 / 255.f, 90 / 255.f, 43 / 255.f, 1.f}},
        {"8b5a2b80", false, {139 / 255.f, 90 / 255.f, 43 / 255.f, 128 / 255.f}},
        {"8B5A2B80", true, {139 / 255.f, 90 / 255.f, 43 / 255.f, 1.f}},  // alpha ignored
        {"FFFFFF00", false, {1, 1, 1, 0}},
        {"000000zz", true, {0, 0, 0, 1}},  // characters past the six are not read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Util::HexToColor(c.text, c.ignoreAlpha), c.expected);
    }
}

// Six digits are too few once alpha is wanted, and seven are as well. The sign and the space are
// listed because common number parsers accept them, while here each character must be a hex digit.
TEST(UtilColor, HexToColorRefusesShortOrNonHexTexts) {
    struct Case {
        const char* text;
        bool ignoreAlpha;
    };
    const Case cases[] = {{"8B5A2", true}, {"", true}, {"#8B5A2B", true}, {"8B5A2G", true},
                          {"8B5A2B", false}, {"8B5A2B8", false}, {"8B 5A2B", true}, {"+8B5A2", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        ExpectLog error(engine::LogLevel::Error, "[Util.HexToColor]");
        EXPECT_EQ(Util::HexToColor(c.text, c.ignoreAlpha), std::nullopt);
    }
}

TEST(UtilColor, ColorToHexRoundsHalvesToEven) {
    struct Case {
        Color colour;
        bool ignoreAlpha;
        const char* text;
    };
    const Case cases[] = {
        {{0.5f, 0.5f, 0.5f, 1}, true, "808080"},  // 127.5 goes to the even 128
        {{1, 0, 0, 1}, true, "FF0000"},
        {{139 / 255.f, 90 / 255.f, 43 / 255.f, 128 / 255.f}, false, "8B5A2B80"},
        {{0, 0, 0, 0.5f}, false, "00000080"},
        {{1.5f, -0.2f, 0, 2}, false, "FF0000FF"},  // out-of-range channels are clamped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Util::ColorToHex(c.colour, c.ignoreAlpha), c.text);
    }
    // The round trip returns the same digits but in upper case.
    EXPECT_EQ(Util::ColorToHex(*Util::HexToColor("a1B2c3")), "A1B2C3");
}

// Above the straight part the curve applies: ((0.5 + 0.055) / 1.055) ^ 2.4 is about 0.214. The
// value 0.04 lies just below the limit of 0.04045 and is divided by 12.92. Alpha is left
// unchanged.
TEST(UtilColor, FixUiColorConvertsOnlyInLinearSpace) {
    const Color ui(0.5f, 0.04f, 1.f, 0.3f);
    EXPECT_EQ(Util::FixUiColor(ui, false), ui);
    const Color linear = Util::FixUiColor(ui, true);
    EXPECT_NEAR(linear.r, 0.214041f, 1e-5f);
    EXPECT_NEAR(linear.g, 0.04f / 12.92f, 1e-7f);  // the straight part of the sRGB curve
    EXPECT_FLOAT_EQ(linear.b, 1.f);
    EXPECT_EQ(linear.a, 0.3f);
}

// Bars separate the fields and commas the numbers inside one. The first five, up to the range, are
// required; spot angle, shadows and type may be left off from the end and then stay empty.
TEST(UtilColor, LightDescriptionFields) {
    auto full = Util::ParseLightData("1,2,3|10,20,30|1.5|1,0.5,0,1|12|45|2|0");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->position, engine::Vector3(1, 2, 3));
    EXPECT_EQ(full->eulerAngles, engine::Vector3(10, 20, 30));
    EXPECT_EQ(full->intensity, 1.5f);
    EXPECT_EQ(full->color, Color(1, 0.5f, 0, 1));
    EXPECT_EQ(full->range, 12.f);
    EXPECT_EQ(full->spotAngle, 45.f);
    EXPECT_EQ(full->shadows, 2);
    EXPECT_EQ(full->type, 0);

    auto basic = Util::ParseLightData("0,0,0|0,0,0|1|1,1,1,1|5");
    ASSERT_TRUE(basic);
    EXPECT_EQ(basic->range, 5.f);
    EXPECT_FALSE(basic->spotAngle || basic->shadows || basic->type);

    auto spot = Util::ParseLightData("0,0,0|0,0,0|1|1,1,1,1|5|30");
    ASSERT_TRUE(spot);
    EXPECT_EQ(spot->spotAngle, 30.f);
    EXPECT_FALSE(spot->shadows || spot->type);
}

// In order: no text, no range, a position of two numbers, an intensity that is no number, a colour
// of three channels, and a word for the shadows. The last shows that an optional field, once
// present, must be valid or the whole description is refused.
TEST(UtilColor, MalformedLightDescriptionsAreRefused) {
    for (const char* text : {"", "1,2,3|0,0,0|1|1,1,1,1", "1,2|0,0,0|1|1,1,1,1|5", "1,2,3|0,0,0|x|1,1,1,1|5",
                             "1,2,3|0,0,0|1|1,1,1|5", "1,2,3|0,0,0|1|1,1,1,1|5|30|soft"}) {
        SCOPED_TRACE(text);
        ExpectLog error(engine::LogLevel::Error, "[Util.ParseLightData]");
        EXPECT_EQ(Util::ParseLightData(text), std::nullopt);
    }
}

}  // namespace
