// Published levels: what is uploaded is listed and served back byte for byte, the upload is
// checked and limited, only the creator removes a level, and playing one is counted once per
// start, with its first-pass reward paid once.
#include <gtest/gtest.h>

#include "ServerFixture.h"
#include "server/Picture.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
using engine::Json;

// Only the template varies. The same function makes the file's content and the value expected
// after deciphering, so the two cannot drift apart.
Json LevelRecord(const std::string& templateId) {
    return {{"Index", templateId}, {"Guid", "20250101120000"}, {"MD5", std::string(32, 'a')}, {"FrameId", 0},
            {"MaterialId", 0},     {"Ready", true},             {"Config", {{"MainParts", {{"CenterRoot", "Block"}}}}}};
}

class LevelTest : public ServerFixture {
protected:
    void SetUp() override {
        Start();
        ada = Login("seed-adult");
        mina = Login("seed-minor");
        // The tests write 2 and 3 as literal uids, so a seeded world with other numbers must stop
        // here and not fail later in confusing ways.
        ASSERT_EQ(ada.player, 2);
        ASSERT_EQ(mina.player, 3);
    }

    // A record the server accepts, which the tests then spoil one field at a time. The username is
    // deliberately false, to show that the server puts in its own. The md5 has the form of a
    // fingerprint, is not computed from the file, and equals the one in LevelRecord.
    static Json Record(const Session& s, std::string name = "My first joint") {
        protocol::PublishRecord r;
        r.uid = static_cast<int>(s.player);
        r.name = std::move(name);
        r.templateId = "101";
        r.username = "whatever the client says";
        r.md5 = std::string(32, 'a');
        return engine::ToJson(r);
    }
    // The template in the file must be the one in the record, or the upload is refused; the
    // default 101 matches what Record sets.
    std::string LevelFile(const std::string& templateId = "101") {
        return *protocol::EncipherLevelFile(engine::WriteJson(LevelRecord(templateId)), kFixedKey);
    }
    static std::string Picture(std::uint32_t seed = 1) { return server::WoodPicture(24, 16, seed); }

    // Uploads a valid level and returns the whole reply, since callers need "daily" as well as
    // "level". It uses EXPECT because GoogleTest's ASSERT macros return without a value and so do
    // not compile in a function that returns one.
    Json Publish(const Session& s, Json record) {
        Answer answer = Upload(s, record, LevelFile(), Picture());
        Json reply = Open(answer, s.key);
        EXPECT_TRUE(reply.value("success", false)) << engine::WriteJson(reply);
        return reply;
    }

    Json LevelRow(const Session& s, int id) { return Done(s, paths::kLevelOne, {{"id", id}})["data"]; }

    Session ada, mina;
};

TEST_F(LevelTest, APublishedLevelIsListedAndServedAsUploaded) {
    // Both files are kept in variables so that the downloads further down can be compared with
    // exactly the bytes that were sent.
    const std::string config = LevelFile(), picture = Picture(7);
    Json reply = Open(Upload(ada, Record(ada), config, picture), ada.key);
    ASSERT_TRUE(reply.value("success", false)) << engine::WriteJson(reply);
    const Json& level = reply["level"];
    EXPECT_GE(level["id"].get<int>(), 1000) << "ids below are the seeded world's";
    EXPECT_EQ(level["name"], "My first joint");
    EXPECT_EQ(level["uid"], 2);
    EXPECT_EQ(level["uname"], "Ada") << "the creator's name is the server's, not the record's";
    EXPECT_EQ(level["status"], 1);
    EXPECT_EQ(reply["daily"], 1);
    EXPECT_EQ(reply["coin"], 300) << "publishing is free";
    EXPECT_GE(reply["templatenum"].get<int>(), 1);
    // "pubnum" at the start of a session and "daily" in the publish reply give the same count of
    // today's levels.
    EXPECT_EQ(Open(Init(ada), ada.key)["pubnum"], 1);

    // In the creator's list and the newest list, with the same row.
    Json mine = Done(ada, paths::kPublishedLevels, {{"uid", 2}})["data"];
    ASSERT_FALSE(mine.empty());
    // The creator's list ends with the newest level, while the list of new levels below begins
    // with it.
    EXPECT_EQ(mine.back(), level);
    Json newest = Done(mina, paths::kNewLevels, {{"uid", 3}, {"page", 1}, {"totalpage", 0}, {"startid", 0}})["data"];
    ASSERT_FALSE(newest.empty());
    EXPECT_EQ(newest.front()["id"], level["id"]);

    // Another player downloads both files at the addresses the row gives: the same bytes.
    const std::string path = level["path"];
    // The row holds one path, from which both addresses are built; the base comes from Mina's
    // session, not from the uploader's.
    Answer file = Fetch(protocol::LevelFileUrl(StoreBase(mina), path));
    Answer png = Fetch(protocol::LevelPictureUrl(StoreBase(mina), path));
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.body, config);
    EXPECT_EQ(png.status, 200);
    EXPECT_EQ(png.body, picture);
    auto text = protocol::DecipherLevelFile(file.body, kFixedKey);
    ASSERT_TRUE(text);
    // The parsed values are compared and not the text, after the bytes themselves were found equal
    // above.
    EXPECT_EQ(*engine::ParseJson(*text, "test"), LevelRecord("101"));

    // A restart keeps the level and its files.
    Stop();
    Start(Config(false));
    Session again = Login("seed-minor");
    // The whole row must equal the one from the publish reply, so every field in it has to survive
    // the restart, not just the id.
    EXPECT_EQ(LevelRow(again, level["id"]), level);
    EXPECT_EQ(Fetch(protocol::LevelFileUrl(StoreBase(again), path)).body, config);
}

