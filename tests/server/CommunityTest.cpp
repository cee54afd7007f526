// The community's lists over the seeded world: pages, the newest list that does not shift, the
// collection, the recent levels and the rankings by period.
#include <gtest/gtest.h>

#include <set>

#include "ServerFixture.h"
#include "server/Levels.h"
#include "server/Picture.h"
#include "server/Seed.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
using engine::Json;

class CommunityTest : public ServerFixture {
protected:
    void SetUp() override {
        Start();
        tester = Login("desktop-tester");
        ada = Login("seed-adult");
    }

    Json Page(std::string_view path, int page, std::optional<int> startid = std::nullopt) {
        protocol::PageRequest request{static_cast<int>(tester.player), page, 0, startid};
        return Done(tester, path, request.ToJson());
    }
    static std::vector<int> Ids(const Json& rows) {
        std::vector<int> ids;
        for (const Json& row : rows) ids.push_back(row["id"]);
        return ids;
    }

    Session tester, ada;
};

TEST_F(CommunityTest, TheListsArePagesOfTheListedLevels) {
    const int levels = static_cast<int>(server::SeedLevels().size());
    const int pages = (levels + server::kPageSize - 1) / server::kPageSize;
    for (std::string_view path : {paths::kRecommendLevels, paths::kHotLevels, paths::kNewLevels}) {
        SCOPED_TRACE(path);
        Json first = Page(path, 1);
        EXPECT_EQ(first["totalpage"], pages);
        EXPECT_EQ(first["data"].size(), static_cast<std::size_t>(server::kPageSize));
        std::set<int> seen;
        for (int page = 1; page <= pages; ++page)
            for (int id : Ids(Page(path, page)["data"])) EXPECT_TRUE(seen.insert(id).second) << "level " << id << " twice";
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(levels));
        EXPECT_TRUE(Page(path, pages + 1)["data"].empty());
        EXPECT_EQ(Ask(tester, path, {{"uid", 1}, {"page", 0}, {"totalpage", 0}}).errcode, codes::kBadRequest);
    }
    // Featured levels lead the recommended list; the newest list is newest first.
    std::vector<int> recommended = Ids(Page(paths::kRecommendLevels, 1)["data"]);
    EXPECT_EQ(std::set<int>(recommended.begin(), recommended.begin() + 3), (std::set<int>{1, 2, 3}));
    std::vector<int> newest = Ids(Page(paths::kNewLevels, 1)["data"]);
    EXPECT_TRUE(std::is_sorted(newest.rbegin(), newest.rend()));
    EXPECT_EQ(newest.front(), levels);
}

// The next page of the newest list goes on from the last level the client holds, so that a
// level published meanwhile neither repeats nor hides one.
TEST_F(CommunityTest, TheNewestListGoesOnFromTheLastLevelHeld) {
    std::vector<int> first = Ids(Page(paths::kNewLevels, 1, 0)["data"]);
    Json record = {{"uid", 2}, {"name", "Meanwhile"}, {"template", "101"}, {"md5", std::string(32, 'b')}, {"frame", 0}, {"mat", 0}};
    const std::string file =
        *protocol::EncipherLevelFile(engine::WriteJson(Json{{"Index", "101"}}), kFixedKey);
    ASSERT_EQ(Open(Upload(ada, record, file, server::WoodPicture(8, 8, 1)), ada.key)["success"], true);
    std::vector<int> second = Ids(Page(paths::kNewLevels, 2, first.back())["data"]);
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.front(), first.back() - 1);
    for (int id : second) EXPECT_EQ(std::count(first.begin(), first.end(), id), 0);
    EXPECT_GE(Page(paths::kNewLevels, 1, 0)["data"][0]["id"].get<int>(), 1000) << "the new level leads page 1";
}

