/*
 * Checks MD5 against the published suite and on data holding zero bytes. The same input goes in as
 * text and as bytes and comes out as hex and as a raw digest, so the overloads can't drift apart.
 */
#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include "engine/crypto/Md5.h"

namespace {

TEST(Md5, Rfc1321Suite) {
    struct Case {
        const char* text;
        const char* hex;
    };
    // The 62-character text fits one 64-byte block but leaves no room for the end mark and the
    // 8-byte length, so padding spills into a second block. The 80-digit text is itself longer
    // than a block.
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(engine::Md5Hex(c.text), c.hex);
        EXPECT_EQ(engine::Md5Hex(engine::ToBytes(c.text)), c.hex);
        auto digest = engine::Md5(c.text);
        EXPECT_EQ(engine::Bytes(digest.begin(), digest.end()), crypto_test::FromHex(c.hex));
    }
}

TEST(Md5, HashesBinaryDataWithZeros) {
    const engine::Bytes data{0x00, 0xff, 0x00};
    // The length is given because the literal starts with a zero; without it the view would be
    // empty.
    EXPECT_EQ(engine::Md5Hex(std::string_view("\0\xff\0", 3)), engine::Md5Hex(data));
    // If both overloads stopped at the first zero, the line above would still pass; this one would
    // not.
    EXPECT_NE(engine::Md5Hex(data), engine::Md5Hex(""));
}

}  // namespace