TEST_F(LevelTest, AnUploadIsCheckedWholeAndChangesNothingWhenRefused) {
    // One byte less leaves a length that is no multiple of the cipher's block, so this file fails
    // by its size alone.
    std::string notCipher = LevelFile();
    notCipher.pop_back();
    // This file is well formed and has whole blocks, so it can be refused only for what
    // deciphering with the server's key yields.
    const std::string otherKey = *protocol::EncipherLevelFile(engine::WriteJson(LevelRecord("101")), "Ab3dEf6hIj9kLm2n");
    std::string notPng = Picture();
    // Changes the P in the PNG signature and leaves the rest of the picture intact.
    notPng[1] = 'X';
    Json banned = Record(ada, "stupid stool");
    Json tooLong = Record(ada, std::string(17, 'w'));
    Json unknownTemplate = Record(ada);
    unknownTemplate["template"] = "999";
    Json notMd5 = Record(ada);
    notMd5["md5"] = "not a fingerprint";
    Json notOwnedFrame = Record(ada);
    notOwnedFrame["frame"] = 2;  // a frame sold for coins, which Ada has not bought
    Json wrongKind = Record(ada);
    wrongKind["frame"] = "1";

    // The reason is compared only where the code is kSuccess; the other cases leave it empty
    // because their answer is an error code without a reason to check.
    struct Case {
        const char* name;
        Json record;
        std::string config, picture;
        std::string_view code;
        const char* reason = "";
    };
    // Two kinds of refusal are covered. A malformed request gets an error code, while a
    // well-formed one against the game's rules gets kSuccess with "success" false and a reason.
    // The unknown template comes with a level file for 999 too, so that a mismatch between record
    // and file is not what refuses it.
    const Case cases[] = {
        {"a level file that is not whole blocks", Record(ada), notCipher, Picture(), codes::kBadRequest},
        {"a level file under another key", Record(ada), otherKey, Picture(), codes::kBadRequest},
        {"a level file of another template", Record(ada), LevelFile("102"), Picture(), codes::kBadRequest},
        {"a picture that is not a PNG", Record(ada), LevelFile(), notPng, codes::kBadRequest},
        {"a level file over its limit", Record(ada), std::string(300 << 10, 'x'), Picture(), codes::kBodyTooLarge},
        {"a record of the wrong kind", wrongKind, LevelFile(), Picture(), codes::kBadRequest},
        {"a record that is no fingerprint", notMd5, LevelFile(), Picture(), codes::kBadRequest},
        {"a banned word in the name", banned, LevelFile(), Picture(), codes::kSuccess, "name-refused"},
        {"a name too long", tooLong, LevelFile(), Picture(), codes::kSuccess, "name-refused"},
        {"an unknown template", unknownTemplate, LevelFile("999"), Picture(), codes::kSuccess, "no-such-template"},
        {"a frame not owned", notOwnedFrame, LevelFile(), Picture(), codes::kSuccess, "style-not-owned"},
    };
    const auto before = TotalChanges();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer = Upload(ada, c.record, c.config, c.picture);
        EXPECT_EQ(answer.errcode, c.code);
        // The code is compared first, because only a kSuccess answer has a reply in which to look
        // for the reason.
        if (c.code == codes::kSuccess) {
            Json reply = Open(answer, ada.key);
            EXPECT_EQ(reply["success"], false);
            EXPECT_EQ(reply["reason"], c.reason);
        }
    }
    // The whole request over the upload limit, and the parts missing.
    EXPECT_EQ(Upload(ada, Record(ada), LevelFile(), std::string(5 << 20, 'x')).errcode, codes::kBodyTooLarge);
    EXPECT_EQ(Post(paths::kLevelCreate, Record(ada), ada.key, ada.token, true).errcode, codes::kBadRequest);
    EXPECT_EQ(Post(paths::kLevelCreate, Record(ada), ada.key, ada.token).errcode, codes::kBadRequest);
    // Another player's uid in the record.
    EXPECT_EQ(Upload(ada, Record(mina), LevelFile(), Picture()).errcode, codes::kOtherPlayer);
    EXPECT_EQ(TotalChanges(), before);
    // Refused uploads do not use up the day's allowance: the count of published levels is still 0.
    EXPECT_EQ(Open(Init(ada), ada.key)["pubnum"], 0);
}