TEST_F(CommunityTest, ACollectionHoldsEachLevelOnceAndKeepsRemovedOnes) {
    const std::vector<int> seeded = Ids(Done(tester, paths::kCollectedLevels, {{"uid", 1}})["data"]);
    EXPECT_EQ(seeded, (std::vector<int>{3, 6}));
    Done(tester, paths::kCollectLevel, {{"lid", 11}, {"uid", 1}});
    ExpectNo(tester, paths::kCollectLevel, {{"lid", 11}, {"uid", 1}}, "collected-already");
    ExpectGone(tester, paths::kCollectLevel, {{"lid", 424242}, {"uid", 1}}, "no-such-level");
    EXPECT_EQ(Ask(tester, paths::kCollectLevel, {{"lid", 11}, {"uid", 2}}).errcode, codes::kOtherPlayer);
    EXPECT_EQ(Ids(Done(tester, paths::kCollectedLevels, {{"uid", 1}})["data"]), (std::vector<int>{3, 6, 11}));

    // Ada removes her level 3: it stays in the tester's collection, marked removed, until he lets it go.
    Done(ada, paths::kLevelDelete, {{"id", 3}, {"uid", 2}});
    Json rows = Done(tester, paths::kCollectedLevels, {{"uid", 1}})["data"];
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["status"], protocol::level_status::kRemoved);
    ExpectGone(tester, paths::kCollectLevel, {{"lid", 3}, {"uid", 1}}, "removed");
    Done(tester, paths::kUncollectLevel, {{"lid", 3}, {"uid", 1}});
    ExpectNo(tester, paths::kUncollectLevel, {{"lid", 3}, {"uid", 1}}, "not-collected");
    EXPECT_EQ(Ids(Done(tester, paths::kCollectedLevels, {{"uid", 1}})["data"]), (std::vector<int>{6, 11}));
}

TEST_F(CommunityTest, TheRecentLevelsAreTheOnesAskedFor) {
    EXPECT_EQ(Ids(Done(tester, paths::kLastLevels, {{"levels", {7, 2, 424242}}})["data"]), (std::vector<int>{7, 2}));
    EXPECT_EQ(Ask(tester, paths::kLastLevels, {{"levels", {1, 2, 3, 4}}}).errcode, codes::kBadRequest);
    EXPECT_EQ(Ask(tester, paths::kLastLevels, {{"levels", "1,2"}}).errcode, codes::kBadRequest);
}

// Rankings count the tries and passes of the period asked for.
TEST_F(CommunityTest, RankingsCountThePeriodAskedFor) {
    auto rank = [&](std::string_view path, int period) { return Done(tester, path, {{"uid", 1}, {"index", period}})["data"]; };
    // Level 1 was tried by three players (the most); one of them did not pass it, 30 hours ago.
    Json popularAll = rank(paths::kPopularRank, protocol::period::kAll);
    ASSERT_FALSE(popularAll.empty());
    EXPECT_EQ(popularAll[0], (Json{{"id", 1}, {"uid", 1}, {"name", "Stool of three pegs"}, {"uname", "Tester"}, {"players", 3}}));
    Json popularDay = rank(paths::kPopularRank, protocol::period::kDay);
    EXPECT_EQ(popularDay[0]["players"], 2) << "the third try was more than a day ago";

    Json hard = rank(paths::kHardRank, protocol::period::kAll);
    ASSERT_FALSE(hard.empty());
    EXPECT_EQ(hard[0]["hard"], 100) << "a level nobody who tried it passed leads";
    for (std::size_t i = 1; i < hard.size(); ++i) EXPECT_LE(hard[i]["hard"], hard[i - 1]["hard"]);

    // Ada passed four levels in all, one of them 200 hours ago.
    Json strengthAll = rank(paths::kStrengthRank, protocol::period::kAll);
    ASSERT_FALSE(strengthAll.empty());
    EXPECT_EQ(strengthAll[0], (Json{{"id", 2}, {"uname", "Ada"}, {"pass", 5}}));
    EXPECT_EQ(rank(paths::kStrengthRank, protocol::period::kWeek)[0]["pass"], 4);

    // A pass now counts in the day's ranking at once.
    const std::int64_t before = [&] {
        for (const Json& row : rank(paths::kStrengthRank, protocol::period::kDay))
            if (row["id"] == 1) return row["pass"].get<std::int64_t>();
        return std::int64_t{0};
    }();
    Done(tester, paths::kLevelChallenge, {{"id", 12}, {"uid", 1}});
    Done(tester, paths::kLevelPass, {{"id", 12}, {"uid", 1}, {"step", 8}});
    std::int64_t after = 0;
    for (const Json& row : rank(paths::kStrengthRank, protocol::period::kDay))
        if (row["id"] == 1) after = row["pass"];
    EXPECT_EQ(after, before + 1);
    EXPECT_EQ(Ask(tester, paths::kPopularRank, {{"uid", 1}, {"index", 4}}).errcode, codes::kBadRequest);
}

}  // namespace
}  // namespace server_test
