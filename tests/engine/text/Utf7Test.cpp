#include <gtest/gtest.h>

#include <string>

#include "engine/text/Utf7.h"
#include "engine/text/Utf8.h"

namespace {

struct Utf7Case {
    const char* utf8;
    const char* utf7;
};

TEST(Utf7, KnownEncodings) {
    const Utf7Case cases[] = {
        {"", ""},
        {"Hi Mom -\xe2\x98\xba-!", "Hi Mom -+Jjo--+ACE-"},
        {"A-Z a-z 0-9 '(),-./:? \t\r\n", "A-Z a-z 0-9 '(),-./:? \t\r\n"},
        {"+", "+-"},
        {"a+b++", "a+-b+-+-"},
        {"\xe6\x9c\xa8", "+Zyg-"},                               // U+6728
        {"\xe6\x97\xa5\xe6\x9c\xac\xe8\xaa\x9e", "+ZeVnLIqe-"},  // three units fill whole sextets
        {"\xf0\x9f\x98\x80", "+2D3eAA-"},                         // a surrogate pair in one run
        {"{\"a\":1}", "+AHsAIg-a+ACI-:1+AH0-"},
        {"!+", "+ACEAKw-"},  // inside a run '+' is just another unit
        {"~", "+AH4-"},
        {"x\xe6\x9c\xa8-", "x+Zyg--"},  // a '-' after a run needs the closing '-' first
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(engine::Utf7EncodeUtf8(c.utf8), c.utf7);
        EXPECT_EQ(engine::Utf7DecodeToUtf8(c.utf7), c.utf8);
    }
}

TEST(Utf7, EveryCodePointRoundTrips) {
    std::u16string all;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) continue;
        all += engine::Utf8ToUtf16(engine::EncodeUtf8(c));
    }
    const std::string encoded = engine::Utf7Encode(all);
    for (char ch : encoded) ASSERT_LT(static_cast<unsigned char>(ch), 0x80);
    EXPECT_EQ(engine::Utf7Decode(encoded), all);
}

TEST(Utf7, MixedTextRoundTripsInEveryArrangement) {
    // Direct characters, '+', Base64 characters and '-' next to runs of each length mod 3.
    const char* pieces[] = {"a", "+", "-", "\xe6\x9c\xa8", "\xf0\x9f\x98\x80", "!", " ", "/", "\""};
    for (const char* a : pieces)
        for (const char* b : pieces)
            for (const char* c : pieces) {
                const std::string text = std::string(a) + b + c;
                SCOPED_TRACE(text);
                EXPECT_EQ(engine::Utf7DecodeToUtf8(engine::Utf7EncodeUtf8(text)), text);
            }
}

TEST(Utf7, DecodingIsTolerant) {
    const Utf7Case cases[] = {
        {"\xe2\x98\xba!", "+Jjo!"},       // a run ended by another character keeps it
        {"\xe2\x98\xba", "+Jjo"},          // or by the end of the text
        {"!", "+!"},                       // an empty run
        {"", "+"},
        {"", "+A-"},                       // leftover bits are dropped
        {"a", "+AGE"},                     // 18 bits: one unit and two spare bits
        {"\xc3\xa9", "\xe9"},              // bytes past ASCII stand for U+0080..U+00FF
        {"\xe2\x98\xba\xc3\xa9", "+Jjo\xe9"},
        {"\xef\xbf\xbd", "+2D0-"},         // a lone high surrogate
        {"-", "-"},
        {"+-", "+--"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.utf7);
        EXPECT_EQ(engine::Utf7DecodeToUtf8(c.utf7), c.utf8);
    }
}

TEST(Utf7, InvalidUtf8IsEncodedAsReplacementCharacters) {
    EXPECT_EQ(engine::Utf7EncodeUtf8("a\xff"), "a+//0-");
}

}  // namespace
