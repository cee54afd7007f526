// The road of an official level against the local server, by taps on the screen: the title pages,
// Crafting, a chapter of the chapter list, a level cell of its map, the level carved by the
// scripted solver and finished, the result page's way back, and what the menu then plays: the map
// rebuilt with the next level open, or at a chapter's end the chapter list with the next chapter's
// unlock; a chapter whose only entry left is its chapter-complete entry completes by itself.
#include <gtest/gtest.h>

#include <string>

#include "carving/CarvingNames.h"
#include "carving/CarvingTypes.h"
#include "carving/ToolPageMediator.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "engine/scene/SceneManager.h"
#include "flows/MenuFlowFixture.h"
#include "framework/screens/LoadMgr.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuProxy.h"
#include "menu/MenuScenes.h"
#include "menu/DLCellView.h"
#include "menu/SubCellView.h"
#include "menu/UIWinPage.h"
#include "server/Database.h"
#include "support/PlanCarving.h"

namespace startup_flow {
namespace {

using game::UserData;

class MenuRoadFlowTest : public MenuFlowFixture {
protected:
    MenuRoadFlowTest() {
        game::RegisterCarvingScenes(context->scenes());
        game::RegisterMenuScenes(context->scenes());
    }

    // The seeded adult's place and stars on the server: "013" is chapter index 1, entry 3; each
    // star digit is the stars of a stage plus one.
    void SeedProgress(const std::string& section, const std::string& stars) {
        const std::string stage = "[[1,\"" + section + "\",\"\",\"" + stars + "\"],[1,\"000\",\"\",\"\"]]";
        server_->database().Write([&](server::Connection& db) {
            db.Prepare("UPDATE players SET stage = ? WHERE id = 2", stage).Run();
        });
    }

    // From the logo to the chapter list of the set saved by an earlier run.
    void OpenChapterList(int dlcType = 0) {
        if (dlcType == 0) {
            LeaveASaveFile();
            StartGame();
            ASSERT_TRUE(WaitFor([&] { return SignedIn(); }, 20));
            RunFor(kOpening + 1.f);
            TapCover();
            ASSERT_TRUE(WaitFor([&] { return TitlePagesOpen(); }, 20));
        } else {
            server_->database().Write([](server::Connection& db) {
                db.Exec("INSERT OR REPLACE INTO switches (name, value) VALUES ('14', 1)");
            });
            OpenTitlePagesWithASavedExpansion();
            if (HasFatalFailure()) return;
        }
        RunFor(1.5f);
        auto page = Page();
        ASSERT_TRUE(page && page->btn_enter);
        Tap(page->btn_enter->transform());
        // The first entry of a save shows the whole chapter wall once (about 18.5 s).
        ASSERT_TRUE(WaitFor([&] { return Proxy().menuState == game::MenuProxy::MenuStateEnum::SubTitle; }, 30))
            << "the chapter list took over";
        RunFor(0.5f);
    }
    game::MenuProxy& Proxy() { return *Mediator()->proxy(); }
    engine::Transform* ListObject(const std::string& path) {
        auto page = Page();
        engine::Transform* container = page && page->scroller ? &page->scroller->container()->transform() : nullptr;
        return container ? container->Find(path) : nullptr;
    }
    engine::Transform* StripCell(int level) {
        auto page = Page();
        if (!page || !page->subScroller || !page->subScroller->content) return nullptr;
        return page->subScroller->content->transform().Find(std::to_string(level));
    }
    // Taps the chapter of that index on the chapter list (three a column after the front border)
    // and waits for its map.
    void OpenMap(int chapter) {
        engine::Transform* item = ListObject(std::to_string(chapter / 3) + "/" + std::to_string(chapter % 3));
        ASSERT_NE(item, nullptr) << "chapter " << chapter << " is on the list";
        Tap(*item);
        ASSERT_TRUE(WaitFor([&] { return Proxy().menuState == game::MenuProxy::MenuStateEnum::TitleMap; }, 5));
        RunFor(3.5f);  // the slide-in of the level cells
    }
    // Taps a level cell of the map and waits for the level's page to be built.
    std::shared_ptr<game::ToolPageMediator> StartLevel(int level) {
        engine::Transform* cell = StripCell(level);
        EXPECT_NE(cell, nullptr) << "level " << level << " is on the strip";
        if (!cell) return nullptr;
        Tap(*cell);
        return BuiltLevel();
    }
    // Carves plan 0, presses finish, and takes the result page's way back to the menu.
    void WinAndGoBack(game::ToolPageMediator& tool) {
        ASSERT_EQ(testing_support::CarvePlan(tool, 0, [this] { Step(); }), "");
        tool.SendButtonClick("btn_finish");
        ASSERT_TRUE(WaitFor([&] { return game::VUIMgr::Instance()->IsActive(game::kWinPanelName); }, 60))
            << "the result page opened from the server's reply";
        RunFor(4.f);  // the stars and the button row fade in
        auto win = game::VUIMgr::Instance()->GetPanel<game::UIWinPage>(game::kWinPanelName);
        ASSERT_TRUE(win && win->btn_finishWin);
        Tap(win->btn_finishWin->transform());
        ASSERT_TRUE(WaitFor([&] { return LineCount("[MenuPageMediator] Exit level.") > 0; }, 10)) << "the return ended";
    }
    // The seeded adult's stage column on the server.
    std::string ServerStage() {
        return server_->database().Read([](server::Connection& db) {
            auto q = db.Prepare("SELECT stage FROM players WHERE id = 2");
            return q.Next() ? q.Text(0) : std::string();
        });
    }
    bool LevelSceneLoaded() {
        return context->scenes().IsLoaded(game::kWoodSceneName) || context->scenes().IsLoaded(game::kOvankSceneName);
    }
    std::shared_ptr<game::ToolPageMediator> BuiltLevel() {
        std::shared_ptr<game::ToolPageMediator> tool;
        WaitFor([&] {
            tool = context->facade().RetrieveMediator<game::ToolPageMediator>(game::ToolPageMediator::kTypeName);
            return tool && tool->built();
        }, 20);
        return tool && tool->built() ? tool : nullptr;
    }
    static game::CraftData& Main() { return UserData::Get().saveData.craftData[0]; }
};

TEST_F(MenuRoadFlowTest, ALevelOfTheChapterReachedOpensTheNextLevelOnItsMapAfterTheWayBack) {
    ASSERT_TRUE(server_);
    OpenChapterList();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Main().mainTitleIdx, 1);
    ASSERT_EQ(Main().subTitleIdx, 3);
    OpenMap(1);
    if (HasFatalFailure()) return;
    EXPECT_EQ(LineCount("[MenuPageMediator] Go to chapter "), 1);
    auto closed = StripCell(205) ? StripCell(205)->gameObject().GetComponent<game::SubCellView>() : nullptr;
    ASSERT_TRUE(closed);
    EXPECT_FALSE(closed->isLock) << "the level after the one reached is closed";

