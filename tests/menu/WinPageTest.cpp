// The result page "UIWinPanel" headless on its packaged template: which buttons each kind of play
// and outcome shows, when its buttons first take a press, what a closing press sends, the
// background state it provides, the chapter piece's unlock and the coins of its reward step.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "carving/CustomProxy.h"
#include "carving/ToolProxy.h"
#include "data/DataMgr.h"
#include "engine/loop/Time.h"
#include "engine/app/Provided.h"
#include "engine/mvc/Mediator.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/effects/FadeMateralAlpha.h"
#include "framework/screens/ScreenKit.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuFixture.h"
#include "menu/MenuNames.h"
#include "menu/PopupsProxy.h"
#include "menu/UIWinPage.h"
#include "menu/WinProxy.h"
#include "support/LogCapture.h"

namespace menu_test {
namespace {

using engine::Ref;
using game::UIWinPage;

// The carving pages' proxies as a finish leaves them, without a level behind them.
struct FinishedLevel : game::ToolProxy {
    void OnRegister() override {}
};
struct FinishedCustomLevel : game::CustomProxy {
    void OnRegister() override {}
};

// Every notification the page sends on, in order.
class Heard : public engine::mvc::Mediator {
public:
    explicit Heard(std::vector<std::string>& names) : Mediator("WinHeard", {}), names_(names) {}
    std::vector<std::string> ListNotificationInterests() const override {
        return {"BackToFix", "RestToFix", "BackToMenu", "BackToRotate", "SET_RIDDLE", "LEVELPASS_C2S", "TIP_ERROR",
                "SHARE_TOOL_SETUP", "EXECUTE_ACHIEVEMENT"};
    }
    void HandleNotification(const engine::mvc::Notification& n) override { names_.push_back(n.name); }

private:
    std::vector<std::string>& names_;
};

enum class Play { Official, Community, Create, NoCarvingPage };
enum class Outcome { Won, Failed, Continue };

class WinPageTest : public MenuFixture {
protected:
    WinPageTest() {
        InstallTexts();
        engine::GameObject::Create("EventSystem")->AddComponent<engine::ui::EventSystem>();
        context->facade().RegisterMediator(std::make_shared<Heard>(heard));
        ui = game::VUIMgr::Instance();
        Reached(1, 0);
        Playing(1, 0);
    }

    // The finish as the carving page of the kind of play leaves it, then the page opened and its
    // first frame run.
    Ref<UIWinPage> Open(Play play, Outcome outcome, int stars = 3, int step = 12) {
        const bool won = outcome == Outcome::Won;
        const bool dismiss = outcome == Outcome::Failed;
        if (play == Play::Official) {
            auto tool = std::make_shared<FinishedLevel>();
            tool->finishWin = won;
            tool->rateStar = won ? stars : 0;
            tool->dismissCube = dismiss;
            context->facade().RegisterProxy(tool);
        } else if (play != Play::NoCarvingPage) {
            auto custom = std::make_shared<FinishedCustomLevel>();
            custom->finishWin = won;
            custom->dismissCube = dismiss;
            custom->handleCount = step;
            context->facade().RegisterProxy(custom);
            GlobalMgr::Instance()->customPlayer = play == Play::Community;
        }
        ui->Show(game::kWinPanelName, game::UIType::PopUp);
        Step();
        opened = Now();
        auto panel = ui->Get(game::kWinPanelName);
        return panel ? panel->GetComponent<UIWinPage>() : Ref<UIWinPage>();
    }

    static float Now() { return static_cast<float>(engine::Time::time()); }

    void Click(const Ref<engine::ui::Button>& button) {
        ASSERT_TRUE(button);
        const auto* rect = engine::ui::AsRectTransform(&button->transform());
        ASSERT_NE(rect, nullptr);
        input.Click(rect->screenRect().center());
        while (input.pendingFrames() > 0) Step();
        Step();
    }

