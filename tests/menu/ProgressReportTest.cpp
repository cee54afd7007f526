// The reports of progress to the game server on the scripted transport: what the level report
// and the chapter report send, that the save file is written before any reply, and how each
// reply is applied (coins, the server's chapters and stars, the result page) or refused.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/screens/VUIMgr.h"
#include "menu/MenuFixture.h"
#include "framework/screens/ScreenNames.h"
#include "protocol/Endpoints.h"
#include "support/LogCapture.h"

namespace menu_test {
namespace {

using engine::Json;
namespace paths = protocol::paths;

class ProgressReportTest : public MenuFixture {
protected:
    // The bodies sent to `path` so far, as the server reads them.
    std::vector<Json> Sent(std::string_view path) const {
        std::vector<Json> bodies;
        for (const auto& transfer : fake->RequestsTo(Url(path))) bodies.push_back(SentBody(transfer));
        return bodies;
    }
    static Json WithSection(Json reply, Json section) {
        reply["section"] = std::move(section);
        return reply;
    }
    static Json WithCoin(Json reply, Json coin) {
        reply["coin"] = std::move(coin);
        return reply;
    }
    bool WinPanelOpen() const { return game::VUIMgr::Instance()->IsActive(game::kWinPanelName); }
    // The server's answer to a level report.
    static Json PassReply(int coin, int add, std::string section, int index, int status) {
        return {{"success", true}, {"coin", coin},   {"add", add}, {"section", std::move(section)},
                {"index", index},  {"status", status}};
    }
};

// 1 is the server's "passed without stars", which a finish never reports.
TEST_F(ProgressReportTest, TheLevelReportSendsTheBestStarsPlusOneOrZeroForNone) {
    const int statusOf[][2] = {{0, 0}, {1, 2}, {2, 3}, {3, 4}};
    Reached(5, 3);
    UserData::Get().saveData.craftData[1].subTitleIdx = 4;
    for (const auto& s : statusOf) {
        SCOPED_TRACE(s[0]);
        Playing(2, 1);
        Stars(302) = s[0];
        const std::size_t before = Sent(paths::kPassCraft).size();
        menu->PassCraftData();
        ASSERT_TRUE(WaitFor([&] { return Sent(paths::kPassCraft).size() == before + 1; }));
        const Json body = Sent(paths::kPassCraft).back();
        EXPECT_EQ(body["status"], s[1]);
        EXPECT_EQ(body["index"], Stage(302));
        EXPECT_EQ(body["section"], "53-4");
        EXPECT_EQ(body["target"], 0);
        EXPECT_EQ(body["uid"], 1000);
    }
}

TEST_F(ProgressReportTest, SavingWithoutAnUpdateWritesTheFileAndSendsNothing) {
    Playing(0, 0);
    ASSERT_TRUE(menu->SaveTitleRate(101, 2));
    menu->NextTitleIdx();
    menu->SaveAllData(false);
    const auto saved = SavedRecord();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->craftData[0].subTitleStar[static_cast<std::size_t>(Stage(101))], 2);
    EXPECT_EQ(saved->craftData[0].subTitleIdx, 1);
    Step(30);
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_FALSE(WinPanelOpen()) << "the carving page opens it itself in that case";
}

// The update goes out as the level report for a carving level and as the chapter report for a
// chapter-complete entry; either way the file holds the progress before the reply comes.
TEST_F(ProgressReportTest, SavingWithAnUpdateReportsTheEntryAndWritesTheFileAtOnce) {
    struct Case {
        int chapter, entry;
        std::string_view path;
    };
    const Case cases[] = {{1, 1, paths::kPassCraft}, {1, 2, paths::kUpdatePlayer}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path));
        UserData::ResetSaveData();
        Reached(1, c.entry);
        Playing(c.chapter, c.entry);
        menu->SaveTitleRate(GlobalMgr::Instance()->nowLevel, 3);
        menu->NextTitleIdx();
        const std::size_t before = fake->requests().size();
        menu->SaveAllData(true);
        const auto saved = SavedRecord();
        ASSERT_TRUE(saved);
        EXPECT_EQ(saved->craftData[0].mainTitleIdx, Main().mainTitleIdx);
        EXPECT_EQ(saved->craftData[0].subTitleIdx, Main().subTitleIdx);
        ASSERT_TRUE(WaitFor([&] { return fake->requests().size() == before + 1; }));
        EXPECT_EQ(fake->requests().back().url, Url(c.path));
        const Json body = SentBody(fake->requests().back());
        EXPECT_EQ(body["section"], MenuProxy::GetSectionFormat());
        EXPECT_EQ(body.contains("status"), c.path == paths::kPassCraft) << body.dump();
    }
}