    auto tool = StartLevel(204);
    ASSERT_TRUE(tool);
    EXPECT_EQ(LineCount("[MenuPageMediator] Click into level 204"), 1);
    WinAndGoBack(*tool);
    if (HasFatalFailure()) return;
    RunFor(6.f);  // the stars of the level passed and the unlock of the next
    EXPECT_FALSE(LevelSceneLoaded()) << "the level scene was unloaded";
    EXPECT_EQ(Proxy().menuState, game::MenuProxy::MenuStateEnum::TitleMap) << "back on the map";
    EXPECT_EQ(Main().subTitleIdx, 4);
    auto opened = StripCell(205) ? StripCell(205)->gameObject().GetComponent<game::SubCellView>() : nullptr;
    ASSERT_TRUE(opened) << "the map's strip was rebuilt";
    EXPECT_TRUE(opened->isLock) << "the next level is open";
    engine::Transform* passed = StripCell(204);
    ASSERT_NE(passed, nullptr);
    engine::Transform* flag = passed->Find("FinishFlag");
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->gameObject().activeSelf()) << "the level passed shows its finish flag";
    for (int k = 0; k < 3; ++k) {
        engine::Transform* star = passed->Find("Star/" + std::to_string(k) + "/ToggleFlag");
        ASSERT_NE(star, nullptr);
        EXPECT_TRUE(star->gameObject().activeSelf()) << "star " << k;
    }
    EXPECT_TRUE(Page()->mainMenuCg->interactable);
}

