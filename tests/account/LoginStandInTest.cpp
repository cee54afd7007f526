// The menu scene's automatic first login, until the login panel exists: only against the local
// server, after the SDK is ready; the SDK sign-in, "user/login" under the fixed key, the reply
// applied and the session's chain started.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "account/LoginStandIn.h"
#include "account/PlayerInfoProxy.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/mvc/Facade.h"
#include "net/NetFixture.h"
#include "net/ThirdPartySDK.h"
#include "protocol/Endpoints.h"

namespace startup_flow {
namespace {

using engine::Json;
using game::LoginState;
using game::UserData;
namespace paths = protocol::paths;

const std::string kLocal = "http://127.0.0.1:8090/";

class LoginStandInTest : public NetFixture {
protected:
    void Begin(game::ServerType slot) {
        game::BundleVersion build = Build(kBase);
        build.serverUrls[static_cast<std::size_t>(game::ServerType::local)] = kLocal;
        build.curServerUrl = slot;
        Restart(build);
        EXPECT_TRUE(game::GameConfigs::InitNormalConfig());
        context->facade().RegisterProxy(std::make_shared<game::PlayerInfoProxy>());
        SetState(LoginState::wait);
        ASSERT_TRUE(game::GlobalData::Get().SetAesKey(kSessionKey));  // a key left from before
        engine::GameObject::Create("LoginStandIn")->AddComponent<game::LoginStandIn>();
    }
};

TEST_F(LoginStandInTest, AgainstTheLocalServerItSignsInAndLogsInOnceTheSdkIsReady) {
    Begin(game::ServerType::local);
    fake->Script(kLocal + std::string(paths::kLogin),
                 Ok({{"success", true}, {"data", {{"token", "t-1"}, {"key", "Sess10nKey-00001"}, {"cver", 1}}},
                     {"user", {{"id", 1000}}}}));
    // As the local server answers a path it does not serve yet.
    fake->Script(kLocal + std::string(paths::kChannel), Reply("0009"));
    RunFor(1.0);
    EXPECT_TRUE(fake->requests().empty()) << "the SDK has not said it is ready";

    game::ThirdPartySDK::Init();
    {
        testing_support::ExpectLog refused(engine::LogLevel::Error, "errcode: 0009");
        RunFor(2.0);
    }
    auto logins = fake->RequestsTo(kLocal + std::string(paths::kLogin));
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(SentBody(logins[0])["userId"], "desktop-tester") << "the SDK's account, under the fixed key";
    EXPECT_EQ(State(), LoginState::success);
    EXPECT_EQ(UserData::Get().userId, 1000);
    EXPECT_EQ(game::GlobalData::Get().aesKey(), "Sess10nKey-00001");
    EXPECT_EQ(fake->RequestsTo(kLocal + std::string(paths::kChannel)).size(), 1u) << "the session's chain goes on";
}

TEST_F(LoginStandInTest, AnotherSlotIsLeftAlone) {
    Begin(game::ServerType::corvane);
    game::ThirdPartySDK::Init();
    RunFor(2.0);
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_EQ(LineCount("[ThirdPartySDK] SignIn"), 0);
    EXPECT_EQ(State(), LoginState::wait);
}

}  // namespace
}  // namespace startup_flow
