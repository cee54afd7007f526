/*
 * Checks the AES and MD5 helpers against fixed results that standard command-line tools also give.
 * The AES tests share a fixture that supplies the default request key, used as key and IV alike.
 * The helpers come in a form with Base64 text and a form with raw bytes, and the tests take the
 * same input through both and back. Input that is refused yields an empty result and a warning,
 * and those warnings are then searched for parts of the key.
 */
#include "framework/util/UtilCipher.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/crypto/Base64.h"
#include "framework/config/BundleVersion.h"
#include "support/LogCapture.h"

namespace {

using engine::AsBytes;
using engine::Bytes;
using testing_support::ExpectLog;

// The default request key is both key and IV, as every caller passes it; the vectors below
// were made with it.
class UtilCipherTest : public testing::Test {
protected:
    engine::ByteView key() const { return AsBytes(protocol::ProtocolSettings::kDefaultRequestKey); }
};

// The length matters as much as the value: AES-128 takes a key of 16 bytes, and the helpers refuse
// any other length.
TEST_F(UtilCipherTest, FixedRequestKeyComesFromTheBuildConfiguration) {
    EXPECT_EQ(game::BundleVersion().requestKey, "rw3p.kyz-8640297");
    EXPECT_EQ(game::Util::FixedRequestKey(), game::BundleVersion::Instance().requestKey);
    EXPECT_EQ(game::Util::FixedRequestKey().size(), 16u);
}

// Compares the two forms with each other as well as with the vectors: the raw bytes, once encoded,
// must equal the Base64 text.
TEST_F(UtilCipherTest, EncryptsAsOpenSslDoesWithKeyAsIv) {
    // `openssl enc -aes-128-cbc -K <hex key> -iv <hex key> -base64 -A`.
    struct Case {
        std::string plain;
        const char* base64;
        // Padding adds between 1 and 16 bytes. So 15 bytes of text fill one block of 16, while 16
        // bytes need a second block for padding alone and give 32. The JSON text of 26 bytes also
        // ends at 32.
        std::size_t cipherBytes;
    };
    const Case cases[] = {
        {"", "bUj3YDvsI7kQW4ax2wUHNw==", 16},  // a whole block of padding, nothing else
        {"hello", "wqeaA9sDquEZhjI/6ngeHg==", 16},
        {"0123456789abcde", "UpLZQKC+C9rOfYlTGn0XvQ==", 16},
        {"0123456789abcdef", "x7nozeQm/NKtPI4pmDpjycvNjqGSYQBEBJX44NldgQw=", 32},
        {R"({"uid":"1001","token":"t"})", "Hqhw5q4Sab0u053ve2B5X89tMd+m8FFGfzyX7LZE3h0=", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plain);
        EXPECT_EQ(game::Util::AESEncrypt1(AsBytes(c.plain), key(), key()), c.base64);
        auto raw = game::Util::AESEncrypt2(AsBytes(c.plain), key(), key());
        // The result is dereferenced next, so an empty one has to stop the test here.
        ASSERT_TRUE(raw);
        EXPECT_EQ(raw->size(), c.cipherBytes);
        EXPECT_EQ(engine::Base64Encode(*raw), c.base64);
        EXPECT_EQ(game::Util::AESDecrypt1(c.base64, key(), key()), c.plain);
        auto plain = game::Util::AESDecrypt2(*raw, key(), key());
        ASSERT_TRUE(plain);
        EXPECT_EQ(engine::ToText(*plain), c.plain);
    }
}

// The samples hold characters of several bytes and a text of many blocks, since the cipher works
// on UTF-8 bytes and not on characters.
TEST_F(UtilCipherTest, TextRoundTripsUnchangedWithASessionKey) {
    const Bytes sessionKey = engine::ToBytes("S3ss10nKey-00042");
    for (std::string text : {std::string("榫卯 — 燕尾榫"), std::string("{\"name\":\"木工\",\"n\":1}"), std::string(1000, 'z')}) {
        SCOPED_TRACE(text.substr(0, 20));
        auto sealed = game::Util::AESEncrypt1(AsBytes(text), sessionKey, sessionKey);
        ASSERT_TRUE(sealed);
        EXPECT_EQ(game::Util::AESDecrypt1(*sealed, sessionKey, sessionKey), text);
        // The fixed key cannot open what the session key sealed.
        EXPECT_NE(game::Util::AESDecrypt1(*sealed, key(), key()), text);
    }
}

// The byte 0xFF cannot occur in UTF-8, so the text form turns it into U+FFFD, written EF BF BD,
// and four bytes become six. Callers with binary data need the bytes form.
TEST_F(UtilCipherTest, DecryptedTextWithInvalidUtf8ReadsAsReplacementCharacters) {
    const Bytes broken = {'o', 'k', 0xFF, '!'};
    auto sealed = game::Util::AESEncrypt1(broken, key(), key());
    ASSERT_TRUE(sealed);
    EXPECT_EQ(game::Util::AESDecrypt1(*sealed, key(), key()), "ok\xEF\xBF\xBD!");
    // The bytes form keeps the bytes.
    auto raw = game::Util::AESEncrypt2(broken, key(), key());
    EXPECT_EQ(game::Util::AESDecrypt2(*raw, key(), key()), broken);
}

TEST_F(UtilCipherTest, FailuresAreValuesAndNeverShowTheKey) {
    // One byte too long, yet it contains the whole default key, so a message that printed the
    // rejected key would be caught by the search at the end.
    const std::string longKey = std::string(protocol::ProtocolSettings::kDefaultRequestKey) + "x";
    const Bytes shortIv(8, 0);
    // Lines logged earlier are taken out first, so the loop at the end looks at the messages of
    // this test.
    testing_support::TakeLines();
    {
        ExpectLog warn(engine::LogLevel::Warning, "key and IV must be 16 bytes", 4);
        EXPECT_FALSE(game::Util::AESEncrypt1(AsBytes("a"), AsBytes(longKey), AsBytes(longKey)));
        EXPECT_FALSE(game::Util::AESEncrypt2(AsBytes("a"), key(), shortIv));
        // This is the valid ciphertext of the empty text, so the key length alone is the reason
        // for the refusal.
        EXPECT_FALSE(game::Util::AESDecrypt1("bUj3YDvsI7kQW4ax2wUHNw==", AsBytes(longKey), AsBytes(longKey)));
        EXPECT_FALSE(game::Util::AESDecrypt2(Bytes(16, 0), key(), shortIv));
    }
    {
        ExpectLog warn(engine::LogLevel::Warning, "not a whole number of blocks");
        EXPECT_FALSE(game::Util::AESDecrypt2(Bytes(15, 0), key(), key()));
    }
    {
        ExpectLog warn(engine::LogLevel::Warning, "[Base64Decode]", 2);
        EXPECT_FALSE(game::Util::AESDecrypt1("not base64!", key(), key()));
        // The same valid text with one of its two closing padding signs removed.
        EXPECT_FALSE(game::Util::AESDecrypt1("bUj3YDvsI7kQW4ax2wUHNw=", key(), key()));
    }
    {
        ExpectLog warn(engine::LogLevel::Warning, "bad padding");
        // A block that decrypts under this key to no valid padding.
        EXPECT_FALSE(game::Util::AESDecrypt2(Bytes(16, 0xA5), key(), key()));
    }
    // Two separate fragments are searched for, so a message that shows only one end of the key
    // fails too.
    for (const std::string& line : testing_support::TakeLines()) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find("rw3p"), std::string::npos);
        EXPECT_EQ(line.find("8640297"), std::string::npos);
    }
}

// The string form gives upper case and hashes an empty text like any other. The bytes form gives
// lower case and returns an empty string for empty input.
TEST(UtilDigest, HexCaseAndTheEmptyInput) {
    // md5sum of the same UTF-8 bytes.
    struct Case {
        std::string text;
        const char* lower;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"hello", "5d41402abc4b2a76b9719d911017c592"},
        {"榫卯", "607a204a8aa148876add5f2bb0b8a1bd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::string upper = c.lower;
        // The cast to unsigned char is needed because toupper is undefined for negative values
        // other than EOF.
        for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        EXPECT_EQ(game::Util::GetMD5HashFromString(c.text), upper);
        // The two forms differ only in letter case, except that no bytes hash to nothing.
        EXPECT_EQ(game::Util::ComputeHash(AsBytes(c.text)), c.text.empty() ? "" : c.lower);
    }
}

}  // namespace
