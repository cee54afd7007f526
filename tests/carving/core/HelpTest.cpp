// Around the solution check, in normal play (the menu's proxy registered, a stage table of our
// own): the hint button and its allowance, the five power pips, the counters of operations and
// undos left, the help pictures of the first levels, the result page's call for a hint, and the
// designer's plan list.
#include <gtest/gtest.h>

#include <string>

#include <fmt/format.h>
#include <vector>

#include "carving/CarvingFixture.h"
#include "data/GameConfigs.h"
#include "data/GameSettingData.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/json/Json.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"

namespace {

using engine::Transform;
using game::GlobalMgr;

// Plays levels from a small stage table, changes the tool proxy's counters or calls the page's own
// methods, and reads the result back from widgets, proxy and user data. Each test starts from the
// state SetUp writes, and what a page does on opening depends on it, so changes such as another
// helpIdx must come before Play. Flags and counts change inside the call itself, while fades and
// rolling texts need tween time. That is why many checks come in two rounds: some right after the
// call, the rest after RunFor or Step.
class HelpTest : public carving_test::CarvingFixture {
protected:
    // The base fixture runs first, so that the ids and the stage table written here replace
    // whatever the loading left behind. A test must not build its page before this is done.
    void SetUp() override {
        CarvingFixture::SetUp();
        // The texts the pictures show.
        ASSERT_TRUE(game::GameConfigs::InitNormalConfig());
        // Levels 101, 102, 103 and 201 are the main set's levels 1 to 4.
        game::GlobalData::Get().stageIdToId = {{101, 1}, {102, 2}, {103, 3}, {201, 4}, {202, 5}};
        // The table is keyed by the mapped id, not by the level: level 102 looks up "2" and gets 8
        // operations, 2 undos and 3 hints. Entry "4" gives two of its numbers as strings, so
        // playing level 201 also covers that spelling.
        game::GameConfigs::Get().stageConfig = *engine::ParseJson(
            R"({"1": {"handle": 8, "revoke": 2, "tip": 3}, "2": {"handle": 8, "revoke": 2, "tip": 3},
                "3": {"handle": 8, "revoke": 2, "tip": 3}, "4": {"handle": "8", "revoke": "2", "tip": 3},
                "5": {"handle": 8, "revoke": 2, "tip": 3}})",
            "test");
        // The user data is global and other tests here change helpIdx. At 0 no help counts as
        // seen, which the tests of self-opening help rely on.
        game::UserData::Get().helpIdx = 0;
    }
    // A level played from the menu.
    std::shared_ptr<game::ToolPageMediator> Play(int level, bool menu = true) {
        // The proxy has to be registered before the level is built, so that the page finds normal
        // play from its first step. Without it hints are not counted against the allowance.
        if (menu)
            engine::mvc::Facade::Current()->RegisterProxy(std::make_shared<engine::mvc::Proxy>(std::string(game::kMenuProxyName)));
        // A failed expectation does not stop here, because gtest's ASSERT macros cannot be used in
        // a function that returns a value.
        auto page = PlayLevel(0, level);
        EXPECT_TRUE(page && page->built());
        return page;
    }
    // A hint is recognised by its tween id alone. Callers ask straight after the click with no
    // frame in between, so the sequence has to start within the call.
    static bool Hinting() { return engine::TweenManager::Current()->IsTweening(game::kHelpSequenceTween); }
    // Both bars, "Power" and "PowerA", hold their pips as children in order, and the lit part of
    // each is its "On" child. A missing bar gives null, which Alpha turns into a failing value.
    static Transform* Pip(const game::UIToolPage& view, std::string_view bar, int i) {
        Transform* slots = view.power_help->transform().Find(bar);
        return slots ? slots->GetChild(i)->Find("On") : nullptr;
    }
    // A missing object reads as -1, which equals neither 0 nor 1, so a wrong path fails the check
    // instead of passing as faded out.
    static float Alpha(Transform* t) { return t ? t->gameObject().GetComponent<engine::ui::Graphic>()->color.a : -1; }
    // The help panel has two picture slots, "0" and "1", which take turns as the pictures are
    // leafed through.
    static Transform* Slot(const game::UIToolPage& view, std::string_view slot) {
        Transform* texture = view.helpCanvasGroup->transform().Find("Texture");
        return texture ? texture->Find(slot) : nullptr;
    }
    // The first text of the picture in the slot.
    static std::string PictureText(const game::UIToolPage& view, std::string_view slot) {
        // A missing slot, picture or text gives an empty string. Tests that compare two pictures
        // therefore also check that they are not empty, or that they differ.
        Transform* s = Slot(view, slot);
        Transform* picture = s ? s->Find("DetailTex") : nullptr;
        if (!picture) return {};
        // A translatable text is known by its object name, "Text|" followed by the text's key, so
        // the search goes by name and not by position.
        for (int i = 0; i < picture->childCount(); ++i)
            if (picture->GetChild(i)->gameObject().name().find("Text|") != std::string::npos)
                return picture->GetChild(i)->gameObject().GetComponent<engine::ui::Text>()->text;
        return {};
    }
};

