// The publisher sign-in stand-in and the login that verifies its tokens.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "data/LoginReply.h"
#include "engine/crypto/Base64.h"
#include "server/Store.h"
#include "server/Tokens.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
using engine::Json;

class SignInTest : public ServerFixture {
protected:
    void SetUp() override { Start(); }

    // A token signed with this server's own secret, for claims its sign-in would never issue.
    std::string ForgeWithTheSecret(const server::PublisherClaims& claims) {
        return server::Tokens(SecretBytes()).IssuePublisherToken(claims);
    }
};

TEST_F(SignInTest, AGuestIsTheSameAccountOnItsInstallAndAnotherOnAnother) {
    auto first = SignIn("", "guest", "install-1");
    ASSERT_TRUE(first.signedIn()) << first.memo;
    EXPECT_EQ(first.userId, protocol::GuestAccountId("install-1"));
    EXPECT_EQ(first.isGuest, "1");
    EXPECT_EQ(first.bind, "0");
    EXPECT_EQ(first.adult, "0");
    EXPECT_EQ(first.channelNo, "desktop");
    EXPECT_EQ(first.game, "joinery");
    EXPECT_TRUE(game::LoginReply::ParseDateTime(first.registTime)) << first.registTime;
    // The account named in the request does not matter to a guest.
    auto again = SignIn("someone", "guest", "install-1");
    EXPECT_EQ(again.userId, first.userId);
    EXPECT_NE(again.token, first.token) << "every sign-in has a token of its own";
    EXPECT_NE(SignIn("", "guest", "install-2").userId, first.userId);

    // Both sign-ins of the install log in as its one player.
    Session a = LoginWith(first);
    Session b = LoginWith(again);
    EXPECT_GE(a.player, server::Player::kFirstId);
    EXPECT_EQ(a.player, b.player);
}

TEST_F(SignInTest, ANamedAccountBelongsToTheInstallThatFirstSignedItIn) {
    EXPECT_TRUE(SignIn("carpenter", "minor", "install-1").signedIn());
    EXPECT_TRUE(SignIn("carpenter", "minor", "install-1").signedIn());
    auto elsewhere = SignIn("carpenter", "minor", "install-2");
    EXPECT_FALSE(elsewhere.signedIn());
    EXPECT_EQ(elsewhere.memo, "This account belongs to another install.");
    EXPECT_TRUE(elsewhere.token.empty());
    // The seeded accounts are open to every install.
    EXPECT_TRUE(SignIn("seed-adult", "adult", "install-1").signedIn());
    EXPECT_TRUE(SignIn("seed-adult", "adult", "install-2").signedIn());
}

// The age group is the account's, as the server keeps it: a request cannot make a minor an adult.
TEST_F(SignInTest, TheAgeGroupIsTheAccountsNotTheRequests) {
    EXPECT_EQ(SignIn("seed-minor", "adult").adult, "0");
    EXPECT_EQ(SignIn("seed-adult", "minor").adult, "1");
    EXPECT_EQ(SignIn("apprentice", "minor").adult, "0");
    auto later = SignIn("apprentice", "adult");
    EXPECT_TRUE(later.signedIn());
    EXPECT_EQ(later.adult, "0");
    EXPECT_EQ(later.isGuest, "0");
}

TEST_F(SignInTest, RequestsThatNameNoAccountAreRefused) {
    struct Case {
        const char* name;
        std::string account, ageGroup, device, game;
        const char* memo;
    };
    const Case cases[] = {
        {"another game", "seed-adult", "adult", kDevice, "other", "This sign-in is for another game."},
        {"no device", "seed-adult", "adult", "", "joinery", "The install did not say which device it is."},
        {"an unknown age group", "seed-adult", "elder", kDevice, "joinery", "Unknown age group."},
        {"no account", "", "adult", kDevice, "joinery", "That is not an account name."},
        {"a guest's name", protocol::GuestAccountId("install-9"), "adult", kDevice, "joinery", "That is not an account name."},
        {"spaces in the name", "two words", "adult", kDevice, "joinery", "That is not an account name."},
    };
    const auto before = TotalChanges();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto answer = SignIn(c.account, c.ageGroup, c.device, c.game);
        EXPECT_FALSE(answer.signedIn());
        EXPECT_EQ(answer.memo, c.memo);
    }
    EXPECT_EQ(TotalChanges(), before);

    // What is no sign-in request at all is refused the same way.
    for (const char* body : {"not json", R"(["account"])", R"({"account": 7, "ageGroup": "adult"})"}) {
        SCOPED_TRACE(body);
        auto result = Client().Post("/publisher/signin", body, "application/json");
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        auto json = engine::ParseJson(result->body, "test");
        ASSERT_TRUE(json);
        EXPECT_EQ((*json)["status"], "0");
    }
    EXPECT_EQ(TotalChanges(), before);
}