    // The page's buttons the player can see (active in the hierarchy), by field name.
    static std::set<std::string> Visible(const UIWinPage& page) {
        const std::pair<const char*, Ref<engine::ui::Button>> buttons[] = {
            {"continueFaild", page.btn_continueFaild}, {"finishWin", page.btn_finishWin},
            {"restartFaild", page.btn_restartFaild},   {"finishFaild", page.btn_finishFaild},
            {"backFixS", page.btn_backFixS},           {"backFixF", page.btn_backFixF},
            {"setRiddle", page.btn_setRiddle},         {"rotateFix", page.btn_rotateFix},
            {"support", page.btn_support},             {"sharePanel", page.btn_sharePanel},
            {"customModify", page.btn_customModify},   {"customClose", page.btn_customClose}};
        std::set<std::string> out;
        for (const auto& [name, button] : buttons)
            if (button && button->gameObject().activeInHierarchy()) out.insert(name);
        return out;
    }

    static std::string TextAt(const Ref<engine::ui::CanvasGroup>& group, std::string_view path) {
        engine::Transform* t = group ? group->transform().Find(path) : nullptr;
        auto text = t ? t->gameObject().GetComponent<engine::ui::Text>() : Ref<engine::ui::Text>();
        return text ? text->text : "<no label>";
    }

    static std::string SaveFile() {
        return game::DataMgr::Instance()->gameDataPath + std::string(game::DataMgr::kSaveFileName);
    }
    int Count(std::string_view name) const { return static_cast<int>(std::count(heard.begin(), heard.end(), name)); }
    static CraftData& Set(int contentSet) { return UserData::Get().saveData.craftData[static_cast<std::size_t>(contentSet)]; }

