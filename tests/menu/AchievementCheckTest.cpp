// The menu proxy's achievement checks over a table of the test's own: the requirement types it
// counts from the save record, what is skipped, the upload queue and the dialog's lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/mvc/Mediator.h"
#include "framework/screens/VUIMgr.h"
#include "framework/startup/UIDialogPage.h"
#include "menu/MenuFixture.h"
#include "protocol/Endpoints.h"

namespace menu_test {
namespace {

using engine::Json;
using game::AchItem;

// The ids the check hands to the screens that count them.
class Executed : public engine::mvc::Mediator {
public:
    explicit Executed(std::vector<std::string>& aids) : Mediator("Executed", {}), aids_(aids) {}
    std::vector<std::string> ListNotificationInterests() const override { return {"EXECUTE_ACHIEVEMENT"}; }
    void HandleNotification(const engine::mvc::Notification& n) override {
        if (auto item = n.body.AsRecord<AchItem>()) aids_.push_back(item->aid);
    }

private:
    std::vector<std::string>& aids_;
};

class AchievementCheckTest : public MenuFixture {
protected:
    AchievementCheckTest() {
        InstallTexts();
        context->facade().RegisterMediator(std::make_shared<Executed>(executed));
        auto row = [](std::string type, int count, Json item, int star, int dlctype = -1, Json reward = Json::array()) {
            return Json{{"title", "AC_1"},
                        {"dlctype", dlctype},
                        {"require", {{"type", type}, {"count", count}, {"item", item}, {"star", star}}},
                        {"reward", reward}};
        };
        GameConfigs::Get().achConfig = {
            {"X101", row("2001", 3, {101, 102, 103}, 1)},
            {"X401", row("2004", 3, Json::array(), 0)},
            {"X402", row("2004", 5, Json::array(), 0)},
            {"X501", row("2003", 2, Json::array(), 0)},
            {"X601", row("2001", 1, {101}, 1, 1)},  // the expansion's
            {"G201", row("3001", 3, Json::array(), 0)},
            {"N001", row("2002", 9, Json::array(), 1, -1, {{{"type", "4"}, {"count", 1}, {"id", "1"}}})},
        };
        for (const auto& [id, r] : GameConfigs::Get().achConfig.items())
            Records()[id] = AchItem{0, id, 1000, 0, r["require"]["count"].get<int>(), false, false, false, ""};
        Playing(0, 1);
    }
    static engine::OrderedMap<AchItem>& Records() { return UserData::Get().saveData.achData.userData; }
    static std::vector<std::string>& Queue() { return UserData::Get().saveData.achData.userAppend; }
    int Uploads() const { return static_cast<int>(fake->RequestsTo(Url(protocol::paths::kUploadAchievement)).size()); }

