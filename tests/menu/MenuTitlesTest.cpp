// The title pages through the real input path: swipes and taps, paging and its wrap with the
// animator states it plays, the title bar, the side bar's heights, the dispatcher's guards, the
// Challenge page's gating and the pages that open a panel or a scene.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/GlobalData.h"
#include "data/UserData.h"
#include "engine/tween/TweenShortcuts.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/PointPanelCtrl.h"
#include "framework/screens/ScreenNames.h"
#include "framework/screens/UtilPopup.h"
#include "menu/MenuNames.h"
#include "menu/TitlePagesFixture.h"
#include "support/LogCapture.h"
#include "support/RecordingUrlLauncher.h"

namespace menu_test {
namespace {

// Hears what the page sends out of its dispatcher's rows, with the body's kind and value.
class SentNotes : public engine::mvc::Mediator {
public:
    // The list belongs to the test and is held by reference, so it must outlive the mediator's use
    // of it. In return the test reads what arrived directly and can clear the list between stages.
    explicit SentNotes(std::vector<std::string>& heard) : Mediator("TestSentNotes", {}), heard_(heard) {}
    // Names the three notes that the tests compare. A note expected in another test has to be
    // added here, or it would not reach HandleNotification.
    std::vector<std::string> ListNotificationInterests() const override {
        return {std::string(game::kShopShowNotification), std::string(game::kBackToMenuNotification),
                std::string(game::kCloseNamingNotification)};
    }
    // Turns a note into one string that can be compared whole. An Int body of 1 gives "SHOP_SHOW
    // 1", a true Bool gives "BackToMenu true", and a body of another kind adds nothing, as in
    // "RENAMEPANEL_CLOSE".
    void HandleNotification(const engine::mvc::Notification& n) override {
        using Kind = engine::Value::Kind;
        std::string body;
        if (n.body.kind() == Kind::Bool) body = n.body.AsBool() ? " true" : " false";
        if (n.body.kind() == Kind::Int) body = " " + std::to_string(n.body.AsInt());
        heard_.push_back(n.name + body);
    }

private:
    std::vector<std::string>& heard_;
};

// Adds to the fixture a way to place the menu on a page without playing a move, and short readers
// for the toast text and for the sizes and images of the page points. The tables below call
// StandOn before each case so that no case inherits the move of the one before.
class TitlePagesTest : public TitlePagesFixture {
protected:
    // Back on a page with no move under way.
    void StandOn(int pageIdx) {
        // Has to come first: a move still running would go on changing the fields that are set
        // below.
        FinishMove();
        menu->pageIdx = pageIdx;
        // No page has this index, so a later check of lastPageIdx passes only if the move under
        // test wrote it.
        menu->lastPageIdx = -1;
        menu->pageMoveState = PageMove::Over;
    }
    // Returns a marker text when the panel or its text field is absent, so a comparison fails with
    // a readable message and no null reference is followed.
    std::string PointText() {
        auto panel = ui->GetPanel<game::PointPanelCtrl>(game::kPointPanelName);
        return panel && panel->textPoint ? panel->textPoint->text : "<no point panel>";
    }
    Vector2 SizeOf(const Ref<GameObject>& go) { return engine::ui::AsRectTransform(&go->transform())->sizeDelta(); }
    static engine::ui::Image& ImageOf(const Ref<GameObject>& go) { return *go->GetComponent<engine::ui::Image>(); }
    // Points are counted from 1 here, as in PagePoint. The fill is the child named "Image", a
    // different image from the point's own, whose sprite tells the selected point from the normal
    // ones.
    engine::ui::Image& FillOf(int point) { return ImageOf(Ref<GameObject>(&PagePoint(point)->transform().Find("Image")->gameObject())); }
};

// Swipes and taps -----------------------------------------------------------------------------------

TEST_F(TitlePagesTest, ATravelOfMoreThanTwentyPagesAndUpToTwentyIsATap) {
    struct Case {
        float dx;
        int page;
        PageMove state;
    };
    // The limit is strict on both sides: 20 either way leaves page 0 in place, while 21 turns the
    // page. A travel of -21 goes on to page 1, and +21 goes back, which from page 0 wraps to page
    // 4.
    const Case cases[] = {{-21, 1, PageMove::Moving}, {-20, 0, PageMove::Over}, {-19, 0, PageMove::Over},
                          {19, 0, PageMove::Over},    {20, 0, PageMove::Over},  {21, 4, PageMove::Moving}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dx);
        // The turning cases leave a move under way, and a release during a move is recorded and
        // not acted on, so each case starts from a settled page 0.
        StandOn(0);
        Swipe(c.dx);
        EXPECT_EQ(menu->pageIdx, c.page);
        EXPECT_EQ(menu->pageMoveState, c.state);
    }
}

TEST_F(TitlePagesTest, AReleaseDuringAMoveIsReplayedOnceWhenItEndsAndASecondIsIgnored) {
    Swipe(-100);
    ASSERT_EQ(menu->pageIdx, 1);
    ASSERT_EQ(menu->pageMoveState, PageMove::Moving);
    Swipe(-100);
    EXPECT_EQ(menu->pageMoveState, PageMove::Record);
    // The recorded release keeps its signed travel, which is what decides the direction when it is
    // replayed.
    EXPECT_FLOAT_EQ(menu->lastPointX, -100.f);
    // Travels the other way on purpose: had it replaced the recorded swipe, lastPointX would read
    // 80 and the replay would go back to page 0.
    Swipe(80);  // ignored: one release is kept
    EXPECT_EQ(menu->pageIdx, 1);
    EXPECT_FLOAT_EQ(menu->lastPointX, -100.f);

    // The first move ends (0.65 of 0.8 s) and the recorded swipe starts the next one.
    ASSERT_TRUE(RunUntil([this] { return menu->pageIdx != 1; }, 1.0));
    EXPECT_EQ(menu->pageIdx, 2);
    // The replay is an ordinary move with its own Moving state, and the record is used up: after
    // this second move the state settles to Over with the page still at 2.
    EXPECT_EQ(menu->pageMoveState, PageMove::Moving);
    EXPECT_EQ(Layer(4).name, "2_right");
    FinishMove();
    EXPECT_EQ(menu->pageIdx, 2);
    EXPECT_EQ(menu->pageMoveState, PageMove::Over);
}

TEST_F(TitlePagesTest, ATapOnTheEnterButtonEntersAndOnTheSurfaceOnlySettlesAndFoldsTheBarIn) {
    Click(*page->btn_popup);
    // Lets the bar finish folding out, since the dispatcher refuses clicks while the bar's tween
    // runs.
    RunFor(0.7);
    ASSERT_TRUE(menu->popupFlag);
    // A tap on the surface away from the enter button. It folds the bar in but starts no entry, so
    // the title page still takes raycasts and no "Click into" line is logged.
    Click(*page->btn_into);
    EXPECT_EQ(menu->pageMoveState, PageMove::Over);
    EXPECT_FALSE(menu->popupFlag);
    EXPECT_TRUE(page->titlePage->blocksRaycasts);
    EXPECT_EQ(LineIndex("Click into"), -1);

    // The tap above started the bar folding in, and the enter button would be refused until that
    // has ended.
    RunFor(0.7);
    // Sets the page directly, without a move. The entry takes its page from pageIdx at the moment
    // of the tap, hence "Achievement" in the log.
    menu->pageIdx = 3;
    Click(*page->btn_enter);
    EXPECT_NE(LineIndex("[MenuPageMediator] Click into \"Achievement\""), -1);
    // An entry shuts off the title page's input and the back key at once, before any scene has
    // been loaded.
    EXPECT_FALSE(page->titlePage->blocksRaycasts);
    EXPECT_FALSE(EscapeKeyOn());
}

// The travel is horizontal only: a release straight below on the enter button is a tap there.
TEST_F(TitlePagesTest, AReleaseOnTheEnterButtonEntersAlsoWhenThePressWasOnTheSurface) {
    menu->pageIdx = 4;
    Swipe(0, CentreOf(*page->btn_enter));
    EXPECT_NE(LineIndex("Click into \"Settings\""), -1);
}

TEST_F(TitlePagesTest, ATapRecordedOnTheEnterButtonDuringAMoveEntersTheNewPageWhenTheMoveEnds) {
    Click(*page->btn_right);
    ASSERT_EQ(menu->pageMoveState, PageMove::Moving);
    Click(*page->btn_enter);
    EXPECT_EQ(menu->pageMoveState, PageMove::Record);
    // The tap is only stored so far. Entering here would start an entry in the middle of the page
    // animation.
    EXPECT_EQ(LineIndex("Click into"), -1);
    FinishMove();
    // The page is looked up when the tap is replayed, not when it was made: the move went from
    // page 0 to page 1, so the entry is for "Exhibition".
    EXPECT_NE(LineIndex("Click into \"Exhibition\""), -1);
    EXPECT_EQ(menu->pageMoveState, PageMove::Over);
}

// Paging ----------------------------------------------------------------------------------------------

TEST_F(TitlePagesTest, EveryMovePlaysTheLeftStatesGoingBackAndTheRightOnesOtherwiseAlsoAcrossTheWrap) {
    // The action is a function so that arrows, swipes and points go through the same checks, with
    // the state names expected for the page coming in and the page going out.
    struct Case {
        const char* what;
        int from;
        std::function<void()> act;
        int page;
        const char* incoming;
        const char* outgoing;
    };
    // Arrows and swipes keep their own direction across the wrap: back from 0 to 4 plays "4_left".
    // Points compare the page numbers instead, so the point from 0 to 4 plays "4_right" although
    // the two pages are neighbours across the wrap.
    const Case cases[] = {
        {"the next page", 1, [this] { Click(*page->btn_right); }, 2, "2_right", "1_right_out"},
        {"past Settings", 4, [this] { Click(*page->btn_right); }, 0, "0_right", "4_right_out"},
        {"back before Crafting", 0, [this] { Click(*page->btn_left); }, 4, "4_left", "0_left_out"},
        {"a swipe to the left", 3, [this] { Swipe(-60); }, 4, "4_right", "3_right_out"},
        {"a swipe to the right, across the wrap", 0, [this] { Swipe(60); }, 4, "4_left", "0_left_out"},
        {"a point of a lower page", 4, [this] { Click(*page->titleButton[1]); }, 1, "1_left", "4_left_out"},
        {"a point of a higher page", 0, [this] { Click(*page->titleButton[4]); }, 4, "4_right", "0_right_out"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Also clears lastPageIdx and ends the previous case's move, without which the arrows and
        // points would be refused.
        StandOn(c.from);
        c.act();
        EXPECT_EQ(menu->pageIdx, c.page);
        EXPECT_EQ(menu->lastPageIdx, c.from);
        // Layer 4 plays the page coming in and layer 5 the page going out, both from the same
        // move. The name is made of the page index and the direction, with "_out" added for the
        // leaving page.
        EXPECT_EQ(Layer(4).name, c.incoming);
        EXPECT_EQ(Layer(5).name, c.outgoing);
        EXPECT_EQ(menu->currentPlay, c.incoming);
        // Both pages show while they move; the others are hidden.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(TitleChildActive(game::kTitlePageChild[static_cast<std::size_t>(i)]), i == c.from || i == c.page) << i;
    }
}

TEST_F(TitlePagesTest, ThePointOfTheShownPageIsFilledAndBigAndTheTitleImagesBlurInTurn) {
    Click(*page->btn_right);
    // Stops inside the old title's blur of half a second. The bounds 0.2 and 0.9 are wide so that
    // the check proves a blur under way without depending on its exact curve.
    RunFor(0.2);
    // The old title blurs over 0.5 s; the new one waits for the title to fade out.
    EXPECT_GT(Blur(0), 0.2f);
    EXPECT_LT(Blur(0), 0.9f);
    // Must still be untouched at this moment; the two images change one after the other and not
    // together.
    EXPECT_FLOAT_EQ(Blur(1), 0.f);
    FinishMove();
    EXPECT_FLOAT_EQ(Blur(0), 1.f);
    EXPECT_FLOAT_EQ(Blur(1), 0.f);
    for (int point = 1; point <= 5; ++point) {
        SCOPED_TRACE(point);
        // Points count from 1 and pages from 0, so page 1 is shown by point 2.
        const bool shown = point == 2;
        EXPECT_EQ(SizeOf(PagePoint(point)), shown ? Vector2(40, 40) : Vector2(20, 20));
        EXPECT_EQ(ImageOf(PagePoint(point)).sprite, shown ? page->pointSelect : page->pointNormal);
        EXPECT_FLOAT_EQ(FillOf(point).fillAmount, shown ? 1.f : 0.f);
        // The fill side depends on the direction as well as on the point. After a move forward the
        // shown point has 3 and the others 1; after the move back below, the shown point has 1 and
        // the others 3.
        EXPECT_EQ(FillOf(point).fillOrigin, shown ? 3 : 1);
    }
    auto titleGroup = page->TitlePoint->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(titleGroup->alpha, 1.f);
    EXPECT_FLOAT_EQ(page->TitlePoint->transform().localScale().x, 1.f);

    // Going back fills from the other side.
    Click(*page->btn_left);
    FinishMove();
    for (int point = 1; point <= 5; ++point) EXPECT_EQ(FillOf(point).fillOrigin, point == 1 ? 1 : 3) << point;
}

TEST_F(TitlePagesTest, TheSettingsPageSpeaksWhenTheMoveEndsAndTheChallengePageShowsItsKnifeOnlyThen) {
    auto* knife = page->titlePage->transform().Find(game::kKnifeEffectPath);
    // Starts one page before Challenge, which has index 2, so that the first click moves onto it
    // and the second moves off it.
    StandOn(1);
    Click(*page->btn_right);
    EXPECT_FALSE(knife->gameObject().activeSelf());
    FinishMove();
    EXPECT_TRUE(knife->gameObject().activeSelf());
    Click(*page->btn_right);
    // The knife goes as soon as the page is left, while it came only after the arriving move had
    // ended.
    EXPECT_FALSE(knife->gameObject().activeSelf());
    Click(*page->btn_right);  // during the move: refused
    EXPECT_EQ(menu->pageIdx, 3);
}

// The side bar ---------------------------------------------------------------------------------------

TEST_F(TitlePagesTest, TheSideBarFoldsOutToOneHundredThirtyABuildButtonPlusThirtyAndBackIn) {
    struct Case {
        const char* what;
        bool shown;
        float height;
    };
    // The height is 130 for each button shown plus 30: six buttons give 6 * 130 + 30 = 810, and
    // none gives 30, so an empty bar still opens to a strip.
    for (const Case& c : {Case{"all six buttons", true, 810.f}, Case{"none", false, 30.f}}) {
        SCOPED_TRACE(c.what);
        // A copy of the build settings, changed and then put in as the service, so that the bar
        // finds the new flags when it is next opened.
        game::BundleVersion build = game::BundleVersion::Instance();
        build.showUser = build.showMail = build.showQuest = build.showNotice = build.showShop = build.showHome = c.shown;
        context->EmplaceService<game::BundleVersion>(build);
        auto* toggle = engine::ui::AsRectTransform(&page->btn_popup->transform());
        auto mask = page->popupBar->gameObject().GetComponent<engine::ui::RectMask2D>();

        Click(*page->btn_popup);
        RunFor(0.7);
        EXPECT_TRUE(menu->popupFlag);
        EXPECT_EQ(page->popupBar->sizeDelta(), Vector2(100, c.height));
        // The toggle hangs 55 below the open bar: -(810 + 55) = -865 with six buttons and -(30 +
        // 55) = -85 with none. Folded in, it rests at -70.
        EXPECT_FLOAT_EQ(toggle->anchoredPosition().y, -(c.height + 55));
        // The mask clips the buttons during the movement and is off once the bar stands open. It
        // has to be on again from the first moment of folding in, which is why the check after the
        // second click comes before any time has run.
        EXPECT_FALSE(mask->enabled());
        // The toggle borrows its button's state sprites to show the bar's state: the disabled
        // sprite means open and the highlighted one folded in.
        EXPECT_EQ(ImageOf(Ref<GameObject>(&page->btn_popup->gameObject())).sprite, page->btn_popup->disabledSprite);

        Click(*page->btn_popup);
        EXPECT_TRUE(mask->enabled());
        RunFor(0.7);
        EXPECT_FALSE(menu->popupFlag);
        EXPECT_EQ(page->popupBar->sizeDelta(), Vector2(100, 0));
        EXPECT_FLOAT_EQ(toggle->anchoredPosition().y, -70);
        EXPECT_EQ(ImageOf(Ref<GameObject>(&page->btn_popup->gameObject())).sprite, page->btn_popup->highlightedSprite);
    }
}

TEST_F(TitlePagesTest, APageMoveFoldsTheSideBarIn) {
    Click(*page->btn_popup);
    RunFor(0.7);
    ASSERT_TRUE(menu->popupFlag);
    Click(*page->btn_right);
    // The flag drops with the click itself, and the same click also turns the page; the bar does
    // not cost the player an extra tap.
    EXPECT_FALSE(menu->popupFlag);
    EXPECT_EQ(menu->pageIdx, 1);
}

// The dispatcher's guards ------------------------------------------------------------------------------

TEST_F(TitlePagesTest, NoClickIsTakenWhileTheBaseIsOffAGuardedTweenRunsTheShopIsOpenOrTheButtonIsOff) {
    engine::Object tweenOwner;
    float value = 0;
    // Starts a tween on a value of no importance under a guarded id. It lasts 5 seconds, so it is
    // still running when the case's clicks are made and ends when release kills it.
    auto runTween = [&](std::string_view id) {
        engine::To(engine::TweenOwner(tweenOwner), [&value] { return value; }, [&value](float v) { value = v; }, 1.f, 5.f)
            .SetId(std::string(id));
    };
    // A bare object registered under the shop panel's name stands for the shop. It starts
    // inactive, so the shop counts as closed until its case switches it on.
    auto shop = GameObject::Create("Shop");
    shop->SetActive(false);
    ui->SetPageData(game::kShopPanelName, shop);
    struct Case {
        const char* what;
        std::function<void()> guard, release;
        bool wholePage;  // every button is refused, not only the arrows
    };
    // The first five guards close the whole page, so the side bar's button is refused too. The
    // last two reach the arrow only, through the button itself or through the group of the page
    // view, and the side bar must still open.
    const Case cases[] = {
        {"the base takes no clicks", [this] { page->baseCg->interactable = false; },
         [this] { page->baseCg->interactable = true; }, true},
        {"a hint blinks", [&] { runTween(game::kHelpSequenceTween); }, [] { Tweens().Kill(game::kHelpSequenceTween); }, true},
        {"the side bar moves", [&] { runTween(game::kPopupDownTween); }, [] { Tweens().Kill(game::kPopupDownTween); },
         true},
        {"the set panel fades", [&] { runTween(game::kDlcCgTween); }, [] { Tweens().Kill(game::kDlcCgTween); }, true},
        {"the shop is open", [&] { shop->SetActive(true); }, [&] { shop->SetActive(false); }, true},
        {"the arrow is off", [this] { page->btn_right->interactable = false; },
         [this] { page->btn_right->interactable = true; }, false},
        {"the page view is faded out", [this] { pageGroup->alpha = 0; }, [this] { pageGroup->alpha = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandOn(0);
        c.guard();
        Click(*page->btn_right);
        EXPECT_EQ(menu->pageIdx, 0);
        Click(*page->btn_popup);
        EXPECT_EQ(menu->popupFlag, !c.wholePage);
        c.release();
        // Only the arrow-only cases have opened the bar. It is folded in again and left to settle,
        // or its tween would refuse the click that follows and the next case would start with the
        // bar open.
        if (menu->popupFlag) {
            Click(*page->btn_popup);
            RunFor(0.7);
        }
        Click(*page->btn_right);
        EXPECT_EQ(menu->pageIdx, 1) << "taken once the guard is gone";
    }
}

TEST_F(TitlePagesTest, TheShopTheUnlockVideoAndTheAgeTipSendWhatTheirRowsSay) {
    std::vector<std::string> heard;
    context->facade().RegisterMediator(std::make_shared<SentNotes>(heard));

    // The style shop, once it has faded in over 0.4 s; while it is open the page takes no click.
    Click(*page->btn_shop);
    // Input is cut at the click, before the shop has faded in, so a second tap cannot start
    // something else meanwhile.
    EXPECT_FALSE(page->mainMenuCg->blocksRaycasts);
    RunFor(0.5);
    EXPECT_EQ(heard, std::vector<std::string>{"SHOP_SHOW 1"});
    ASSERT_TRUE(ui->Get(game::kShopPanelName));
    Click(*page->btn_right);
    EXPECT_EQ(menu->pageIdx, 0);
    // The test hides the shop directly, without going through the shop's own way out, so it also
    // gives the menu its input back itself.
    ui->Hide(game::kShopPanelName);
    page->mainMenuCg->blocksRaycasts = true;

    // The unlock video closes over 1 s and hands the board back.
    heard.clear();
    // The group has to take raycasts for the tap to reach the button inside it.
    page->unlockCg->blocksRaycasts = true;
    Click(*page->btn_done);
    // The note waits for the fade: nothing is sent at the click, and "BackToMenu true" is there
    // after 1.1 seconds.
    EXPECT_TRUE(heard.empty());
    RunFor(1.1);
    EXPECT_EQ(heard, std::vector<std::string>{"BackToMenu true"});
    EXPECT_FALSE(page->unlockCg->blocksRaycasts);

    // The age tip's confirmation closes the first naming only when the tip came from it.
    heard.clear();
    Click(*page->btn_ageConfirm);
    EXPECT_TRUE(heard.empty());
    menu->isFirst = true;
    Click(*page->btn_ageConfirm);
    EXPECT_EQ(heard, std::vector<std::string>{"RENAMEPANEL_CLOSE"});
}

TEST_F(TitlePagesTest, TheCommunityButtonOpensThePublishersCommunityAndPutsItsDotOut) {
    auto dot = page->btn_home->transform().Find("Dot")->gameObject().GetComponent<engine::ui::Image>();
    Click(*page->btn_home);
    RunFor(0.5);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_NE(opened[0].find("community"), std::string::npos) << opened[0];
    EXPECT_FLOAT_EQ(dot->color.a, 0.f);
    EXPECT_TRUE(page->mainMenuCg->blocksRaycasts);
}

TEST_F(TitlePagesTest, TheUserButtonIsOffUntilThePlayersInformationHasAnswered) {
    // The scripted answer is a refusal. The button must come back after it just as after a
    // success, or one busy server would leave it off for good.
    fake->Script(Url("player/info"), Ok({{"success", false}, {"reason", "busy"}}));
    Click(*page->btn_user);
    EXPECT_FALSE(page->btn_user->interactable);
    EXPECT_FALSE(page->mainMenuCg->blocksRaycasts);
    RunFor(2);
    // One request only: the button went off with the click, so the same information is not asked
    // for twice.
    EXPECT_EQ(SentTo("player/info"), 1u);
    EXPECT_TRUE(page->btn_user->interactable);
}

TEST_F(TitlePagesTest, TheArrowsAndPointsActOnlyWhenNoMoveIsUnderWay) {
    Click(*page->btn_right);
    Click(*page->btn_right);
    Click(*page->titleButton[4]);
    Click(*page->btn_left);
    // All three clicks fell into the first move, so the page is still the one that move leads to.
    // The point for page 4 works once the move has ended.
    EXPECT_EQ(menu->pageIdx, 1);
    FinishMove();
    Click(*page->titleButton[4]);
    EXPECT_EQ(menu->pageIdx, 4);
}

// A point's name is its page's number between any "p"s; one that reads as no number moves nothing.
TEST_F(TitlePagesTest, APointWhoseNameIsNoPageNumberMovesNothing) {
    // Taking out the "p" leaves "ointer", which is no number.
    page->titleButton[2]->gameObject().SetName("pointer");
    {
        testing_support::ExpectLog warned(engine::LogLevel::Warning, "names no title page");
        Click(*page->titleButton[2]);
    }
    EXPECT_EQ(menu->pageIdx, 0);
    EXPECT_EQ(menu->pageMoveState, PageMove::Over);
}

TEST_F(TitlePagesTest, AnArrowShinesBeforeItPages) {
    auto shine = page->btn_right->gameObject().GetComponent<engine::ui::ShineSweep>();
    Click(*page->btn_right);
    EXPECT_TRUE(shine->isPlaying());
    EXPECT_EQ(menu->pageIdx, 1);
    // Refused during the move: no shine either.
    auto left = page->btn_left->gameObject().GetComponent<engine::ui::ShineSweep>();
    Click(*page->btn_left);
    EXPECT_FALSE(left->isPlaying());
}

// The age tip's link opens its caption, and only a web address: the caption is content.
TEST_F(TitlePagesTest, TheLinkOpensItsCaptionOnlyWhenItIsAWebAddress) {
    testing_support::RecordingUrlLauncher launcher;
    struct Case {
        const char* caption;
        bool opened;
    };
    // The fourth caption starts like a valid address but goes on with a space and a command, so
    // looking at the beginning is not enough. The refused ones also cover a local file, a text
    // shaped like a command-line option and an empty caption.
    const Case cases[] = {{"https://joinery.example.org", true},
                          {"http://joinery.example.org/help?page=1", true},
                          {"file:///etc/passwd", false},
                          {"https://joinery.example.org; rm -rf ~", false},
                          {"--help", false},
                          {"", false}};
    auto caption = page->btn_link->transform().Find("Text")->gameObject().GetComponent<engine::ui::Text>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        launcher.addresses.clear();
        caption->text = c.caption;
        // Only refused captions may log an error, so the expectation is made for those alone. It
        // must exist before the click and lasts to the end of the loop pass.
        std::optional<testing_support::ExpectLog> refused;
        if (!c.opened) refused.emplace(engine::LogLevel::Error, "[UrlOpener.OpenURL] refused");
        Click(*page->btn_link);
        EXPECT_EQ(launcher.addresses, c.opened ? std::vector<std::string>{c.caption} : std::vector<std::string>{});
    }
}

// The Challenge page ---------------------------------------------------------------------------------

TEST_F(TitlePagesTest, TheChallengePageIsRefusedWhileTheServerClosesItOrItsChapterIsNotReached) {
    struct Case {
        const char* what;
        engine::Json global;
        int chapter;
        bool refused;
        std::string refusal;
    };
    // Key "19" is the server's switch, "20" its text for the toast and "7" the chapter needed;
    // numbers may also come as text. The closed cases use chapter 5 with 0 needed, so only the
    // switch can refuse them. With 3 needed, chapter 2 is refused and chapter 3 is let in.
    const Case cases[] = {
        {"closed by the server", {{"19", 0}, {"20", "The hub is closed today"}, {"7", 0}}, 5, true, "The hub is closed today"},
        {"closed, as text", {{"19", "0"}, {"20", "Closed"}, {"7", 0}}, 5, true, "Closed"},
        {"before its chapter", {{"19", 1}, {"7", "3"}}, 2, true, game::Util::Words("G_320")},
        {"at its chapter", {{"19", 1}, {"7", 3}}, 3, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandOn(2);
        GlobalData::Get().loginData.global = c.global;
        Main().mainTitleIdx = c.chapter;
        Click(*page->btn_enter);
        RunFor(1.5);
        if (c.refused) {
            EXPECT_EQ(PointText(), c.refusal);
            EXPECT_TRUE(page->titlePage->blocksRaycasts);
            EXPECT_TRUE(EscapeKeyOn()) << "the back key works again after the toast";
            EXPECT_FALSE(context->scenes().IsLoaded(game::kBridgeSceneName));
            // Closes the toast so that the next case reads its own text and not this one.
            game::Util::ClosePointView();
            continue;
        }
        auto panel = ui->Get(game::kChallengePanelName);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->transform().parent()->gameObject().name(), game::kBridgeCanvasName);
        EXPECT_TRUE(ui->Get(game::kPopsPanelName));
        EXPECT_EQ(UserData::Get().saveData.customTipFlag, 1);
    }
}

// The panels of the bridge scene and the showroom ---------------------------------------------------

TEST_F(TitlePagesTest, TheAchievementAndSettingsPanelsAreMadeUnderTheBridgeCanvasAndFoundByName) {
    struct Case {
        int page;
        std::string_view panel, state;
    };
    for (const Case& c : {Case{3, game::kAchievementPanelName, game::kEnterAchievementState},
                          Case{4, game::kSettingPanelName, game::kEnterSettingState}}) {
        SCOPED_TRACE(c.panel);
        StandOn(c.page);
        Click(*page->btn_enter);
        // The page view stops taking input at the click, which keeps further taps out while the
        // bridge scene loads.
        EXPECT_FALSE(pageGroup->blocksRaycasts);
        RunFor(1.5);
        EXPECT_TRUE(context->scenes().IsLoaded(game::kBridgeSceneName));
        auto panel = ui->Get(c.panel);
        ASSERT_TRUE(panel);
        EXPECT_EQ(panel->transform().parent()->gameObject().name(), game::kBridgeCanvasName);
        auto group = panel->GetComponent<CanvasGroup>();
        // Fully faded in and open to input: a panel left at a lower alpha or without raycasts
        // would leave the player with no way back.
        EXPECT_FLOAT_EQ(group->alpha, 1.f);
        EXPECT_TRUE(group->blocksRaycasts);
        EXPECT_EQ(Layer(0).name, c.state);
        // The entry's animation over, the menu behind the panel hides; only the page's title stays.
        EXPECT_FALSE(page->mainMenuCg->gameObject().activeSelf());
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(TitleChildActive(game::kTitlePageChild[static_cast<std::size_t>(i)]), i == c.page) << i;

        // The panel's way back unloads the bridge scene, and the panel goes with it.
        context->facade().SendNotification(game::kBackToTitleNotification);
        RunFor(1.5);
        EXPECT_FALSE(context->scenes().IsLoaded(game::kBridgeSceneName));
        // The name must no longer find a panel, or the next entry could be handed one whose scene
        // has gone.
        EXPECT_FALSE(ui->Get(c.panel));
        EXPECT_TRUE(page->mainMenuCg->gameObject().activeSelf());
        EXPECT_TRUE(pageGroup->blocksRaycasts);
    }
}

TEST_F(TitlePagesTest, TheExhibitionPageLoadsTheShowroomSceneAndFadesTheScreenCoverOut) {
    StandOn(1);
    Click(*page->btn_enter);
    // At this point the showroom is loaded and the level page has faded out, but the screen cover
    // needs the further wait below before it is switched off.
    RunFor(1.2);
    EXPECT_TRUE(context->scenes().IsLoaded(game::kExhibitionSceneName));
    EXPECT_FLOAT_EQ(page->levelPage->alpha, 0.f);
    EXPECT_EQ(Layer(0).name, game::kEnterExhibitionState);
    RunFor(1.5);
    EXPECT_FALSE(page->topScreen->gameObject().activeSelf());

    // The showroom's way back: the title pages take input again and the scene goes.
    context->facade().SendNotification(game::kBackToTitleNotification, engine::Value(true));
    RunFor(1.5);
    EXPECT_FALSE(context->scenes().IsLoaded(game::kExhibitionSceneName));
    EXPECT_TRUE(pageGroup->blocksRaycasts);
    EXPECT_TRUE(page->titlePage->blocksRaycasts);
    EXPECT_FLOAT_EQ(page->levelPage->alpha, 1.f);
    EXPECT_TRUE(EscapeKeyOn());
}

// The first Crafting entry ---------------------------------------------------------------------------

TEST_F(TitlePagesTest, TheFirstCraftingEntryOfASavePlaysItsShowWithInputBlockedForEighteenAndAHalfSeconds) {
    // The show depends on this flag being 0, so the test checks it before relying on it.
    ASSERT_EQ(Main().entryFlag, 0);
    Click(*page->btn_enter);
    RunFor(1.0);
    EXPECT_EQ(Layer(0).name, game::kEnterCraftShowState);
    EXPECT_EQ(Main().entryFlag, 1);
    EXPECT_TRUE(menu->boderFlag);
    ASSERT_TRUE(SavedRecord());
    // The flag is saved within the first second and not at the end of the show, so a game closed
    // halfway through counts as entered and does not play the show again.
    EXPECT_EQ(SavedRecord()->craftData[0].entryFlag, 1);
    EXPECT_TRUE(Tweens().IsTweening(game::kBoderAnimationTween));

    // Input stays blocked through the show.
    RunFor(17.0);
    EXPECT_FALSE(pageGroup->blocksRaycasts);
    EXPECT_FALSE(EscapeKeyOn());
    Click(*page->btn_back);
    // The tap on the back button had no effect, and the menu still counts as being on the title
    // pages: SubTitle is set only when the show is over.
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::Title);

    RunFor(1.5);
    EXPECT_FALSE(Tweens().IsTweening(game::kBoderAnimationTween));
    EXPECT_TRUE(pageGroup->blocksRaycasts);
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::SubTitle);
    auto backGroup = page->btn_back->gameObject().GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(backGroup->alpha, 1.f);
    EXPECT_TRUE(backGroup->blocksRaycasts);
    EXPECT_TRUE(EscapeKeyOn());

    // Back to the title pages and in again: the show does not come back.
    Click(*page->btn_back);
    // The back key is off during the return as well, and comes on again when the title pages
    // stand.
    EXPECT_FALSE(EscapeKeyOn());
    RunFor(1.5);
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::Title);
    EXPECT_TRUE(EscapeKeyOn());
    EXPECT_TRUE(page->btn_into->gameObject().activeSelf());
    Click(*page->btn_enter);
    RunFor(1.5);
    EXPECT_EQ(Layer(0).name, game::kEnterCraftState);
    EXPECT_FALSE(Tweens().IsTweening(game::kBoderAnimationTween));
    EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::SubTitle);
}

