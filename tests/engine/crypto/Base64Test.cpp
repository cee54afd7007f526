/*
 * Checks Base64 in both directions: known pairs, round trips over all byte values, line breaks
 * that decoding skips, and malformed text that it refuses. Decoding returns a value that tests
 * false on failure and logs a warning, so malformed text is never mistaken for empty data, which
 * decodes successfully.
 */
#include <gtest/gtest.h>

#include "engine/crypto/Base64.h"
#include "support/LogCapture.h"

namespace {

using testing_support::ExpectLog;

TEST(Base64, Rfc4648Vectors) {
    struct Case {
        const char* plain;
        const char* encoded;
    };
    // Lengths 0 to 6 go twice through the three remainders of a three-byte group: one byte left
    // over gives two padding signs, two give one, none gives none.
    const Case cases[] = {
        {"", ""},           {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(engine::Base64Encode(c.plain), c.encoded);
        auto decoded = engine::Base64Decode(c.encoded);
        ASSERT_TRUE(decoded);
        EXPECT_EQ(engine::ToText(*decoded), c.plain);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    engine::Bytes all;
    // Counts down from 255 so that even the shortest parts hold bytes with the high bit set, which
    // signed arithmetic would spoil.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<std::uint8_t>(255 - i));
    for (std::size_t n : {0u, 1u, 2u, 3u, 254u, 255u, 256u}) {
        SCOPED_TRACE(n);
        engine::Bytes part(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(n));
        std::string text = engine::Base64Encode(part);
        // Also shows that encoding adds no line breaks, even at 256 bytes.
        EXPECT_EQ(text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/="),
                  std::string::npos);
        EXPECT_EQ(engine::Base64Decode(text), part);
    }
    // The bits 111110 111111 1111(00) are 62, 63 and 60, which reaches the alphabet's last two
    // characters, '+' and '/'.
    EXPECT_EQ(engine::Base64Encode(engine::Bytes{0xfb, 0xff}), "+/8=");
}

TEST(Base64, LineBreaksAreSkipped) {
    EXPECT_EQ(engine::Base64Decode("Zm9v\r\nYmFy\n"), engine::ToBytes("foobar"));
    // A break may fall inside a group of four, so it has to be dropped before the characters are
    // grouped.
    EXPECT_EQ(engine::Base64Decode("Zm\n8="), engine::ToBytes("fo"));
}

TEST(Base64, StrictDecodingRefusesAnythingElse) {
    // In "Zh==" the second character is 33, binary 100001, and its low four bits belong to no
    // byte. They must be zero, so that one value has one accepted spelling.
    const char* bad[] = {
        "Zg",        // padding missing
        "Zg=",       // padding short
        "Zm9",       // not a multiple of 4
        "Z===",      // too much padding
        "====",
        "Zg==Zg==",  // padding in the middle
        "Zm=v",
        "Zm9v YmFy", // spaces are not line breaks
        "Zm9v\tYmFy",
        "Zm9-",      // URL-safe alphabet
        "Zm9_",
        "Zh==",      // leftover bits set
        "Zm9=",
        "Zm9v\xff\xff\xff\xff",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Made anew for each text, so each refusal has to log its own warning.
        ExpectLog warn(engine::LogLevel::Warning, "[Base64Decode]");
        EXPECT_FALSE(engine::Base64Decode(text));
    }
}

}  // namespace
