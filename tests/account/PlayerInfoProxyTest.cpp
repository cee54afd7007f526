// The player's proxy's half of the login: the login reply applied, the channel table (stored or
// asked for), "player/init" and its reply, and the update check; on the scripted transport.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/AccountNames.h"
#include "account/PlayerInfoProxy.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/app/Provided.h"
#include "engine/mvc/Facade.h"
#include "engine/ui/CanvasGroup.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "net/NetNames.h"
#include "support/LogCapture.h"
#include "net/NetFixture.h"
#include "protocol/Endpoints.h"

namespace startup_flow {
namespace {

using engine::Json;
using game::GlobalData;
using game::LoginState;
using game::PlayerInfoProxy;
using game::UserData;
namespace paths = protocol::paths;

constexpr double kAttempt = 0.25;

class PlayerInfoProxyTest : public NetFixture {
protected:
    PlayerInfoProxyTest() {
        EXPECT_TRUE(game::GameConfigs::InitNormalConfig());  // the template table the login reply is read against
        UserData::InitSaveData();
        proxy = std::make_shared<PlayerInfoProxy>();
        context->facade().RegisterProxy(proxy);
        SetState(LoginState::wait);
        fake->Script(Url(paths::kGetAchievement), Ok({{"success", true}, {"data", Json::array()}}, kSessionKey));
    }

    // A login reply of the session (the session key, the player, the channel table's version).
    static Json LoginReply(int cver = 3) {
        return {{"success", true},
                {"data", {{"token", "session-token-2"}, {"key", kSessionKey}, {"cver", cver}}},
                {"user", {{"id", 1000}, {"name", "Joiner1000"}, {"coin", 40}}},
                {"global", {{"4", 6}, {"21", 9}}}};
    }
    void LoggedIn(int cver = 3) {
        proxy->SetDataByLoginData(LoginReply(cver));
        ASSERT_EQ(State(), LoginState::success);
    }

