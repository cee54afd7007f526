/*
 * Checks the enciphered form in which bodies travel: JSON text, enciphered under a 16-character
 * key and written as Base64. The scheme is held to fixed results, to the game's own cipher
 * functions in both directions, and to a list of damaged inputs. Reading goes through stages (key,
 * Base64, cipher, JSON, object), and the fault it reports names the stage that failed.
 */
#include <gtest/gtest.h>

#include "engine/crypto/Aes.h"
#include "engine/crypto/Base64.h"
#include "engine/json/JsonText.h"
#include "framework/util/UtilCipher.h"
#include "protocol/ProtocolSettings.h"
#include "protocol/Wire.h"

namespace {

using protocol::WireFault;

const std::string kKey(protocol::ProtocolSettings::kDefaultRequestKey);

// Pinned against OpenSSL's command line: the key's bytes as key and IV, PKCS #7 padding, a padded
// Base64 text; an empty text is one whole block of padding.
TEST(Wire, EnciphersAsTheCommandLineDoes) {
    // The text is 12 bytes, so 4 bytes of padding fill one 16-byte block, which is 24 characters
    // in Base64. The empty text below comes out just as long, since its block is all padding.
    EXPECT_EQ(protocol::Encipher(R"({"uid":1001})", kKey), "lPkjiLMf49klrWpcQi2PGA==");
    EXPECT_EQ(protocol::Encipher("", kKey), "bUj3YDvsI7kQW4ax2wUHNw==");
    auto back = protocol::Decipher("lPkjiLMf49klrWpcQi2PGA==", kKey);
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.text, R"({"uid":1001})");
}

// The game's own cipher functions and the protocol's are one scheme: either end reads the other.
TEST(Wire, AgreesWithTheGamesCipherBothWays) {
    const std::string session = "Ab3dEf6hIj9kLm2n";
    // The name is not ASCII, so the two sides must agree on the UTF-8 bytes and not on a count of
    // characters.
    const engine::Json body = {{"uid", 1001}, {"name", "木工"}, {"list", {1, 2, 3}}};
    for (const std::string& key : {kKey, session}) {
        SCOPED_TRACE(key == kKey ? "fixed key" : "session key");
        const std::string text = engine::WriteJson(body);
        auto ours = protocol::EncipherJson(body, key);
        ASSERT_TRUE(ours);
        EXPECT_EQ(game::Util::AESEncrypt1(engine::AsBytes(text), engine::AsBytes(key), engine::AsBytes(key)), *ours);
        auto theirs = game::Util::AESEncrypt1(engine::AsBytes(text), engine::AsBytes(key), engine::AsBytes(key));
        ASSERT_TRUE(theirs);
        auto read = protocol::DecipherJson(*theirs, key);
        ASSERT_TRUE(read.ok()) << protocol::WireFaultText(read.fault);
        EXPECT_EQ(read.json, body);
    }
}

TEST(Wire, KeysAreSixteenPrintableAsciiCharacters) {
    struct Case {
        std::string key;
        bool usable;
    };
    // The two keys built with an explicit length are 16 bytes long, so only their last character,
    // a control character, makes them unusable.
    const Case cases[] = {
        {kKey, true},
        {"0123456789abcdef", true},
        {"with spaces  ok ", true},
        {"0123456789abcde", false},
        {"0123456789abcdefg", false},
        {std::string("0123456789abcde\x7f", 16), false},
        {std::string("0123456789abcde\n", 16), false},
        {"0123456789abcdé", false},  // 16 bytes, but one is not ASCII
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(protocol::IsUsableKey(c.key), c.usable);
        // Enciphering applies the same rule as the check itself, so a key it refuses never yields
        // a text.
        EXPECT_EQ(protocol::Encipher("{}", c.key).has_value(), c.usable);
    }
}

// Each way a text fails to be a body says which, and none gives a tree.
TEST(Wire, EveryFaultOfATextIsNamed) {
    // Takes the result without a check, so it may only be given a usable key. The case of the
    // short key therefore seals with the good key and hands the short one to the reader alone.
    auto sealed = [](std::string_view text, const std::string& key = kKey) { return *protocol::Encipher(text, key); };
    std::string flipped = sealed(R"({"uid":1})");
    {
        auto bytes = *engine::Base64Decode(flipped);
        // The text fits in one block, and changing any byte of an enciphered block garbles the
        // whole block when it is read.
        bytes.back() ^= 0x5a;  // the last block's padding no longer holds
        flipped = engine::Base64Encode(bytes);
    }
    struct Case {
        const char* name;
        std::string text;
        std::string key;
        WireFault fault;
    };
    // Ten bytes are no whole 16-byte block. An empty text is valid Base64 but holds no block at
    // all, while even an empty body has one. The 300 nested arrays are well formed and are refused
    // for their depth alone.
    const Case cases[] = {
        {"an object", sealed(R"({"a":[1,{"b":null}]})"), kKey, WireFault::none},
        {"an unusable key", sealed("{}"), "short", WireFault::unusableKey},
        {"not Base64", "not base64!", kKey, WireFault::notBase64},
        {"Base64 without its padding", "lPkjiLMf49klrWpcQi2PGA", kKey, WireFault::notBase64},
        {"not whole blocks", engine::Base64Encode(std::string_view("ten bytes!")), kKey, WireFault::notCipher},
        {"nothing at all", "", kKey, WireFault::notCipher},
        {"another key", sealed(R"({"uid":1})", "Ab3dEf6hIj9kLm2n"), kKey, WireFault::notCipher},
        {"damaged padding", flipped, kKey, WireFault::notCipher},
        {"not JSON", sealed("uid=1"), kKey, WireFault::notJson},
        {"invalid UTF-8", sealed("{\"a\":\"\xff\xfe\"}"), kKey, WireFault::notJson},
        {"nested too deep", sealed(std::string(300, '[') + std::string(300, ']')), kKey, WireFault::notJson},
        {"an array", sealed("[1,2]"), kKey, WireFault::notObject},
        {"a number", sealed("7"), kKey, WireFault::notObject},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto read = protocol::DecipherJson(c.text, c.key);
        EXPECT_EQ(read.fault, c.fault) << protocol::WireFaultText(read.fault);
        EXPECT_EQ(read.ok(), c.fault == WireFault::none);
        if (!read.ok()) {
            // This holds for the array and the number too: they are valid JSON, but the parsed
            // value is not handed out with the fault.
            EXPECT_TRUE(read.json.is_null());
        }
    }
}

}  // namespace
