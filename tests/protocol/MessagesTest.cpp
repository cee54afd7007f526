/*
 * Checks the session messages as JSON: which keys are written and in what order, and how strictly
 * a body is read. Order is tested by comparing whole texts or by looking at the first key, so the
 * members of a message cannot be reordered without a failure here. The later tests cover player
 * ids, guest names and the sign-in answer, whose refusal has a shorter form of its own.
 */
#include <gtest/gtest.h>

#include "engine/json/JsonText.h"
#include "protocol/Messages.h"

namespace {

using engine::Json;

TEST(Messages, ALoginBodyLeavesOutTheUidTheDeviceDoesNotKnow) {
    protocol::LoginRequest login;
    login.userId = "desktop-tester";
    login.token = "t";
    login.ios = "0";
    Json first = login.ToJson();
    // An unknown uid is left out altogether, not written as an empty text; once set, it is written
    // ahead of userId.
    EXPECT_FALSE(first.contains("uid"));
    EXPECT_EQ(first.begin().key(), "userId");
    login.uid = "1024";
    Json later = login.ToJson();
    EXPECT_EQ(later.begin().key(), "uid");
    EXPECT_EQ(later["uid"], "1024");
    EXPECT_EQ(later.size(), 17u);
}

// The bodies are written with their keys in the order the server's side of the contract lists them.
TEST(Messages, TheSessionBodiesKeepTheirKeyOrder) {
    protocol::DeviceLoginRequest device;
    device.platform = "11";
    // Fields that were not set are still written as empty texts, unlike the uid of a login.
    EXPECT_EQ(engine::WriteJson(engine::ToJson(device)),
              R"({"code":"","oaid":"","media":"","osVer":"","terminInfo":"","ip":"","imei":"","mac":"","platform":"11"})");
    protocol::LogoutRequest logout;
    logout.uid = 7;
    EXPECT_EQ(engine::WriteJson(engine::ToJson(logout)),
              R"({"uid":7,"osVer":"","terminInfo":"","code":"","channelNo":"","ip":"","imei":"","mac":"","oaid":""})");
    EXPECT_EQ(engine::WriteJson(engine::ToJson(protocol::ChannelRequest{7})), R"({"uid":7})");
}

// A body is read strictly: one value of the wrong kind refuses it whole, with the key named;
// missing keys keep their defaults and unknown keys are ignored.
TEST(Messages, BodiesAreReadStrictly) {
    struct Case {
        const char* body;
        bool taken;
        const char* why;
    };
    // A null counts as a missing key and is accepted. The uid of a login is text, so the number
    // 1024 is refused, though the same digits in quotes are taken.
    const Case cases[] = {
        {R"({"uid": "1024", "userId": "a", "token": "t", "extra": [1]})", true, ""},
        {R"({"userId": "a"})", true, ""},
        {R"({"uid": null, "userId": "a"})", true, ""},
        {R"({"uid": 1024, "userId": "a"})", false, "uid"},
        {R"({"userId": ["a"]})", false, "userId"},
        {R"({"token": {"t": 1}})", false, "token"},
        {R"(["userId"])", false, "not an object"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        std::string why;
        // The parsed tree is used without a check, so each body in the list must be valid JSON;
        // only its shape may be wrong.
        auto read = protocol::ReadStrict<protocol::LoginRequest>(*engine::ParseJson(c.body, "test"), why);
        EXPECT_EQ(read.has_value(), c.taken);
        if (!c.taken) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        } else if (read) {
            EXPECT_EQ(read->userId, "a");
        }
    }
    std::string why;
    // Here the uid is an integer, so the rule is turned round: its text form is refused, and so
    // are a fraction and 2 to the power of 40, which does not fit in 32 bits.
    EXPECT_FALSE(protocol::ReadStrict<protocol::PlayerInitRequest>(Json{{"uid", "1001"}}, why));
    EXPECT_FALSE(protocol::ReadStrict<protocol::PlayerInitRequest>(Json{{"uid", 1.5}}, why));
    EXPECT_FALSE(protocol::ReadStrict<protocol::PlayerInitRequest>(Json{{"uid", 1LL << 40}}, why));
    auto init = protocol::ReadStrict<protocol::PlayerInitRequest>(Json{{"uid", 1001}}, why);
    ASSERT_TRUE(init);
    EXPECT_EQ(init->uid, 1001);
}

TEST(Messages, APlayerIdIsAnIntegerOrItsDecimalText) {
    struct Case {
        Json value;
        std::optional<std::int64_t> id;
    };
    // Takes either form, unlike the strict reader, but the text must be digits with at most a
    // minus sign before them. The largest unsigned 64-bit number is refused; forced into a signed
    // one it would become -1, which is an accepted id.
    const Case cases[] = {
        {1001, 1001},      {"1001", 1001}, {-1, -1},           {"-1", -1},
        {"", std::nullopt}, {"10a", std::nullopt}, {" 10", std::nullopt}, {1.5, std::nullopt},
        {true, std::nullopt}, {Json::array(), std::nullopt}, {18446744073709551615ULL, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(engine::WriteJson(c.value));
        EXPECT_EQ(protocol::PlayerIdOf(c.value), c.id);
    }
}

TEST(Messages, AGuestIsNamedByItsDevice) {
    // Twelve upper-case hex digits of the MD5 of "device-1" (d111f50a599b...).
    EXPECT_EQ(protocol::GuestAccountId("device-1"), "guest-D111F50A599B");
    EXPECT_NE(protocol::GuestAccountId("device-2"), protocol::GuestAccountId("device-1"));
}

TEST(Messages, ARefusalIsItsStatusAndMemoAlone) {
    EXPECT_EQ(engine::WriteJson(protocol::PublisherSignInAnswer::Refusal("no").ToJson()),
              R"({"status":"0","memo":"no"})");
    protocol::PublisherSignInAnswer answer;
    answer.status = "1";
    answer.userId = "u";
    Json written = answer.ToJson();
    // An answer that is not a refusal writes its full set of keys even though only two fields were
    // filled in.
    EXPECT_EQ(written.size(), 11u);
    EXPECT_EQ(written["userId"], "u");
}

}  // namespace
