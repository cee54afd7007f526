// A level's way out of the menu and back on a stepped clock: the launch by entry kind and content
// set, the return task's unloads and hand-offs, the expansion's finish, leaving a chapter map
// with its rating prompt and the end-border run, the map's glow, and the back key's gate.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "data/GameSettingData.h"
#include "engine/ui/Canvas.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuNames.h"
#include "menu/MenuReturnFixture.h"
#include "menu/MenuTitleNames.h"
#include "support/LogCapture.h"

namespace menu_test {
namespace {

using game::kChapterPassSceneName;
using game::kOvankSceneName;
using game::kWoodSceneName;
using MenuState = MenuProxy::MenuStateEnum;

// Sends the menu out to a level and back through the mediator's calls, then moves the clock on and
// reads scenes, clips, canvas groups and proxy fields at chosen moments. A launch writes the
// hand-over fields at once and loads the scene later. A return unloads the scene and goes on by
// flags on `menu`: finishBack, subLockFlag, mainLockFlag and endFlag. ReloadList builds the cells
// from the content set and progress of that moment, so a test that needs matching cells sets those
// first. The waits are sums of the animation's pauses with a small margin, so that a single frame
// does not decide a check.
class MenuReturnTest : public MenuReturnFixture {};

// Tells whether an action of this name is on the back key's list. Whether the key is paused is a
// separate question, answered by EscapeKeyOn.
bool EscapeBound(std::string_view name) {
    for (const auto& entry : GlobalMgr::Instance()->exitSequence())
        if (entry.name == name) return true;
    return false;
}

// Launch ------------------------------------------------------------------------------------------

struct LaunchCase {
    const char* name;
    // 0 is the main set, 1 the expansion.
    int set;
    int level;
    int chapter;  // -1: the chapter on the map
    std::string_view scene;
    // The entry's position in its chapter's configId, or -1 when the chapter does not hold it.
    int subMapId;
    int collectId;  // -1: left as it was
};

class MenuLaunchTest : public MenuReturnFixture, public ::testing::WithParamInterface<LaunchCase> {};

TEST_P(MenuLaunchTest, AnEntryFadesToTheSceneOfItsKindWithTheHandOverFieldsSet) {
    const LaunchCase& c = GetParam();
    UseSet(c.set);
    // The chapter on the map, which a case with chapter -1 falls back to.
    UserData::Get().mapId = 2;
    // Chapters 1 and 2 get different tips, so the list handed over shows which chapter the launch
    // used.
    GameConfigs::Get().mainConfig[1].tipId = {"T_1_1", "T_1_2"};
    GameConfigs::Get().mainConfig[2].tipId = {"T_2_1"};
    // A value none of the cases writes, so finding it again means the id was left alone.
    GlobalMgr::Instance()->curCollectId = 7;

    mediator->OnLevelMapClick(c.level, c.chapter);
    // Input closes and the fields are handed over within the call, before a frame has passed; the
    // scene follows only after the fade.
    EXPECT_FALSE(page->mainMenuCg->blocksRaycasts);
    EXPECT_EQ(GlobalMgr::Instance()->nowLevel, c.level);
    EXPECT_EQ(UserData::Get().subMapId, c.subMapId);
    const int chapter = c.chapter == -1 ? 2 : c.chapter;
    EXPECT_EQ(menu->tipsArray, GameConfigs::Get().mainConfig[static_cast<std::size_t>(chapter)].tipId);
    EXPECT_EQ(GlobalMgr::Instance()->curCollectId, c.collectId == -1 ? 7 : c.collectId);

    RunFor(3.f);
    EXPECT_TRUE(Loaded(c.scene));
    // Out of sight behind the loading panel.
    EXPECT_EQ(page->mainMenuCg->alpha, 0.f);
    EXPECT_EQ(pageGroup->alpha, 0.f);
    EXPECT_FALSE(page->enterBoard->activeSelf());
}

// 299 is the third entry of chapter 1, so it opens the chapter-pass scene with position 2 and
// collect id 2, the chapter's index plus one; 399 in chapter 2 gives 3 and 3. The content set
// picks the scene for plain levels but not for these entries. 401 is not in chapter 1, yet it
// launches as a plain level with position -1.
INSTANTIATE_TEST_SUITE_P(
    Entries, MenuLaunchTest,
    ::testing::Values(LaunchCase{"MainSetLevel", 0, 202, 1, kWoodSceneName, 1, -1},
                      LaunchCase{"ExpansionLevel", 1, 202, 1, kOvankSceneName, 1, -1},
                      LaunchCase{"ChapterOfTheMap", 0, 302, -1, kWoodSceneName, 1, -1},
                      LaunchCase{"ChapterCompleteEntry", 0, 299, 1, kChapterPassSceneName, 2, 2},
                      LaunchCase{"ExpansionChapterCompleteEntry", 1, 399, -1, kChapterPassSceneName, 3, 3},
                      LaunchCase{"EntryOutsideItsChapter", 0, 401, 1, kWoodSceneName, -1, -1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuReturnTest, AClickWhileALevelPlaysDoesNothing) {
    EnterScene(kWoodSceneName);
    // Both fields differ from what a launch of 202 would write (202 and 1), so an ignored click
    // can be told from one that went through.
    GlobalMgr::Instance()->nowLevel = 101;
    UserData::Get().subMapId = 0;
    mediator->OnLevelMapClick(202, 1);
    EXPECT_EQ(GlobalMgr::Instance()->nowLevel, 101);
    EXPECT_EQ(UserData::Get().subMapId, 0);
    EXPECT_TRUE(page->mainMenuCg->blocksRaycasts);
    RunFor(3.f);
    EXPECT_FALSE(Loaded(kChapterPassSceneName));
}

TEST_F(MenuReturnTest, APressedLevelCellLaunchesTheLevelItIsNamedByOnlyWhileTheBaseTakesInput) {
    UserData::Get().mapId = 1;
    auto cell = GameObject::Create("202");
    engine::ui::PointerEventData press;
    press.pointerPress = cell;
    // The same press is sent twice and only this switch changes in between, so it alone accounts
    // for the different outcome.
    page->baseCg->interactable = false;
    mediator->OnLevelMapClick(press);
    EXPECT_NE(GlobalMgr::Instance()->nowLevel, 202);
    page->baseCg->interactable = true;
    mediator->OnLevelMapClick(press);
    EXPECT_EQ(GlobalMgr::Instance()->nowLevel, 202);
    // The press names no chapter: 202 is looked up in the map's chapter 1, where its position is
    // 1.
    EXPECT_EQ(UserData::Get().subMapId, 1);
}

// The return --------------------------------------------------------------------------------------

TEST_F(MenuReturnTest, TheReturnFromALevelTellsTheCarvingPageToGoAndUnloadsTheLevelScene) {
    UseSet(0);
    Playing(1, 1);
    EnterScene(kWoodSceneName);
    game::GlobalMgr::Instance()->PauseEscapeKey();
    mediator->BackToMenu(false);
    // One frame in, the map is back, but the back key is still paused and the carving page has
    // heard nothing. It is told within the next half second, and the scene is checked as gone half
    // a second after that.
    Step();
    EXPECT_FALSE(EscapeKeyOn());
    EXPECT_TRUE(page->enterBoard->activeSelf());
    EXPECT_EQ(Heard(game::kDestroyToolMediatorNotification), 0);
    RunFor(0.5f);
    EXPECT_EQ(Heard(game::kDestroyToolMediatorNotification), 1);
    // The reload notice belongs to the return from a player-made level, so the return from a set's
    // level must not send it.
    EXPECT_EQ(Heard(game::kReloadLocalLevelNotification), 0);
    RunFor(0.5f);
    EXPECT_FALSE(Loaded(kWoodSceneName));
    EXPECT_EQ(pageGroup->alpha, 1.f);
}

TEST_F(MenuReturnTest, AReturnFromAPlayerMadeLevelBringsBackItsScreenAndLeavesTheMapAlone) {
    struct Case {
        bool community;
        std::string_view panel;
    };
    for (const Case c : {Case{false, game::kCreatePanelName}, Case{true, game::kChallengePanelName}}) {
        SCOPED_TRACE(std::string(c.panel));
        // This flag decides which panel comes back: the create panel when false, the challenge
        // panel when true.
        GlobalMgr::Instance()->customPlayer = c.community;
        // Registered for this pass and removed at its end, so that the second pass starts as the
        // first did.
        context->facade().RegisterProxy(std::make_shared<engine::mvc::Proxy>(std::string(game::kCustomProxyName)));
        auto panel = ui->Show(c.panel, game::UIType::Normal);
        ASSERT_TRUE(panel);
        auto group = panel->GetComponent<CanvasGroup>();
        // The panel is hidden and closed to input by hand, so that finding it open afterwards is
        // the return's doing.
        group->alpha = 0.f;
        group->blocksRaycasts = false;
        // A map is left open under the panel to show that this return does not close it, as
        // leaving a map would.
        auto board = BuildBoard();
        EnterScene(game::kCustomSceneName);
        // The listener lives through both passes, so its record is emptied to count this return
        // alone.
        heard.clear();

        mediator->BackToMenu(false);
        RunFor(1.5f);
        EXPECT_EQ(Heard(game::kReloadLocalLevelNotification), 1);
        EXPECT_EQ(Heard(game::kDestroyToolMediatorNotification), 1);
        EXPECT_FLOAT_EQ(group->alpha, 1.f);
        EXPECT_TRUE(group->blocksRaycasts);
        EXPECT_FALSE(Loaded(game::kCustomSceneName));
        // The map stays as the player left it.
        EXPECT_TRUE(board && board->activeSelf());
        EXPECT_EQ(menu->menuState, MenuState::TitleMap);

        context->facade().RemoveProxy(game::kCustomProxyName);
        engine::Destroy(board);
        ui->Close(c.panel);
    }
}

TEST_F(MenuReturnTest, AChapterCompleteEntryIsOpenedAndLeftThroughItsScene) {
    UseSet(0);
    Reached(1, 2);
    UserData::Get().mapId = 1;
    // Something other than -1, so that the launch's clearing of it can be seen.
    menu->newMapId = 1;
    mediator->OnLevelMapClick(299, 1);
    RunFor(3.f);
    ASSERT_TRUE(Loaded(kChapterPassSceneName));
    EXPECT_EQ(menu->newMapId, -1);
    EXPECT_TRUE(EscapeKeyOn());

    // The back key is this scene's way out: a frame after it the closing is announced, and the
    // unload and the word to the carving page follow within the next second.
    game::GlobalMgr::Instance()->BroadEscapeKey();
    Step();
    EXPECT_EQ(Heard(game::kChapterPassClosedNotification), 1);
    RunFor(1.f);
    EXPECT_FALSE(Loaded(kChapterPassSceneName));
    EXPECT_EQ(Heard(game::kDestroyToolMediatorNotification), 1);
}

// The expansion's finish ------------------------------------------------------------------------

class DlcMapDownTest : public MenuReturnFixture, public ::testing::WithParamInterface<int> {};

// The run is a 1 s pause, the finish clip, another 1 s, then 0.3 s for each star earned and a last
// 1 s before the launch. Three stars therefore put the launch at 3.9 s.
TEST_P(DlcMapDownTest, TheLevelsFinishAndItsStarsPlayThenTheChapterCompleteEntryOpens) {
    const int stars = GetParam();
    UseSet(1);
    UseExpansionTable();
    ReloadList();
    Expansion().mainTitleIdx = 1;
    Playing(1, 0);
    Expansion().subTitleStar.at(static_cast<std::size_t>(Stage(3201))) = stars;
    menu->subLockFlag = true;
    auto item = ListItem("Container/1");
    ASSERT_TRUE(item);

    mediator->DlcMapDown();
    // The flag is spent at the start of the run, not at its end.
    EXPECT_FALSE(menu->subLockFlag);
    RunFor(1.05f);
    EXPECT_TRUE(ClipPlaying(item, game::kDlcFinishClip));
    RunFor(1.f);
    for (int k = 0; k < 3; ++k) {
        // Star clips start one after another and last 10 s, so a star begun in an earlier step
        // still reads as playing. Stars past the number earned must stay still.
        RunFor(0.3f);
        EXPECT_EQ(ClipPlaying(Ref<GameObject>(&item->transform().Find("Content/Level/Star/" + std::to_string(k))->gameObject()),
                          game::kStarClip),
                  k < stars)
            << "star " << k;
    }
    // The star steps take 0.3 s each; with none the two 1 s pauses follow each other.
    const float launch = 3.f + 0.3f * static_cast<float>(stars);
    // The clock stands at 1.05 + 1 + 3 × 0.3 = 2.95 s, and this wait ends 0.1 s before the launch.
    // With two stars the launch is at 3.6 s, so 0.55 s more leads to 3.5 s.
    RunFor(launch - 2.05f - 0.9f - 0.1f);
    EXPECT_EQ(menu->newMapId, -1);
    RunFor(0.2f);
    EXPECT_EQ(menu->newMapId, 1);
    // 3202 is the entry after level 3201 in chapter 1, and the collect id is again the chapter's
    // index plus one.
    EXPECT_EQ(GlobalMgr::Instance()->nowLevel, 3202);
    EXPECT_EQ(GlobalMgr::Instance()->curCollectId, 2);
    EXPECT_FALSE(EscapeKeyOn());
    RunFor(2.5f);
    EXPECT_TRUE(Loaded(kChapterPassSceneName));
}

INSTANTIATE_TEST_SUITE_P(Stars, DlcMapDownTest, ::testing::Values(0, 2, 3));

TEST_F(MenuReturnTest, WithoutAnUnlockTheExpansionHandsTheMenuBackAtOnce) {
    UseSet(1);
    menu->subLockFlag = false;
    page->mainMenuCg->blocksRaycasts = false;
    GlobalMgr::Instance()->PauseEscapeKey();
    // With nothing to play, input and back key are given back inside the call, with no frame
    // needed.
    mediator->DlcMapDown();
    EXPECT_TRUE(page->mainMenuCg->blocksRaycasts);
    EXPECT_TRUE(EscapeKeyOn());
}

TEST_F(MenuReturnTest, TheExpansionsNextChapterStepClearsTheChapterUnlockSoASetZeroMapLeftLaterPlaysNone) {
    UseSet(1);
    UseExpansionTable();
    ReloadList();
    Expansion().mainTitleIdx = 2;
    UserData::Get().mapId = 2;
    // Both flags stand as a chapter's end leaves them. The return has to clear the chapter unlock
    // too, or the next map left in the main set would play it.
    menu->finishBack = true;
    menu->mainLockFlag = true;
    EnterScene(kChapterPassSceneName);
    mediator->BackToMenu(true);
    RunFor(1.5f);
    EXPECT_FALSE(menu->finishBack);
    EXPECT_FALSE(menu->mainLockFlag);
    RunFor(6.f);
    EXPECT_TRUE(EscapeKeyOn());

    // Back in the main set, leaving a map replayed from the list: no unlock, no prompt.
    UseSet(0);
    ReloadList();
    // The first switch is on for a reached chapter 2, so the switches are no reason for the prompt
    // to stay away at the end.
    GlobalData::Get().loginData.global = engine::Json{{"17", "1,1,1"}};
    Main().mainTitleIdx = 2;
    UserData::Get().mapId = 0;
    BuildBoard();
    mediator->OnButtonDownMap();
    RunFor(3.f);
    // Without this the next check would have no player to ask.
    ASSERT_TRUE(menu->nextMapAni);
    EXPECT_FALSE(menu->nextMapAni->IsPlaying(game::kItemUnlockClip));
    EXPECT_FALSE(ui->IsActive(game::kCommentPanelName));
    EXPECT_EQ(menu->menuState, MenuState::SubTitle);
}

// The unlock on a chapter map ---------------------------------------------------------------------

struct UnlockCase {
    const char* name;
    int passed;  // the strip position of the level just passed
    int stars;
    bool unlockCell;  // the entry opened has a cell on the strip
};

class UnlockAnimationTest : public MenuReturnFixture, public ::testing::WithParamInterface<UnlockCase> {};

// The passed level's clip takes 1 s, each star 0.3 s, then comes a pause of 1 s and, if the opened
// entry has a cell, 1.5 s for its unlock. The back key and the page's input stay closed until the
// end of that.
TEST_P(UnlockAnimationTest, ThePassedLevelsStarsPlayThenTheNextLevelOpensAndTheMapTakesInputAgain) {
    const UnlockCase& c = GetParam();
    UseSet(0);
    FillStrip(2);  // 301 302 303 on the strip; 399 has no cell
    const auto& ids = GameConfigs::Get().mainConfig[2].configId;
    UserData::Get().mapId = 2;
    // subMapId already points at the entry being opened, one past the level just passed: for
    // passed 0 it is 1.
    UserData::Get().subMapId = c.passed + 1;
    // The star count for the animation is taken from this field, so no saved stars are set up
    // here.
    menu->subLockStar = c.stars;
    pageGroup->blocksRaycasts = false;
    auto passed = StripCell(ids[static_cast<std::size_t>(c.passed)]);
    auto opened = StripCell(ids[static_cast<std::size_t>(c.passed + 1)]);
    ASSERT_TRUE(passed);
    // After position 2 comes 399, which has no cell, so `opened` is empty there and must not be
    // used.
    ASSERT_EQ(static_cast<bool>(opened), c.unlockCell);

    mediator->PlayUnlockAnimation();
    EXPECT_FALSE(EscapeKeyOn());
    Step(2);
    EXPECT_TRUE(ClipPlaying(passed, game::kLevelPassedClip));
    const float starsEnd = 1.f + 0.3f * static_cast<float>(c.stars);
    RunFor(starsEnd);
    for (int k = 0; k < 3; ++k) {
        auto star = Ref<GameObject>(&passed->transform().Find("Star/" + std::to_string(k))->gameObject());
        EXPECT_EQ(ClipPlaying(star, game::kStarClip), k < c.stars) << "star " << k;
    }
    // With one star this is 1.3 + 1 + 1.5 = 3.8 s. With two stars and no next cell it is 1.6 + 1 =
    // 2.6 s.
    const float end = starsEnd + 1.f + (c.unlockCell ? 1.5f : 0.f);
    // Stops shortly before the end, where the input must still be closed; the 0.2 s wait further
    // down passes it.
    RunFor(end - starsEnd - 0.15f);
    EXPECT_FALSE(EscapeKeyOn());
    EXPECT_FALSE(pageGroup->blocksRaycasts);
    if (c.unlockCell) {
        EXPECT_TRUE(ClipPlaying(opened, game::kLevelUnlockClip));
    }
    RunFor(0.2f);
    EXPECT_TRUE(EscapeKeyOn());
    EXPECT_TRUE(pageGroup->blocksRaycasts);
    EXPECT_TRUE(passed->transform().Find("Star")->gameObject().activeSelf());
    EXPECT_TRUE(passed->transform().Find("FinishFlag")->gameObject().activeSelf());
    // When the run is over the animated mark gives way to the still one: "Finish" is off and
    // "FinishFlag" on.
    EXPECT_FALSE(passed->transform().Find("Finish")->gameObject().activeSelf());
    for (int k = 0; k < 3; ++k) {
        auto* star = passed->transform().Find("Star/" + std::to_string(k));
        // "Toggle" goes off for the stars not earned as well; "ToggleFlag" is what tells the two
        // kinds apart.
        EXPECT_FALSE(star->Find("Toggle")->gameObject().activeSelf());
        EXPECT_EQ(star->Find("ToggleFlag")->gameObject().activeSelf(), k < c.stars) << "star " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(StarsAndNextCell, UnlockAnimationTest,
                         ::testing::Values(UnlockCase{"NoStars", 0, 0, true}, UnlockCase{"OneStar", 0, 1, true},
                                           UnlockCase{"ThreeStars", 1, 3, true},
                                           UnlockCase{"LastLevelBeforeTheChapterCompleteEntry", 2, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuReturnTest, TheFirstChaptersEndGoesStraightFromTheMapToTheListAndPlaysTheSecondChaptersUnlock) {
    UseSet(0);
    // Progress already stands at chapter 1 while the level played is the last of chapter 0, as
    // after the pass that ends a chapter.
    Reached(1, 0);
    Playing(0, 2);
    menu->finishBack = true;
    menu->mainLockFlag = true;
    ReloadList();
    BuildBoard();
    // The test does not open the map through the menu, so the map's back action is bound by hand
    // for the return to take away.
    GlobalMgr::Instance()->BindEscapeKey(std::string(game::kDownMapBackAction), *owner, [] {});
    EnterScene(kWoodSceneName);

    mediator->BackToMenu(false);
    Step();
    // finishBack is spent in the first frame, while mainLockFlag has to last until the new
    // chapter's unlock has played.
    EXPECT_FALSE(menu->finishBack);
    EXPECT_FALSE(EscapeBound(game::kDownMapBackAction));
    EXPECT_FALSE(page->subScroller->gameObject().activeSelf());
    EXPECT_TRUE(page->mainAnimator->GetCurrentAnimatorStateInfo(game::kMapLayer).IsName(game::kDownMapBackState));
    // The map's exit (1 s), then the new chapter's item comes open.
    RunFor(1.1f);
    // The list was filled again in place: the item of the chapter reached is the one filled last.
    ASSERT_TRUE(menu->nextMapAni);
    EXPECT_TRUE(menu->nextMapAni->IsPlaying(game::kItemUnlockClip));
    EXPECT_TRUE(menu->mainLockFlag);
    // The unlock runs for about 1.6 s after the map's exit, and then the list takes over with its
    // own back action.
    RunFor(1.6f);
    EXPECT_FALSE(menu->mainLockFlag);
    EXPECT_EQ(menu->menuState, MenuState::SubTitle);
    EXPECT_FALSE(Loaded(kWoodSceneName));
    EXPECT_TRUE(EscapeBound(game::kMenuBackAction));
}

TEST_F(MenuReturnTest, AReturnInTheExpansionPlaysItsLevelsFinishOnTheChapterList) {
    UseSet(1);
    UseExpansionTable();
    ReloadList();
    Expansion().mainTitleIdx = 1;
    Playing(1, 0);
    menu->subLockFlag = true;
    EnterScene(kOvankSceneName);
    mediator->BackToMenu(false);
    Step();
    EXPECT_FALSE(menu->subLockFlag);
    RunFor(0.5f);
    EXPECT_FALSE(Loaded(kOvankSceneName));
    // The menu stays closed to presses until the chapter-complete display has come and gone.
    EXPECT_FALSE(page->mainMenuCg->blocksRaycasts);
    // About 1.1 s after the return, just past the 1 s pause that comes before the finish clip.
    RunFor(0.6f);
    EXPECT_TRUE(ClipPlaying(ListItem("Container/1"), game::kDlcFinishClip));
}

TEST_F(MenuReturnTest, TheListsSubtitleFadesOutOutsideTheMainSetAndUnderChineseTexts) {
    auto subtitle = Group(Full("SubTitle", &page->levelPage->transform()));
    Full("Text", &subtitle->transform())->AddComponent<engine::ui::Text>();
    // The test makes the subtitle itself and hands it to the page, since the fade works on this
    // field.
    page->text_subTitle = subtitle;
    menu->menuState = MenuState::SubTitle;
    struct Case {
        const char* name;
        int set;
        const char* language;
    };
    // Each case meets one of the two conditions and not the other, so either one is enough for the
    // fade.
    for (const Case c : {Case{"expansion", 1, "English"}, Case{"Chinese", 0, "Chinese"}}) {
        SCOPED_TRACE(c.name);
        UseSet(c.set);
        game::GameSettingData::SetLanguage(c.language);
        subtitle->alpha = 1.f;
        Step();
        // A value strictly between 0 and 1 after a single frame shows a gradual fade and not a
        // switch.
        const float first = subtitle->alpha;
        EXPECT_LT(first, 1.f);
        EXPECT_GT(first, 0.f);
        RunFor(2.f);
        EXPECT_LT(subtitle->alpha, 0.01f);
    }
}

// Leaving a map -----------------------------------------------------------------------------------

struct PromptCase {
    int reached;
    // Comma-separated switches, read by position.
    const char* switches;
    bool opens;
};

class RatingPromptTest : public MenuReturnFixture, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(RatingPromptTest, TheHandBackOfANewChapterAsksForARatingWhereItsSwitchIsOn) {
    const PromptCase& c = GetParam();
    UseSet(0);
    // The table has to reach past index 14, the highest chapter in the cases.
    GrowTable(16);
    GlobalData::Get().loginData.global = engine::Json{{"17", c.switches}};
    Reached(c.reached, 0);
    UserData::Get().mapId = c.reached;
    menu->mainLockFlag = true;
    ReloadList();
    BuildBoard();
    mediator->OnButtonDownMap();
    // The map's exit is over by now but the unlock still plays, and the prompt has to wait for the
    // hand-back after it.
    RunFor(1.1f);
    EXPECT_FALSE(ui->IsActive(game::kCommentPanelName));
    RunFor(1.7f);
    EXPECT_FALSE(menu->mainLockFlag);
    EXPECT_EQ(ui->IsActive(game::kCommentPanelName), c.opens);
    if (c.opens) {
        // The panel is open but still transparent here, so being active does not yet mean being
        // seen.
        EXPECT_EQ(ui->Get(game::kCommentPanelName)->GetComponent<CanvasGroup>()->alpha, 0.f);
    }
}

// Chapter 2 reads the first switch, chapter 6 the second and chapter 14 the third. "1,1" has no
// third part and so counts as off for 14, as the empty string does for 2. Chapter 3 has no switch
// and does not ask even with all three on.
INSTANTIATE_TEST_SUITE_P(ChaptersAndSwitches, RatingPromptTest,
                         ::testing::Values(PromptCase{2, "1,0,0", true}, PromptCase{2, "0,1,1", false},
                                           PromptCase{6, "0,1,0", true}, PromptCase{6, "1,0,1", false},
                                           PromptCase{14, "0,0,1", true}, PromptCase{14, "1,1,0", false},
                                           PromptCase{14, "1,1", false}, PromptCase{3, "1,1,1", false},
                                           PromptCase{2, "", false}));

TEST_F(MenuReturnTest, LeavingAMapHandsTheListBackWithItsBackButtonBound) {
    UseSet(0);
    Reached(1, 1);
    UserData::Get().mapId = 0;
    auto board = BuildBoard();
    // Taken off first, so that finding it bound later is the work of the hand-back.
    GlobalMgr::Instance()->UnBindEscapeKey(game::kMenuBackAction);
    mediator->OnButtonDownMap();
    EXPECT_FALSE(EscapeKeyOn());
    EXPECT_TRUE(page->mainAnimator->GetCurrentAnimatorStateInfo(game::kMapLayer).IsName(game::kDownMapBackState));
    // The exit lasts 1 s, and with neither a mark nor an unlock to play the hand-back follows it
    // directly.
    RunFor(1.2f);
    EXPECT_EQ(menu->menuState, MenuState::SubTitle);
    EXPECT_TRUE(EscapeKeyOn());
    EXPECT_TRUE(EscapeBound(game::kMenuBackAction));
    EXPECT_TRUE(page->mainMenuCg->blocksRaycasts);
}

struct PerfectCase {
    const char* name;
    int lastStar;  // the chapter's star total when its map was opened
    int thirdLevelStars;
    bool mark;
};

class PerfectMarkTest : public MenuReturnFixture, public ::testing::WithParamInterface<PerfectCase> {};

TEST_P(PerfectMarkTest, AChapterLeftWithAllItsStarsNewlyEarnedGetsItsPerfectMark) {
    const PerfectCase& c = GetParam();
    UseSet(0);
    Reached(1, 0);
    UserData::Get().mapId = 0;
    Stars(101) = 3;
    Stars(102) = 3;
    Stars(103) = c.thirdLevelStars;
    // The mark depends on comparing this earlier total with the present one, so both are set
    // before the map is left.
    menu->lastMapStar = c.lastStar;
    menu->finishMapIdx = 0;
    ReloadList();
    BuildBoard();
    mediator->OnButtonDownMap();
    // Row 0, item 0 of the wall: the row cells are named from 0 after the front border, and the
    // items by their place in the row.
    auto item = ListItem("Container/0/0");
    ASSERT_TRUE(item);
    auto* flag = item->transform().Find("FinishFlag");
    auto* finish = item->transform().Find("Finish");
    // When a mark is due the still flag is hidden at once, before the clip starts, so the chapter
    // does not look finished already.
    EXPECT_EQ(flag->gameObject().activeSelf(), !c.mark);
    EXPECT_EQ(menu->lastMapAni.get(), c.mark ? item->GetComponent<engine::ClipPlayer>().get() : nullptr);
    RunFor(1.1f);
    EXPECT_EQ(ClipPlaying(item, game::kItemPerfectClip), c.mark);
    // The hand-back comes 1.6 s after the map's exit with a mark, at once without.
    EXPECT_EQ(menu->menuState, c.mark ? MenuState::TitleMap : MenuState::SubTitle);
    // This brings the clock to 2.7 s, past the exit and the 1.6 s of the mark.
    RunFor(1.6f);
    EXPECT_EQ(menu->menuState, MenuState::SubTitle);
    EXPECT_TRUE(flag->gameObject().activeSelf());
    if (c.mark) {
        // The clip is 10 s long here, so it has been stopped by the hand-back and has not run out.
        EXPECT_FALSE(ClipPlaying(item, game::kItemPerfectClip));
        EXPECT_FALSE(finish->gameObject().activeSelf());
    }
}

// Three levels make at most 9 stars. From 8 to 3 + 3 + 3 = 9 earns the mark; from 6 to 3 + 3 + 2 =
// 8 is a gain but not the full number; from 9 to 9 nothing is new.
INSTANTIATE_TEST_SUITE_P(StarTotals, PerfectMarkTest,
                         ::testing::Values(PerfectCase{"AllThreeStarsNewlyEarned", 8, 3, true},
                                           PerfectCase{"MoreStarsButNotAllOfThem", 6, 2, false},
                                           PerfectCase{"AllStarsAlreadyThere", 9, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(MenuReturnTest, TheHandBackOffersTheQuestionnaireOnceWhereTheServerAsksForItThere) {
    struct Case {
        const char* quiz;
        int tipFlag;
        bool offered;
    };
    // The offer needs a 1 in the second place and a flag that is still 0. A 2 there is not taken
    // as a yes.
    for (const Case c : {Case{"0,1,0", 0, true}, Case{"0,0,0", 0, false}, Case{"0,1,0", 1, false},
                         Case{"0,2,0", 0, false}}) {
        SCOPED_TRACE(c.quiz + std::string(" / shown before: ") + std::to_string(c.tipFlag));
        UseSet(0);
        Reached(1, 0);
        UserData::Get().mapId = 0;
        GlobalData::Get().loginData.quiz = c.quiz;
        GlobalData::Get().loginData.user = engine::Json{{"isquiz", 0}, {"day", 3}};
        UserData::Get().saveData.qaTipFlag = c.tipFlag;
        // The first pass leaves the questionnaire open, so it is closed again before the next one.
        page->qaCg->alpha = 0.f;
        page->qaCg->blocksRaycasts = false;
        BuildBoard();
        mediator->OnButtonDownMap();
        RunFor(2.2f);
        EXPECT_EQ(page->qaCg->blocksRaycasts, c.offered);
        EXPECT_FLOAT_EQ(page->qaCg->alpha, c.offered ? 1.f : 0.f);
        EXPECT_EQ(UserData::Get().saveData.qaTipFlag, c.offered ? 1 : c.tipFlag);
        if (c.offered) {
            // The flag has to reach the saved record and not just memory, or the next start of the
            // game would offer it again.
            EXPECT_EQ(SavedRecord()->qaTipFlag, 1);
        }
    }
}

TEST_F(MenuReturnTest, TheEndBorderRunGlidesForEightSecondsAndReturnsToTheTitlePagesAtTwelveAndAHalf) {
    UseSet(0);
    // Enough chapters for the wall to reach past the far end of the glide.
    GrowTable(22);
    const int chapters = 22;
    // One past the last index, 21: every chapter is done, which is the state the end border
    // belongs to.
    Reached(chapters, 0);
    UserData::Get().mapId = chapters;
    menu->mainLockFlag = true;
    menu->endFlag = true;
    ReloadList();
    BuildBoard();
    GlobalMgr::Instance()->UnBindEscapeKey(game::kMenuBackAction);
    engine::ui::RectTransform* container = page->scroller->container();
    // The glide's end is measured from the middle of the screen, so the expected position depends
    // on the parent's width.
    const float half = engine::ui::AsRectTransform(page->transform().parent())->rect().width * 0.5f;

    // The player is at the wall's far end, where the last chapter's map was opened.
    page->scroller->JumpToDataIndex(Rows());
    mediator->OnButtonDownMap();
    // Here the flag is cleared within the call, while an ordinary chapter unlock keeps it until
    // the clip is over.
    EXPECT_FALSE(menu->mainLockFlag);
    // This flag makes the end border 2700 wide in place of 1130. With 8 rows the wall is then 2500
    // + 8 × 400 + 2700 = 8400 long.
    EXPECT_TRUE(GlobalMgr::Instance()->rushGame);
    // The list's reload in place, as the chapter list itself makes it: the end border grows.
    page->scroller->ReloadData(true);
    // "DownMapR" lasts 1 s; its end is seen at the end of the frame that passes it.
    RunFor(1.05f);
    ASSERT_TRUE(Tweens().IsTweening(game::kBoderAnimationTween));
    EXPECT_TRUE(menu->endMapAni && menu->endMapAni->IsPlaying("boderBackEnd_run"));
    const float start = container->anchoredPosition().x;
    RunFor(4.f);
    const float midway = container->anchoredPosition().x;
    // Halfway through the 8 s the list must still be short of the full distance, so a jump to the
    // end would fail here.
    EXPECT_LT(std::abs(midway - start), std::abs(half - 6600.f - start));
    RunFor(4.05f);
    EXPECT_NEAR(container->anchoredPosition().x, half - 6600.f, 0.5f);
    // The glide is over but the run is not: the flag stays up until the title pages return.
    EXPECT_TRUE(menu->endFlag);
    // 4 + 4.05 + 4.25 = 12.3 s since the run was first seen, just before the return at 12.5 s; the
    // next 0.3 s goes past it.
    RunFor(4.25f);
    EXPECT_NE(menu->menuState, MenuState::Title);
    RunFor(0.3f);
    EXPECT_EQ(menu->menuState, MenuState::Title);
    EXPECT_FALSE(menu->endFlag);
    EXPECT_FALSE(EscapeBound(game::kMenuBackAction));
    RunFor(0.1f);
    EXPECT_FALSE(Tweens().IsTweening(game::kBoderAnimationTween));
}

// The glow and the back key's gate --------------------------------------------------------------

TEST_F(MenuReturnTest, TheGlowComesUpOverASecondAndGoesAtTheNextUpdate) {
    auto board = BuildBoard();
    auto* outline = board->transform().Find("Map/Glow/outline");
    auto image = outline->gameObject().GetComponent<engine::ui::Image>();
    // Kept to compare with: the glow must work on a material of its own, or fading the tint would
    // change it wherever this one is used.
    const auto shared = image->material;
    auto mask = outline->gameObject().GetComponent<game::ImagePropetyMask>();
    auto* mainView = board->transform().Find("Map/MainView");

    mediator->FadeGlowColor(true);
    const auto material = image->material;
    ASSERT_NE(material, shared);
    auto canvas = mainView->gameObject().GetComponent<engine::ui::Canvas>();
    ASSERT_TRUE(canvas);
    EXPECT_TRUE(canvas->overrideSorting);
    EXPECT_EQ(canvas->sortingOrder, 3);
    // The mask's colour stays off while the material's tint fades in, and comes on when the fade
    // is done.
    EXPECT_FALSE(mask->enableColor);
    EXPECT_EQ(material->GetColor(game::kTintProperty).a, 0.f);
    RunFor(0.5f);
    EXPECT_GT(material->GetColor(game::kTintProperty).a, 0.2f);
    EXPECT_FALSE(mask->enableColor);
    RunFor(0.6f);
    EXPECT_TRUE(mask->enableColor);
    // The colour is kept and only the alpha is raised, to 1 and not back to the 0.5 the material
    // came with.
    EXPECT_EQ(mask->_Tintcolor, engine::Color(0.2f, 0.4f, 0.6f, 1.f));

    mediator->FadeGlowColor(false);
    EXPECT_FALSE(mask->enableColor);
    // The mask goes off in the call itself; the clear tint, the hidden glow and the removed canvas
    // are checked a frame later.
    Step();
    EXPECT_EQ(material->GetColor(game::kTintProperty).a, 0.f);
    EXPECT_FALSE(board->transform().Find("Map/Glow")->gameObject().activeSelf());
    EXPECT_FALSE(canvas);
    // The material the board came with (its bundle's) keeps its own tint.
    EXPECT_EQ(shared->GetColor(game::kTintProperty), engine::Color(0.2f, 0.4f, 0.6f, 0.5f));
}

TEST_F(MenuReturnTest, AMapWithoutItsGlowOutlineIsToldOnceAndTheGlowStepsAreSkipped) {
    auto board = BuildBoard(false);
    // Set up before the first glow, so that the one warning expected from the three calls is
    // counted from the start.
    testing_support::ExpectLog missing(engine::LogLevel::Warning, "has no \"Map/Glow/outline\"");
    mediator->FadeGlowColor(true);
    RunFor(1.1f);
    mediator->FadeGlowColor(false);
    Step();
    mediator->FadeGlowColor(true);
    Step();
    EXPECT_EQ(missing.count(), 1);
    // The rest of the glow still happens.
    EXPECT_TRUE(board->transform().Find("Map/MainView")->gameObject().GetComponent<engine::ui::Canvas>());
}

TEST_F(MenuReturnTest, TheBackKeyComesBackOnlyWhileTheGlowShadeIsFullyClear) {
    for (const float alpha : {0.f, 0.001f, 0.5f, 1.f}) {
        SCOPED_TRACE(alpha);
        // Paused again in each pass, because the pass with a clear shade resumes the key.
        GlobalMgr::Instance()->PauseEscapeKey();
        page->glowShadow->color.a = alpha;
        mediator->TryResumeEscapeKey();
        // The comparison is exact: a shade of 0.001, which nobody could see, still keeps the key
        // off.
        EXPECT_EQ(EscapeKeyOn(), alpha == 0.f);
    }
}

}  // namespace
}  // namespace menu_test
