// Sessions: the player comes from the session alone; sessions expire, logout ends them, a restart
// keeps them, and one data folder serves one server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <thread>

#include "ServerFixture.h"
#include "data/LoginReply.h"
#include "support/LogCapture.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
using engine::Json;

class SessionTest : public ServerFixture {
protected:
    void SetUp() override { Start(); }

    Json LogoutBody(const Session& s) {
        return {{"uid", s.player}, {"osVer", "Linux"}, {"terminInfo", "desktop"}, {"code", "seed-pair-a"},
                {"channelNo", "desktop"}, {"ip", ""}, {"imei", ""}, {"mac", ""}, {"oaid", ""}};
    }
};

TEST_F(SessionTest, ThePlayerIsTheSessionsWhateverTheBodySays) {
    Session a = Login("seed-pair-a");
    Session b = Login("seed-pair-b");
    ASSERT_EQ(a.player, 4);
    ASSERT_EQ(b.player, 5);
    EXPECT_EQ(Open(Init(a), a.key)["user"]["id"], 4);
    EXPECT_EQ(Post(paths::kPlayerInit, {{"uid", "4"}}, a.key, a.token).errcode, codes::kBadRequest)
        << "the init body's uid is an integer";

    const auto before = TotalChanges();
    // A's session naming B's player, in each place a player id could be taken from.
    EXPECT_EQ(Post(paths::kPlayerInit, {{"uid", 5}}, a.key, a.token).errcode, codes::kOtherPlayer);
    EXPECT_EQ(Post(paths::kPlayerInit, {{"uid", "5"}}, a.key, a.token).errcode, codes::kOtherPlayer);
    EXPECT_EQ(Post(paths::kLogout, LogoutBody(b), a.key, a.token).errcode, codes::kOtherPlayer);
    // B's token with A's key: B's session, whose key this is not.
    EXPECT_EQ(Post(paths::kPlayerInit, {{"uid", 4}}, a.key, b.token).errcode, codes::kBadRequest);
    EXPECT_EQ(TotalChanges(), before);
    // Both sessions still stand.
    EXPECT_EQ(Init(a).errcode, codes::kSuccess);
    EXPECT_EQ(Init(b).errcode, codes::kSuccess);
}

TEST_F(SessionTest, WithoutALiveSessionTheClientIsToldToSignInAgain) {
    Session s = Login("seed-adult");
    // The code makes the client sign in again (kind 2 of the table it loads).
    struct Case {
        const char* name;
        std::string token;
    };
    const Case cases[] = {
        {"the placeholder", std::string(kPlaceholderToken)},
        {"no token", ""},
        {"a token never issued", std::string(32, 'a')},
        {"the session's key as the token", s.key},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (std::string_view path : {paths::kPlayerInit, paths::kLogout}) {
            Answer answer = Post(path, {{"uid", s.player}}, kFixedKey, c.token);
            EXPECT_EQ(answer.errcode, codes::kSessionExpired);
            EXPECT_TRUE(answer.body.empty());
        }
    }
    EXPECT_EQ(Init(s).errcode, codes::kSuccess);
}

TEST_F(SessionTest, SessionsExpire) {
    Session s = Login("seed-adult");
    const auto lifetime = Server().config().settings.sessionSeconds;
    Advance(lifetime - 1);
    EXPECT_EQ(Init(s).errcode, codes::kSuccess);
    Advance(1);
    EXPECT_EQ(Init(s).errcode, codes::kSessionExpired);
    // A new login is a new session, with a new key.
    Session again = Login("seed-adult");
    EXPECT_NE(again.token, s.token);
    EXPECT_NE(again.key, s.key);
    EXPECT_EQ(Init(again).errcode, codes::kSuccess);
}

TEST_F(SessionTest, LogoutEndsTheSessionOnTheServer) {
    Session kept = Login("seed-pair-a", "adult");
    Session ended = Login("seed-pair-a", "adult");
    ASSERT_EQ(kept.player, ended.player);
    Json reply = Open(Post(paths::kLogout, LogoutBody(ended), ended.key, ended.token), ended.key);
    EXPECT_EQ(reply["success"], true);
    EXPECT_EQ(Init(ended).errcode, codes::kSessionExpired);
    EXPECT_EQ(Post(paths::kLogout, LogoutBody(ended), ended.key, ended.token).errcode, codes::kSessionExpired);
    // Only that session: another of the same player goes on.
    EXPECT_EQ(Init(kept).errcode, codes::kSuccess);
}

