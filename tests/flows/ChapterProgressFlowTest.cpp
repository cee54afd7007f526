// An official level's finish reported to the local server as the carving page hands it to the
// menu's proxy: the level report and the chapter report go out, the file is written before the
// reply, and the reply's coins, chapters and stars are applied with the result page opening;
// a report held for a lost session is applied, and the page opens, when it is resent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/DataMgr.h"
#include "data/SaveData.h"
#include "flows/ServerFlowFixture.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "framework/screens/ScreenNames.h"
#include "carving/ToolProxy.h"
#include "engine/ui/Text.h"
#include "menu/MenuProxy.h"
#include "menu/UIWinPage.h"
#include "net/NetNames.h"

namespace startup_flow {
namespace {

using game::GameConfigs;
using game::GlobalData;
using game::GlobalMgr;
using game::MenuProxy;
using game::UserData;

// The official page's proxy as a finish leaves it, without a level behind it.
struct FinishedLevel : game::ToolProxy {
    void OnRegister() override {}
};

// The seeded adult "Ada" (player 2) has 300 coins, reached chapter 1 entry 3 of the main set and
// holds the stars 3, 3, 2, 1 on the stages 1 to 4.
class ChapterProgressFlowTest : public ServerFlowFixture {
protected:
    void LogInWithTheMenu() {
        ASSERT_TRUE(server_);
        ASSERT_TRUE(SignInAndLogIn().is_object());
        ASSERT_TRUE(GameConfigs::InitCraftConfig());
        menu = std::make_shared<MenuProxy>();
        context->facade().RegisterProxy(menu);
    }
    static game::CraftData& Main() { return UserData::Get().saveData.craftData[0]; }
    static int Stage(int level) { return GlobalData::Get().stageIdToId.at(level); }
    static int Stars(int level) { return Main().subTitleStar.at(static_cast<std::size_t>(Stage(level))); }
    static void Playing(int chapter, int entry) {
        UserData::Get().mapId = chapter;
        UserData::Get().subMapId = entry;
        GlobalMgr::Instance()->nowLevel =
            GameConfigs::Get().mainConfig.at(static_cast<std::size_t>(chapter)).configId.at(static_cast<std::size_t>(entry));
    }
    // What the carving page does once a finish of the current level is judged: a finish that
    // changed nothing since the proxy's registration opens the result page at once.
    void Finish(int stars) {
        menu->SaveTitleRate(GlobalMgr::Instance()->nowLevel, stars);
        if (stars > 0) menu->NextTitleIdx();
        if (menu->ProgressChanged()) {
            menu->SaveAllData(true);
        } else {
            game::VUIMgr::Instance()->Show(game::kWinPanelName, game::UIType::PopUp);
            menu->SaveAllData(false);
        }
    }
    // The official level's page state as the carving page leaves it for the result page.
    void LeaveFinishedLevel(bool won, int stars) {
        auto tool = std::make_shared<FinishedLevel>();
        tool->finishWin = won;
        tool->rateStar = stars;
        context->facade().RegisterProxy(tool);
    }
    // The label of the result page's coin item, once its reward step has run.
    std::string CoinItemText() {
        auto page = game::VUIMgr::Instance()->GetPanel<game::UIWinPage>(game::kWinPanelName);
        if (!page || !page->mapItemCg || !page->mapItemCg->gameObject().activeSelf()) return "<no coin item>";
        engine::Transform* num = page->mapItemCg->transform().Find("Num");
        auto text = num ? num->gameObject().GetComponent<engine::ui::Text>() : engine::Ref<engine::ui::Text>();
        return text ? text->text : "<no label>";
    }
    int BalanceOnServer() {
        engine::Json info = Await([&](game::NetMgr::ReplyCallback r) { net->RequestPlayerInfo(2, r); });
        return info.is_object() && info["data"].is_object() ? info["data"].value("coin", -1) : -1;
    }
    static bool WinPanelOpen() { return game::VUIMgr::Instance()->IsActive(game::kWinPanelName); }
    static std::optional<game::SaveData> Saved() { return game::DataMgr::Instance()->ReadGameData<game::SaveData>(); }

