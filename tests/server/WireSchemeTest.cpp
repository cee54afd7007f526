// The wire both ways against the running server: the forms it reads, the key each reply is under,
// the version reply and the server-information file; and what the server refuses to start with.
#include <gtest/gtest.h>

#include <fstream>

#include "ServerFixture.h"
#include "data/LoginReply.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
using engine::Json;

// Each test drives one running server through sign-in, login and the calls after it, and checks
// which key the server reads a request with and which key opens the reply. The fixture has no
// SetUp of its own, so a test calls Start before it sends anything, which leaves room to change
// the settings first. A login goes out under the fixed key and brings back a token and a session
// key, which the later player requests use together. The last two tests need no fixture: they feed
// settings texts and error tables straight to the code that accepts or refuses them.
class WireSchemeTest : public ServerFixture {};

TEST_F(WireSchemeTest, TheFieldIsReadFromAUrlEncodedOrAMultipartForm) {
    Start();
    for (bool multipart : {false, true}) {
        SCOPED_TRACE(multipart ? "multipart" : "URL-encoded");
        Answer login = Post(paths::kLogin, LoginBody(SignIn("seed-adult")), kFixedKey, kPlaceholderToken, multipart);
        Json reply = Open(login, kFixedKey);
        const std::string token = reply["data"]["token"], key = reply["data"]["key"];
        Remember(token);
        Remember(key);
        // The key from the login both enciphers this request and opens its reply, so a form read
        // wrongly at either step fails here. Player 2 is the seeded adult's.
        Json init = Open(Post(paths::kPlayerInit, {{"uid", 2}}, key, token, multipart), key);
        EXPECT_EQ(init["user"]["id"], 2);
    }
}

// The login reply is under the fixed key; every reply after it is under the session's key only.
TEST_F(WireSchemeTest, AReplyIsUnderTheKeyOfItsRequest) {
    Start();
    Answer login = LoginAnswer(LoginBody(SignIn("seed-adult")));
    EXPECT_TRUE(protocol::DecipherJson(login.body, kFixedKey).ok());
    Session s = LoginWith(SignIn("seed-adult"));
    Answer init = Init(s);
    EXPECT_TRUE(protocol::DecipherJson(init.body, s.key).ok());
    // The refusal matters as much as the success above: a reply sent under the fixed key would be
    // open to every client that holds it.
    EXPECT_FALSE(protocol::DecipherJson(init.body, kFixedKey).ok());
}

TEST_F(WireSchemeTest, TheVersionReplyIsAlwaysUnderTheFixedKey) {
    auto config = Config();
    // Set before Start, which takes the configuration over; finding 107 in the reply then shows
    // that the number comes from the settings.
    config.settings.clientVersion = 107;
    Start(std::move(config));
    Session s = Login("seed-adult");
    for (std::string_view token : {std::string_view(), kPlaceholderToken, std::string_view(s.token)}) {
        SCOPED_TRACE(token);
        httplib::Headers headers;
        // An empty token stands for no header at all, which differs from a header with an empty
        // value.
        if (!token.empty()) headers.emplace("token", std::string(token));
        Answer answer = From(Client().Post("/setting/version", headers, "", "application/x-www-form-urlencoded"));
        EXPECT_EQ(Open(answer, kFixedKey), (Json{{"success", true}, {"version", 107}}));
    }
}

TEST_F(WireSchemeTest, TheServerInformationFileNamesThisServer) {
    Start();
    auto result = Client().Get(std::string(paths::kServerInfo));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    auto info = engine::ParseJson(result->body, "test");
    ASSERT_TRUE(info);
    std::string base = Server().BaseUrl();
    base.pop_back();  // the file's addresses end without the "/"
    // The whole object is compared, so an additional member would fail as well as a wrong address.
    EXPECT_EQ(*info, (Json{{"default", base}}));
}

// The request key is a setting: a server given another one reads logins under that key only.
TEST_F(WireSchemeTest, TheRequestKeyIsASetting) {
    auto config = Config();
    std::string why;
    ASSERT_TRUE(config.ReadSettingsFile(R"({"requestKey": "Zz9.yY8-xX7_wW6!", "game": "joinery"})", why)) << why;
    Start(std::move(config));
    Remember("Zz9.yY8-xX7_wW6!");
    // LoginAnswer still uses the fixed key, which this server cannot read: a bad request, not a
    // refused login, because the token inside is never reached.
    EXPECT_EQ(LoginAnswer(LoginBody(SignIn("seed-adult"))).errcode, codes::kBadRequest);
    Answer answer = Post(paths::kLogin, LoginBody(SignIn("seed-adult")), "Zz9.yY8-xX7_wW6!");
    EXPECT_TRUE(game::LoginReply::IsUsableKey(Open(answer, "Zz9.yY8-xX7_wW6!")["data"]["key"].get<std::string>()));
}

