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
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "net/NetNames.h"
#include "protocol/PublisherServices.h"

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

// The game's own start-up on a build that fetches its server's address: the server information
// from the update host (the local server stands in for it on the local slot), then
// "setting/version" at the server it names, the logo, the menu scene and its sign-in.
TEST_F(ServerFlowTest, TheStartUpFindsItsServerAndItsVersionThenSignsIn) {
    ASSERT_TRUE(server_);
    game::BundleVersion build = game::BundleVersion::Instance();
    build.useDynamicUrl = true;
    // A slot address the server information must replace.
    build.serverUrls[static_cast<std::size_t>(game::ServerType::local)] = server_->BaseUrl() + "stale/";
    context->EmplaceService<game::BundleVersion>(build);
    ASSERT_EQ(game::GlobalMgr::Instance()->bundleVer, -1);
    game::RegisterStartUpScenes(context->scenes());
    ASSERT_TRUE(context->scenes().LoadScene(game::kLogoSceneName));
    ASSERT_TRUE(WaitFor([&] { return LineCount("[LoginStandIn] logged in as player") == 1; }, 20));
    EXPECT_TRUE(context->scenes().IsLoaded(game::kMenuSceneName));
    EXPECT_EQ(LineCount("[GetVersionConfig] Success!"), 1);
    EXPECT_EQ(NetMgr::ServerUrl(), server_->BaseUrl()) << "the server information named the server";
    EXPECT_EQ(game::GlobalMgr::Instance()->bundleVer, 0) << "the server's client version";
    EXPECT_EQ(UserData::Get().userId, 2);
    EXPECT_EQ(LineCount("[LoginReportProcess]"), 0) << "an adult sends no report";
}

// A minor's play is reported to the anti-addiction stand-in at login and logout; names are
// screened by the content-safety stand-in, whose signature and tokens are the build's constants.
TEST_F(ServerFlowTest, AMinorsReportsAndANameScreenedByThePublishersServices) {
    ASSERT_TRUE(server_);
    game::SdkDesktopConfig sdkConfig;
    sdkConfig.server = server_->BaseUrl();
    sdkConfig.account = "seed-minor";
    sdkConfig.ageGroup = game::SdkAgeGroup::minor;
    sdkConfig.answerDelay = 0;
    Configure(sdkConfig);
    ASSERT_TRUE(SignInAndLogIn().is_object());
    EXPECT_EQ(UserData::Get().userId, 3);
    EXPECT_NE(UserData::Get().adult, 1);

    net->LoginReport();
    ASSERT_TRUE(WaitFor([&] { return LineCount("[LoginReportProcess] 连接防沉迷服务器成功") == 1; }));
    EXPECT_NE(recorder->lines[LineIndex("[LoginReportProcess] 连接防沉迷服务器成功")].find("\"status\":0"), std::string::npos)
        << "the token verified";
    Step(2);
    EXPECT_FALSE(game::VUIMgr::Instance()->IsActive(game::kAntiAddictedPanelName)) << "a minor has play time today";

    net->LogoutReport();
    ASSERT_TRUE(WaitFor([&] { return LineCount("[LogoutReportProcess] 连接防沉迷登出服务器成功") == 1; }));
    EXPECT_NE(recorder->lines[LineIndex("[LogoutReportProcess] 连接防沉迷登出服务器成功")].find("\"status\":0"),
              std::string::npos);

    std::vector<int> results;
    game::Callback<int> done(asker, [&results](const int& r) { results.push_back(r); });
    net->CheckNickname("Tess", done);
    net->CheckContent("A scam of a joint", done);
    ASSERT_TRUE(WaitFor([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<int>{NetMgr::kSafetyPassed, NetMgr::kSafetyRejected}));
    ExpectNoLineHolds({UserData::Get().idCard, std::string(protocol::PublisherServiceSettings::kDefaultReportKey),
                       std::string(protocol::PublisherServiceSettings::kDefaultSafetySuffix)});
}

}  // namespace
}  // namespace startup_flow