    std::shared_ptr<PlayerInfoProxy> proxy;
};

TEST_F(PlayerInfoProxyTest, TheLoginReplyGoesToBothRecordsOrToNeither) {
    proxy->SetDataByLoginData(LoginReply());
    EXPECT_EQ(State(), LoginState::success);
    EXPECT_EQ(GlobalData::Get().aesKey(), kSessionKey);
    EXPECT_EQ(UserData::Get().myToken, "session-token-2");
    EXPECT_EQ(UserData::Get().userId, 1000);
    EXPECT_EQ(UserData::Get().curCoin, 40);

    // A reply the session record refuses (a key no request could use) leaves the player as well.
    Json bad = LoginReply();
    bad["data"]["key"] = "short";
    bad["user"]["coin"] = 99;
    SetState(LoginState::relogin);
    testing_support::ExpectLog refused(engine::LogLevel::Error, "GlobalData.SetLoginData");
    proxy->SetDataByLoginData(bad);
    EXPECT_EQ(State(), LoginState::relogin);
    EXPECT_EQ(UserData::Get().curCoin, 40);
    EXPECT_EQ(GlobalData::Get().aesKey(), kSessionKey);
}

// The stored channel table is used while its version is the server's: no "player/channel", and the
// chain goes on with "player/init", whose reply sets today's publishes and the daily limits.
TEST_F(PlayerInfoProxyTest, AStoredChannelTableOfTheServersVersionIsUsedAndInitFollows) {
    LoggedIn(3);
    UserData::Get().saveData.channelVer = 3;
    UserData::Get().saveData.channelData = R"({"desktop":{"share":1}})";
    fake->Script(Url(paths::kPlayerInit),
                 Ok({{"success", true}, {"pubnum", 2}, {"global", {{"4", 8}, {"21", 11}}}}, kSessionKey));
    proxy->RequestChannelConfig();
    RunFor(kAttempt);
    EXPECT_EQ(SentTo(paths::kChannel), 0u);
    EXPECT_EQ(game::GameConfigs::Get().channelConfig, (Json{{"desktop", {{"share", 1}}}}));
    ASSERT_EQ(SentTo(paths::kPlayerInit), 1u);
    EXPECT_EQ(SentBody(fake->RequestsTo(Url(paths::kPlayerInit))[0], kSessionKey), (Json{{"uid", 1000}}));
    const UserData& user = UserData::Get();
    EXPECT_EQ(user.curPublish, 2);
    EXPECT_EQ(user.maxPublish, 8);
    EXPECT_EQ(user.maxReward, 11);
    EXPECT_EQ(GlobalData::Get().loginData.global, (Json{{"4", 8}, {"21", 11}}));
    EXPECT_EQ(GlobalData::Get().loginData.user["name"], "Joiner1000") << "parts the reply lacks stay";
}

TEST_F(PlayerInfoProxyTest, AnotherVersionAsksTheServerAndKeepsItsTableInTheSaveRecord) {
    LoggedIn(4);
    UserData::Get().saveData.channelVer = 3;
    UserData::Get().saveData.channelData = R"({"old":1})";
    fake->Script(Url(paths::kChannel), Ok({{"success", true}, {"data", {{"desktop", {{"share", 0}}}}}}, kSessionKey));
    fake->Script(Url(paths::kPlayerInit), Ok({{"success", true}}, kSessionKey));
    proxy->RequestChannelConfig();
    RunFor(2 * kAttempt);
    ASSERT_EQ(SentTo(paths::kChannel), 1u);
    const game::SaveData& save = UserData::Get().saveData;
    EXPECT_EQ(save.channelVer, 4);
    EXPECT_EQ(save.channelData, R"({"desktop":{"share":0}})");
    EXPECT_EQ(game::GameConfigs::Get().channelConfig, (Json{{"desktop", {{"share", 0}}}}));
    EXPECT_EQ(SentTo(paths::kPlayerInit), 1u);
    // Absent keys give 0.
    EXPECT_EQ(UserData::Get().curPublish, 0);
    EXPECT_EQ(UserData::Get().maxPublish, 6) << "the login's switch, which the init reply did not replace";

    // The record written is the one read at the next start.
    UserData::InitSaveData();
    EXPECT_EQ(UserData::Get().saveData.channelVer, 4);
}

// The login ends with the achievement list: the first login of a run (or of a reset) is told apart,
// every login is complete, and the login panel closes.
class LoginEndListener : public engine::mvc::Mediator {
public:
    explicit LoginEndListener(std::vector<std::string>& heard) : Mediator("TestLoginEndListener", {}), heard_(heard) {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {std::string(game::kLoginSuccessNotification), std::string(game::kLoginCompleteNotification),
                std::string(game::kTapToNextNotification)};
    }
    void HandleNotification(const engine::mvc::Notification& n) override { heard_.push_back(n.name); }

private:
    std::vector<std::string>& heard_;
};

TEST_F(PlayerInfoProxyTest, TheAchievementListEndsTheLoginAndTheServerTimeLetsPlayBegin) {
    std::vector<std::string> ends;
    context->facade().RegisterMediator(std::make_shared<LoginEndListener>(ends));
    fake->Script(Url(paths::kPlayerInit), Ok({{"success", true}}, kSessionKey));
    game::VUIMgr::Instance()->Show(game::kLoginPanelName, game::UIType::Normal);
    LoggedIn(3);
    UserData::Get().saveData.channelVer = 3;
    UserData::Get().saveData.channelData = R"({"desktop":{"share":1}})";
    proxy->RequestChannelConfig();
    RunFor(3 * kAttempt);
    ASSERT_EQ(SentTo(paths::kGetAchievement), 1u) << "the chain's last request";
    EXPECT_EQ(ends, (std::vector<std::string>{"LOGIN_SUCCESS", "LOGIN_COMPLETE"})) << "the first login of the run";
    EXPECT_FALSE(LoginPanelOpen());

    // A login after another: complete, not the first.
    ends.clear();
    LoggedIn(3);
    proxy->RequestChannelConfig();
    RunFor(3 * kAttempt);
    EXPECT_EQ(ends, (std::vector<std::string>{"LOGIN_COMPLETE"}));

    // The server time: with `login` play begins, without it nothing is said; no answer says nothing.
    ends.clear();
    fake->Script(Url(paths::kServerTime), Ok({{"success", true}, {"time", 1700000000}}, kSessionKey));
    auto* read = engine::Provided<game::IServerTimeRead>();
    ASSERT_EQ(read, static_cast<game::IServerTimeRead*>(proxy.get())) << "the proxy provides the read";
    read->GetServerTimeC2S(false);
    RunFor(2 * kAttempt);
    EXPECT_TRUE(ends.empty());
    read->GetServerTimeC2S(true);
    RunFor(2 * kAttempt);
    EXPECT_EQ(ends, (std::vector<std::string>{"TapToNext"}));
    context->facade().RemoveProxy(proxy->ProxyName());
    EXPECT_EQ(engine::Provided<game::IServerTimeRead>(), nullptr) << "withdrawn with the proxy";
}

TEST_F(PlayerInfoProxyTest, ChannelTableFailuresStopTheChain) {
    struct Case {
        const char* label;
        int storedVer;
        std::string stored;
        FakeHttpAnswer answer;
        const char* error;
    };
    const Case cases[] = {
        {"refused", 3, "{}", Ok({{"success", false}}, kSessionKey), "渠道配置表获取错误"},
        {"a stored copy that does not parse is asked for again", 4, "{broken", Ok({{"success", false}}, kSessionKey),
         "渠道配置表获取错误"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Restart(Build(kBase));
        game::GameConfigs::InitNormalConfig();
        proxy = std::make_shared<PlayerInfoProxy>();
        context->facade().RegisterProxy(proxy);
        LoggedIn(4);
        UserData::Get().saveData.channelVer = c.storedVer;
        UserData::Get().saveData.channelData = c.stored;
        fake->Script(Url(paths::kChannel), c.answer);
        {
            testing_support::ExpectLog failed(engine::LogLevel::Error, c.error);
            std::optional<testing_support::ExpectLog> unreadable;
            if (c.storedVer == 4) unreadable.emplace(engine::LogLevel::Warning, "does not parse");
            proxy->RequestChannelConfig();
            RunFor(2 * kAttempt);
        }
        EXPECT_EQ(SentTo(paths::kChannel), 1u);
        EXPECT_EQ(SentTo(paths::kPlayerInit), 0u);
        EXPECT_EQ(UserData::Get().saveData.channelData, c.stored) << "the stored copy stays";
    }
}

// A client older than the server's fades the update page in (input on once it is shown); an open
// page is left as it is; a current client opens nothing.
TEST_F(PlayerInfoProxyTest, AnOlderClientFadesTheUpdatePageIn) {
    auto* ui = game::VUIMgr::Instance();
    game::GlobalMgr::Instance()->bundleVer = game::BundleVersion::Instance().version;
    proxy->NeedClientUpdate();
    EXPECT_FALSE(ui->IsActive(game::kUpdatePanelName));

    game::GlobalMgr::Instance()->bundleVer = game::BundleVersion::Instance().version + 1;
    proxy->NeedClientUpdate();
    ASSERT_TRUE(ui->IsActive(game::kUpdatePanelName));
    auto group = ui->GetPanel<engine::ui::CanvasGroup>(game::kUpdatePanelName);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->alpha, 0.f);
    EXPECT_FALSE(group->blocksRaycasts);
    RunFor(0.5);
    EXPECT_GT(group->alpha, 0.f);
    EXPECT_LT(group->alpha, 1.f) << "fading over a second";
    EXPECT_FALSE(group->blocksRaycasts);
    RunFor(0.6);
    EXPECT_EQ(group->alpha, 1.f);
    EXPECT_TRUE(group->blocksRaycasts);

    proxy->NeedClientUpdate();
    EXPECT_EQ(group->alpha, 1.f) << "the open page is not faded again";
    EXPECT_TRUE(group->blocksRaycasts);
}

// A reply on its way when the proxy goes (the back-to-top reset removes it) is dropped.
TEST_F(PlayerInfoProxyTest, RepliesAfterTheProxyWasRemovedAreDropped) {
    LoggedIn();
    UserData::Get().curPublish = 5;
    fake->Script(Url(paths::kPlayerInit), Ok({{"success", true}, {"pubnum", 1}}, kSessionKey).After(0.3));
    proxy->GetPlayerInit();
    context->facade().RemoveProxy(game::kPlayerInfoProxyName);
    RunFor(1.0);
    EXPECT_EQ(SentTo(paths::kPlayerInit), 1u);
    EXPECT_EQ(UserData::Get().curPublish, 5);
}

}  // namespace
}  // namespace startup_flow