    game::VUIMgr* ui = nullptr;
    std::vector<std::string> heard;
    float opened = 0;
};

// Official, community and create mode × won, failed (needed cells removed) and continue: the
// buttons in sight once the outcome is shown, and the background picture the page asks for.
TEST_F(WinPageTest, EachKindOfPlayAndOutcomeShowsItsButtons) {
    using Names = std::set<std::string>;
    struct Case {
        const char* what;
        Play play;
        Outcome outcome;
        Names visible;
        int texIndex;
    };
    const Case cases[] = {
        {"official won", Play::Official, Outcome::Won, {"finishWin", "sharePanel"}, 1},
        {"official failed", Play::Official, Outcome::Failed, {"restartFaild", "finishFaild", "backFixF"}, 2},
        {"official continue", Play::Official, Outcome::Continue, {"continueFaild"}, 3},
        {"community won", Play::Community, Outcome::Won, {"finishWin", "sharePanel", "support"}, 1},
        {"community failed", Play::Community, Outcome::Failed, {"customModify", "customClose", "backFixF"}, 2},
        {"community continue", Play::Community, Outcome::Continue, {"continueFaild"}, 3},
        {"create won", Play::Create, Outcome::Won, {"backFixS", "setRiddle"}, 1},
        {"create failed", Play::Create, Outcome::Failed, {"backFixF"}, 2},
        {"create continue", Play::Create, Outcome::Continue, {"continueFaild"}, 3},
        // Without a carving page's state the page shows a win.
        {"no carving page", Play::NoCarvingPage, Outcome::Failed, {"finishWin", "sharePanel"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GlobalMgr::Instance()->customSupport = false;
        auto page = Open(c.play, c.outcome);
        ASSERT_TRUE(page);
        RunFor(0.1f);
        EXPECT_EQ(Visible(*page), c.visible);
        const auto* background = engine::Provided<game::WinBackgroundState>();
        ASSERT_NE(background, nullptr);
        EXPECT_EQ(background->texIndex, c.texIndex);
        EXPECT_EQ(background->backAlpha, 1.f);
        EXPECT_EQ(background->shadowBlur, 100.f);
        EXPECT_EQ(Count("TIP_ERROR"), c.texIndex == 2 ? 1 : 0);
        // Stars only for an official level's win; a step count only for a player-made one's.
        auto* top = page->transform().Find("TopScore");
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->gameObject().activeSelf(), c.play == Play::Official && c.outcome == Outcome::Won);
        EXPECT_EQ(page->StepShowCg->gameObject().activeSelf(), c.play == Play::Community && c.outcome == Outcome::Won);
        ui->Close(game::kWinPanelName);
        Step();
        EXPECT_EQ(engine::Provided<game::WinBackgroundState>(), nullptr) << "the background returns with the page gone";
        context->facade().RemoveProxy("ToolProxy");
        context->facade().RemoveProxy("CustomProxy");
        heard.clear();
    }
}

// A community level the player liked already offers no like.
TEST_F(WinPageTest, ALikedCommunityLevelShowsNoLikeButton) {
    GlobalMgr::Instance()->customSupport = true;
    auto page = Open(Play::Community, Outcome::Won);
    RunFor(0.1f);
    EXPECT_FALSE(Visible(*page).contains("support"));
}

// The buttons take a press only once their row has faded in: 0.01 + 1.2 s, then 0.3 s a star and
// 1 s before a won page's reward step, then the 0.5 s fade.
TEST_F(WinPageTest, TheFirstPressIsTakenAfterTheStarsOrAtOnceOnALoss) {
    struct Case {
        const char* what;
        Outcome outcome;
        int stars;
        float firstPress;
        const char* sent;
    };
    const Case cases[] = {
        {"three stars", Outcome::Won, 3, 3.61f, "BackToMenu"},
        {"one star", Outcome::Won, 1, 3.01f, "BackToMenu"},
        {"a loss", Outcome::Failed, 0, 1.71f, "BackToFix"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = Open(Play::Official, c.outcome, c.stars);
        ASSERT_TRUE(page);
        const auto button = c.outcome == Outcome::Won ? page->btn_finishWin : page->btn_finishFaild;
        const auto row = c.outcome == Outcome::Won ? page->successCg : page->failedCg;
        while (!row->blocksRaycasts && Now() - opened < 10.f) Step();
        EXPECT_NEAR(Now() - opened, c.firstPress, 0.05f);
        EXPECT_FLOAT_EQ(row->alpha, 1.f);
        heard.clear();
        Click(button);
        RunFor(0.5f);
        EXPECT_EQ(Count(c.sent), 1);
        EXPECT_FALSE(ui->Get(game::kWinPanelName)) << "closed after its fade";
        context->facade().RemoveProxy("ToolProxy");
    }
}

TEST_F(WinPageTest, APressBeforeTheRowHasFadedInDoesNothing) {
    auto page = Open(Play::Official, Outcome::Won, 3);
    RunFor(3.3f);
    Click(page->btn_finishWin);
    RunFor(0.5f);
    EXPECT_EQ(Count("LEVELPASS_C2S"), 0);
    EXPECT_TRUE(ui->Get(game::kWinPanelName));
}

// The pass goes to the community page before the fade, the way back after it; a second press
// during the fade sends nothing, nor does the page open its achievement dialog twice.
TEST_F(WinPageTest, AClosingPressSendsOnceAndASecondPressNothing) {
    auto page = Open(Play::Official, Outcome::Won, 3);
    RunFor(4.f);
    Click(page->btn_finishWin);
    EXPECT_EQ(heard, std::vector<std::string>{"LEVELPASS_C2S"}) << "before the fade";
    const auto* background = engine::Provided<game::WinBackgroundState>();
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(background->backAlpha, 0.f) << "the background returns with the press";
    EXPECT_EQ(background->shadowBlur, 1.f);
    Click(page->btn_finishWin);
    RunFor(1.f);
    EXPECT_EQ(heard, (std::vector<std::string>{"LEVELPASS_C2S", "BackToMenu"}));
    EXPECT_FALSE(ui->Get(game::kWinPanelName));
}

// Each closing button's way on, after the fade.
TEST_F(WinPageTest, EachClosingButtonSendsItsWayOn) {
    struct Case {
        const char* what;
        Play play;
        Outcome outcome;
        Ref<engine::ui::Button> UIWinPage::*button;
        std::vector<std::string> sent;
    };
    const Case cases[] = {
        {"continue", Play::Official, Outcome::Continue, &UIWinPage::btn_continueFaild, {"BackToFix"}},
        {"restart", Play::Official, Outcome::Failed, &UIWinPage::btn_restartFaild, {"TIP_ERROR", "RestToFix"}},
        {"rework", Play::Official, Outcome::Failed, &UIWinPage::btn_finishFaild, {"TIP_ERROR", "BackToFix"}},
        {"close a community level", Play::Community, Outcome::Failed, &UIWinPage::btn_customClose,
         {"TIP_ERROR", "BackToMenu"}},
        {"rework a community level", Play::Community, Outcome::Failed, &UIWinPage::btn_customModify,
         {"TIP_ERROR", "BackToFix"}},
        {"back to carving in the workshop", Play::Create, Outcome::Won, &UIWinPage::btn_backFixS, {"BackToFix"}},
        {"set a riddle", Play::Create, Outcome::Won, &UIWinPage::btn_setRiddle, {"SET_RIDDLE"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = Open(c.play, c.outcome);
        RunFor(4.f);
        Click((*page).*c.button);
        RunFor(0.5f);
        EXPECT_EQ(heard, c.sent);
        EXPECT_FALSE(ui->Get(game::kWinPanelName));
        context->facade().RemoveProxy("ToolProxy");
        context->facade().RemoveProxy("CustomProxy");
        heard.clear();
    }
}

// The cells' flashing of a hint holds every press.
TEST_F(WinPageTest, PressesWaitForTheCarvingPagesFlashing) {
    auto page = Open(Play::Official, Outcome::Continue);
    RunFor(2.f);
    float flash = 0;
    engine::TweenManager::Current()
        ->To(engine::TweenOwner(*page), [&flash] { return flash; }, [&flash](float v) { flash = v; }, 1.f, 2.f)
        .SetId("HelpSequence");
    Click(page->btn_continueFaild);
    RunFor(0.5f);
    EXPECT_TRUE(heard.empty());
    RunFor(2.f);
    Click(page->btn_continueFaild);
    RunFor(0.5f);
    EXPECT_EQ(heard, std::vector<std::string>{"BackToFix"});
}

// The showroom piece of a chapter whose levels all hold three stars joins the record once; the
// main set's first chapter has none, the expansion's first chapter has piece 1.
TEST_F(WinPageTest, TheChapterPieceUnlocksOnceWhenTheWholeChapterHoldsThreeStars) {
    struct Case {
        const char* what;
        int contentSet, chapter;
        bool allThree;
        std::vector<int> unlocked;
    };
    const Case cases[] = {
        {"the main set's first chapter", 0, 0, true, {}},
        {"a chapter short of three stars", 0, 1, false, {}},
        {"a chapter all in three stars", 0, 1, true, {2}},
        {"the expansion's first chapter", 1, 0, true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData::ResetSaveData();
        UserData::Get().saveData.dlcType = c.contentSet;
        GlobalMgr::Instance()->dlcType = c.contentSet;
        CraftData& set = Set(c.contentSet);
        for (int level : GameConfigs::Get().mainConfig.at(static_cast<std::size_t>(c.chapter)).configId)
            set.subTitleStar.at(static_cast<std::size_t>(Stage(level))) = 3;
        if (!c.allThree) set.subTitleStar.at(static_cast<std::size_t>(Stage(202))) = 2;
        Playing(c.chapter, 0);
        menu->showUnlockSeq.clear();

        Open(Play::Official, Outcome::Won, 3);
        RunFor(4.f);
        EXPECT_EQ(set.totalUnlockCID, c.unlocked);
        EXPECT_EQ(set.unlockCID, c.unlocked);
        const auto saved = SavedRecord();
        if (!c.unlocked.empty()) {
            EXPECT_EQ(set.curCollectId, c.unlocked.front());
            EXPECT_EQ(menu->showUnlockSeq, std::vector<std::string>{"#" + English("G_104")});
            ASSERT_TRUE(saved);
            EXPECT_EQ(saved->craftData[static_cast<std::size_t>(c.contentSet)].totalUnlockCID, c.unlocked);

            // A replay of the finished chapter adds nothing and writes no second save.
            ui->Close(game::kWinPanelName);
            Step();
            context->facade().RemoveProxy("ToolProxy");
            std::filesystem::remove(SaveFile());
            menu->showUnlockSeq.clear();
            Open(Play::Official, Outcome::Won, 3);
            RunFor(4.f);
            EXPECT_EQ(set.totalUnlockCID, c.unlocked);
            EXPECT_TRUE(menu->showUnlockSeq.empty());
            EXPECT_FALSE(std::filesystem::exists(SaveFile()));
        } else {
            EXPECT_TRUE(menu->showUnlockSeq.empty());
        }
        ui->Close(game::kWinPanelName);
        Step();
        context->facade().RemoveProxy("ToolProxy");
    }
}

// The reward step shows the coins once: an official level's from the pass reply, a community
// level's first pass from its template row ("+ n" with the suffix), nothing for one passed
// before.
TEST_F(WinPageTest, TheRewardStepShowsTheCoinsOfTheFinish) {
    struct Case {
        const char* what;
        Play play;
        int getCost, myGrade;
        bool shown;
        std::string num;
        bool suffix;
        float width;
    };
    const Case cases[] = {
        {"an official level's reply", Play::Official, 20, 0, true, "+ 20", false, 200},
        {"a community level's first pass", Play::Community, 0, 0, true, "+ 30", true, 400},
        {"a community level passed before", Play::Community, 0, 2, false, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto popups = std::make_shared<game::PopupsProxy>();
        popups->levelData.myGrade = c.myGrade;
        popups->templateJson = {{"reward", {0, 30}}};
        context->facade().RegisterProxy(popups);
        menu->getCost = c.getCost;
        auto page = Open(c.play, Outcome::Won, 3);
        ASSERT_TRUE(page);
        RunFor(4.f);
        ASSERT_TRUE(page->mapItemCg);
        EXPECT_EQ(page->mapItemCg->gameObject().activeSelf(), c.shown);
        EXPECT_EQ(menu->getCost, 0) << "taken by the page";
        if (c.shown) {
            EXPECT_EQ(TextAt(page->mapItemCg, "Num"), c.num);
            EXPECT_FLOAT_EQ(page->mapItemCg->alpha, 1.f);
            engine::Transform* suffix = page->mapItemCg->transform().Find("Suf");
            ASSERT_NE(suffix, nullptr);
            EXPECT_EQ(suffix->gameObject().activeSelf(), c.suffix);
            if (c.suffix) {
                EXPECT_EQ(TextAt(page->mapItemCg, "Suf"), English("G_330"));
            }
            EXPECT_FLOAT_EQ(engine::ui::AsRectTransform(&page->mapItemCg->transform())->sizeDelta().x, c.width);
        }
        ui->Close(game::kWinPanelName);
        Step();
        context->facade().RemoveProxy("ToolProxy");
        context->facade().RemoveProxy("CustomProxy");
        context->facade().RemoveProxy("PopupsProxy");
    }
}

// The step count of a won player-made level, in the title's upper case.
TEST_F(WinPageTest, ACommunityWinShowsItsStepCount) {
    auto page = Open(Play::Community, Outcome::Won, 0, 17);
    RunFor(0.1f);
    ASSERT_TRUE(page->StepShowCg);
    EXPECT_TRUE(page->StepShowCg->gameObject().activeSelf());
    EXPECT_EQ(TextAt(page->StepShowCg, "Text"), "17");
    EXPECT_EQ(TextAt(page->StepShowCg, "Title"), "STEPS");
    EXPECT_EQ(GlobalMgr::Instance()->customStep, 17) << "the community page reports it with the pass";
}

// The share page as its screen registers it.
class SharePageStandIn : public engine::Component {
public:
    static constexpr std::string_view kTypeName = "SharePageStandIn";
    static void Describe(engine::Properties<SharePageStandIn>&) {}
};

// Sharing keeps the page open without its clicks until the share panel says it closed.
TEST_F(WinPageTest, SharingHoldsThePageUntilTheSharePanelCloses) {
    ASSERT_TRUE(game::RegisterScreen<SharePageStandIn>(registry, game::kSharePanelName));
    auto page = Open(Play::Community, Outcome::Won);
    RunFor(4.f);
    auto root = page->gameObject().GetComponent<engine::ui::CanvasGroup>();
    engine::Transform* fx = page->StepShowCg->transform().Find("Flower/FX");
    ASSERT_NE(fx, nullptr);
    Click(page->btn_sharePanel);
    EXPECT_FALSE(root->blocksRaycasts);
    EXPECT_FALSE(fx->gameObject().activeSelf());
    EXPECT_TRUE(ui->Get(game::kSharePanelName));
    EXPECT_TRUE(heard.empty());
    RunFor(0.2f);
    EXPECT_EQ(heard, std::vector<std::string>{"SHARE_TOOL_SETUP"});
    context->facade().SendNotification(game::kShareClosedNotification);
    EXPECT_TRUE(root->blocksRaycasts);
    EXPECT_TRUE(fx->gameObject().activeSelf());
    EXPECT_TRUE(ui->Get(game::kWinPanelName)) << "the page stays";
}

// Without a share page the press keeps the page as it is, so it never stops taking presses.
TEST_F(WinPageTest, WithoutASharePageTheShareButtonKeepsThePage) {
    auto page = Open(Play::Official, Outcome::Won);
    RunFor(4.f);
    {
        testing_support::ExpectLog warned(engine::LogLevel::Warning, "there is no share page");
        Click(page->btn_sharePanel);
    }
    RunFor(0.2f);
    EXPECT_TRUE(page->gameObject().GetComponent<engine::ui::CanvasGroup>()->blocksRaycasts);
    EXPECT_FALSE(ui->Get(game::kSharePanelName));
    EXPECT_TRUE(heard.empty());
    Click(page->btn_finishWin);
    EXPECT_EQ(heard, std::vector<std::string>{"LEVELPASS_C2S"});
}

// The like is the player's choice for the community page's pass report; the page stays.
TEST_F(WinPageTest, TheLikeButtonMarksTheLevelLiked) {
    GlobalMgr::Instance()->customSupport = false;
    auto page = Open(Play::Community, Outcome::Won);
    RunFor(4.f);
    Click(page->btn_support);
    EXPECT_TRUE(GlobalMgr::Instance()->customSupport);
    EXPECT_TRUE(ui->Get(game::kWinPanelName));
    EXPECT_TRUE(heard.empty());
}

// The star tips: the key of the pressed area, faded in under "TopTip" and out on release.
TEST_F(WinPageTest, PressingAStarShowsItsTip) {
    auto page = Open(Play::Official, Outcome::Won, 3);
    RunFor(4.f);
    ASSERT_EQ(page->aeraTip.size(), 3u);
    ASSERT_TRUE(page->aeraTip[2]);
    const auto* area = engine::ui::AsRectTransform(&page->aeraTip[2]->transform());
    input.MouseDown(area->screenRect().center());
    RunFor(0.8f);
    EXPECT_EQ(TextAt(page->tipCg, "Text"), English("G_116"));
    EXPECT_FLOAT_EQ(page->tipCg->alpha, 1.f);
    EXPECT_EQ(engine::ui::AsRectTransform(&page->tipCg->transform())->anchoredPosition(), area->anchoredPosition());
    input.MouseUp(area->screenRect().center());
    RunFor(0.8f);
    EXPECT_FLOAT_EQ(page->tipCg->alpha, 0.f);
}

}  // namespace
}  // namespace menu_test