    std::shared_ptr<MenuProxy> menu;
};

// A better result in a level of the chapter reached: the stars rise and open the next entry; the
// server keeps its further place, gives 10 coins a new star, and the reply's values are applied.
TEST_F(ChapterProgressFlowTest, ALevelReportsReplyAppliesCoinsPlaceAndStarsAndOpensTheResultPage) {
    LogInWithTheMenu();
    ASSERT_EQ(Main().mainTitleIdx, 1);
    ASSERT_EQ(Main().subTitleIdx, 3);
    ASSERT_EQ(Stars(201), 1);
    ASSERT_EQ(UserData::Get().curCoin, 300);
    // This device is behind the server: it has chapter 1 open at its first entry only.
    Main().subTitleIdx = 0;
    Playing(1, 0);
    Finish(3);
    EXPECT_TRUE(menu->subLockFlag);
    const auto saved = Saved();
    ASSERT_TRUE(saved) << "written before the reply";
    EXPECT_EQ(saved->craftData[0].subTitleIdx, 1);
    EXPECT_FALSE(WinPanelOpen());

    ASSERT_TRUE(WaitFor([&] { return WinPanelOpen(); }));
    EXPECT_EQ(menu->getCost, 20);
    EXPECT_EQ(UserData::Get().curCoin, 320);
    EXPECT_EQ(Main().mainTitleIdx, 1) << "the server's place";
    EXPECT_EQ(Main().subTitleIdx, 3);
    EXPECT_EQ(Stars(201), 3);
    EXPECT_EQ(LineCount("获得代币:20"), 1);

    // The same result again: nothing rises, yet the raised flag makes it report; no coins.
    game::VUIMgr::Instance()->Close(game::kWinPanelName);
    menu->getCost = 0;
    Playing(1, 0);
    Finish(3);
    ASSERT_TRUE(WaitFor([&] { return WinPanelOpen(); }));
    EXPECT_EQ(menu->getCost, 0);
    EXPECT_EQ(UserData::Get().curCoin, 320);
    EXPECT_EQ(Stars(201), 3);

    // A lost finish of a level never won records nothing, yet reports (status 0): no stars.
    game::VUIMgr::Instance()->Close(game::kWinPanelName);
    Playing(1, 1);
    ASSERT_EQ(Stars(202), 0);
    Finish(0);
    ASSERT_TRUE(WaitFor([&] { return WinPanelOpen(); }));
    EXPECT_EQ(Stars(202), 0);
    EXPECT_EQ(UserData::Get().curCoin, 320);
    EXPECT_EQ(LineCount("\"status\":0"), 2) << "sent and answered";
}

// A fresh proxy and a result that changes nothing: no report; the file is written and the
// result page is open at once.
TEST_F(ChapterProgressFlowTest, AFinishThatChangesNothingOnlyWritesTheFile) {
    LogInWithTheMenu();
    LeaveFinishedLevel(true, 3);
    Playing(0, 0);
    Finish(3);  // level 101 holds three stars already
    EXPECT_FALSE(menu->ProgressChanged());
    ASSERT_TRUE(Saved());
    Step();
    EXPECT_TRUE(WinPanelOpen());
    Step(30);
    EXPECT_EQ(LineCount("[PassCraft]"), 0);
    EXPECT_EQ(UserData::Get().curCoin, 300);
}

// The result page of a reported finish shows the coins the server granted, and the balance the
// reply set is the one the server then reports.
TEST_F(ChapterProgressFlowTest, TheResultPageShowsTheCoinsOfTheReplyAndTheBalanceIsTheServers) {
    LogInWithTheMenu();
    LeaveFinishedLevel(true, 3);
    Main().subTitleIdx = 0;
    Playing(1, 0);
    Finish(3);
    EXPECT_FALSE(WinPanelOpen()) << "it opens from the reply";
    ASSERT_TRUE(WaitFor([&] { return WinPanelOpen(); }));
    EXPECT_EQ(LineCount("[PassCraft] <color=#00F8FB>Request to"), 1);
    RunFor(4.f);
    EXPECT_EQ(CoinItemText(), "+ 20");
    EXPECT_EQ(menu->getCost, 0) << "shown once";
    EXPECT_EQ(UserData::Get().curCoin, 320);
    EXPECT_EQ(BalanceOnServer(), UserData::Get().curCoin);
}

// The chapter-complete entry closing the first chapter goes out as the chapter report; the
// server, further on, answers its own place, which replaces the local one.
TEST_F(ChapterProgressFlowTest, AChapterReportsReplySetsTheServersPlace) {
    LogInWithTheMenu();
    auto& first = GameConfigs::Get().mainConfig.at(0).configId;
    first.push_back(199);
    GlobalData::Get().stageIdToId[199] = 50;
    const int closing = static_cast<int>(first.size()) - 1;  // the chapter-complete entry
    Main().mainTitleIdx = 0;
    Main().subTitleIdx = closing;
    Playing(0, closing);
    menu->NextTitleIdx();
    ASSERT_TRUE(menu->mainLockFlag);
    EXPECT_EQ(Main().mainTitleIdx, 1);
    EXPECT_EQ(Main().subTitleIdx, 0);
    menu->SaveAllData(menu->mainLockFlag);
    ASSERT_TRUE(WaitFor([&] { return LineCount("通关验证成功") == 1; }));
    EXPECT_EQ(LineCount("[UpdateChapterData] <color=#00F8FB>Request to http://127.0.0.1"), 1);
    EXPECT_EQ(Main().mainTitleIdx, 1);
    EXPECT_EQ(Main().subTitleIdx, 3);
    EXPECT_EQ(Stars(101), 3) << "no stars change";
    EXPECT_FALSE(WinPanelOpen());
    EXPECT_EQ(LineCount("[PassCraft]"), 0);
}

// The session ended before the report: the attempt fails and nothing of the reply is applied;
// after the new login the held report is resent and its reply is applied then.
TEST_F(ChapterProgressFlowTest, AHeldLevelReportIsAppliedWhenResentAfterTheReLogin) {
    LogInWithTheMenu();
    UserData::Get().myToken = "0123456789abcdef0123456789abcdef";
    Playing(2, 0);
    {
        testing_support::ExpectLog refused(engine::LogLevel::Error, "errcode: 0004");
        Finish(2);
        ASSERT_TRUE(WaitFor([&] { return game::VUIMgr::Instance()->IsActive(game::kLoginPanelName); }));
    }
    ASSERT_EQ(net->caches.size(), 1u);
    EXPECT_FALSE(WinPanelOpen());
    EXPECT_EQ(UserData::Get().curCoin, 300);
    EXPECT_EQ(Stars(301), 2);
    const auto saved = Saved();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->craftData[0].subTitleStar.at(static_cast<std::size_t>(Stage(301))), 2);

    // The new login's reply brings the server's stars, which lack this result until the report
    // is resent.
    ASSERT_TRUE(SignInAndLogIn().is_object());
    ASSERT_TRUE(WaitFor([&] { return WinPanelOpen(); }));
    EXPECT_TRUE(net->caches.empty());
    EXPECT_EQ(menu->getCost, 20);
    EXPECT_EQ(UserData::Get().curCoin, 320);
    EXPECT_EQ(Stars(301), 2);
}

}  // namespace
}  // namespace startup_flow
