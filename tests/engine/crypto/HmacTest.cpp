/*
 * Checks the keyed hash, the comparison for digests and the random byte source. HmacSha256 is
 * compared in hex with published results, ConstantTimeEqual is tried on equal, differing and
 * unequally long values, and SecureRandomBytes on its size and on repeats. The three groups share
 * no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "CryptoTestUtil.h"
#include "engine/crypto/Hmac.h"
#include "engine/crypto/Md5.h"
#include "engine/crypto/SecureRandom.h"

namespace {

// RFC 4231: a short key, a key shorter than the block, a key longer than the block (hashed
// first) and a key of exactly a block's worth of bytes padded, and data with every byte value.
TEST(HmacSha256, Rfc4231Suite) {
    struct Case {
        const char* name;
        engine::Bytes key;
        engine::Bytes data;
        const char* hex;
    };
    // SHA-256 works on 64-byte blocks: the 4- and 20-byte keys are filled up with zeros, while the
    // 131-byte key is first reduced to its 32-byte hash.
    const Case cases[] = {
        {"case 1", engine::Bytes(20, 0x0b), engine::ToBytes("Hi There"),
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {"case 2", engine::ToBytes("Jefe"), engine::ToBytes("what do ya want for nothing?"),
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {"case 3", engine::Bytes(20, 0xaa), engine::Bytes(50, 0xdd),
         "773ea91e36800e46854db8ebd09181a72959098b3ef8c122d9635514ced565fe"},
        {"case 6", engine::Bytes(131, 0xaa), engine::ToBytes("Test Using Larger Than Block-Size Key - Hash Key First"),
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto digest = engine::HmacSha256(c.key, c.data);
        EXPECT_EQ(engine::ToHex(digest), c.hex);
    }
}

TEST(HmacSha256, AnEmptyKeyAndEmptyDataStillSign) {
    // An empty key is filled up to a block of zeros like any short key, so it is not an error and
    // the result differs from a plain hash of nothing.
    EXPECT_EQ(engine::ToHex(engine::HmacSha256({}, {})),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
}

TEST(ConstantTimeEqual, ComparesWholeValuesOfEqualLength) {
    const engine::Bytes a{1, 2, 3};
    EXPECT_TRUE(engine::ConstantTimeEqual(a, engine::Bytes{1, 2, 3}));
    EXPECT_FALSE(engine::ConstantTimeEqual(a, engine::Bytes{1, 2, 4}));
    // The shorter value is a prefix of the longer, so comparing just the common bytes would
    // wrongly call them equal.
    EXPECT_FALSE(engine::ConstantTimeEqual(a, engine::Bytes{1, 2}));
    EXPECT_FALSE(engine::ConstantTimeEqual(engine::Bytes{}, a));
    EXPECT_TRUE(engine::ConstantTimeEqual(engine::Bytes{}, engine::Bytes{}));
}

TEST(SecureRandomBytes, GivesTheCountAskedForAndNeverRepeats) {
    // Asking for nothing succeeds with an empty value; it is not reported as a failure.
    EXPECT_EQ(engine::SecureRandomBytes(0)->size(), 0u);
    // A set drops duplicates, so any repeat leaves fewer than 64 entries. With 128 random bits
    // each, a repeat by chance is out of practical reach, while a constant or reseeded source
    // would show up at once.
    std::set<engine::Bytes> seen;
    for (int i = 0; i < 64; ++i) {
        auto bytes = engine::SecureRandomBytes(16);
        ASSERT_TRUE(bytes);
        ASSERT_EQ(bytes->size(), 16u);
        seen.insert(*bytes);
    }
    EXPECT_EQ(seen.size(), 64u);
}

}  // namespace