TEST_F(MenuRoadFlowTest, TheLastLevelOfTheFirstChapterGoesStraightBackToTheListWithTheSecondChaptersUnlock) {
    ASSERT_TRUE(server_);
    SeedProgress("009", "444444444");
    OpenChapterList();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Main().mainTitleIdx, 0);
    ASSERT_EQ(Main().subTitleIdx, 9);
    engine::Transform* second = ListObject("0/1");
    ASSERT_NE(second, nullptr);
    engine::Transform* veil = second->Find("Mask");
    ASSERT_NE(veil, nullptr);
    EXPECT_TRUE(veil->gameObject().activeSelf()) << "the second chapter is closed";
    OpenMap(0);
    if (HasFatalFailure()) return;
    auto tool = StartLevel(110);
    ASSERT_TRUE(tool);
    WinAndGoBack(*tool);
    if (HasFatalFailure()) return;
    RunFor(6.f);  // the list comes down and the second chapter unlocks
    EXPECT_FALSE(LevelSceneLoaded());
    EXPECT_EQ(Main().mainTitleIdx, 1);
    EXPECT_EQ(Main().subTitleIdx, 0);
    EXPECT_EQ(Proxy().menuState, game::MenuProxy::MenuStateEnum::SubTitle) << "straight back to the list";
    EXPECT_FALSE(Proxy().mainLockFlag) << "the unlock has played";
    second = ListObject("0/1");
    ASSERT_NE(second, nullptr);
    veil = second->Find("Mask");
    ASSERT_NE(veil, nullptr);
    EXPECT_FALSE(veil->gameObject().activeSelf()) << "the second chapter is open";
    auto page = Page();
    EXPECT_EQ(page->enterBoard->transform().Find(std::string(game::kEnterBoardName)), nullptr) << "the map's board went";
}

TEST_F(MenuRoadFlowTest, AChapterWithOnlyItsCompleteEntryLeftCompletesByItselfAndOpensItsDisplayOnAPress) {
    ASSERT_TRUE(server_);
    SeedProgress("019", "4444444444444444444");
    OpenChapterList();
    if (HasFatalFailure()) return;
    ASSERT_EQ(Main().mainTitleIdx, 1);
    ASSERT_EQ(Main().subTitleIdx, 9);
    OpenMap(1);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(WaitFor([&] { return Main().mainTitleIdx == 2; }, 5)) << "the chapter counts as passed about 2 s in";
    EXPECT_EQ(Main().subTitleIdx, 0);
    EXPECT_TRUE(Proxy().mainLockFlag) << "the next chapter's unlock is pending";
    ASSERT_TRUE(WaitFor([&] { return ServerStage().find("\"020\"") != std::string::npos; }, 5))
        << "the chapter report reached the server: " << ServerStage();

    // The map's piece now opens the chapter's display.
    auto page = Page();
    engine::Transform* board = page->enterBoard->transform().Find(std::string(game::kEnterBoardName));
    ASSERT_NE(board, nullptr);
    engine::Transform* piece = board->Find("Map/MainView");
    ASSERT_NE(piece, nullptr);
    Tap(*piece);
    ASSERT_TRUE(WaitFor([&] { return context->scenes().IsLoaded(game::kChapterPassSceneName); }, 10));
    EXPECT_EQ(game::GlobalMgr::Instance()->curCollectId, 2);
}

TEST_F(MenuRoadFlowTest, AnExpansionLevelsWayBackPlaysItsFinishAndOpensItsChaptersDisplay) {
    ASSERT_TRUE(server_);
    OpenChapterList(1);
    if (HasFatalFailure()) return;
    ASSERT_EQ(game::GlobalMgr::Instance()->dlcType, 1);
    auto& set = UserData::Get().saveData.craftData[1];
    ASSERT_EQ(set.mainTitleIdx, 0);
    ASSERT_EQ(set.subTitleIdx, 0);
    engine::Transform* cell = ListObject("0");
    ASSERT_NE(cell, nullptr);
    auto chapter = cell->gameObject().GetComponent<game::DLCellView>();
    ASSERT_TRUE(chapter && chapter->btn_mainView);
    EXPECT_TRUE(chapter->unlock);
    Tap(chapter->btn_mainView->transform());
    auto tool = BuiltLevel();
    ASSERT_TRUE(tool);
    EXPECT_TRUE(context->scenes().IsLoaded(game::kOvankSceneName));
    const int level = chapter->configIdx;
    WinAndGoBack(*tool);
    if (HasFatalFailure()) return;
    EXPECT_EQ(set.subTitleIdx, 1) << "only the chapter-complete entry is left";
    // The level's finish and stars play on the cell, then its chapter's display opens by itself.
    ASSERT_TRUE(WaitFor([&] { return context->scenes().IsLoaded(game::kChapterPassSceneName); }, 15));
    EXPECT_EQ(LineCount("[MenuPageMediator] Click into level " + std::to_string(level + 1)), 1);
    EXPECT_EQ(game::GlobalMgr::Instance()->curCollectId, 1);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kOvankSceneName)) << "the level scene was unloaded";
}

}  // namespace
}  // namespace startup_flow
