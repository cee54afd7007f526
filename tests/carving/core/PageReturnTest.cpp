// The carving page's ways back: from the finish pose to carving (the result page's "fix",
// "reset" and "hint"), presses held off while the parts travel back, leaving the level right after
// a chapter was completed, and the back key with the line tool on.
#include <gtest/gtest.h>

#include <functional>

#include "carving/CarvingFixture.h"
#include "carving/core/FinishFixture.h"
#include "engine/tween/TweenManager.h"
#include "framework/screens/ScreenNames.h"

namespace {

using engine::Ref;
using engine::Transform;
using game::ToolPageMediator;

class PageReturnTest : public carving_test::FinishFixture {
protected:
    // Level 101 played to a loss (nothing carved), the result handed over.
    std::shared_ptr<ToolPageMediator> FinishedLevel() {
        ProvideProgress();
        auto page = PlayLevel(0, 101);
        EXPECT_TRUE(page && page->built());
        if (!page) return page;
        page->SetCubeHandle(true, true, false, true);
        EXPECT_TRUE(PlayFinish(*page));
        EXPECT_EQ(page->proxy()->cameraFollow().get(), &page->proxy()->obj2->gameObject());
        return page;
    }
    static bool Tweening(std::string_view id) { return engine::TweenManager::Current()->IsTweening(id); }
    void Send(std::string_view name) { engine::mvc::Facade::Current()->SendNotification(name); }
};

TEST_F(PageReturnTest, BackToFixBringsThePartsHomeAndTheToolsBack) {
    auto page = FinishedLevel();
    ASSERT_TRUE(page);
    auto& p = *page->proxy();
    const auto& config = p.configJson->Config;
    Send(game::kBackToFixNotification);
    Step();
    EXPECT_EQ(p.cameraFollow().get(), &p.obj->gameObject());
    EXPECT_FALSE(p.canClickDown);
    EXPECT_TRUE(Tweening(game::kBackToMakeTween));
    // Presses wait while the parts travel back.
    p.enableButtons = true;
    page->SendButtonClick("btn_revoke");
    EXPECT_TRUE(p.enableButtons) << "a press went through during the way back";
    RunFor(1.8f);
    EXPECT_FALSE(Tweening(game::kBackToMakeTween));
    EXPECT_TRUE(p.canClickDown);
    EXPECT_TRUE(p.canRotateScreen);
    for (const auto& button : {page->page()->btn_quest, page->page()->btn_finish, page->page()->btn_revoke})
        EXPECT_TRUE(button->interactable) << button->gameObject().name();
    EXPECT_EQ(p.obj->transform().parent(), &p.managerObj->transform());
    const auto& origin = config.MainParts.VecInfo.OriginPos;
    EXPECT_NEAR(p.obj->localPosition().x, origin[0], 1e-4);
    EXPECT_NEAR(p.obj->localPosition().y, origin[1], 1e-4);
    EXPECT_NEAR(p.obj->localPosition().z, origin[2], 1e-4);
    EXPECT_EQ(game::GlobalMgr::Instance()->gridIndex, -1);
}

TEST_F(PageReturnTest, RestToFixAlsoPutsTheWholeBlockBack) {
    auto page = FinishedLevel();
    ASSERT_TRUE(page);
    auto& p = *page->proxy();
    const std::size_t whole = LiveNames().size();
    // Something carved before the finish: one cell gone.
    const std::string first = *LiveNames().begin();
    Send(game::kBackToFixNotification);
    RunFor(2.5f);
    page->SetSelectMode({first});
    page->SelectCubeRemove(false);
    Step();
    ASSERT_EQ(LiveNames().size(), whole - 1);
    ASSERT_TRUE(PlayFinish(*page));
    Send(game::kRestToFixNotification);
    RunFor(2.5f);
    EXPECT_EQ(LiveNames().size(), whole);
    EXPECT_TRUE(p.canClickDown);
}

TEST_F(PageReturnTest, LeavingRightAfterAChapterWasCompletedTakesItsFlagOnce) {
    ProvideProgress();
    progress.finishBack = true;
    auto page = PlayLevel(0, 101);
    ASSERT_TRUE(page && page->built());
    page->SendButtonClick("btn_back");
    EXPECT_EQ(progress.finishBackTaken, 1);
    EXPECT_FALSE(progress.finishBack);
}

TEST_F(PageReturnTest, TheBackKeyPutsTheLineToolAwayBeforeLeaving) {
    auto page = PlayLevel(0, 103);
    ASSERT_TRUE(page && page->built());
    auto& p = *page->proxy();
    page->SetCubeHandle(true, true, false, true);
    RunFor(0.5f);
    page->SendButtonClick("btn_line");
    RunFor(0.5f);
    ASSERT_FALSE(p.boxMode) << "the line tool did not come on";
    Transform* back = page->page()->btn_line->transform().Find("Back");
    ASSERT_TRUE(back && back->gameObject().activeSelf());
    // A cut waits on the tool: the key takes it back as the line button would, then leaves.
    page->ReadyRecordScene();
    page->CutCubeLine("1", 0, 6);
    Step();
    ASSERT_FALSE(LiveNames().count("1"));
    input.PressKey(engine::KeyCode::Escape);
    Play();
    EXPECT_TRUE(LiveNames().count("1")) << "the pending cut was not taken back";
    EXPECT_TRUE(p.boxMode);
    RunFor(0.5f);
}

}  // namespace