// The login's reply is what the game's own reader takes: the real reply, fed to the real parser.
TEST_F(SignInTest, TheLoginAndInitRepliesAreWhatTheGameAccepts) {
    Session s = Login("desktop-tester");
    EXPECT_EQ(s.player, 1);
    auto parsed = game::LoginReply::Parse(s.reply, "SignInTest");
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(game::LoginReply::IsUsableKey(parsed->key.value_or("")));
    EXPECT_EQ(parsed->token, s.token);
    EXPECT_EQ(parsed->id, 1);
    EXPECT_EQ(parsed->name, "Tester");
    EXPECT_EQ(parsed->coin, 1200);
    ASSERT_TRUE(parsed->stage);
    ASSERT_EQ(parsed->stage->size(), 2u);
    EXPECT_EQ((*parsed->stage)[0].section, "021");
    EXPECT_TRUE(parsed->oss && !parsed->oss->empty());
    EXPECT_TRUE(parsed->ctime && parsed->pretime);
    EXPECT_TRUE(s.reply["success"].get<bool>());
    for (const char* part : {"achieves", "goods", "quiz"}) EXPECT_TRUE(s.reply.contains(part)) << part;
    for (const char* sw : {"4", "6", "21"}) EXPECT_TRUE(s.reply["global"][sw].is_number_integer()) << sw;

    Json init = Open(Init(s), s.key);
    auto initParsed = game::LoginReply::Parse(init, "SignInTest");
    ASSERT_TRUE(initParsed);
    EXPECT_EQ(initParsed->id, 1);
    EXPECT_FALSE(initParsed->key) << "player/init hands out no key";
    EXPECT_TRUE(init["pubnum"].is_number_integer());

    // A new player's first reply is accepted as well.
    Session fresh = Login("newcomer", "minor");
    EXPECT_TRUE(game::LoginReply::Parse(fresh.reply, "SignInTest"));
    EXPECT_EQ(fresh.reply["user"]["name"], "Joiner" + std::to_string(fresh.player));
}

TEST_F(SignInTest, TheLoginTakesTheTokensAccountNotTheDevicesUid) {
    // The save on this device was left by player 4: the login is still player 2's, and says so.
    Json reply = Open(LoginAnswer(LoginBody(SignIn("seed-adult"), "4")), kFixedKey);
    EXPECT_EQ(reply["user"]["id"], 2);
    EXPECT_TRUE(Logged("uid hint 4 is not the account's player 2"));
    Json same = Open(LoginAnswer(LoginBody(SignIn("seed-adult"), "2")), kFixedKey);
    EXPECT_EQ(same["user"]["id"], 2);
    Json noNumber = Open(LoginAnswer(LoginBody(SignIn("seed-adult"), "two")), kFixedKey);
    EXPECT_EQ(noNumber["user"]["id"], 2);
}

// Only a token this server signed, unexpired, for this game and naming the account in the body
// opens a session; every refusal is the refused-login code and changes nothing.
TEST_F(SignInTest, ForgedExpiredAndOthersTokensAreRefused) {
    auto good = SignIn("seed-adult");
    ASSERT_TRUE(good.signedIn());
    const std::string body = good.token.substr(0, good.token.rfind('.'));
    const std::string signature = good.token.substr(good.token.rfind('.') + 1);
    const std::string otherPayload =
        engine::Base64Encode(std::string(R"({"account":"seed-pair-a","game":"joinery","expires":9999999999})"));
    std::string flipped = signature;
    flipped[0] = flipped[0] == 'a' ? 'b' : 'a';
    auto strangers = engine::Bytes(32, 7);

    struct Case {
        const char* name;
        std::string token;
        std::string userId;
    };
    const Case cases[] = {
        {"another account's payload under this signature", otherPayload + "." + signature, "seed-pair-a"},
        {"a changed signature", body + "." + flipped, "seed-adult"},
        {"another server's secret",
         server::Tokens(strangers).IssuePublisherToken({"seed-adult", "joinery", Now() + 3600}), "seed-adult"},
        {"this secret, another game", ForgeWithTheSecret({"seed-adult", "other", Now() + 3600}), "seed-adult"},
        {"this secret, an account the server never made", ForgeWithTheSecret({"ghost", "joinery", Now() + 3600}),
         "ghost"},
        {"no signature", body, "seed-adult"},
        {"an empty token", "", "seed-adult"},
        {"a placeholder", std::string(kPlaceholderToken), "seed-adult"},
        {"a good token, another account in the body", good.token, "seed-pair-a"},
    };
    const auto before = TotalChanges();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json login = LoginBody(good);
        login["token"] = c.token;
        login["userId"] = c.userId;
        Answer answer = LoginAnswer(login);
        EXPECT_EQ(answer.status, 200);
        EXPECT_EQ(answer.errcode, codes::kLoginRefused);
        EXPECT_TRUE(answer.body.empty());
    }
    Json otherGame = LoginBody(good);
    otherGame["game"] = "other";
    EXPECT_EQ(LoginAnswer(otherGame).errcode, codes::kLoginRefused);
    EXPECT_EQ(TotalChanges(), before);

    // The same good token after its lifetime.
    Advance(Server().config().settings.signInSeconds + 1);
    EXPECT_EQ(LoginAnswer(LoginBody(good)).errcode, codes::kLoginRefused);
    EXPECT_EQ(TotalChanges(), before);
    // A fresh sign-in works again.
    EXPECT_EQ(LoginAnswer(LoginBody(SignIn("seed-adult"))).errcode, codes::kSuccess);
}

TEST_F(SignInTest, TheDeviceAccountLoginIsRefusedWhateverItCarries) {
    const auto before = TotalChanges();
    Json body = {{"code", "seed-adult"}, {"platform", "11"}};
    for (const std::string& key : {kFixedKey, std::string("Ab3dEf6hIj9kLm2n")}) {
        Answer answer = Post(protocol::paths::kDeviceLogin, body, key);
        EXPECT_EQ(answer.errcode, codes::kLoginRefused);
        EXPECT_TRUE(answer.body.empty());
    }
    EXPECT_EQ(PostRaw(protocol::paths::kDeviceLogin, "", "text/plain").errcode, codes::kLoginRefused);
    EXPECT_EQ(TotalChanges(), before);
}

}  // namespace
}  // namespace server_test