// Each row builds a page of its own, sets the counters and clicks. A hint needs a level past the
// first and, with the menu there, a count below the limit: 2 of 3 still gives one and leaves 3,
// while 3 of 3 gives none.
TEST_F(HelpTest, TheHintButtonKeepsToTheStagesAllowance) {
    struct Case {
        const char* what;
        int level;
        bool menu;
        int used, limit;
        bool hint;
        int usedAfter;
    } cases[] = {
        {"the main set's first level has no hints", 101, true, 0, 3, false, 0},
        {"a hint of the allowance", 102, true, 0, 3, true, 1},
        {"the last hint of the allowance", 102, true, 2, 3, true, 3},
        {"the allowance used up", 102, true, 3, 3, false, 3},
        // A count beyond the allowance (the allowance changed under it) still stops hints.
        {"more used than allowed", 102, true, 4, 3, false, 4},
        {"without the menu hints are not counted", 102, false, 5, 3, true, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto page = Play(c.level, c.menu);
        auto proxy = Proxy();
        // The counters are set after the page is built, so that the values of the row are the ones
        // the click sees.
        proxy->questUsage = c.used;
        proxy->questUsageLimit = c.limit;
        proxy->enableButtons = true;
        // The click goes in by the button's name, so the test also covers the way from the button
        // to the hint, not just the hint method.
        page->SendButtonClick("btn_help");
        EXPECT_EQ(Hinting(), c.hint);
        EXPECT_EQ(proxy->questUsage, c.usedAfter);
        EXPECT_TRUE(proxy->enableButtons);
        // A started hint is given time to run out before its page is taken down, so its end steps
        // still find the block.
        RunFor(3);
        // The row's mediator, scene and menu proxy go before the next row starts. A menu proxy
        // left over would make the row without the menu count its hints.
        engine::mvc::Facade::Current()->SendNotification(game::kDestroyToolMediatorNotification);
        context->scenes().UnloadSceneAsync(game::kWoodSceneName);
        if (engine::mvc::Facade::Current()->HasProxy(game::kMenuProxyName))
            engine::mvc::Facade::Current()->RemoveProxy(game::kMenuProxyName);
        // The unload is asynchronous and needs some frames before the next row loads the same
        // scene.
        Step(2);
    }
}

// Spent pips go dark from the front: with 2 hints used, pips 0 and 1 have alpha 0 and pips 2 to 4
// stay at 1. A dark pip stays active, since it is faded and not switched off.
TEST_F(HelpTest, ThePipsShowTheHintsLeftAndTheResetLightsThemAll) {
    auto page = Play(102);
    auto proxy = Proxy();
    const auto& view = *page->page();
    proxy->questUsage = 2;
    page->RefreshPowerBar();
    RunFor(1.1);
    for (std::string_view bar : {"Power", "PowerA"})
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(fmt::format("{} {}", bar, i));
            EXPECT_EQ(Alpha(Pip(view, bar, i)), i < 2 ? 0.f : 1.f);
            EXPECT_TRUE(Pip(view, bar, i)->gameObject().activeSelf());
        }
    // A hint spends the next pip half a second later.
    proxy->questUsageLimit = 5;
    // The count goes from 2 to 3 within the call, but pip 2 is still lit after 0.4 seconds and
    // dark at 1.6. Count and picture must not be expected to change together.
    page->OnQuestClick();
    EXPECT_EQ(proxy->questUsage, 3);
    RunFor(0.4);
    EXPECT_EQ(Alpha(Pip(view, "Power", 2)), 1.f);
    RunFor(1.2);
    EXPECT_EQ(Alpha(Pip(view, "Power", 2)), 0.f);
    RunFor(2);
    // The reset comes after the hint has run out. It sets the used hints back to 0, and the pips
    // then need their fade time again before they are all lit.
    page->RestAllWood();
    EXPECT_EQ(proxy->questUsage, 0);
    RunFor(1.1);
    for (std::string_view bar : {"Power", "PowerA"})
        for (int i = 0; i < 5; ++i) EXPECT_EQ(Alpha(Pip(view, bar, i)), 1.f) << bar << " " << i;
}

