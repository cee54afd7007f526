// The game against its local server (ServerFlowFixture.h). The session's whole course: sign-in,
// login, the session key, a request enciphered under it, logout, and a re-login that resends what
// failed meanwhile.
#include <string>
#include <vector>

#include "flows/ServerFlowFixture.h"
#include "protocol/ProtocolSettings.h"

namespace startup_flow {
namespace {

using engine::Json;
using game::GlobalData;
using game::LoginState;
using game::NetMgr;
using game::ThirdPartySDK;
using game::UserData;

TEST_F(ServerFlowTest, SignInLoginARequestUnderTheSessionKeyAndLogout) {
    ASSERT_TRUE(server_);
    const Json reply = SignInAndLogIn();
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["success"], true);
    const std::string sdkToken = UserData::Corvane::Get().token;
    EXPECT_FALSE(sdkToken.empty()) << "signed in by the server's stand-in, not the canned answer";
    EXPECT_GE(LineCount("[SdkServerSignIn] Answer from " + server_->BaseUrl() + "publisher/signin"), 1);

    // The session: its key replaces the fixed one, its token goes into every later request.
    const std::string sessionKey = reply["data"]["key"];
    const std::string sessionToken = reply["data"]["token"];
    EXPECT_EQ(UserData::Get().curLoginStatus, LoginState::success);
    EXPECT_EQ(GlobalData::Get().aesKey(), sessionKey);
    EXPECT_NE(sessionKey, std::string(protocol::ProtocolSettings::kDefaultRequestKey));
    EXPECT_EQ(UserData::Get().myToken, sessionToken);
    EXPECT_EQ(UserData::Get().userId, 2);
    EXPECT_EQ(UserData::Get().userName, "Ada");

    // "player/init" goes enciphered under the session key; the server answers under it.
    std::vector<Json> init;
    net->InitPlayerInfo(Recorder(init));
    ASSERT_TRUE(WaitFor([&] { return !init.empty(); }));
    ASSERT_TRUE(init[0].is_object());
    EXPECT_EQ(init[0]["success"], true);
    EXPECT_EQ(init[0]["user"]["id"], 2);
    proxy->GetPlayerInit();
    ASSERT_TRUE(WaitFor([&] { return LineCount("[InitPlayerInfo] <color=#EBFF4A>Response from") >= 2; }));
    EXPECT_EQ(UserData::Get().curPublish, 0);
    // The session's chain goes on from the init to the achievement list; its reply is awaited, so
    // the logout below does not race it.
    ASSERT_TRUE(WaitFor([&] { return LineCount("[RequestAchievement] <color=#EBFF4A>Response from") >= 1; }));

    // Logout ends the session on the server and signs out of the SDK.
    net->Logout();
    ASSERT_TRUE(WaitFor([&] { return LineCount("SignOutCorvane") == 1; }));
    EXPECT_GE(LineCount("[Logout] <color=#EBFF4A>Response from"), 1);
    std::vector<Json> after;
    {
        testing_support::ExpectLog refused(engine::LogLevel::Error, "errcode: 0004");
        net->InitPlayerInfo(Recorder(after));
        ASSERT_TRUE(WaitFor([&] { return !after.empty(); }));
    }
    EXPECT_TRUE(after[0].is_null()) << "the old session is gone";
    EXPECT_EQ(UserData::Get().curLoginStatus, LoginState::relogin);
    EXPECT_EQ(net->caches.size(), 1u);

    ExpectNoLineHolds({sessionKey, sessionToken, sdkToken, std::string(protocol::ProtocolSettings::kDefaultRequestKey)});
}

// A request that fails because the session ended is held; once the player has logged in again it
// is resent, under the new session's key, and its callback gets the reply.
TEST_F(ServerFlowTest, ARequestHeldForALostSessionIsResentAfterTheReLogin) {
    ASSERT_TRUE(server_);
    ASSERT_TRUE(SignInAndLogIn().is_object());
    const std::string firstKey = GlobalData::Get().aesKey();
    // The session expires on the server: the token the game holds names none any more.
    UserData::Get().myToken = "0123456789abcdef0123456789abcdef";
    std::vector<Json> init;
    {
        testing_support::ExpectLog refused(engine::LogLevel::Error, "errcode: 0004");
        net->InitPlayerInfo(Recorder(init));
        ASSERT_TRUE(WaitFor([&] { return !init.empty(); }));
    }
    EXPECT_TRUE(init[0].is_null());
    ASSERT_EQ(net->caches.size(), 1u);
    ASSERT_TRUE(WaitFor([&] { return game::VUIMgr::Instance()->IsActive(game::kLoginPanelName); }))
        << "the login screen is asked for";

    // The login screen's work, again: the same account.
    ASSERT_TRUE(SignInAndLogIn().is_object());
    EXPECT_NE(GlobalData::Get().aesKey(), firstKey);
    ASSERT_TRUE(WaitFor([&] { return init.size() == 2; }));
    ASSERT_TRUE(init[1].is_object());
    EXPECT_EQ(init[1]["user"]["id"], 2);
    EXPECT_TRUE(net->caches.empty());
}

}  // namespace
}  // namespace startup_flow