TEST_F(TitlePagesTest, LaterCraftingEntriesAndTheExpansionsSkipTheShow) {
    struct Case {
        const char* what;
        int entryFlag, dlcType;
    };
    // Either condition alone skips the show: the first case has the entry flag set in the main
    // game, the second has it at 0 but is in the expansion.
    for (const Case& c : {Case{"a save that has entered before", 1, 0}, Case{"the expansion", 0, 1}}) {
        SCOPED_TRACE(c.what);
        StandOn(0);
        menu->boderFlag = false;
        // The case before ended in SubTitle, so the state is put back to the title pages before
        // entering again.
        menu->menuState = MenuProxy::MenuStateEnum::Title;
        UserData::Get().saveData.dlcType = c.dlcType;
        // The type is kept both in the save and in the global manager. The test sets both so that
        // they agree whichever one is read.
        game::GlobalMgr::Instance()->dlcType = c.dlcType;
        UserData::Get().curCraftData().entryFlag = c.entryFlag;
        Click(*page->btn_enter);
        RunFor(1.5);
        EXPECT_EQ(Layer(0).name, game::kEnterCraftState);
        EXPECT_FALSE(Tweens().IsTweening(game::kBoderAnimationTween));
        EXPECT_EQ(menu->menuState, MenuProxy::MenuStateEnum::SubTitle);
        EXPECT_TRUE(pageGroup->blocksRaycasts);
        // The flag keeps its value: in the expansion it stays 0, so skipping the show does not
        // mark it as seen.
        EXPECT_EQ(UserData::Get().curCraftData().entryFlag, c.entryFlag);
    }
}