// Stage 2 allows 8 operations and 2 undos, and the texts show what is left, never below 0: 3
// operations give "5", 10 give "0". Using up the allowance exactly keeps the marks; going beyond
// it loses them. Too many operations clear both marks, too many undos just their own. The grey
// text depends on its own counter alone, so in the row 10 and 1 the undo text keeps its colour.
TEST_F(HelpTest, TheCountersShowWhatIsLeftAndWhichStarsAreStillThere) {
    auto page = Play(102);
    auto proxy = Proxy();
    auto& view = *page->page();
    Transform& tips = view.tipsCanvasGroup->transform();
    // The colour is compared for exact equality below, so it has to be worked out by the same
    // division as on the page.
    const engine::Color over(128 / 255.f, 128 / 255.f, 128 / 255.f, 1);
    struct Case {
        int handle, revoke;
        const char *h, *r;
        float handleMark, revokeMark;
        bool handleGrey, revokeGrey;
    } cases[] = {
        {3, 1, "5", "1", 1, 1, false, false},
        {8, 2, "0", "0", 1, 1, false, false},
        {10, 1, "0", "1", 0, 0, true, false},
        {3, 4, "5", "0", 1, 0, false, true},
        {9, 3, "0", "0", 0, 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} operations, {} undos", c.handle, c.revoke));
        proxy->handleCount = c.handle;
        proxy->revokeCount = c.revoke;
        page->UpdateTipsText(false);
        RunFor(0.6);
        // Each counter owns two texts that swap places at a change, and the flag tells which one
        // is showing. It must be read after the update, because the update may flip it.
        const auto& handleShown = view.handleFlag ? view.handleText1 : view.handleText0;
        const auto& revokeShown = view.revokeFlag ? view.revokeText1 : view.revokeText0;
        EXPECT_EQ(handleShown->text, c.h);
        EXPECT_EQ(revokeShown->text, c.r);
        EXPECT_FLOAT_EQ(Alpha(tips.Find("Handle/Toggle")), c.handleMark);
        EXPECT_FLOAT_EQ(Alpha(tips.Find("Revoke/Toggle")), c.revokeMark);
        EXPECT_EQ(handleShown->color == over, c.handleGrey);
        EXPECT_EQ(revokeShown->color == over, c.revokeGrey);
    }
}

