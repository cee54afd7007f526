// The menu's cover against the local server, from the logo scene on, by taps on the screen: the
// opening, the login panel's sign-in (the stand-in of the login panel), the taps that go on to the
// title pages, the back-to-top reset, and the content set the server's switch "14" allows.
#include "flows/MenuFlowFixture.h"
#include "server/Database.h"

namespace startup_flow {
namespace {

using game::LoginState;
using game::UserData;

using MenuCoverFlowTest = MenuFlowFixture;

// Follows the start without a save, where nothing signs in until the cover is tapped, and that one
// tap carries through login to the title pages. It ends by paging the menu, which shows that the
// opened pages respond to input.
TEST_F(MenuCoverFlowTest, AFirstStartSignsInAtTheFirstTapAfterTheOpeningAndGoesOnByItself) {
    ASSERT_TRUE(server_);
    ASSERT_FALSE(game::DataMgr::Instance()->HasSaveFile());
    StartGame();
    RunFor(kOpening * 0.5f);
    EXPECT_FALSE(LoginPanelOpen()) << "without a save the login waits for a tap";
    EXPECT_FALSE(CoverTakesTaps()) << "the opening takes no taps";
    // Together with the half run above, one and a half openings have now passed, so the checks
    // below fall clearly after its end.
    RunFor(kOpening);
    EXPECT_TRUE(CoverTakesTaps()) << "the opening has ended";
    EXPECT_EQ(LineCount("[LoginStandIn] signing in"), 0);

    TapCover();
    // Either state passes, because the login may already have finished and closed its panel by the
    // time the tap returns.
    EXPECT_TRUE(LoginPanelOpen() || SignedIn()) << "the tap opened the login panel";
    ASSERT_TRUE(WaitFor([&] { return TitlePagesOpen(); }, 20)) << "signed in, the title pages open with no second tap";
    EXPECT_TRUE(SignedIn());
    EXPECT_FALSE(LoginPanelOpen()) << "the end of the login closed its panel";
    EXPECT_EQ(LineCount("[LoginStandIn] logged in as player"), 1);
    EXPECT_EQ(LineCount("[CheckHomePoint] request: "), 1) << "the login started the community poll";

    // Once the notice board is in, the title pages take taps: the right arrow pages on.
    RunFor(1.5f);
    auto page = Page();
    ASSERT_TRUE(page && page->mainMenuCg && page->btn_right);
    EXPECT_TRUE(page->mainMenuCg->blocksRaycasts);
    auto* arrow = engine::ui::AsRectTransform(&page->btn_right->transform());
    ASSERT_NE(arrow, nullptr);
    // The click goes through the input queue at the arrow's centre on screen, and its frames have
    // to be stepped until none are pending before the page change can be judged.
    input.Click(arrow->screenRect().center());
    while (input.pendingFrames() > 0) Step();
    RunFor(1.5f);
    EXPECT_EQ(Mediator()->proxy()->pageIdx, 1) << "the arrow moved to the Exhibition page";
}

TEST_F(MenuCoverFlowTest, WithASaveTheLoginRunsDuringTheOpeningAndTheSecondTapGoesOn) {
    ASSERT_TRUE(server_);
    // The save has to exist before the start, since its presence is what makes the login panel
    // open without a tap.
    LeaveASaveFile();
    StartGame();
    EXPECT_TRUE(LoginPanelOpen()) << "with a save the login panel opens at once";
    ASSERT_TRUE(WaitFor([&] { return LoginEnded(); }, 20));
    auto page = Page();
    ASSERT_TRUE(page);
    // The normalized time counts in lengths of the animation state: below 1 the opening is still
    // playing, from 1 on it has played through.
    const float opening = page->coverCg->gameObject().GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(1).normalizedTime;
    ASSERT_LT(opening, 1.f) << "the login ended during the opening";
    EXPECT_TRUE(page->coverCg->blocksRaycasts) << "LOGIN_SUCCESS turned the cover's input on";

    RunFor(1);  // the prompt's buttons take taps once they have faded
    TapCover();
    RunFor(2);
    EXPECT_FALSE(TitlePagesOpen()) << "a tap during the opening shows the prompt only";
    EXPECT_FLOAT_EQ(page->tapCg->alpha, 1.f);
    TapCover();
    ASSERT_TRUE(WaitFor([&] { return TitlePagesOpen(); }, 20)) << "the next tap reads the server time and goes on";
}

TEST_F(MenuCoverFlowTest, WithASaveALoginEndingAfterTheOpeningGoesOnByItselfAfterTheTap) {
    ASSERT_TRUE(server_);
    LeaveASaveFile();
    // Set before the start so that the login outlasts the opening by at least 4. The checks come 1
    // after the opening, which leaves about 3 for the tap to land while the login is still
    // running.
    SetSdkInitDelay(kOpening + 4.f);
    StartGame();
    RunFor(kOpening + 1.f);
    EXPECT_FALSE(SignedIn());
    EXPECT_TRUE(LoginPanelOpen());
    EXPECT_TRUE(CoverTakesTaps());
    auto page = Page();
    ASSERT_TRUE(page);
    EXPECT_FLOAT_EQ(page->tapCg->alpha, 1.f) << "the end of the opening showed the prompt";

    TapCover();
    EXPECT_FALSE(page->coverCg->blocksRaycasts) << "while signing in the cover takes no taps";
    ASSERT_TRUE(WaitFor([&] { return TitlePagesOpen(); }, 20)) << "LOGIN_SUCCESS went on by itself";
    // A count of one also shows that the tap made during the login did not start a second one.
    EXPECT_EQ(LineCount("[LoginStandIn] logged in as player"), 1);
}

TEST_F(MenuCoverFlowTest, AfterBackToTopTheCoverShowsItsEndAndOneTapOpensTheTitlePages) {
    ASSERT_TRUE(server_);
    LeaveASaveFile();
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return SignedIn(); }, 20));
    RunFor(kOpening + 1.f);  // the opening and the prompt's fade
    TapCover();
    ASSERT_TRUE(WaitFor([&] { return TitlePagesOpen(); }, 20));
    // Kept to tell the new menu from the old one. The wait below also checks for null, as there
    // may be no mediator while the scenes change.
    const auto before = Mediator();

    context->facade().SendNotification(game::kBackToTopNotification);
    ASSERT_TRUE(WaitFor([&] { return Mediator() && Mediator() != before; }, 10)) << "the menu scene came again";
    EXPECT_TRUE(game::GlobalMgr::Instance()->switchAccount == false) << "path A took the flag";
    auto page = Page();
    ASSERT_TRUE(page);
    EXPECT_GE(page->coverCg->gameObject().GetComponent<engine::Animator>()->GetCurrentAnimatorStateInfo(1).normalizedTime, 1.f)
        << "the opening's last frame at once";
    EXPECT_FALSE(context->scenes().IsLoaded(game::kLogoSceneName));
    // The old and the new page register their proxy under the same name, so a removal by name
    // alone could take away the new page's proxy.
    EXPECT_EQ(context->facade().RetrieveProxy(game::kMenuProxyName), Mediator()->proxy())
        << "the page that went took only its own proxy away";
    ASSERT_TRUE(WaitFor([&] { return LoginEnded(); }, 20)) << "the login panel signed in again";
    // Leaves time for an unwanted move to the title pages to show itself before the check.
    RunFor(1);
    EXPECT_FALSE(TitlePagesOpen()) << "no LOGIN_SUCCESS after a reset: the player taps";
    TapCover();
    ASSERT_TRUE(WaitFor([&] { return TitlePagesOpen(); }, 20)) << "one tap opened the title pages";
    // One login came from the first start and one from the reset.
    EXPECT_EQ(LineCount("[LoginStandIn] logged in as player"), 2);
}