TEST_F(LevelTest, PublishingStopsAtTheDaysLimitAndGoesOnTheNextDay) {
    // The limit is read from the settings the server sends, so the test still holds if the table
    // changes. With a limit of 3, the replies count 1, 2, 3 and the fourth upload is refused.
    const int most = Open(Init(ada), ada.key)["global"]["4"];
    for (int i = 0; i < most; ++i) EXPECT_EQ(Publish(ada, Record(ada, "Joint " + std::to_string(i)))["daily"], i + 1);
    Json refused = Open(Upload(ada, Record(ada, "One more"), LevelFile(), Picture()), ada.key);
    EXPECT_EQ(refused["success"], false);
    EXPECT_EQ(refused["reason"], "daily-limit");
    // Moves the clock by a whole day, 86400 seconds, which is certain to cross into the next day
    // whatever the hour. Ada's session stays in use afterwards.
    Advance(24 * 3600);
    EXPECT_EQ(Open(Init(ada), ada.key)["pubnum"], 0);
    EXPECT_EQ(Publish(ada, Record(ada, "One more"))["daily"], 1);
}

// Only the creator removes a level; a removed level says so and its files are gone.
TEST_F(LevelTest, OnlyTheCreatorRemovesALevel) {
    Json level = Publish(ada, Record(ada))["level"];
    const int id = level["id"];
    // The address is built while the level still exists, because it is needed again after the
    // removal to show that the file is gone.
    const std::string fileUrl = protocol::LevelFileUrl(StoreBase(ada), level["path"].get<std::string>());

    const auto before = TotalChanges();
    ExpectNo(mina, paths::kLevelDelete, {{"id", id}, {"uid", 3}}, "not-yours");
    // Naming the creator's uid does not help Mina: the uid is held against her session, and the
    // answer is kOtherPlayer instead of the "not-yours" she gets under her own number.
    EXPECT_EQ(Ask(mina, paths::kLevelDelete, {{"id", id}, {"uid", 2}}).errcode, codes::kOtherPlayer);
    ExpectNo(ada, paths::kLevelDelete, {{"id", 999999}, {"uid", 2}}, "no-such-level");
    ExpectNo(ada, paths::kLevelDelete, {{"id", 1}, {"uid", 2}}, "not-yours");  // a seeded level of the tester
    EXPECT_EQ(TotalChanges(), before);
    EXPECT_EQ(Fetch(fileUrl).status, 200);

    Done(ada, paths::kLevelDelete, {{"id", id}, {"uid", 2}});
    // The row outlives the removal with a status of its own, so a player who still has the id
    // learns that the level was removed and not that it never existed.
    EXPECT_EQ(LevelRow(mina, id)["status"], protocol::level_status::kRemoved);
    EXPECT_EQ(Fetch(fileUrl).status, 404);
    // The new level has left the creator's list, which would otherwise have five entries.
    EXPECT_EQ(Done(ada, paths::kPublishedLevels, {{"uid", 2}})["data"].size(), 4u) << "Ada's seeded levels stay";
    ExpectNo(ada, paths::kLevelDelete, {{"id", id}, {"uid", 2}}, "removed");
    ExpectGone(mina, paths::kLevelChallenge, {{"id", id}, {"uid", 3}}, "removed");
}