TEST_F(ProgressReportTest, TheLevelReportsReplySetsCoinsProgressAndStarsThenOpensTheResultPage) {
    Reached(1, 1);
    Playing(1, 1);
    Stars(202) = 1;
    UserData::Get().curCoin = 40;
    fake->Script(Url(paths::kPassCraft), Ok(PassReply(60, 20, "012-031", Stage(202), 4)));
    menu->PassCraftData();
    ASSERT_TRUE(WaitFor([&] { return WinPanelOpen(); }));
    EXPECT_EQ(UserData::Get().curCoin, 60);
    EXPECT_EQ(menu->getCost, 20);
    EXPECT_EQ(Main().mainTitleIdx, 1);
    EXPECT_EQ(Main().subTitleIdx, 2);
    EXPECT_EQ(UserData::Get().saveData.craftData[1].mainTitleIdx, 3);
    EXPECT_EQ(UserData::Get().saveData.craftData[1].subTitleIdx, 1);
    EXPECT_EQ(Stars(202), 3) << "the server's best";
    EXPECT_EQ(LineCount("通关验证成功"), 1);
    EXPECT_EQ(LineCount("获得代币:20"), 1);
}

// The reply is applied as it comes: the server's place also when it is behind the local one,
// status 0 as no stars, and the expansion's stars are its own result page's business.
TEST_F(ProgressReportTest, AReplyOverridesTheLocalProgress) {
    struct Case {
        const char* what;
        int contentSet;
        std::string section;
        int status;
        int mainChapter, mainEntry, stars;
    };
    const Case cases[] = {
        {"a lower place", 0, "010-000", 3, 1, 0, 2},
        {"status 0", 0, "031-000", 0, 3, 1, 0},
        {"on the expansion", 1, "020-010", 4, 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData::ResetSaveData();
        UserData::Get().saveData.dlcType = c.contentSet;
        Reached(2, 2);
        Stars(301) = 1;
        menu->PassCraftCallBack(PassReply(5, 0, c.section, Stage(301), c.status));
        EXPECT_EQ(Main().mainTitleIdx, c.mainChapter);
        EXPECT_EQ(Main().subTitleIdx, c.mainEntry);
        EXPECT_EQ(Stars(301), c.stars);
        EXPECT_TRUE(WinPanelOpen());
        game::VUIMgr::Instance()->Close(game::kWinPanelName);
    }
}

// No reply, a refusal, or a reply that cannot be read: the progress and the coins stay as they
// are. Without a reply nothing opens (the request layer resends); a refusal or an unreadable
// reply still ends the finish with the result page, on the local result and without coins.
TEST_F(ProgressReportTest, AReplyThatIsNoneRefusedOrUnreadableChangesNothing) {
    struct Case {
        const char* what;
        Json reply;
        engine::LogLevel level;
        const char* line;  // "" for none
        bool opens;
    };
    const Case cases[] = {
        {"none", nullptr, engine::LogLevel::Info, "", false},
        {"refused", {{"success", false}}, engine::LogLevel::Warning, "通关验证失败", true},
        {"success not true", {{"success", "yes"}, {"coin", 9}}, engine::LogLevel::Warning, "通关验证失败", true},
        {"no coins", {{"success", true}, {"add", 1}, {"section", "010-000"}, {"index", 3}, {"status", 2}},
         engine::LogLevel::Error, "cannot be applied", true},
        {"a section of the wrong kind", WithSection(PassReply(9, 1, "", 3, 2), 12), engine::LogLevel::Error,
         "cannot be applied", true},
        // Both the reader's line and the refusal name the text.
        {"a section that is no progress text", PassReply(9, 1, "01a-000", 3, 2), engine::LogLevel::Error, "01a", true},
        {"a coin count of the wrong kind", WithCoin(PassReply(9, 1, "010-000", 3, 2), Json::array()),
         engine::LogLevel::Error, "cannot be applied", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UserData::ResetSaveData();
        Reached(2, 2);
        Stars(301) = 2;
        UserData::Get().curCoin = 40;
        // Coins of an earlier report that no page showed are not shown for this one.
        menu->getCost = 7;
        if (*c.line) {
            testing_support::ExpectLog logged(c.level, c.line);
            menu->PassCraftCallBack(c.reply);
        } else {
            menu->PassCraftCallBack(c.reply);
        }
        EXPECT_EQ(UserData::Get().curCoin, 40);
        EXPECT_EQ(menu->getCost, c.opens ? 0 : 7);
        EXPECT_EQ(Main().mainTitleIdx, 2);
        EXPECT_EQ(Main().subTitleIdx, 2);
        EXPECT_EQ(Stars(301), 2);
        EXPECT_EQ(WinPanelOpen(), c.opens);
        game::VUIMgr::Instance()->Close(game::kWinPanelName);
    }
}

// The request layer calls back with nothing when a report goes unanswered, and again with the
// reply once its resend goes through: that late call applies the reply and opens the page once.
TEST_F(ProgressReportTest, ALateReplyAfterNoneOpensTheResultPageOnce) {
    Reached(1, 1);
    Playing(1, 1);
    UserData::Get().curCoin = 40;
    menu->PassCraftCallBack(nullptr);
    Step(5);
    EXPECT_FALSE(WinPanelOpen());
    EXPECT_EQ(UserData::Get().curCoin, 40);
    menu->PassCraftCallBack(PassReply(55, 15, "012-000", Stage(202), 3));
    Step();
    EXPECT_TRUE(WinPanelOpen());
    EXPECT_EQ(UserData::Get().curCoin, 55);
    EXPECT_EQ(LineCount("Open UI <color=green>UIWinPanel"), 1);
}

TEST_F(ProgressReportTest, TheChapterReportsReplySetsTheProgressOfBothSetsAndNoStars) {
    Reached(2, 3);
    Playing(2, 3);
    Stars(301) = 2;
    fake->Script(Url(paths::kUpdatePlayer), Ok({{"success", true}, {"section", "030-011"}}));
    menu->UpdateChapterData();
    ASSERT_TRUE(WaitFor([&] { return LineCount("通关验证成功") == 1; }));
    EXPECT_EQ(Main().mainTitleIdx, 3);
    EXPECT_EQ(Main().subTitleIdx, 0);
    EXPECT_EQ(UserData::Get().saveData.craftData[1].mainTitleIdx, 1);
    EXPECT_EQ(UserData::Get().saveData.craftData[1].subTitleIdx, 1);
    EXPECT_EQ(Stars(301), 2);
    EXPECT_FALSE(WinPanelOpen()) << "nothing opens";

    {
        testing_support::ExpectLog refused(engine::LogLevel::Warning, "通关验证失败");
        menu->UpdateChapterCallBack({{"success", false}, {"section", "000-000"}});
    }
    menu->UpdateChapterCallBack(nullptr);
    EXPECT_EQ(Main().mainTitleIdx, 3);
}

// An entry the stage table lacks cannot be reported: nothing goes out.
TEST_F(ProgressReportTest, AnEntryWithoutAStageSendsNoLevelReport) {
    GlobalMgr::Instance()->nowLevel = 555;
    GlobalData::Get().configArray->push_back(555);
    {
        testing_support::ExpectLog refused(engine::LogLevel::Error, "entry 555 has no stage");
        menu->SaveAllData(true);
    }
    Step(30);
    EXPECT_TRUE(fake->requests().empty());
    EXPECT_TRUE(SavedRecord()) << "the file is written all the same";
}

// A reply that comes after the proxy was removed (a back-to-top reset) finds nobody to apply it.
TEST_F(ProgressReportTest, AReplyAfterTheProxyWasRemovedChangesNothing) {
    Playing(1, 0);
    Stars(201) = 2;
    UserData::Get().curCoin = 40;
    fake->Script(Url(paths::kPassCraft), Ok(PassReply(60, 20, "020-000", Stage(201), 3)));
    menu->PassCraftData();
    context->facade().RemoveProxy(std::string(MenuProxy::kTypeName));
    ASSERT_TRUE(WaitFor([&] { return LineCount("[PassCraft] <color=#EBFF4A>Response from") >= 1; }));
    Step(10);
    EXPECT_EQ(UserData::Get().curCoin, 40);
    EXPECT_EQ(Main().mainTitleIdx, 0);
    EXPECT_FALSE(WinPanelOpen());
}

}  // namespace
}  // namespace menu_test
