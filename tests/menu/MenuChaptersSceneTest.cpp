// The chapter side in the menu scene as it ships, by taps on the screen: the Crafting page's
// chapter list from the shipped templates, a tap on the first chapter, its map with a level cell
// for each of its levels, and a tap on a locked level.
#include <gtest/gtest.h>

#include <string>

#include "data/GameConfigs.h"
#include "data/UserData.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "framework/managers/GlobalMgr.h"
#include "framework/screens/VUIMgr.h"
#include "menu/LevelCellView.h"
#include "menu/MenuChapterNames.h"
#include "menu/MenuCoverFixture.h"
#include "menu/MenuNames.h"
#include "menu/MenuScenes.h"
#include "menu/SubCellView.h"

namespace menu_test {
namespace {

class MenuChaptersSceneTest : public MenuCoverFixture {
protected:
    MenuChaptersSceneTest() { game::RegisterMenuScenes(context->scenes()); }

    // The cover tapped away, the notice board put away, and the Crafting page entered after its
    // first show of the chapter wall.
    void OpenChapterList() {
        OpenTitlePages();
        if (HasFatalFailure()) return;
        Tap(page->btn_enter);
        RunFor(20);
    }
    void TapAt(engine::Transform& target) {
        input.Click(engine::ui::AsRectTransform(&target)->screenRect().center());
        while (input.pendingFrames() > 0) Step();
        Step();
    }
    static engine::Transform* Child(const engine::Component* of, const std::string& path) {
        return of ? of->transform().Find(path) : nullptr;
    }
    static engine::Transform* Child(const engine::GameObject* of, const std::string& path) {
        return of ? of->transform().Find(path) : nullptr;
    }
};

TEST_F(MenuChaptersSceneTest, TheFirstChapterOpensItsMapFromTheShippedWall) {
    OpenChapterList();
    ASSERT_EQ(mediator->proxy()->menuState, game::MenuProxy::MenuStateEnum::SubTitle);
    auto& list = *page->scroller;
    EXPECT_EQ(list.numberOfCells(), mediator->GetNumberOfCells(list));
    engine::Transform* item = Child(page->scroller.get(), "Container/0/0");
    ASSERT_NE(item, nullptr) << "the first chapter cell is in view";

    TapAt(*item);
    EXPECT_TRUE(engine::TweenManager::Current()->IsTweening(game::kScrollButtonTween));
    RunFor(4);
    ASSERT_NE(Child(page->enterBoard.get(), std::string(game::kEnterBoardName)), nullptr) << "the map board";
    EXPECT_EQ(game::UserData::Get().mapId, 0);
    const auto& chapter = game::GameConfigs::Get().mainConfig.at(0);
    auto cells = page->subScroller->content->gameObject().GetComponentsInChildren<game::SubCellView>();
    ASSERT_EQ(cells.size(), chapter.configId.size()) << "the first chapter: a cell for every entry";
    EXPECT_TRUE(cells[0]->isLock);
    EXPECT_FALSE(cells[1]->isLock);
    EXPECT_EQ(cells[0]->gameObject().name(), std::to_string(chapter.configId[0]));

    // A locked level plays its press and nothing more.
    TapAt(cells[1]->transform());
    EXPECT_FALSE(engine::TweenManager::Current()->IsTweening(game::kLevelPressTween));
    TapAt(cells[0]->transform());
    EXPECT_TRUE(engine::TweenManager::Current()->IsTweening(game::kLevelPressTween)) << "an open level takes the tap";
}

}  // namespace
}  // namespace menu_test