    std::vector<std::string> executed;
};

// Three listed levels with a star: the third completes it; a later drop never lowers the step.
TEST_F(AchievementCheckTest, StarsOfListedLevelsRiseToCompletionAndNeverFall) {
    Stars(101) = 1;
    Stars(102) = 2;
    menu->CheckAchievement(false, false, {"X101"});
    EXPECT_EQ(Records()["X101"].step, 2);
    EXPECT_FALSE(Records()["X101"].iscomplete);
    EXPECT_EQ(Queue(), std::vector<std::string>{"X101"});
    Step(3);
    EXPECT_EQ(Uploads(), 1) << "a queue is uploaded at the end of the check";

    Stars(102) = 0;
    Queue().clear();
    menu->CheckAchievement(false, false, {"X101"});
    EXPECT_EQ(Records()["X101"].step, 2) << "no rise, nothing changes";
    EXPECT_TRUE(Queue().empty()) << "nor is anything queued";

    Stars(102) = 1;
    Stars(103) = 3;
    menu->CheckAchievement(false, false, {"X101"});
    EXPECT_EQ(Records()["X101"].step, 3);
    EXPECT_TRUE(Records()["X101"].iscomplete);
    EXPECT_EQ(menu->showAchSeq, std::vector<std::string>{"X101"});
}

// A complete record, another content set's, one the table lacks and one without a record change
// nothing and queue nothing; a type the menu does not count goes to the screens.
TEST_F(AchievementCheckTest, WhatTheCheckPassesOverAndWhatItHandsOn) {
    Stars(101) = 3;
    Records()["X101"].iscomplete = true;
    Records().erase("X402");
    GlobalMgr::Instance()->dlcType = 0;
    menu->CheckAchievement(false, false, {"X101", "X601", "X999", "X402", "G201"});
    EXPECT_EQ(Records()["X101"].step, 0);
    EXPECT_EQ(Records()["X601"].step, 0);
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(executed, std::vector<std::string>{"G201"});
    Step(3);
    EXPECT_EQ(Uploads(), 0);
}

// Distinct levels: a level already counted adds nothing yet is queued; the reset clears the
// progress and all three level lists whichever id is checked.
TEST_F(AchievementCheckTest, DistinctLevelsCountEachLevelOnceAndTheResetClearsEveryList) {
    menu->CheckAchievement(false, false, {"X401"});
    EXPECT_EQ(Records()["X401"].step, 1);
    EXPECT_EQ(UserData::Get().saveData.X401, std::vector<int>{102});
    Queue().clear();
    menu->CheckAchievement(false, false, {"X401"});
    EXPECT_EQ(Records()["X401"].step, 1);
    EXPECT_EQ(Queue(), std::vector<std::string>{"X401"});

    UserData::Get().saveData.X402 = {201, 202};
    UserData::Get().saveData.X403 = {301};
    menu->CheckAchievement(true, false, {"X401"});
    EXPECT_EQ(Records()["X401"].step, 0);
    EXPECT_TRUE(UserData::Get().saveData.X401.empty());
    EXPECT_TRUE(UserData::Get().saveData.X402.empty());
    EXPECT_TRUE(UserData::Get().saveData.X403.empty());
}

// Each check of a failure type adds one failure to the level played; past the total the step is
// the total and the record complete.
TEST_F(AchievementCheckTest, FailuresOfTheLevelPlayedCompleteAtTheirTotal) {
    Records()["X501"].step = 1;
    Main().subTitleFiled.at(static_cast<std::size_t>(Stage(102))) = 4;
    menu->CheckAchievement(false, false, {"X501"});
    EXPECT_EQ(Main().subTitleFiled.at(static_cast<std::size_t>(Stage(102))), 5);
    EXPECT_EQ(Records()["X501"].step, 2);
    EXPECT_TRUE(Records()["X501"].iscomplete);
}

// The dialog: the queued lines first, then one line an achievement, the same line once; an "N"
// achievement whose rewards unlock no template gives no line, so nothing opens and it stays queued.
TEST_F(AchievementCheckTest, TheDialogShowsEachLineOnceAndNothingWithoutLines) {
    menu->showAchSeq = {"N001"};
    menu->ShowAchDialog();
    EXPECT_FALSE(game::VUIMgr::Instance()->IsActive(game::kDialogPanelName));
    EXPECT_EQ(menu->showAchSeq, std::vector<std::string>{"N001"});

    menu->AppendToDialog("#" + English("G_104"));
    menu->showAchSeq = {"X101", "X401"};  // both titled "AC_1": one line
    menu->ShowAchDialog();
    EXPECT_TRUE(menu->showAchSeq.empty());
    EXPECT_TRUE(menu->showUnlockSeq.empty());
    auto dialog = game::VUIMgr::Instance()->GetPanel<game::UIDialogPage>(game::kDialogPanelName);
    ASSERT_TRUE(dialog);
    // Each line takes 5.2 s: the piece's line, then the one achievement line, then the close.
    RunFor(2.f);
    EXPECT_EQ(dialog->text_collect->text, English("G_104"));
    RunFor(5.2f);
    EXPECT_EQ(dialog->text_content->text, English("G_106") + "\n- " + English("AC_1") + " -");
    RunFor(5.2f);
    EXPECT_FALSE(game::VUIMgr::Instance()->IsActive(game::kDialogPanelName)) << "two lines, no repeats";
}

// The upload's reply replaces the queued records entry by entry and empties the queue; no reply
// or a refusal keeps the queue for the next upload.
TEST_F(AchievementCheckTest, TheUploadsReplyIsAppliedAndEmptiesTheQueue) {
    Queue() = {"X101", "X401"};
    {
        testing_support::ExpectLog none(engine::LogLevel::Warning, "连接服务器失败");
        menu->UploadAchievementCallBack(nullptr);
    }
    {
        testing_support::ExpectLog refused(engine::LogLevel::Warning, "同步成就失败");
        menu->UploadAchievementCallBack({{"success", false}});
    }
    EXPECT_EQ(Queue().size(), 2u);
    {
        testing_support::ExpectLog bad(engine::LogLevel::Error, "the record of X401 cannot be applied");
        menu->UploadAchievementCallBack(
            {{"success", true},
             {"achieves",
              {{{"aid", "X101"}, {"id", "7"}, {"step", 3}, {"total", "3"}, {"iscomplete", "True"}, {"isfocus", "false"},
                {"isaward", false}, {"time", "2026-01-02"}},
               {{"aid", "X401"}, {"id", 8}, {"step", "many"}, {"total", 3}, {"iscomplete", "false"}, {"isfocus", "false"},
                {"isaward", "false"}, {"time", ""}},
               {{"aid", "Z000"}, {"id", 9}}}}});
    }
    EXPECT_EQ(Records()["X101"].id, 7);
    EXPECT_EQ(Records()["X101"].step, 3);
    EXPECT_TRUE(Records()["X101"].iscomplete);
    EXPECT_EQ(Records()["X101"].time, "2026-01-02");
    EXPECT_EQ(Records()["X401"].id, 0) << "an entry that cannot be read leaves its record as it was";
    EXPECT_FALSE(Records().contains("Z000"));
    EXPECT_TRUE(Queue().empty());
}

}  // namespace
}  // namespace menu_test
