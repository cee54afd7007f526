// The server's content: mails whose rewards are taken once and by their owner only, the
// questionnaire answered once, the notice, the channel table and the catalogue.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "server/Content.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
using engine::Json;

// GoogleTest runs SetUp before each test, so both sessions are open from the start: the tester is
// player 1 and Ada is player 2, the numbers the requests below write out as uid.
class ContentTest : public ServerFixture {
protected:
    void SetUp() override {
        Start();
        tester = Login("desktop-tester");
        ada = Login("seed-adult");
    }
    // The uid is the session's own player, because a request that names another player is answered
    // with kOtherPlayer.
    Json Mails(const Session& s) { return Done(s, paths::kMails, {{"uid", s.player}})["data"]; }
    Session tester, ada;
};

TEST_F(ContentTest, AMailsRewardIsTakenOnceByItsOwner) {
    Json mails = Mails(tester);
    ASSERT_EQ(mails.size(), 4u);
    // The whole object is compared, so an extra or renamed field fails as well. The time is copied
    // from the reply itself, which leaves its value unchecked. The text holds a backslash and an n
    // as two characters, not a line break.
    EXPECT_EQ(mails[0], (Json{{"id", 1},
                              {"title", "Welcome to the workshop"},
                              {"text", "Here are some coins to start with.\\nHappy carving!"},
                              {"time", mails[0]["time"]},
                              {"reward", "1,100"},
                              {"status", 0}}));
    EXPECT_EQ(mails[3]["status"], 1) << "a mail claimed before";

    // The count of database changes is taken before the refused claims and compared after them, so
    // a refusal that wrote anything would show even if the coins stayed the same.
    const auto before = TotalChanges();
    // Ada's mail among the tester's: nothing is taken.
    ExpectNo(tester, paths::kMailReward, {{"uid", 1}, {"mid", "1,5"}}, "not-yours");
    ExpectNo(tester, paths::kMailReward, {{"uid", 1}, {"mid", "424242"}}, "no-such-mail");
    ExpectNo(tester, paths::kMailReward, {{"uid", 1}, {"mid", "4"}}, "claimed-already");
    ExpectNo(tester, paths::kMailReward, {{"uid", 1}, {"mid", "3"}}, "claimed-already");  // it has no reward
    // Malformed lists are told apart from refused claims: these come back with an error code,
    // while the claims above are well formed and get a reason.
    for (const char* bad : {"", "1,", ",1", "1;2", "-1", "0"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Ask(tester, paths::kMailReward, {{"uid", 1}, {"mid", bad}}).errcode, codes::kBadRequest);
    }
    EXPECT_EQ(Ask(tester, paths::kMailReward, {{"uid", 2}, {"mid", "5"}}).errcode, codes::kOtherPlayer);
    EXPECT_EQ(TotalChanges(), before);
    EXPECT_EQ(Coins(tester), 1200);

    // "Claim all" names every mail with a reward, the claimed one too: the others are taken.
    Json claim = Done(tester, paths::kMailReward, {{"uid", 1}, {"mid", "1,2,4"}});
    // Mail 1 carries "1,100", which is 100 coins under kind 1, so 1200 becomes 1300. Mail 4 was
    // claimed before and is passed over without failing the request.
    EXPECT_EQ(claim["coin"], 1300);
    EXPECT_EQ(claim["reward"], (Json{{"1", 100}, {"4", 1}, {"2", 5}}));
    EXPECT_EQ(claim["titles"], "1110") << "title 2 joins titles 0 and 1";
    EXPECT_EQ(Coins(tester), 1300);
    // A mail without a reward has nothing to claim and stays at status 0, so mail 3 is still 0
    // here while the others are 1.
    for (const Json& mail : Mails(tester)) EXPECT_EQ(mail["status"], mail["reward"] == "" ? 0 : 1) << mail["id"];

    const auto claimed = TotalChanges();
    // The same list that just succeeded is refused once none of its mails has a reward left to
    // take.
    ExpectNo(tester, paths::kMailReward, {{"uid", 1}, {"mid", "1,2,4"}}, "claimed-already");
    EXPECT_EQ(TotalChanges(), claimed);

    // A restart keeps the claims.
    Stop();
    Start(Config(false));
    Session again = Login("desktop-tester");
    ExpectNo(again, paths::kMailReward, {{"uid", 1}, {"mid", "1"}}, "claimed-already");
    EXPECT_EQ(Coins(again), 1300);
}