TEST_F(TitlePagesTest, ACraftingEntryOffersTheQuestionnaireTipOnceWhenTheQuizSwitchIsOn) {
    struct Case {
        const char* what;
        const char* quiz;
        int tipFlag;
        bool offered;
    };
    // The second field of the text is the quiz switch, the only difference between "0,1,0" and
    // "0,0,0". The third case has the switch on but its tip flag is already 1, which alone is
    // enough to hold the offer back.
    const Case cases[] = {{"the switch on", "0,1,0", 0, true},
                          {"the switch off", "0,0,0", 0, false},
                          {"offered before", "0,1,0", 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StandOn(0);
        GlobalData::Get().loginData.quiz = c.quiz;
        GlobalData::Get().loginData.user = {{"isquiz", 0}, {"day", 3}};
        UserData::Get().saveData.qaTipFlag = c.tipFlag;
        // Marks the save as entered before, so the long show is skipped and 2.5 seconds are enough
        // to reach the chapter list.
        Main().entryFlag = 1;
        // The first case leaves the tip open; without this reset the later ones would find it
        // showing and fail.
        page->qaCg->alpha = 0;
        page->qaCg->blocksRaycasts = false;
        Click(*page->btn_enter);
        RunFor(2.5);
        ASSERT_EQ(menu->menuState, MenuProxy::MenuStateEnum::SubTitle);
        EXPECT_EQ(page->qaCg->blocksRaycasts, c.offered);
        EXPECT_FLOAT_EQ(page->qaCg->alpha, c.offered ? 1.f : 0.f);
        EXPECT_EQ(UserData::Get().saveData.qaTipFlag, c.offered ? 1 : c.tipFlag);
        if (c.offered) {
            // The flag must be in the saved record too, or the tip would be offered again after a
            // restart.
            EXPECT_EQ(SavedRecord()->qaTipFlag, 1);
        }
    }
}

// In the expansion a chapter whose first entry is passed opens straight on its second level.
TEST_F(TitlePagesTest, AnExpansionEntryAtTheSecondLevelOfAChapterGoesOnToThatLevel) {
    UserData::Get().saveData.dlcType = 1;
    game::GlobalMgr::Instance()->dlcType = 1;
    // The index counts from 0, so 1 is the second level. With mainTitleIdx at 0 the expected level
    // is configId[1] of the first chapter in the configuration.
    UserData::Get().curCraftData().subTitleIdx = 1;
    UserData::Get().curCraftData().mainTitleIdx = 0;
    // The expansion's level scene, a stand-in of the test's own.
    context->scenes().RegisterScene(std::string(game::kOvankSceneName), [](engine::SceneId) { GameObject::Create("Level"); });
    Click(*page->btn_enter);
    RunFor(1.5);
    // Both assertions stop the test before front() or configId[1] could read past the end of the
    // configuration data.
    ASSERT_FALSE(game::GameConfigs::Get().mainConfig.empty());
    const auto& chapter = game::GameConfigs::Get().mainConfig.front();
    ASSERT_GT(chapter.configId.size(), 1u);
    EXPECT_NE(LineIndex("Click into level " + std::to_string(chapter.configId[1])), -1);
    EXPECT_EQ(game::GlobalMgr::Instance()->nowLevel, chapter.configId[1]);
    // The sub map takes the same index as the level within its chapter, here 1.
    EXPECT_EQ(UserData::Get().subMapId, 1);
}

}  // namespace
}  // namespace menu_test