// Three changes arrive a frame apart, each before the roll of the last one can finish. The counter
// must end at 8 - 3 = 5, and the broken-off rolls must not leave the texts shifted.
TEST_F(HelpTest, AQuickRunOfChangesRollsToTheLatestValueAtItsRestPlace) {
    auto page = Play(102);
    auto proxy = Proxy();
    auto& view = *page->page();
    RunFor(0.6);
    const auto shownBefore = view.handleFlag ? view.handleText1 : view.handleText0;
    // The rest place is taken while nothing rolls, as the measure for the end positions.
    const engine::Vector2 rest = engine::ui::AsRectTransform(&shownBefore->transform())->anchoredPosition();
    ASSERT_EQ(shownBefore->text, "8");
    for (int count : {1, 2, 3}) {
        proxy->handleCount = count;
        page->UpdateTipsText(false);
        Step();
    }
    RunFor(0.6);
    const auto& shown = view.handleFlag ? view.handleText1 : view.handleText0;
    const auto& hidden = view.handleFlag ? view.handleText0 : view.handleText1;
    EXPECT_EQ(shown->text, "5");
    EXPECT_EQ(engine::ui::AsRectTransform(&shown->transform())->anchoredPosition(), rest);
    // The hidden text waits 40 units below the rest place, from where the next roll can bring it
    // up.
    EXPECT_EQ(engine::ui::AsRectTransform(&hidden->transform())->anchoredPosition(), rest - engine::Vector2(0, 40));
    // Operations the page counts refresh the counter by themselves.
    page->SetSelectMode({"1"});
    // Removing the cell raises the count from 3 to 4, so the counter shows 8 - 4 = 4 although the
    // test does not call UpdateTipsText.
    page->SelectCubeRemove(false);
    RunFor(0.6);
    EXPECT_EQ((view.handleFlag ? view.handleText1 : view.handleText0)->text, "4");
}

TEST_F(HelpTest, AFirstLevelsHelpOpensByItselfAndClosesOnceSeen) {
    auto page = Play(101);
    auto proxy = Proxy();
    const auto& view = *page->page();
    const auto& panel = view.helpCanvasGroup;
    ASSERT_TRUE(panel->gameObject().activeSelf());
    // Presses on the block are off from the moment the level opens, even while the panel is active
    // but still fully transparent.
    EXPECT_FALSE(proxy->canClickDown);
    EXPECT_EQ(panel->alpha, 0.f);
    // Five pictures: the first two are made, the close buttons wait for the last.
    EXPECT_FALSE(PictureText(view, "0").empty());
    EXPECT_FALSE(PictureText(view, "1").empty());
    EXPECT_NE(PictureText(view, "0"), PictureText(view, "1"));
    RunFor(4.1);
    EXPECT_EQ(panel->alpha, 1.f);
    EXPECT_TRUE(panel->blocksRaycasts);
    auto closeGroup = view.btn_close1->gameObject().GetComponent<engine::ui::CanvasGroup>();
    // With helpIdx at 0 the pictures have not been seen, so the close buttons stay hidden until
    // the last one is reached.
    EXPECT_EQ(closeGroup->alpha, 0.f);
    EXPECT_FALSE(proxy->canClickDown);
    // Tap through to the last picture: the close buttons come.
    for (int i = 1; i <= 4; ++i) {
        // The start point lies far to the right of any screen position, so wherever the pointer is
        // now, the move reads as a swipe to the left and turns one picture forward. Four of them
        // lead from index 0 to 4, the fifth picture.
        proxy->startFingerPos = engine::Vector3(1e4f, 0, 0);
        page->OnHelpTextureTap();
        EXPECT_EQ(proxy->helpTexIdx, i);
        Step();
    }
    RunFor(1.1);
    EXPECT_EQ(closeGroup->alpha, 1.f);
    EXPECT_TRUE(closeGroup->blocksRaycasts);
    // The back key closes the pictures, once.
    GlobalMgr::Instance()->BroadEscapeKey();
    RunFor(1.1);
    // Closing stores the level's number as seen, which keeps this help from opening by itself next
    // time.
    EXPECT_EQ(game::UserData::Get().helpIdx, 1);
    EXPECT_EQ(panel->alpha, 0.f);
    EXPECT_FALSE(panel->blocksRaycasts);
    EXPECT_TRUE(proxy->canClickDown);
    EXPECT_TRUE(proxy->enableButtons);
}