TEST_F(MenuCoverFlowTest, WithoutTheExpansionSwitchASavedExpansionFallsBackToTheMainSetAndIsSaved) {
    ASSERT_TRUE(server_);
    OpenTitlePagesWithASavedExpansion();
    // A fatal assertion inside the helper only returns from the helper, so the test has to stop
    // itself before it uses a page that may not be there.
    if (HasFatalFailure()) return;
    EXPECT_EQ(UserData::Get().saveData.dlcType, 0);
    EXPECT_EQ(game::GlobalMgr::Instance()->dlcType, 0);
    // Read back from the file, because the values in memory alone would not show that the fallback
    // was saved.
    auto saved = game::DataMgr::Instance()->ReadGameData<game::SaveData>();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->dlcType, 0) << "the fallback is in the save file";
    EXPECT_FALSE(Page()->btn_dlc->gameObject().activeSelf());
}

TEST_F(MenuCoverFlowTest, WithTheExpansionSwitchOnASavedExpansionStays) {
    ASSERT_TRUE(server_);
    // The switch is written before the menu opens, so that it is in place when the content set is
    // decided. The statement works whether or not the row already exists.
    server_->database().Write([](server::Connection& db) {
        db.Exec("INSERT OR REPLACE INTO switches (name, value) VALUES ('14', 1)");
    });
    OpenTitlePagesWithASavedExpansion();
    if (HasFatalFailure()) return;
    EXPECT_EQ(UserData::Get().saveData.dlcType, 1);
    EXPECT_EQ(game::GlobalMgr::Instance()->dlcType, 1);
    EXPECT_TRUE(Page()->btn_dlc->gameObject().activeSelf());
}

}  // namespace
}  // namespace startup_flow
