// The game against its local server (ServerFlowFixture.h) beyond the session: the start-up's
// version flow on a build that fetches its server's address, and the publisher's services that the
// local server stands in for (the anti-addiction reports, the content-safety check), and the
// level-gone code.
#include <string>
#include <vector>

#include "flows/ServerFlowFixture.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/StartUpTypes.h"
#include "net/NetNames.h"
#include "protocol/PublisherServices.h"

namespace startup_flow {
namespace {

using engine::Json;
using game::NetMgr;
using game::UserData;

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
    ASSERT_TRUE(WaitFor([&] { return context->scenes().IsLoaded(game::kMenuSceneName); }, 20));
    // Without a save file the menu opens the login panel at the player's first tap on its cover.
    game::VUIMgr::Instance()->Show(game::kLoginPanelName, game::UIType::Normal);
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
    SignInAs("seed-minor", game::SdkAgeGroup::minor);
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

// A level that no longer exists: its start is answered, "success" false, under the level-gone code,
// which the community's screens read to say the level is gone; nothing is held or shown.
TEST_F(ServerFlowTest, StartingALevelThatIsGoneIsAnsweredUnderTheLevelGoneCode) {
    ASSERT_TRUE(server_);
    ASSERT_TRUE(SignInAndLogIn().is_object());
    const Json reply = Await([&](NetMgr::ReplyCallback done) { net->ChallengeLevel(987654, std::move(done)); });
    ASSERT_TRUE(reply.is_object());
    EXPECT_EQ(reply["success"], false);
    EXPECT_EQ(net->errcode, "0008");
    EXPECT_TRUE(net->caches.empty());
    EXPECT_FALSE(game::VUIMgr::Instance()->IsActive("UIPointPanel"));
}

}  // namespace
}  // namespace startup_flow