// Level 201 has one picture: slot "0" is switched off, slot "1" shows the same text, and the close
// button, here the second one, is ready without any fade. Even a full swipe leaves the index at 0.
TEST_F(HelpTest, ASinglePictureTakesNoTapsAndCanBeClosedAtOnce) {
    auto page = Play(201);
    auto proxy = Proxy();
    const auto& view = *page->page();
    EXPECT_FALSE(Slot(view, "0")->gameObject().activeSelf());
    EXPECT_EQ(PictureText(view, "1"), PictureText(view, "0"));
    auto closeGroup = view.btn_close2->gameObject().GetComponent<engine::ui::CanvasGroup>();
    EXPECT_EQ(closeGroup->alpha, 1.f);
    EXPECT_TRUE(closeGroup->blocksRaycasts);
    proxy->startFingerPos = engine::Vector3(1e4f, 0, 0);
    page->OnHelpTextureTap();
    EXPECT_EQ(proxy->helpTexIdx, 0);
}

TEST_F(HelpTest, SwipingRightOnTheFirstPictureTurnsToTheLast) {
    auto page = Play(102);
    auto proxy = Proxy();
    const auto& view = *page->page();
    // The texts are copied before the swipe, because the swipe puts another picture into a slot.
    const std::string first = PictureText(view, "0"), second = PictureText(view, "1");
    ASSERT_NE(first, second);
    // A start point far to the left makes the move a swipe to the right, one picture back. From
    // index 0 of two pictures that wraps round to 1.
    proxy->startFingerPos = engine::Vector3(-1e4f, 0, 0);
    page->OnHelpTextureTap();
    EXPECT_EQ(proxy->helpTexIdx, 1);
    EXPECT_TRUE(proxy->helpMapFlag);
    // The slot behind took the last picture.
    EXPECT_EQ(PictureText(view, "0"), second);
}

TEST_F(HelpTest, ASeenHelpWaitsBehindItsButton) {
    // This must be set before Play, since the page decides on opening whether the help shows
    // itself. With 2 stored, the help of the second level counts as seen.
    game::UserData::Get().helpIdx = 2;
    auto page = Play(102);
    auto proxy = Proxy();
    const auto& view = *page->page();
    EXPECT_TRUE(proxy->canClickDown);
    RunFor(1.1);
    auto button = view.btn_helpQuest->gameObject().GetComponent<engine::ui::CanvasGroup>();
    EXPECT_EQ(button->alpha, 1.f);
    EXPECT_TRUE(button->blocksRaycasts);
    // The block stops taking presses at once, while the panel and the button cross-fade over the
    // next second.
    page->OnHelpTextureOpen();
    EXPECT_FALSE(proxy->canClickDown);
    RunFor(1.1);
    EXPECT_EQ(view.helpCanvasGroup->alpha, 1.f);
    EXPECT_EQ(button->alpha, 0.f);
    EXPECT_FALSE(button->blocksRaycasts);
    // Seen before: the close buttons come at once.
    EXPECT_EQ(view.btn_close1->gameObject().GetComponent<engine::ui::CanvasGroup>()->alpha, 1.f);
    page->OnHelpTextureClose();
    // Closing a help that was already seen leaves the stored number at 2.
    EXPECT_EQ(game::UserData::Get().helpIdx, 2);
}

TEST_F(HelpTest, LaterLevelsHaveNoHelpAndPlayAtOnce) {
    auto page = Play(202);
    auto proxy = Proxy();
    EXPECT_TRUE(proxy->canClickDown);
    EXPECT_EQ(page->page()->btn_helpQuest->gameObject().GetComponent<engine::ui::CanvasGroup>()->alpha, 0.f);
}