// A start opens a try that one pass report closes; the first pass of another player's level
// pays its template's reward once; the best pass leads the level's grade.
TEST_F(LevelTest, APassFollowsAStartAndPaysItsRewardOnce) {
    Json level = Publish(ada, Record(ada))["level"];
    const int id = level["id"];
    // Reports a pass and returns the reply even when it is refused, so the callers can read the
    // reason. The name sent is "Mina" whichever session is given, so Ada's own pass is built
    // separately below.
    auto pass = [&](const Session& s, int steps, bool like = false) {
        protocol::PassRequest p{id, static_cast<int>(s.player), "Mina", steps, like, false};
        return Call(s, paths::kLevelPass, engine::ToJson(p));
    };
    const std::int64_t coins = Coins(mina);
    const std::int64_t reward = 30;  // template 101's first-pass reward in the tables
    // "top" counts the levels on which the player holds the best pass. The seeded world may give
    // both players some already, so the test compares changes and not totals.
    auto top = [&](const Session& s) { return Done(s, paths::kPlayerInfo, {{"uid", s.player}})["data"]["top"].get<int>(); };
    const int adaTop = top(ada), minaTop = top(mina);

    const auto before = TotalChanges();
    EXPECT_EQ(pass(mina, 12)["reason"], "no-open-try");
    // A pass takes at least one step; zero is a malformed request, and it is written as plain JSON
    // here.
    EXPECT_EQ(Ask(mina, paths::kLevelPass, {{"id", id}, {"uid", 3}, {"step", 0}}).errcode, codes::kBadRequest);
    EXPECT_EQ(TotalChanges(), before);

    Json start = Done(mina, paths::kLevelChallenge, {{"id", id}, {"uid", 3}});
    EXPECT_EQ(start["data"]["thumbup"], 0);
    Json first = pass(mina, 12, true);
    ASSERT_EQ(first["success"], true);
    // "num" counts the first passes rewarded so far, so it stays at 1 when the same level is
    // passed again.
    EXPECT_EQ(first["coin"], coins + reward);
    EXPECT_EQ(first["num"], 1);
    EXPECT_EQ(first["beststep"], 12);
    EXPECT_EQ(first["level"]["dare"], 1);
    EXPECT_EQ(first["level"]["pass"], 1);
    EXPECT_EQ(first["level"]["like"], 1);
    // An entry in the grade is player, steps and name, joined by colons.
    EXPECT_EQ(first["level"]["grade"], "3:12:Mina");
    EXPECT_EQ(Coins(mina), coins + reward);
    EXPECT_EQ(top(mina), minaTop + 1);
    EXPECT_EQ(pass(mina, 5)["reason"], "no-open-try") << "one report per start";

    // A better pass changes the grade, not the coins; a worse one neither.
    Done(mina, paths::kLevelChallenge, {{"id", id}, {"uid", 3}});
    // 9 steps beat 12, so the best result changes, while the balance stays where the first pass
    // left it.
    Json better = pass(mina, 9);
    EXPECT_EQ(better["coin"], coins + reward);
    EXPECT_EQ(better["beststep"], 9);
    Done(mina, paths::kLevelChallenge, {{"id", id}, {"uid", 3}});
    // 20 steps are more than 9: the report is accepted and closes its try, but the best result
    // stays 9.
    EXPECT_EQ(pass(mina, 20)["beststep"], 9);
    Json grade = Done(mina, paths::kMyGrade, {{"lid", id}, {"uid", 3}});
    EXPECT_EQ(grade["step"], 9);
    EXPECT_EQ(grade["like"], 1);
    EXPECT_EQ(grade["num"], 1);
    // "thumbup" was 0 at the first start and is 1 now, because the like was sent along with the
    // first pass.
    EXPECT_EQ(Done(mina, paths::kLevelChallenge, {{"id", id}, {"uid", 3}})["data"]["thumbup"], 1);

    // Its creator passes it too, and earns nothing from her own level; the grade lists both.
    Done(ada, paths::kLevelChallenge, {{"id", id}, {"uid", 2}});
    protocol::PassRequest own{id, 2, "Ada", 4, false, false};
    Json creator = Call(ada, paths::kLevelPass, engine::ToJson(own));
    EXPECT_EQ(creator["coin"], 300);
    // Entries are separated by a bar and the fewest steps come first, so Ada's 4 stand before
    // Mina's 9.
    EXPECT_EQ(creator["level"]["grade"], "2:4:Ada|3:9:Mina");
    EXPECT_EQ(top(ada), adaTop + 1);
    EXPECT_EQ(top(mina), minaTop) << "the best pass is Ada's now";
}