TEST_F(ContentTest, TheQuestionnaireIsAnsweredOnceForItsReward) {
    EXPECT_EQ(ada.reply["user"]["isquiz"], 0);
    // The version is kept for the end of the test, where a new login must still give the same one:
    // answering sets isquiz and leaves qver alone.
    const std::int64_t version = ada.reply["data"]["qver"];
    Json data = Done(ada, paths::kQuestionnaire, {{"uid", 2}})["data"];
    // The reply carries the questions as a string with JSON inside it, so they are parsed a second
    // time before their fields can be read.
    ASSERT_TRUE(data.is_string()) << "the questions as JSON text";
    auto questions = engine::ParseJson(data.get<std::string>(), "test");
    ASSERT_TRUE(questions && questions->is_array());
    ASSERT_EQ(questions->size(), 3u);
    std::string why;
    EXPECT_TRUE(protocol::ReadStrict<protocol::Question>((*questions)[1], why)) << why;

    // Builds one answer for each entry, numbering the questions from 1 by position: {"4", "2,3"}
    // answers question 1 with option 4 and question 2 with options 2 and 3. The gid is the
    // player's number.
    auto answers = [](int gid, std::vector<std::string> chosen) {
        Json body = Json::array();
        for (std::size_t i = 0; i < chosen.size(); ++i)
            body.push_back(engine::ToJson(protocol::QuestAnswer{gid, static_cast<int>(i) + 1, "desktop2", chosen[i], ""}));
        return body;
    };
    const auto before = TotalChanges();
    struct Case {
        const char* name;
        Json body;
        std::string_view code;
    };
    // With three questions, a fourth answer names a question that does not exist. Option 5 fails
    // because 4, the free answer, is the last one of question 1.
    const Case cases[] = {
        {"another player's answers", answers(1, {"1", "1,2", "1"}), codes::kOtherPlayer},
        {"two choices of a single-choice question", answers(2, {"1,2", "1", "1"}), codes::kBadRequest},
        {"three of at most two", answers(2, {"1", "1,2,3", "1"}), codes::kBadRequest},
        {"an option that is none", answers(2, {"5", "1", "1"}), codes::kBadRequest},
        {"a question that is none", answers(2, {"1", "1", "1", "1"}), codes::kBadRequest},
        {"an object, not an array", Json{{"gid", 2}}, codes::kBadRequest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Ask(ada, paths::kSubmitQuestionnaire, c.body).errcode, c.code);
    }
    EXPECT_EQ(TotalChanges(), before);

    // The free answer ("4": the option after the listed three) and a question left out.
    Json body = answers(2, {"4", "2,3"});
    body[0]["other_answer"] = "A magazine";
    Json reward = Done(ada, paths::kSubmitQuestionnaire, body);
    // The reward is a pair of kind and amount, as in the mails: kind 1 is coins, so Ada's 300
    // become 350.
    EXPECT_EQ(reward["reward"], (Json{1, 50}));
    EXPECT_EQ(reward["coin"], 350);
    EXPECT_EQ(Coins(ada), 350);
    ExpectNo(ada, paths::kSubmitQuestionnaire, body, "answered-already");
    EXPECT_EQ(Coins(ada), 350);
    Session again = Login("seed-adult");
    EXPECT_EQ(again.reply["user"]["isquiz"], 1);
    EXPECT_EQ(again.reply["data"]["qver"], version);
}

TEST_F(ContentTest, TheNoticeAndTheChannelTableComeWithTheirVersions) {
    EXPECT_EQ(ada.reply["data"]["nver"], 1);
    EXPECT_EQ(ada.reply["data"]["cver"], 1);
    Json notice = Done(ada, paths::kNotice, {{"uid", 2}})["data"];
    EXPECT_NE(notice.get<std::string>().find("local workshop server"), std::string::npos);
    Json channel = Done(ada, paths::kChannelConfig, {{"uid", 2}})["data"];
    auto table = engine::ParseJson(channel.get<std::string>(), "test");
    ASSERT_TRUE(table && table->is_array());
    EXPECT_EQ((*table)[0]["channel"], "desktop");

    // New content under a new version: the next login announces it.
    Server().database().Write([](server::Connection& c) {
        // The new notice is written straight into the running server's database. No restart
        // follows, so the login below must read the version afresh.
        server::PutContent(c, server::content::kNotice, {2, "Closed on Sunday.", ""});
    });
    Session later = Login("seed-adult");
    EXPECT_EQ(later.reply["data"]["nver"], 2);
    EXPECT_EQ(Done(later, paths::kNotice, {{"uid", 2}})["data"], "Closed on Sunday.");
}

TEST_F(ContentTest, TheCataloguesPicturesAreInTheStore) {
    Json data = Done(ada, paths::kEntityShop, {{"uid", 2}})["data"];
    ASSERT_EQ(data.size(), 3u);
    // The catalogue is an object keyed by "0", "1" and so on, not an array, so the first item is
    // found by a text key.
    const Json& first = data["0"];
    EXPECT_EQ(first["name"], "Beech joint puzzle");
    EXPECT_EQ(first["images"].size(), 2u);
    for (const Json& url : {first["thumb"], first["images"][0], first["images"][1]}) {
        Answer picture = Fetch(url.get<std::string>());
        EXPECT_EQ(picture.status, 200);
        // A PNG file starts with one non-text byte followed by the letters PNG, which is why the
        // comparison skips the first byte.
        EXPECT_EQ(picture.body.substr(1, 3), "PNG");
    }
}

}  // namespace
}  // namespace server_test
