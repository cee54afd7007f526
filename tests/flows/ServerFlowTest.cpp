// The game against its local server over real HTTP on 127.0.0.1: a server started in-process for
// each test (a free port, a temporary data folder, the seeded world), the game's own HTTP client on
// libcurl, the desktop SDK signing in through the server's publisher sign-in. The session's whole
// course: sign-in, login, the session key, a request enciphered under it, logout, and a re-login
// that resends what failed meanwhile.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "account/PlayerInfoProxy.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/mvc/Facade.h"
#include "framework/config/BundleVersion.h"
#include "framework/util/UtilCipher.h"
#include "net/NetMgr.h"
#include "net/SdkFixture.h"
#include "net/ThirdPartySDK.h"
#include "protocol/ProtocolSettings.h"
#include "server/GameServer.h"
#include "support/LogCapture.h"

namespace startup_flow {
namespace {

using engine::Json;
using game::GlobalData;
using game::LoginState;
using game::NetMgr;
using game::ThirdPartySDK;
using game::UserData;

class ServerFlowTest : public SdkFixture {
protected:
    ServerFlowTest() {
        server::ServerConfig config;
        config.port = 0;
        config.dataDir = temp.path() / "server";
        config.seed = true;
        std::string why;
        server_ = server::GameServer::Open(std::move(config), why);
        if (!server_ || !server_->Start(why)) {
            ADD_FAILURE() << "the local server did not start: " << why;
            return;
        }
        InstallTexts();
        EXPECT_TRUE(game::GameConfigs::InitNormalConfig());
        game::BundleVersion build;
        build.curServerUrl = game::ServerType::local;
        build.serverUrls[static_cast<std::size_t>(game::ServerType::local)] = server_->BaseUrl();
        context->EmplaceService<game::BundleVersion>(build);
        game::SdkDesktopConfig sdkConfig;
        sdkConfig.server = server_->BaseUrl();
        sdkConfig.account = "seed-adult";
        sdkConfig.ageGroup = game::SdkAgeGroup::adult;
        sdkConfig.answerDelay = 0;
        Configure(sdkConfig);
        net = NetMgr::Instance();
        proxy = std::make_shared<game::PlayerInfoProxy>();
        context->facade().RegisterProxy(proxy);
        asker = engine::GameObject::Create("Asker");
    }
    // The client's connections close before the server stops.
    ~ServerFlowTest() override {
        context.reset();
        server_.reset();
    }

    NetMgr::ReplyCallback Recorder(std::vector<Json>& into) {
        return NetMgr::ReplyCallback(asker, [&into](const Json& reply) { into.push_back(reply); });
    }

    // What the login screen does: the SDK sign-in, the save record, the fixed key, "user/login",
    // the reply applied.
    Json SignInAndLogIn() {
        auto signedIn = std::make_shared<std::optional<bool>>();
        ThirdPartySDK::SignIn(game::Callback<bool>(asker, [signedIn](const bool& ok) { *signedIn = ok; }));
        EXPECT_TRUE(WaitFor([&] { return signedIn->has_value(); })) << "the SDK answered";
        EXPECT_EQ(*signedIn, true);
        UserData::InitSaveData();
        EXPECT_TRUE(GlobalData::Get().SetAesKey(game::Util::FixedRequestKey()));
        std::vector<Json> login;
        net->LoginByCorvane(Recorder(login));
        EXPECT_TRUE(WaitFor([&] { return !login.empty(); }));
        if (login.empty() || login[0].is_null()) {
            ADD_FAILURE() << "the login was not answered";
            return nullptr;
        }
        proxy->SetDataByLoginData(login[0]);
        return login[0];
    }

    // No log line holds any of `secrets`.
    void ExpectNoLineHolds(const std::vector<std::string>& secrets) const {
        for (const std::string& line : recorder->lines)
            for (const std::string& secret : secrets) {
                if (!secret.empty()) {
                    EXPECT_EQ(line.find(secret), std::string::npos) << "a log line holds a secret: " << line;
                }
            }
    }

    std::unique_ptr<server::GameServer> server_;
    NetMgr* net = nullptr;
    std::shared_ptr<game::PlayerInfoProxy> proxy;
    engine::Ref<engine::GameObject> asker;
};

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
