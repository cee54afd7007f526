// The menu page's cover half on the scripted transport: the questionnaire tip's rule, the red dots
// of the side bar (mail, questionnaire, the community's news poll), and the player-information
// request behind the user button.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "data/DataMgr.h"
#include "data/GameConfigs.h"
#include "data/GlobalData.h"
#include "data/UserData.h"
#include "framework/config/BundleVersion.h"
#include "framework/screens/VUIMgr.h"
#include "menu/MenuCoverFixture.h"
#include "net/SdkDesktopConfig.h"
#include "support/LogCapture.h"

namespace menu_test {
namespace {

using engine::Json;
using game::GameConfigs;
using game::GlobalData;
using game::UserData;

// Checks the menu page's cover through its mediator, with login data, save record and build flags
// written straight into the shared game objects. A test sets that state, calls the mediator or
// sends a notification, runs simulated time so replies and fades can land, then reads widgets,
// save fields or log lines. Table-driven tests keep one mediator and one save for all their rows,
// so what a row leaves behind is still there for the next unless the row sets it again.
class MenuCoverTest : public MenuCoverFixture {
protected:
    // The questionnaire's parts of the login reply and the chapter reached.
    static void SetQuiz(Json quiz, Json user, int chapter) {
        // The rule's two sides come from different places: the quiz and user parts from the login
        // reply, the chapter from the save's current content set. All three are replaced on each
        // call, so no row inherits a value from the row before.
        GlobalData::Get().loginData.quiz = std::move(quiz);
        GlobalData::Get().loginData.user = std::move(user);
        UserData::Get().curCraftData().mainTitleIdx = chapter;
    }
    void SetBuild(bool showMail, bool showQuest = true, bool showHome = true) {
        // This is a copy, so the flags below change nothing until EmplaceService registers the
        // edited build as the service.
        game::BundleVersion build = game::BundleVersion::Instance();
        build.showMail = showMail;
        build.showQuest = showQuest;
        build.showHome = showHome;
        context->EmplaceService<game::BundleVersion>(build);
    }
    // Every mail carries status 0, so the rows can differ in read state only through the save's
    // readMailID. The same builder makes the reply and the expected list, which lets a test
    // compare them whole.
    static Json Mails(std::vector<int> ids) {
        Json list = Json::array();
        for (int id : ids) list.push_back({{"id", id}, {"title", "t"}, {"status", 0}});
        return list;
    }
};

TEST_F(MenuCoverTest, TheQuestionnaireTipNeedsTheChapterTheDaysAndNoAnswerYet) {
    ASSERT_TRUE(mediator);
    struct Case {
        const char* label;
        Json quiz;
        Json user;
        int chapter;
        bool offered;
        bool malformed;
    };
    const Json ok = {{"isquiz", 0}, {"day", 5}};
    // The first number of the quiz text is the least day and the third the least chapter, both
    // inclusive: "5,1,2" with day 5 is offered at chapter 2, "6,1,2" is refused at day 5 even at
    // chapter 9, and "1,1,3" is refused at chapter 2. Malformed rows must give false and a warning
    // as well; a plain refusal is not marked as expecting one.
    const Case cases[] = {
        {"enough days, chapter reached", "5,1,2", ok, 2, true, false},
        {"the days exactly", "5,1,2", ok, 3, true, false},
        {"a day short", "6,1,2", ok, 9, false, false},
        {"a chapter short, whatever the days", "1,1,3", ok, 2, false, false},
        {"answered already", "1,1,0", {{"isquiz", 1}, {"day", 50}}, 5, false, false},
        {"numbers as texts", "2,0,1", {{"isquiz", "0"}, {"day", "2"}}, 1, true, false},
        {"more than three numbers: the first three count", "5,1,2,99", ok, 2, true, false},
        {"two numbers only", "5,1", ok, 9, false, true},
        {"a word among them", "5,x,2", ok, 9, false, true},
        {"a fraction", "5,1.5,2", ok, 9, false, true},
        {"the server's empty object", Json::object(), ok, 9, false, true},
        {"no quiz at all", nullptr, ok, 9, false, true},
        {"isquiz not an integer", "1,1,0", {{"isquiz", "no"}, {"day", 5}}, 9, false, true},
        {"no day", "1,1,0", {{"isquiz", 0}}, 9, false, true},
        {"a day of 1.5", "1,1,0", {{"isquiz", 0}, {"day", 1.5}}, 9, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetQuiz(c.quiz, c.user, c.chapter);
        // Declared ahead of the call and destroyed at the end of the row, so the expected warning
        // covers this row's single check and doesn't reach the next.
        std::optional<testing_support::ExpectLog> told;
        if (c.malformed) told.emplace(engine::LogLevel::Warning, "[MenuPageMediator.CheckQATip]");
        EXPECT_EQ(mediator->CheckQATip(), c.offered);
    }
}

TEST_F(MenuCoverTest, TheMailListLightsTheMailDotAndThePopupDotOnlyForUnreadMail) {
    ASSERT_TRUE(mediator && page);
    // Day 0 is under 1 and chapter 0 under 99, so the questionnaire can't light the popup dot and
    // mail alone decides it.
    SetQuiz("1,1,99", {{"isquiz", 0}, {"day", 0}}, 0);  // no questionnaire dot
    struct Case {
        const char* label;
        std::vector<int> mails;
        std::vector<int> read;
        bool showMail;
        float mailDot;
        float popupDot;
    };
    // The second row lists the read ids in another order than the mails, so matching has to go by
    // id and not by position. In the last row -2 means the mail dot isn't checked.
    const Case cases[] = {
        {"one unread", {3, 4}, {3}, true, 1.f, 1.f},
        {"all read", {3, 4}, {4, 3}, true, 0.f, 0.f},
        {"no mail", {}, {}, true, 0.f, 0.f},
        {"unread, but the build hides the mail button", {5}, {}, false, -2.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetBuild(c.showMail);
        UserData::Get().saveData.readMailID = c.read;
        fake->SetDefault(Ok({{"success", true}, {"data", Mails(c.mails)}}));
        mediator->proxy()->RequestMailList();
        RunFor(1);
        EXPECT_EQ(GameConfigs::Get().mailJsonData, Mails(c.mails)) << "the list is kept";
        // DotOf gives -1 for a missing dot, so the marker for "don't check" has to lie below that.
        if (c.mailDot >= -1.f) {
            EXPECT_FLOAT_EQ(DotOf(page->btn_mail), c.mailDot);
        }
        EXPECT_FLOAT_EQ(DotOf(page->btn_popup), c.popupDot);
    }
    // A refusal keeps the list there was.
    fake->SetDefault(Ok({{"success", false}, {"reason", "no"}}));
    mediator->proxy()->RequestMailList();
    RunFor(1);
    // Mail 5 is the list of the last row above; changing that row means changing this line too.
    EXPECT_EQ(GameConfigs::Get().mailJsonData, Mails({5}));
}

TEST_F(MenuCoverTest, APollAnswerOfOneLightsTheHomeDotAndEachLoginKeepsOnePoll) {
    ASSERT_TRUE(mediator && page);
    SetQuiz("1,1,99", {{"isquiz", 0}, {"day", 0}}, 0);
    UserData::Corvane::Get().token = "corvane-token-77";
    game::SdkDesktopConfig config;
    config.communityNews = "0";
    Configure(config);
    Send(game::kLoginCompleteNotification);
    RunFor(1);
    EXPECT_EQ(LineCount("[CheckHomePoint] request: "), 1);
    EXPECT_EQ(LineCount("[CheckHomePoint] result: 0"), 1);
    EXPECT_FALSE(mediator->CheckItemState(true)) << "no news, no dot";
    for (const std::string& line : recorder->lines) EXPECT_EQ(line.find("corvane-token-77"), std::string::npos) << line;

    config.communityNews = "1";
    // Set before the login, so that the new poll's first request already gets the answer 1.
    Configure(config);
    // A second login: its poll replaces the first one's.
    Send(game::kLoginCompleteNotification);
    RunFor(1);
    EXPECT_EQ(LineCount("[CheckHomePoint] result: 1"), 1);
    EXPECT_TRUE(mediator->CheckItemState(true)) << "news lights the popup dot's check";
    mediator->CheckPopupState(true);
    RunFor(0.1);
    EXPECT_FLOAT_EQ(DotOf(page->btn_popup), 1.f);
    EXPECT_FLOAT_EQ(DotOf(page->btn_home), 1.f);

    // Twenty minutes in quarter-second frames (within the clock's largest step): the poll's waits
    // are timers, not frame counts.
    context->RunFor(1200, 0.25f);
    // The count runs over the whole test: one request per login makes two, and the surviving poll
    // adds one more within these 1200 s, as its next wait would end at 1800 s or later. Had the
    // first login's poll lived on, it would have added a fourth.
    EXPECT_EQ(LineCount("[CheckHomePoint] request: "), 3) << "one poll runs on, every 900 to 1199 s";
}

TEST_F(MenuCoverTest, ThePlayerInformationOpensTheProfileAndTheUserButtonComesBackInEveryCase) {
    ASSERT_TRUE(mediator && page);
    const Json profile = {{"id", 1000},     {"adress", "Kyoto"}, {"name", "Tess"},   {"head", 3},       {"small", 4},
                          {"pub", 5},       {"pass", 6},         {"challenge", 7},   {"win", 8},        {"top", 9},
                          {"title", 2},     {"titles", "1,2"},   {"stamp", 1},       {"stamps", "1"},   {"achieve", "A1-B2"},
                          {"material", "0"}, {"frame", "0,1"}};
    struct Case {
        const char* label;
        testing_support::FakeHttpAnswer answer;
        bool toast;
        bool profileOpens;
    };
    const Case cases[] = {
        {"a refusal", Ok({{"success", false}, {"reason", "no-such-player"}}), false, false},
        {"no data", Ok({{"success", true}}), false, false},
        {"the profile", Ok({{"success", true}, {"data", profile}}), false, true},
        // Last: the request layer holds a request that went unanswered and resends it later.
        {"no reply", testing_support::FakeHttpAnswer::Fail(engine::HttpRequestState::Error, "refused"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Clears the panels of the row before, so an open profile or a toast can only come from
        // this row's answer.
        game::VUIMgr::Instance()->Reset();
        Step();
        fake->SetDefault(c.answer);
        // The request is called directly, not through a tap, so the button is locked by hand here;
        // finding it enabled afterwards shows that handling the answer released it.
        page->btn_user->interactable = false;
        std::optional<testing_support::ExpectLog> failed;
        if (c.toast) failed.emplace(engine::LogLevel::Error, "player/info");
        mediator->GetUserInfoC2S();
        RunFor(2);
        EXPECT_TRUE(page->btn_user->interactable);
        EXPECT_EQ(Toast(), c.toast ? English("G_303") : "<no UIPointPanel>");
        EXPECT_EQ(game::VUIMgr::Instance()->IsActive(game::kUserPanelName), c.profileOpens);
    }
    // Read after the unanswered last row, so this also shows that a failed request leaves the
    // stored profile alone. The achievements "A1-B2" are split at the hyphen into two entries.
    const UserData& user = UserData::Get();
    EXPECT_EQ(user.userName, "Tess");
    EXPECT_EQ(user.userAdress, "Kyoto");
    EXPECT_EQ(user.top, 9);
    EXPECT_EQ(user.userCurTitle, 2);
    EXPECT_EQ(user.userFrames, "0,1");
    EXPECT_EQ(user.userCurAchi, (std::vector<std::string>{"A1", "B2"}));
}

// The workshop tip shows once per save and only beyond the main set's chapter 3; its button and the
// back key both close it and bring the Challenge page.
TEST_F(MenuCoverTest, TheWorkshopTipShowsOncePerSaveBeyondChapterThreeAndClosesToTheChallengePage) {
    ASSERT_TRUE(mediator && page);
    auto& save = UserData::Get().saveData;
    save.craftData[0].mainTitleIdx = 3;
    mediator->CheckToCustom();
    RunFor(1.5);
    EXPECT_FLOAT_EQ(page->customTipCg->alpha, 0.f) << "chapter 3 is not beyond it";
    EXPECT_EQ(save.customTipFlag, 0);

    for (const bool byBackKey : {true, false}) {
        SCOPED_TRACE(byBackKey ? "the back key" : "its button");
        // Both passes share one save, so the flag set by the first has to be cleared for the tip
        // to show again.
        save.customTipFlag = 0;
        save.craftData[0].mainTitleIdx = 4;
        // The first pass ends on page 2; without going back to 0, the page check below would pass
        // in the second even if closing the tip turned no page.
        mediator->proxy()->pageIdx = 0;
        mediator->CheckToCustom();
        RunFor(1.5);
        EXPECT_FLOAT_EQ(page->customTipCg->alpha, 1.f);
        EXPECT_TRUE(page->customTipCg->blocksRaycasts);
        EXPECT_EQ(page->text_customTipt->text, English("G_321"));
        EXPECT_EQ(save.customTipFlag, 1) << "noted in the save";
        // Reads the stored record back instead of the one in memory, which the line above has
        // checked.
        EXPECT_EQ(game::DataMgr::Instance()->ReadGameData<game::SaveData>()->customTipFlag, 1) << "and written";
        if (byBackKey) {
            input.KeyDown(engine::KeyCode::Escape);
            Step();
            input.KeyUp(engine::KeyCode::Escape);
        } else {
            Tap(page->btn_customTip);
        }
        RunFor(1.5);
        EXPECT_FLOAT_EQ(page->customTipCg->alpha, 0.f);
        EXPECT_FALSE(page->customTipCg->blocksRaycasts);
        EXPECT_EQ(mediator->proxy()->pageIdx, 2) << "the Challenge page";
        // The chapter is still 4, so only the flag in the save can hold the tip back now.
        mediator->CheckToCustom();
        RunFor(1.5);
        EXPECT_FLOAT_EQ(page->customTipCg->alpha, 0.f) << "once per save";
    }
}

TEST_F(MenuCoverTest, TheMailBoxOpenKeepsTheDotsAsTheyAre) {
    ASSERT_TRUE(mediator && page);
    SetQuiz("1,1,99", {{"isquiz", 0}, {"day", 0}}, 0);
    // Put in place directly, with no request: the same unread mail 8 stands through both halves,
    // so the open panel is the only difference between dot off and dot on.
    GameConfigs::Get().mailJsonData = Mails({8});
    game::VUIMgr::Instance()->Show(game::kMailPanelName, game::UIType::Fixed);
    Step();
    Send(game::kCheckPopupStateNotification);
    RunFor(1);
    EXPECT_FLOAT_EQ(DotOf(page->btn_popup), 0.f) << "the mail box's own list is on show";
    game::VUIMgr::Instance()->Close(game::kMailPanelName);
    Step();
    Send(game::kCheckPopupStateNotification);
    RunFor(1);
    EXPECT_FLOAT_EQ(DotOf(page->btn_popup), 1.f);
}

TEST_F(MenuCoverTest, TheAgeTipOpensWithItsTextsAndTheFirstNamingIsNoted) {
    ASSERT_TRUE(mediator && page);
    Send(game::kOpenAgeTipNotification);
    RunFor(1);
    EXPECT_TRUE(mediator->proxy()->isFirst);
    EXPECT_FLOAT_EQ(page->ageTipCg->alpha, 1.f);
    EXPECT_TRUE(page->ageTipCg->blocksRaycasts);
    std::string body = English("G_323_7");
    // The table's text holds a backslash followed by an n, two characters, and each pair becomes
    // one real line break. The search goes on from the replaced spot, where a line break can't
    // match again, so the loop ends.
    for (std::size_t at = body.find("\\n"); at != std::string::npos; at = body.find("\\n", at)) body.replace(at, 2, "\n");
    EXPECT_EQ(page->text_ageTip->text, body) << "line breaks for the table's backslash-n";
    // Makes sure the text really has a break; without one, the comparison above would pass with no
    // replacement done.
    EXPECT_NE(page->text_ageTip->text.find('\n'), std::string::npos);
    mediator->OpenAgeTipPanel(false);
    RunFor(1);
    EXPECT_FLOAT_EQ(page->ageTipCg->alpha, 0.f);
    EXPECT_FALSE(page->ageTipCg->blocksRaycasts);
    EXPECT_TRUE(mediator->proxy()->isFirst) << "it stays set";
}

}  // namespace
}  // namespace menu_test