TEST_F(HelpTest, PictureTextsComeInTheLanguageWithTheirBreaksAndSpaces) {
    // The language is a global setting, so it is kept here and put back at the end for the tests
    // that follow.
    const std::string language = game::GameSettingData::Language();
    game::GameSettingData::SetLanguage("Japanese");
    auto picture = engine::GameObject::Create("Picture");
    // The first two names carry a key behind "Text|"; the third has none, and its text must stay
    // empty.
    for (std::string_view key : {"Text|HP_121", "Text|HP_122", "Plain"}) {
        auto child = engine::GameObject::Create(std::string(key), &picture->transform());
        auto text = child->AddComponent<engine::ui::Text>();
        // The start values differ from the ones expected for HP_122, so its 36 and 1 show that the
        // translation set them. HP_121 keeps its 50, so the size is not changed for every text.
        text->fontSize = 50;
        text->lineSpacing = 2;
    }
    game::ToolPageMediator::HelpTexTranslate(*picture);
    auto text = [&](int i) { return picture->transform().GetChild(i)->gameObject().GetComponent<engine::ui::Text>(); };
    // The fallback "?" makes a key without words fail, where an empty string could match an empty
    // text.
    EXPECT_EQ(text(0)->text, game::GlobalData::AnalysisWords("HP_121").value_or("?"));
    EXPECT_EQ(text(0)->fontSize, 50);
    const std::string body = text(1)->text;
    // Breaks written as escapes in the words must arrive as real line breaks, with no backslash
    // left over, and the wide space U+3000 must survive.
    EXPECT_EQ(body.find('\\'), std::string::npos) << body;
    EXPECT_NE(body.find('\n'), std::string::npos) << body;
    EXPECT_NE(body.find("\u3000"), std::string::npos) << body;
    EXPECT_EQ(text(1)->fontSize, 36);
    EXPECT_EQ(text(1)->lineSpacing, 1.f);
    EXPECT_EQ(text(2)->text, "");
    engine::DestroyImmediate(picture);
    game::GameSettingData::SetLanguage(language);
}

TEST_F(HelpTest, TheResultPagesCallForAHintBlinksTheBlock) {
    Play(102);
    // The notification is handled before the call returns, so the hint is already running without
    // a frame in between.
    engine::mvc::Facade::Current()->SendNotification(game::kTipErrorNotification);
    EXPECT_TRUE(Hinting());
}

// The level is played without the menu proxy, unlike in most tests here. Items are named by index
// from 0, but their label counts from 1, so item "0" reads "方案1".
TEST_F(HelpTest, TheDesignersListShowsEachPlanAndReadsItsFields) {
    auto page = Play(103, false);
    auto proxy = Proxy();
    const auto& content = page->page()->scrollGroup->content;
    ASSERT_EQ(content->childCount(), static_cast<int>(proxy->configJson->WinDetail.size()));
    Transform* item = content->Find("0");
    ASSERT_TRUE(item);
    EXPECT_EQ(item->Find("Text")->gameObject().GetComponent<engine::ui::Text>()->text, "方案1");
    const auto& plan = proxy->configJson->WinDetail[0];
    auto field = [&](std::string_view path) { return item->Find(path)->gameObject().GetComponent<engine::ui::InputField>(); };
    EXPECT_EQ(field("Text_direction/InputField3")->text(), plan.Direction);
    EXPECT_EQ(field("Text_rotate/InputField1")->text(),
              fmt::format("{},{},{}", plan.Angle1[0], plan.Angle1[1], plan.Angle1[2]));
    // No plan shown: the defaults.
    proxy->currentPlan = -1;
    // With no plan chosen the fields are not read: an angle field gives three zeros and a
    // direction field gives "X".
    EXPECT_EQ(page->GetAngleByIndex(0, "Text_rotate/InputField1"), "0,0,0");
    EXPECT_EQ(page->GetAngleByIndex(3, "Text_direction/InputField3"), "X");
    proxy->currentPlan = 0;
    // The text is set without raising a change event, so the upper case seen below comes from
    // reading the field. The read also writes "-Y" back into it.
    field("Text_direction/InputField3")->SetTextWithoutNotify("-y");
    EXPECT_EQ(page->GetAngleByIndex(0, "Text_direction/InputField3"), "-Y");
    EXPECT_EQ(field("Text_direction/InputField3")->text(), "-Y");
}

}  // namespace