// The previous login is the one before: what the game shows as the last visit.
TEST_F(SessionTest, ALoginRecordsTheOneBefore) {
    Session first = Login("seed-adult");
    const auto firstTime = game::LoginReply::ParseDateTime(first.reply["user"]["pretime"].get<std::string>());
    Advance(3600);
    Session second = Login("seed-adult");
    const auto secondPre = second.reply["user"]["pretime"].get<std::string>();
    EXPECT_NE(secondPre, first.reply["user"]["pretime"].get<std::string>());
    EXPECT_TRUE(firstTime);
    EXPECT_EQ(Open(Init(second), second.key)["user"]["pretime"], secondPre);
}

TEST_F(SessionTest, ARestartKeepsPlayersSessionsAndSignIns) {
    auto signedIn = SignIn("", "guest", "install-7");
    Session s = LoginWith(signedIn);
    Stop();
    Start(Config(false));
    EXPECT_EQ(Open(Init(s), s.key)["user"]["id"], s.player);
    // The secret outlived the restart: the earlier sign-in token still verifies.
    Session again = LoginWith(signedIn);
    EXPECT_EQ(again.player, s.player);
    EXPECT_EQ(SignIn("", "guest", "install-7").userId, signedIn.userId);
    EXPECT_EQ(Server().database().SchemaVersion(), server::Database::LatestVersion());
}

// The secret that signs the sign-in tokens is made once, readable by the server's user alone.
TEST_F(SessionTest, TheSecretIsMadeOnceAndKeptPrivate) {
    struct stat folder {}, secret {};
    ASSERT_EQ(::stat((dir_ / "data").c_str(), &folder), 0);
    ASSERT_EQ(::stat((dir_ / "data/secret").c_str(), &secret), 0);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
    const std::string first = ReadSecret();
    EXPECT_EQ(first.size(), 64u);
    Stop();
    ::chmod((dir_ / "data/secret").c_str(), 0644);
    {
        testing_support::ExpectLog warned(engine::LogLevel::Warning, "was readable by others");
        Start(Config(false));
    }
    EXPECT_EQ(ReadSecret(), first);
    ASSERT_EQ(::stat((dir_ / "data/secret").c_str(), &secret), 0);
    EXPECT_EQ(secret.st_mode & 0777, 0600u);
}

TEST_F(SessionTest, OneDataFolderServesOneServer) {
    std::string why;
    EXPECT_FALSE(server::GameServer::Open(Config(), why));
    EXPECT_NE(why.find("another joinery-server is already running"), std::string::npos) << why;
    EXPECT_EQ(Init(Login("seed-adult")).errcode, codes::kSuccess) << "the first one is untouched";
    Stop();
    auto second = server::GameServer::Open(Config(), why);
    EXPECT_TRUE(second) << why;
}

// The handlers run on the library's worker threads: logins and requests of several clients at
// once all get their own answers.
TEST_F(SessionTest, ClientsOnSeveralThreadsAreServedAtOnce) {
    constexpr int kClients = 6;
    constexpr int kRequests = 15;
    std::vector<Session> sessions;
    for (int i = 0; i < kClients; ++i) sessions.push_back(Login("", "guest", "install-" + std::to_string(i)));
    std::atomic<int> ok{0};
    std::vector<std::thread> threads;
    const int port = Server().port();
    for (int i = 0; i < kClients; ++i)
        threads.emplace_back([&, i] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            const Session& s = sessions[i];
            for (int r = 0; r < kRequests; ++r) {
                auto field = protocol::EncipherJson({{"uid", s.player}}, s.key);
                auto result = client.Post("/player/init", {{"token", s.token}}, httplib::Params{{"json", *field}});
                if (!result || result->get_header_value("errcode") != codes::kSuccess) continue;
                auto reply = protocol::DecipherJson(result->body, s.key);
                if (reply.ok() && reply.json["user"]["id"] == s.player) ++ok;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(ok, kClients * kRequests);
}

}  // namespace
}  // namespace server_test
