// The title pages in the menu scene as it ships, by taps and drags on the screen: the layout lets
// the title surface, the arrows, the points and the enter button take what they should.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/ui/RectTransform.h"
#include "engine/ui/ShineSweep.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuCoverFixture.h"
#include "menu/MenuNames.h"
#include "menu/MenuScenes.h"
#include "menu/MenuTitleNames.h"

namespace menu_test {
namespace {

using PageMove = game::MenuProxy::PageMoveEnum;

class MenuTitlesSceneTest : public MenuCoverFixture {
protected:
    MenuTitlesSceneTest() { game::RegisterMenuScenes(context->scenes()); }

    static engine::Vector2 CentreOf(const engine::Component& widget) {
        return engine::ui::AsRectTransform(&widget.transform())->screenRect().center();
    }
    void Play() {
        while (input.pendingFrames() > 0) Step();
        Step();
    }
    void Click(const engine::Component& widget) {
        input.Click(CentreOf(widget));
        Play();
    }
    void Drag(float dx) {
        const engine::Vector2 from = CentreOf(*page->btn_into);
        input.Drag(from, {from.x + dx, from.y}, 6);
        Play();
    }
    game::MenuProxy& Menu() { return *mediator->proxy(); }
};

TEST_F(MenuTitlesSceneTest, TheTitlePagesTurnByDragArrowsAndPointsAndThePanelPagesOpenInTheBridgeScene) {
    OpenTitlePages();
    ASSERT_EQ(Menu().pageIdx, 0);

    Drag(-300);
    EXPECT_EQ(Menu().pageIdx, 1);
    RunFor(1.5);
    Click(*page->btn_right);
    EXPECT_EQ(Menu().pageIdx, 2);
    auto shine = page->btn_right->gameObject().GetComponent<engine::ui::ShineSweep>();
    ASSERT_TRUE(shine);
    EXPECT_TRUE(shine->isPlaying());
    RunFor(1.5);
    Click(*page->titleButton[4]);
    EXPECT_EQ(Menu().pageIdx, 4);
    RunFor(1.5);
    Click(*page->btn_left);
    EXPECT_EQ(Menu().pageIdx, 3);
    RunFor(1.5);
    Drag(300);
    EXPECT_EQ(Menu().pageIdx, 2);
    RunFor(1.5);
    Click(*page->titleButton[3]);
    EXPECT_EQ(Menu().pageIdx, 3);
    RunFor(1.5);
    EXPECT_EQ(Menu().pageMoveState, PageMove::Over);

    Click(*page->btn_enter);
    RunFor(2);
    auto panel = game::VUIMgr::Instance()->Get(game::kAchievementPanelName);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->transform().parent()->gameObject().name(), game::kBridgeCanvasName);
    EXPECT_FALSE(page->mainMenuCg->gameObject().activeSelf());

    Send(game::kBackToTitleNotification);
    RunFor(2);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kBridgeSceneName));
    EXPECT_TRUE(page->mainMenuCg->gameObject().activeSelf());
    Click(*page->btn_right);
    EXPECT_EQ(Menu().pageIdx, 4) << "the title pages take taps again";
}

// The first Crafting entry of a new save, on the scene's own chapter list (empty until the list
// comes), and back by the back button.
TEST_F(MenuTitlesSceneTest, TheFirstCraftingEntryShowsTheListAndTheBackButtonReturns) {
    OpenTitlePages();
    Click(*page->btn_enter);
    RunFor(10);
    EXPECT_EQ(Menu().menuState, game::MenuProxy::MenuStateEnum::Title) << "the show is under way";
    RunFor(10);
    EXPECT_EQ(Menu().menuState, game::MenuProxy::MenuStateEnum::SubTitle);
    EXPECT_TRUE(page->scroller->enabled());
    RunFor(0.5);
    Click(*page->btn_back);
    RunFor(2);
    EXPECT_EQ(Menu().menuState, game::MenuProxy::MenuStateEnum::Title);
    EXPECT_FALSE(page->scroller->enabled());
    EXPECT_TRUE(page->btn_into->gameObject().activeSelf());
    Drag(-300);
    EXPECT_EQ(Menu().pageIdx, 1);
}

// Each move brings in the page's own child of the title pages (Challenge is child "3",
// Achievement child "2") and leaves none of the others on show, going on and coming back.
TEST_F(MenuTitlesSceneTest, EveryMoveShowsThePagesOwnChildAlone) {
    OpenTitlePages();
    const auto check = [&] {
        const int idx = Menu().pageIdx;
        SCOPED_TRACE("page " + std::to_string(idx));
        engine::Transform& pages = page->titlePage->transform();
        for (int i = 0; i < pages.childCount(); ++i) {
            engine::Transform* child = pages.GetChild(i);
            const bool own = child->gameObject().name() == game::kTitlePageChild[static_cast<std::size_t>(idx)];
            const bool onShow = child->gameObject().activeInHierarchy() && std::abs(child->localPosition().x) < 1.f &&
                                std::abs(child->localPosition().y) < 1.f;
            EXPECT_EQ(onShow, own) << "child " << child->gameObject().name();
        }
    };
    check();
    for (int step = 0; step < 5; ++step) {
        Click(*page->btn_right);
        RunFor(1.5);
        check();
    }
    for (int step = 0; step < 5; ++step) {
        Click(*page->btn_left);
        RunFor(1.5);
        check();
    }
}

// The panels of the bridge scene that have no screen of their own yet each give one way back, their
// button, to title pages that take taps again.
TEST_F(MenuTitlesSceneTest, ThePanelPagesWithoutTheirScreensLeadBackToTheTitlePages) {
    OpenTitlePages();
    struct Case {
        int page;
        std::string_view panel;
    };
    const Case cases[] = {{4, game::kSettingPanelName}, {3, game::kAchievementPanelName}, {2, game::kChallengePanelName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.panel));
        mediator->JumpToPage(c.page);
        RunFor(1.5);
        ASSERT_EQ(Menu().pageIdx, c.page);
        Click(*page->btn_enter);
        RunFor(2);
        auto panel = game::VUIMgr::Instance()->Get(c.panel);
        if (!panel) {
            // The Challenge entry is refused while the server's switch keeps it shut.
            EXPECT_EQ(c.page, 2);
            continue;
        }
        auto back = panel->transform().Find("btn_back");
        ASSERT_TRUE(back);
        Click(*back);
        RunFor(3);
        EXPECT_FALSE(context->scenes().IsLoaded(game::kBridgeSceneName));
        EXPECT_TRUE(page->mainMenuCg->gameObject().activeSelf());
        const int before = Menu().pageIdx;
        Click(*page->btn_right);
        EXPECT_EQ(Menu().pageIdx, (before + 1) % 5) << "the title pages take taps again";
        RunFor(1.5);
    }
}

}  // namespace
}  // namespace menu_test
