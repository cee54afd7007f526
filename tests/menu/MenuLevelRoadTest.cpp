// A level's whole way on the chapter side's page and templates (ChapterListFixture): the map of
// a chapter, a level cell's press, the fade to the level scene, a pass recorded as the carving
// page records it, "BackToMenu", and the map rebuilt with the passed level's stars and the next
// level opened on screen.
#include <gtest/gtest.h>

#include <string>

#include "carving/CarvingNames.h"
#include "engine/anim/ClipPlayer.h"
#include "menu/ChapterListFixture.h"
#include "menu/MenuChapterNames.h"

namespace menu_test {
namespace {

class MenuLevelRoadTest : public ChapterListFixture {
protected:
    MenuLevelRoadTest() {
        context->scenes().RegisterScene(std::string(game::kWoodSceneName), [](engine::SceneId) {
            GameObject::Create("Level of the main set");
        });
    }
    Ref<game::SubCellView> StripCell(int id) {
        for (const auto& cell : StripCells())
            if (cell->gameObject().name() == std::to_string(id)) return cell;
        return {};
    }
};

TEST_F(MenuLevelRoadTest, APassedLevelComesBackToItsMapWithItsStarsAndTheNextLevelOpen) {
    game::GlobalMgr::Instance()->dlcType = 0;
    Reached(0, 1);
    ShowList();
    OpenMap(0);
    ASSERT_TRUE(Board());
    ASSERT_TRUE(StripCell(103));
    EXPECT_FALSE(StripCell(103)->isLock);

    // The press on level 102 launches it half a second later.
    StripCell(102)->OnLevelMapClick();
    RunFor(0.6);
    EXPECT_EQ(GlobalMgr::Instance()->nowLevel, 102);
    EXPECT_EQ(UserData::Get().subMapId, 1);
    RunFor(2.5);
    ASSERT_TRUE(context->scenes().IsLoaded(game::kWoodSceneName));

    // The carving page's finish: the stars recorded, the progress advanced.
    menu->SaveTitleRate(102, 2);
    menu->NextTitleIdx();
    ASSERT_TRUE(menu->subLockFlag);
    context->facade().SendNotification(game::kBackToMenuNotification);
    RunFor(1.0);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kWoodSceneName));
    ASSERT_TRUE(Board());
    auto passed = StripCell(102);
    auto opened = StripCell(103);
    ASSERT_TRUE(passed && opened);
    EXPECT_FALSE(menu->subLockFlag);
    EXPECT_EQ(menu->subLockStar, 2);
    // Stars (2 × 0.3 s) after the passed level's clip, then the next level's unlock.
    RunFor(2.7);
    EXPECT_TRUE(opened->gameObject().GetComponent<engine::ClipPlayer>()->IsPlaying(game::kLevelUnlockClip));
    RunFor(1.6);
    EXPECT_TRUE(EscapeKeyOn());
    EXPECT_TRUE(Shown(passed->gameObject(), "FinishFlag"));
    EXPECT_TRUE(Shown(passed->gameObject(), "Star/0/ToggleFlag"));
    EXPECT_TRUE(Shown(passed->gameObject(), "Star/1/ToggleFlag"));
    EXPECT_FALSE(Shown(passed->gameObject(), "Star/2/ToggleFlag"));
    EXPECT_TRUE(opened->isLock);
    EXPECT_EQ(UserData::Get().curCraftData().subTitleIdx, 2);
}

TEST_F(MenuLevelRoadTest, AReplayedLevelComesBackToItsMapWithoutAnUnlock) {
    game::GlobalMgr::Instance()->dlcType = 0;
    Reached(0, 2);
    Stars(101) = 3;
    ShowList();
    OpenMap(0);
    mediator->OnLevelMapClick(101, -1);
    RunFor(3.0);
    ASSERT_TRUE(context->scenes().IsLoaded(game::kWoodSceneName));
    menu->SaveTitleRate(101, 2);
    menu->NextTitleIdx();
    ASSERT_FALSE(menu->subLockFlag);
    context->facade().SendNotification(game::kBackToMenuNotification);
    RunFor(3.0);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kWoodSceneName));
    ASSERT_TRUE(Board());
    ASSERT_EQ(StripCells().size(), 3u);
    for (const auto& cell : StripCells())
        EXPECT_FALSE(cell->gameObject().GetComponent<engine::ClipPlayer>()->IsPlaying(game::kLevelUnlockClip))
            << cell->gameObject().name();
    EXPECT_TRUE(EscapeKeyOn());
    EXPECT_EQ(UserData::Get().curCraftData().subTitleIdx, 2);
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::TitleMap);
}

}  // namespace
}  // namespace menu_test