TEST(ServerSettings, AConfigurationFileIsReadStrictly) {
    struct Case {
        const char* text;
        const char* why;  // empty: taken
    };
    // The numbers sit beyond their limits on purpose: 90000 seconds is 25 hours against a day's
    // 86400, 900000000 is about 28 years against ten, and 9000000000000000000 still fits a signed
    // 64-bit integer, so the range check has to catch it. A negative clock offset and a zero guest
    // allowance are valid.
    const Case cases[] = {
        {R"({"sessionSeconds": 60, "clientVersion": 3})", ""},
        {R"({})", ""},
        {R"({"requestKey": "short"})", "requestKey is not 16 printable ASCII characters"},
        {R"({"sessionSeconds": "60"})", "sessionSeconds"},
        {R"({"sessionSeconds": 0})", "sessionSeconds must be positive"},
        {R"({"signInSeconds": 9000000000000000000})", "signInSeconds must be positive and at most ten years"},
        {R"({"maxBodyBytes": 10})", "maxBodyBytes must be at least 1024"},
        {R"({"maxPictureBytes": 10})", "maxPictureBytes must be at least 1024"},
        {R"({"minorSecondsPerDay": 90000})", "minorSecondsPerDay and guestSecondsPerDay must be 0 to 86400"},
        {R"({"clockOffsetSeconds": -3600, "guestSecondsPerDay": 0})", ""},
        {R"({"clockOffsetSeconds": 900000000})", "clockOffsetSeconds must be within ten years"},
        {R"({"reportKey": "short"})", "reportKey is not 32 printable ASCII characters"},
        {R"({"safetySuffix": "short"})", "safetySuffix is not 9 printable ASCII characters"},
        {R"({"safetySuffix": "abcdefghi"})", ""},
        {R"({"sesionSeconds": 60})", "unknown setting \"sesionSeconds\""},
        {R"([1])", "not a JSON object"},
        {R"({"game": )", "not JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new configuration for each text, so no value taken from an earlier case can affect
        // this one.
        server::ServerConfig config;
        std::string why;
        const bool taken = config.ReadSettingsFile(c.text, why);
        EXPECT_EQ(taken, std::string_view(c.why).empty()) << why;
        if (!taken) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
            // The bad keys all have the value "short", so finding that word means the value
            // leaked. A reason worded "too short" would fail here too.
            EXPECT_EQ(why.find("short"), std::string::npos) << "a key is never shown";
        }
    }
}

// The error table is the game's: the server starts only with one it can answer by.
TEST(ServerStart, AnErrorTableWithoutTheCodesItSendsIsRefused) {
    struct Case {
        const char* name;
        std::string table;
        const char* why;
    };
    std::string all;
    // Each entry ends in a comma, so whatever is built from this text needs one more member after
    // it, which is why maxRedo closes the tables.
    for (auto code : codes::kInTable)
        all += "\"" + std::string(code) + "\": {\"msg\": \"ER_1\", \"type\": " + (code == codes::kSuccess ? "0" : "1") + "}, ";
    // The last case cuts the text from 0002 on, which drops 0001 as long as 0001 comes first in
    // the list, then adds it back with kind 1. Code 0099 has kind 0 so that the table passes the
    // "no code of kind 0" check and reaches the one for the success code.
    const Case cases[] = {
        {"the packaged one", "", ""},
        {"every code", "{" + all + "\"maxRedo\": 2}", ""},
        {"not JSON", "{", "is not one"},
        {"no code of kind 0", R"({"0002": {"msg": "ER_2", "type": 1}, "maxRedo": 2})", "no code of kind 0"},
        {"a code missing", R"({"0001": {"msg": "ER_1", "type": 0}, "maxRedo": 2})", "lacks codes this server sends: 0002"},
        {"success of another kind",
         "{" + all.substr(all.find("\"0002\"")) + "\"0001\": {\"msg\": \"ER_1\", \"type\": 1}, \"0099\": {\"msg\": \"ER_1\", \"type\": 0}, \"maxRedo\": 2}",
         "does not give the success code 0001 kind 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testing_support::TempDir dir("joinery-server-start");
        server::ServerConfig config;
        // Port 0 lets the system pick a free one.
        config.port = 0;
        config.dataDir = dir / "data";
        if (!c.table.empty()) {
            config.errorTable = dir / "errInfo.json";
            // The stream is a temporary, closed at the end of this statement, so the table is
            // fully written before Open reads it.
            std::ofstream(config.errorTable) << c.table;
        }
        std::string why;
        auto server = server::GameServer::Open(config, why);
        EXPECT_EQ(server != nullptr, std::string_view(c.why).empty()) << why;
        if (!server) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        }
    }
}

}  // namespace
}  // namespace server_test
