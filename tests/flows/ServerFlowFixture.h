#pragma once
// The game against its local server over real HTTP on 127.0.0.1: a server started in-process for
// each test (a free port, a temporary data folder, the seeded world), the game's own HTTP client on
// libcurl, the desktop SDK signing in through the server's publisher sign-in as the seeded adult,
// the player's proxy registered, and a caller whose callbacks are recorded.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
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
#include "server/GameServer.h"
#include "support/LogCapture.h"

namespace startup_flow {

class ServerFlowFixture : public SdkFixture {
protected:
    ServerFlowFixture() {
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
        SignInAs("seed-adult", game::SdkAgeGroup::adult);
        net = game::NetMgr::Instance();
        proxy = std::make_shared<game::PlayerInfoProxy>();
        context->facade().RegisterProxy(proxy);
        asker = engine::GameObject::Create("Asker");
    }
    // The desktop SDK signs in to the server's publisher sign-in as this seeded account.
    void SignInAs(std::string account, game::SdkAgeGroup group) {
        game::SdkDesktopConfig sdkConfig;
        sdkConfig.server = server_->BaseUrl();
        sdkConfig.account = std::move(account);
        sdkConfig.ageGroup = group;
        sdkConfig.answerDelay = 0;
        Configure(sdkConfig);
    }
    // The client's connections close before the server stops.
    ~ServerFlowFixture() override {
        context.reset();
        server_.reset();
    }

    game::NetMgr::ReplyCallback Recorder(std::vector<engine::Json>& into) {
        return game::NetMgr::ReplyCallback(asker, [&into](const engine::Json& reply) { into.push_back(reply); });
    }

    // What the login screen does: the SDK sign-in, the save record, the fixed key, "user/login",
    // the reply applied.
    engine::Json SignInAndLogIn() {
        auto signedIn = std::make_shared<std::optional<bool>>();
        game::ThirdPartySDK::SignIn(game::Callback<bool>(asker, [signedIn](const bool& ok) { *signedIn = ok; }));
        EXPECT_TRUE(WaitFor([&] { return signedIn->has_value(); })) << "the SDK answered";
        EXPECT_EQ(*signedIn, true);
        game::UserData::InitSaveData();
        EXPECT_TRUE(game::GlobalData::Get().SetAesKey(game::Util::FixedRequestKey()));
        std::vector<engine::Json> login;
        net->LoginByCorvane(Recorder(login));
        EXPECT_TRUE(WaitFor([&] { return !login.empty(); }));
        if (login.empty() || login[0].is_null()) {
            ADD_FAILURE() << "the login was not answered";
            return nullptr;
        }
        proxy->SetDataByLoginData(login[0]);
        return login[0];
    }

    // Sends one request through `send` and waits for its first reply (null: a failed attempt, or
    // none came).
    engine::Json Await(const std::function<void(game::NetMgr::ReplyCallback)>& send) {
        std::vector<engine::Json> got;
        send(Recorder(got));
        if (!WaitFor([&] { return !got.empty(); })) {
            ADD_FAILURE() << "no reply came";
            return nullptr;
        }
        return got[0];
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
    game::NetMgr* net = nullptr;
    std::shared_ptr<game::PlayerInfoProxy> proxy;
    engine::Ref<engine::GameObject> asker;
};

// The flows' own fixture, shared by every file of them (one fixture class per test suite).
class ServerFlowTest : public ServerFlowFixture {};

}  // namespace startup_flow
