// Achievements: the client reports progress, the server's table bounds it, completion is the
// server's record and comes before the reward, and a reward is given once.
#include <gtest/gtest.h>

#include "ServerFixture.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
using engine::Json;

// Each test starts with the server up and the seeded adult signed in. She is player 2, which is
// why the uploads and bodies below carry uid 2.
class AchievementTest : public ServerFixture {
protected:
    void SetUp() override {
        Start();
        ada = Login("seed-adult");
    }
    // Starting from an array rather than a null value keeps the body an array even when no uploads
    // are given. The rows returned are the server's version of them, not an echo.
    Json Upload(std::vector<protocol::AchievementUpload> uploads) {
        Json body = Json::array();
        for (const auto& u : uploads) body.push_back(engine::ToJson(u));
        return Done(ada, paths::kUploadAchievement, body)["achieves"];
    }
    // Asks the server again on each call, so comparing it with an upload's reply shows that the
    // reply is also what was kept. An id that is not in the list gives null.
    Json Row(const std::string& aid) {
        const Json rows = Done(ada, paths::kGetAchievement, {{"uid", 2}})["data"];
        for (const Json& row : rows)
            if (row["aid"] == aid) return row;
        return nullptr;
    }
    Session ada;
};

TEST_F(AchievementTest, ProgressIsBoundedByTheTableAndCompleteForGood) {
    // X102 needs 3 in the table; the client's total is not the server's.
    Json reply = Upload({{0, "X102", 2, 1, 99, true}, {0, "NOPE", 2, 5, 5, false}});
    ASSERT_EQ(reply.size(), 1u) << "an id the table does not have is left out";
    EXPECT_EQ(reply[0]["aid"], "X102");
    EXPECT_EQ(reply[0]["step"], 1);
    EXPECT_EQ(reply[0]["total"], 3);
    EXPECT_EQ(reply[0]["iscomplete"], false);
    EXPECT_EQ(reply[0]["isfocus"], true);
    EXPECT_EQ(reply[0]["time"], "");

    // Sends back the row id that the first reply gave. Step 50 against a total of 3 is cut to 3,
    // and reaching the total is what completes it and fills in the time.
    Json done = Upload({{reply[0]["id"].get<int>(), "X102", 2, 50, 3, false}})[0];
    EXPECT_EQ(done["step"], 3) << "no step beyond the total";
    EXPECT_EQ(done["iscomplete"], true);
    EXPECT_EQ(done["time"], server::DateTimeText(Now()));
    // A later report of less undoes nothing.
    Json later = Upload({{0, "X102", 2, 0, 3, true}})[0];
    EXPECT_EQ(later["step"], 3);
    EXPECT_EQ(later["iscomplete"], true);
    EXPECT_EQ(Row("X102"), later);

    // Every element is the player's and of the right kinds.
    const auto before = TotalChanges();
    // Three steps of three would complete the achievement, but the element names player 3 in a
    // session of player 2, so the whole upload is refused.
    Json other = Json::array({engine::ToJson(protocol::AchievementUpload{0, "X102", 3, 3, 3, false})});
    EXPECT_EQ(Ask(ada, paths::kUploadAchievement, other).errcode, codes::kOtherPlayer);
    EXPECT_EQ(Ask(ada, paths::kUploadAchievement, Json::array({{{"aid", "X102"}, {"step", "3"}}})).errcode, codes::kBadRequest);
    EXPECT_EQ(Ask(ada, paths::kUploadAchievement, {{"aid", "X102"}}).errcode, codes::kBadRequest) << "an object, not an array";
    EXPECT_EQ(TotalChanges(), before);
}

TEST_F(AchievementTest, ARewardFollowsCompletionAndIsGivenOnce) {
    // X102 rewards title 2 (the table's second) and 100 coins; Ada owns the first only ("1000").
    const auto before = TotalChanges();
    ExpectNo(ada, paths::kAchievementReward, {{"uid", 2}, {"aid", "X102"}}, "not-complete");
    Upload({{0, "X102", 2, 2, 3, false}});
    // Taken after the upload, so that the refusals below are measured alone. The older count
    // serves to show that an accepted report does raise the total.
    const auto reported = TotalChanges();
    ExpectNo(ada, paths::kAchievementReward, {{"uid", 2}, {"aid", "X102"}}, "not-complete");
    ExpectNo(ada, paths::kAchievementReward, {{"uid", 2}, {"aid", "NOPE"}}, "no-such-achievement");
    EXPECT_EQ(Ask(ada, paths::kAchievementReward, {{"uid", 3}, {"aid", "X102"}}).errcode, codes::kOtherPlayer);
    EXPECT_EQ(TotalChanges(), reported);
    EXPECT_GT(reported, before);

    Upload({{0, "X102", 2, 3, 3, false}});
    Json reward = Done(ada, paths::kAchievementReward, {{"uid", 2}, {"aid", "X102"}});
    // She held 300 coins, and the reward adds 100. Titles are one digit each in table order, so
    // title 2 turns the second digit of "1000" on.
    EXPECT_EQ(reward["coin"], 400);
    EXPECT_EQ(reward["titles"], "1100");
    EXPECT_EQ(Coins(ada), 400);
    EXPECT_EQ(Row("X102")["isaward"], true);

    const auto awarded = TotalChanges();
    ExpectNo(ada, paths::kAchievementReward, {{"uid", 2}, {"aid", "X102"}}, "claimed-already");
    EXPECT_EQ(TotalChanges(), awarded);
    EXPECT_EQ(Coins(ada), 400);
}

TEST_F(AchievementTest, ATemplateRewardUnlocksItsPlace) {
    // N001 unlocks the template at position 2.
    Upload({{0, "N001", 2, 3, 3, false}});
    Json reward = Done(ada, paths::kAchievementReward, {{"uid", 2}, {"aid", "N001"}});
    // Template positions count from zero, unlike the title number above: position 2 is the third
    // digit.
    EXPECT_EQ(reward["templates"], "001");
    // A fresh init, opened with the session's key, shows that the unlock was kept and not merely
    // reported in the reward's answer.
    EXPECT_EQ(Open(Init(ada), ada.key)["user"]["templates"], "001");
}

TEST_F(AchievementTest, TheLoginCarriesTheList) {
    Session tester = Login("desktop-tester");
    std::vector<std::string> aids;
    for (const Json& row : tester.reply["achieves"]) aids.push_back(row["aid"]);
    // Vectors compare in order, so this fixes the order of the rows as well, and the two lines
    // below rely on X101 being first.
    EXPECT_EQ(aids, (std::vector<std::string>{"X101", "G201"}));
    EXPECT_EQ(tester.reply["achieves"][0]["iscomplete"], true);
    EXPECT_EQ(tester.reply["achieves"][0]["isaward"], false);
}

}  // namespace
}  // namespace server_test
