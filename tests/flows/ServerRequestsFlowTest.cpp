// The game requests against the local server (ServerFlowFixture.h), signed in as the seeded
// player 2 ("Ada", 300 coins): what the replies carry and that they agree with each other across
// requests: coin balances, a refusal, a community level's pass, the lists, the progress text.
#include <set>
#include <string>
#include <vector>

#include "flows/ServerFlowFixture.h"
#include "framework/managers/GlobalMgr.h"
#include "protocol/GameRequests.h"

namespace startup_flow {
namespace {

using engine::Json;
using game::NetMgr;
using R = NetMgr::ReplyCallback;

constexpr int kAda = 2;
constexpr int kAdaCoins = 300;

class ServerRequestsFlowTest : public ServerFlowTest {
protected:
    // The ids of a reply's "data" rows, in order.
    static std::vector<int> Ids(const Json& reply) {
        std::vector<int> ids;
        if (reply.is_object() && reply.contains("data") && reply["data"].is_array())
            for (const Json& row : reply["data"]) ids.push_back(row.value("id", -1));
        return ids;
    }
    // The player's balance as "player/info" tells the player.
    int BalanceOnServer() {
        Json info = Await([&](R r) { net->RequestPlayerInfo(kAda, r); });
        return info.is_object() ? info["data"].value("coin", -1) : -1;
    }
};

// Every spending's reply gives the new balance, which is the one the server then reports; a
// purchase the balance does not cover is refused with "success" false and changes nothing.
TEST_F(ServerRequestsFlowTest, EachSpendingRepliesWithTheNewBalanceTheServerThenReports) {
    ASSERT_TRUE(server_);
    const Json login = SignInAndLogIn();
    ASSERT_TRUE(login.is_object());
    ASSERT_EQ(login["user"]["coin"], kAdaCoins);

    // The first two renames are free.
    Json renamed = Await([&](R r) { net->CostCoinByRename("Ada Oak", r); });
    ASSERT_TRUE(renamed.is_object());
    EXPECT_EQ(renamed["success"], true);
    EXPECT_EQ(renamed["coin"], kAdaCoins);
    EXPECT_EQ(renamed["rename"], 1);

    Json exchanged = Await([&](R r) { net->CostCoinByExchange(50, r); });
    EXPECT_EQ(exchanged["success"], true);
    EXPECT_EQ(exchanged["coin"], kAdaCoins - 50);

    // Frame 1 costs 200 (frame.json).
    Json frame = Await([&](R r) { net->CostCoinByUnlockFrame(1, r); });
    EXPECT_EQ(frame["success"], true);
    EXPECT_EQ(frame["coin"], kAdaCoins - 250);
    EXPECT_EQ(frame["frame"], "11");

    // Material 2 costs 600: more than is left.
    Json material = Await([&](R r) { net->CostCoinByUnlockMaterial(2, r); });
    ASSERT_TRUE(material.is_object()) << "a refusal is a reply, not a failed attempt";
    EXPECT_EQ(material["success"], false);
    EXPECT_EQ(material["reason"], "not-enough-coins");
    EXPECT_TRUE(net->caches.empty()) << "nothing to resend";

    Json info = Await([&](R r) { net->RequestPlayerInfo(kAda, r); });
    ASSERT_TRUE(info.is_object());
    EXPECT_EQ(info["data"]["coin"], kAdaCoins - 250);
    EXPECT_EQ(info["data"]["name"], "Ada Oak");
    EXPECT_EQ(info["data"]["frame"], "11");
    EXPECT_EQ(info["data"]["material"], "11") << "the refused material is not owned";

    // Another player's profile shows no balance.
    Json other = Await([&](R r) { net->RequestPlayerInfo(1, r); });
    ASSERT_TRUE(other.is_object());
    EXPECT_EQ(other["data"]["name"], "Tester");
    EXPECT_FALSE(other["data"].contains("coin"));

    // The next session starts from the same balance.
    Json again = SignInAndLogIn();
    ASSERT_TRUE(again.is_object());
    EXPECT_EQ(again["user"]["coin"], kAdaCoins - 250);
    EXPECT_EQ(again["user"]["name"], "Ada Oak");
}

// A level's blueprint is bought once: the price (the stage table's "cost", 50 for stage 7 of the
// main set, which Ada has not won yet) is spent, and a second purchase of the same blueprint is
// refused and spends nothing; a blueprint of a level won with stars is open already.
TEST_F(ServerRequestsFlowTest, ABlueprintIsBoughtOnce) {
    ASSERT_TRUE(server_);
    ASSERT_TRUE(SignInAndLogIn().is_object());
    game::GlobalMgr::Instance()->dlcType = 0;
    Json bought = Await([&](R r) { net->CostCoinByUnlockMap(7, r); });
    ASSERT_TRUE(bought.is_object());
    EXPECT_EQ(bought["success"], true);
    EXPECT_EQ(bought["coin"], kAdaCoins - 50);
    for (int stage : {7, 3}) {
        Json again = Await([&](R r) { net->CostCoinByUnlockMap(stage, r); });
        ASSERT_TRUE(again.is_object());
        EXPECT_EQ(again["success"], false) << stage;
        EXPECT_EQ(again["reason"], "owned-already") << stage;
    }
    EXPECT_EQ(BalanceOnServer(), kAdaCoins - 50);
}

// Starting, passing and liking another player's level: the pass's reply, the player's grade and
// the balance agree; a second pass report without a new start and a second like are refused.
TEST_F(ServerRequestsFlowTest, ACommunityLevelStartedPassedAndLiked) {
    ASSERT_TRUE(server_);
    ASSERT_TRUE(SignInAndLogIn().is_object());
    constexpr int kLevel = 7;  // the tester's, never played by Ada

    Json started = Await([&](R r) { net->ChallengeLevel(kLevel, r); });
    ASSERT_TRUE(started.is_object());
    EXPECT_EQ(started["success"], true);
    EXPECT_EQ(started["data"]["thumbup"], 0);

    Json passed = Await([&](R r) { net->PassLevel(kLevel, 5, /*praise=*/true, r); });
    ASSERT_TRUE(passed.is_object());
    ASSERT_EQ(passed["success"], true);
    EXPECT_EQ(passed["level"]["id"], kLevel);
    EXPECT_NE(passed["level"]["grade"].get<std::string>().find("2:5:Ada"), std::string::npos);
    EXPECT_EQ(passed["num"], 1) << "the day's first first-pass reward";
    EXPECT_EQ(passed["beststep"], 5);
    const int coins = passed["coin"];
    EXPECT_GT(coins, kAdaCoins) << "a first pass of another player's level pays";
    EXPECT_EQ(BalanceOnServer(), coins);

    Json grade = Await([&](R r) { net->RequestMyGrade(kLevel, r); });
    EXPECT_EQ(grade["step"], 5);
    EXPECT_EQ(grade["like"], 1);
    EXPECT_EQ(grade["num"], 1);

    Json liked = Await([&](R r) { net->PraiseLevel(kLevel, r); });
    EXPECT_EQ(liked["success"], false);
    EXPECT_EQ(liked["reason"], "liked-already");
    Json twice = Await([&](R r) { net->PassLevel(kLevel, 3, false, r); });
    EXPECT_EQ(twice["success"], false);
    EXPECT_EQ(twice["reason"], "no-open-try");
    EXPECT_EQ(BalanceOnServer(), coins);

    Json level = Await([&](R r) { net->RequestLevelData(kLevel, r); });
    EXPECT_EQ(level["data"]["status"], protocol::level_status::kListed);
    EXPECT_EQ(level["data"]["grade"], passed["level"]["grade"]);
}

// The lists over the seeded twelve levels: pages of nine, the player's own and collected levels, a
// collection changed and read back, the recent levels in the order asked, a ranking.
TEST_F(ServerRequestsFlowTest, TheCommunityListsOverTheSeededLevels) {
    ASSERT_TRUE(server_);
    ASSERT_TRUE(SignInAndLogIn().is_object());

    EXPECT_EQ(Ids(Await([&](R r) { net->RequestPublishedLevels(r); })), (std::vector<int>{3, 5, 8, 11}));
    EXPECT_EQ(Ids(Await([&](R r) { net->RequestCollectedLevels(r); })), (std::vector<int>{1}));
    EXPECT_EQ(Await([&](R r) { net->CollectLevel(4, r); })["success"], true);
    std::vector<int> collected = Ids(Await([&](R r) { net->RequestCollectedLevels(r); }));
    EXPECT_EQ(std::set<int>(collected.begin(), collected.end()), (std::set<int>{1, 4}));
    EXPECT_EQ(Await([&](R r) { net->UncollectLevel(4, r); })["success"], true);
    EXPECT_EQ(Ids(Await([&](R r) { net->RequestCollectedLevels(r); })), (std::vector<int>{1}));

    Json first = Await([&](R r) { net->RequestRecommendLevels(1, 0, r); });
    Json second = Await([&](R r) { net->RequestRecommendLevels(2, first.value("totalpage", 0), r); });
    EXPECT_EQ(first["totalpage"], 2);
    std::vector<int> recommended = Ids(first);
    ASSERT_EQ(recommended.size(), 9u);
    EXPECT_EQ(std::set<int>(recommended.begin(), recommended.begin() + 3), (std::set<int>{1, 2, 3}))
        << "the featured levels first";
    for (int id : Ids(second)) recommended.push_back(id);
    EXPECT_EQ(std::set<int>(recommended.begin(), recommended.end()).size(), 12u) << "every level once";

    Json hot = Await([&](R r) { net->RequestHotLevels(1, 0, r); });
    EXPECT_EQ(hot["success"], true);
    EXPECT_TRUE(hot.contains("totalpage"));

    EXPECT_EQ(Ids(Await([&](R r) { net->RequestNewLevels(1, 0, 0, r); })),
              (std::vector<int>{12, 11, 10, 9, 8, 7, 6, 5, 4}));
    EXPECT_EQ(Ids(Await([&](R r) { net->RequestNewLevels(2, 2, 4, r); })), (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(Ids(Await([&](R r) { net->RequestLastLevels(Json{{"levels", {6, 3}}}, r); })), (std::vector<int>{6, 3}));

    Json popular = Await([&](R r) { net->RequestPopularRankData(protocol::period::kAll, r); });
    ASSERT_TRUE(popular.is_object());
    ASSERT_FALSE(popular["data"].empty());
    EXPECT_TRUE(popular["data"][0].contains("players"));
    EXPECT_TRUE(net->caches.empty());
}

// The progress text built for the server, the star reward it gives, and the furthest place it
// keeps; the profile worn.
TEST_F(ServerRequestsFlowTest, TheProgressTextAndTheProfile) {
    ASSERT_TRUE(server_);
    ASSERT_TRUE(SignInAndLogIn().is_object());  // main set at chapter 1, level 3; stage 5 has no stars yet

    const auto ahead = protocol::SectionText({{1, 4}, {0, 0}});
    ASSERT_TRUE(ahead);
    Json passed = Await([&](R r) { net->PassCraft(*ahead, 5, /*status: three stars*/ 4, r); });
    ASSERT_TRUE(passed.is_object());
    EXPECT_EQ(passed["section"], "014-000");
    EXPECT_EQ(passed["status"], 4);
    EXPECT_EQ(passed["add"], 30);
    EXPECT_EQ(passed["coin"], kAdaCoins + 30);
    EXPECT_EQ(BalanceOnServer(), kAdaCoins + 30);

    Json behind = Await([&](R r) { net->UpdateChapterData(*protocol::SectionText({{1, 2}, {0, 0}}), r); });
    EXPECT_EQ(behind["section"], "014-000") << "the furthest place is kept";

    game::UserData& user = game::UserData::Get();
    user.userCurTitle = 0;  // Ada owns title 0 ("1000")
    user.head = 4;
    user.userCurAchi.clear();
    EXPECT_EQ(Await([&](R r) { net->UpdatePlayerInfo(r); })["success"], true);
    Json info = Await([&](R r) { net->RequestPlayerInfo(kAda, r); });
    EXPECT_EQ(info["data"]["title"], 0);
    EXPECT_EQ(info["data"]["head"], 4);
    EXPECT_EQ(info["data"]["achieve"], "");
}

}  // namespace
}  // namespace startup_flow
