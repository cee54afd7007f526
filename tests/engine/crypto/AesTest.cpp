/*
 * Checks AES-128 in CBC mode with padding against published and OpenSSL-made results, then checks
 * what is refused. Hex text becomes bytes through FromHex, goes through AesCbcEncrypt or
 * AesCbcDecrypt, and is compared as bytes, hex or text. Both functions return a value that tests
 * false on failure, and each refusal also logs a warning, so an ExpectLog is set up before the
 * failing calls.
 */
#include <gtest/gtest.h>

#include "CryptoTestUtil.h"
#include "engine/crypto/Aes.h"
#include "engine/crypto/Md5.h"
#include "support/LogCapture.h"

namespace {

using crypto_test::FromHex;
using engine::Bytes;
using testing_support::ExpectLog;

// NIST SP 800-38A, F.2.1 (CBC-AES128.Encrypt).
const Bytes kKey = FromHex("2b7e151628aed2a6abf7158809cf4f3c");
const Bytes kIv = FromHex("000102030405060708090a0b0c0d0e0f");
// 64 bytes, exactly four blocks, so the padding block added by the encryption can be split off at
// a fixed place.
const Bytes kNistPlain = FromHex(
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
const Bytes kNistCipher = FromHex(
    "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
    "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");

TEST(Aes, MatchesTheNistBlocksPlusOnePaddingBlock) {
    auto cipher = engine::AesCbcEncrypt(kNistPlain, kKey, kIv);
    ASSERT_TRUE(cipher);
    ASSERT_EQ(cipher->size(), 80u);  // whole blocks still get a full block of padding
    EXPECT_EQ(Bytes(cipher->begin(), cipher->begin() + 64), kNistCipher);
    // The extra block is sixteen bytes of 0x10, chained to the fourth cipher block, which is why
    // it depends on the data before it.
    EXPECT_EQ(engine::ToHex(Bytes(cipher->begin() + 64, cipher->end())), "8cb82807230e1321d3fae00d18cc2012");
    EXPECT_EQ(engine::AesCbcDecrypt(*cipher, kKey, kIv), kNistPlain);
}

TEST(Aes, PaddedLengthsMatchOpenSslEnc) {
    // Produced with `openssl enc -aes-128-cbc -K <key> -iv <iv>` on the same key and IV.
    struct Case {
        const char* plain;
        const char* cipherHex;
    };
    // The lengths sit around the block edge: 15 bytes take one padding byte and stay at 16, while
    // 16 bytes grow to 32. Empty text still gives one block.
    const Case cases[] = {
        {"", "c84af0b613435d5d9182801a9bd9320b"},
        {"hello", "d8666ea8aad65cc08354b4bc43d4ff56"},
        {"0123456789abcde", "8d56fa9d71356d490c3da50615830130"},
        {"0123456789abcdef", "64768548007aef9f3d258e5c34cdc21bde0a1268436e159434fc21de3696d928"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        auto cipher = engine::AesCbcEncrypt(engine::AsBytes(c.plain), kKey, kIv);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(engine::ToHex(*cipher), c.cipherHex);
        // Decrypts the table's bytes and not the result above, so an error shared by both
        // directions can't cancel itself out.
        auto plain = engine::AesCbcDecrypt(FromHex(c.cipherHex), kKey, kIv);
        ASSERT_TRUE(plain);
        EXPECT_EQ(engine::ToText(*plain), c.plain);
    }
}

TEST(Aes, RefusesBadKeysLengthsAndPadding) {
    // One byte short, a length that is valid for AES-256 but not accepted here, and half an IV.
    const Bytes shortKey(15, 1), longKey(32, 1), shortIv(8, 0);
    {
        ExpectLog warn(engine::LogLevel::Warning, "[AesCbcEncrypt] key and IV must be 16 bytes", 3);
        EXPECT_FALSE(engine::AesCbcEncrypt(kNistPlain, shortKey, kIv));
        EXPECT_FALSE(engine::AesCbcEncrypt(kNistPlain, longKey, kIv));
        EXPECT_FALSE(engine::AesCbcEncrypt(kNistPlain, kKey, shortIv));
    }
    {
        ExpectLog warn(engine::LogLevel::Warning, "[AesCbcDecrypt] key and IV must be 16 bytes");
        EXPECT_FALSE(engine::AesCbcDecrypt(kNistCipher, shortKey, kIv));
    }
    {
        // Empty input is refused too, although 0 is a multiple of 16, because padded output has at
        // least one block. The last call passes 40 bytes, two and a half blocks.
        ExpectLog warn(engine::LogLevel::Warning, "is not a whole number of blocks", 3);
        EXPECT_FALSE(engine::AesCbcDecrypt(Bytes{}, kKey, kIv));
        EXPECT_FALSE(engine::AesCbcDecrypt(Bytes(15, 0), kKey, kIv));
        EXPECT_FALSE(engine::AesCbcDecrypt(Bytes(kNistCipher.begin(), kNistCipher.begin() + 40), kKey, kIv));
    }
    // A last byte has to be between 1 and 16 to be a padding count; 0x2a is 42 and 0xfd is 253.
    // Both inputs are whole blocks, so they get past the length check and fail on this one.
    ExpectLog warn(engine::LogLevel::Warning, "[AesCbcDecrypt] bad padding", 2);
    // The first NIST block decrypts to a block ending in 0x2a: not a padding byte.
    EXPECT_FALSE(engine::AesCbcDecrypt(Bytes(kNistCipher.begin(), kNistCipher.begin() + 16), kKey, kIv));
    // "hello" under another key: its last plain byte is 0xfd.
    EXPECT_FALSE(engine::AesCbcDecrypt(FromHex("d8666ea8aad65cc08354b4bc43d4ff56"), kIv, kIv));
}

}  // namespace