TEST_F(LevelTest, FirstPassRewardsStopAtTheDaysMost) {
    const int most = Open(Init(mina), mina.key)["global"]["21"];
    std::vector<int> ids;
    // One level more than the day's rewards is needed, so the publishing limit must be at least
    // that high or Publish reports a failure here.
    for (int i = 0; i <= most; ++i) ids.push_back(Publish(ada, Record(ada, "Joint " + std::to_string(i)))["level"]["id"]);
    std::int64_t coins = Coins(mina);
    for (int i = 0; i <= most; ++i) {
        SCOPED_TRACE(i);
        Done(mina, paths::kLevelChallenge, {{"id", ids[i]}, {"uid", 3}});
        Json reply = Call(mina, paths::kLevelPass, {{"id", ids[i]}, {"uid", 3}, {"step", 10}});
        // With a limit of 5, passes 0 to 4 pay 30 coins each; the sixth is still accepted but pays
        // nothing, and "num" stays at 5.
        const bool paid = i < most;
        EXPECT_EQ(reply["coin"], coins + (paid ? 30 : 0));
        EXPECT_EQ(reply["num"], std::min(i + 1, most));
        // Carries the balance over, so each round checks its own payment and one wrong amount does
        // not spoil the rounds after it.
        coins = reply["coin"];
    }
}

TEST_F(LevelTest, ALikeIsGivenOnce) {
    Json level = Publish(ada, Record(ada))["level"];
    Done(mina, paths::kPraise, {{"lid", level["id"]}, {"uid", 3}});
    ExpectNo(mina, paths::kPraise, {{"lid", level["id"]}, {"uid", 3}}, "liked-already");
    EXPECT_EQ(LevelRow(mina, level["id"])["like"], 1);
    EXPECT_EQ(Done(mina, paths::kMyGrade, {{"lid", level["id"]}, {"uid", 3}})["like"], 1);
    // A like needs neither a start nor a pass. The grade then exists with 0 steps, which stands
    // for a level not passed yet.
    EXPECT_EQ(Done(mina, paths::kMyGrade, {{"lid", level["id"]}, {"uid", 3}})["step"], 0);
}

// The store serves the paths it makes and nothing else.
TEST_F(LevelTest, TheStoreServesOnlyThePathsItMakes) {
    for (const char* path : {"/oss/level/1.png", "/oss/level/1.txt", "/oss/goods/1-0.png"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(From(Client().Get(path)).status, 200);
    }
    // Near misses of valid paths: a leading zero, a further extension, a step up to the parent
    // folder, a negative number, an id that does not exist, a goods picture without its index,
    // bare folders and another file type.
    for (const char* path : {"/oss/level/01.png", "/oss/level/1.png.bak", "/oss/level/../server.db", "/oss/level/-1.txt",
                             "/oss/level/999999.png", "/oss/goods/1.png", "/oss/", "/oss/server.db", "/oss/level/1.jpg"}) {
        SCOPED_TRACE(path);
        Answer answer = From(Client().Get(path));
        EXPECT_EQ(answer.status, 404);
        // A SQLite database file begins with this word, so finding it in the body would mean that
        // the database itself had been served.
        EXPECT_TRUE(answer.body.find("SQLite") == std::string::npos);
    }
}

}  // namespace
}  // namespace server_test
