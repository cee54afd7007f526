// The player's coins and holdings: every purchase takes the price of the game's tables from the
// balance the player's data then shows, nothing is sold twice or below zero, and the progress,
// the profile and the bindings are the player's own.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "ServerFixture.h"
#include "server/Clock.h"

namespace server_test {
namespace {

namespace codes = protocol::codes;
namespace paths = protocol::paths;
namespace cost = protocol::cost;
using engine::Json;

// Builds the body of a purchase. Which optional fields are needed depends on the type: styles and
// templates take an index, a blueprint an index and its content set as target, a rename the new
// name, and an exchange the coins to spend.
Json Cost(int uid, int type, std::optional<int> index = std::nullopt, std::optional<int> target = std::nullopt,
          std::optional<std::string> newName = std::nullopt, std::optional<int> expend = std::nullopt) {
    protocol::CostRequest r{uid, type, index, target, std::move(newName), expend};
    return r.ToJson();
}

class PlayerTest : public ServerFixture {
protected:
    void SetUp() override {
        Start();
        tester = Login("desktop-tester");
        ada = Login("seed-adult");
    }
    // The player who asks and the player asked about are separate, because one's own profile shows
    // more than another's.
    Json Info(const Session& s, std::int64_t of) { return Done(s, paths::kPlayerInfo, {{"uid", of}})["data"]; }
    Session tester, ada;
};

// Each purchase: its price from the tables, its reply's balance, the same balance in the
// player's data, the thing bought; a second purchase of it is refused and takes nothing.
TEST_F(PlayerTest, APurchaseTakesTheTablesPriceOnceAndTheDataShowsIt) {
    struct Case {
        const char* name;
        Json body;
        std::int64_t price;
        const char* key;    // the reply's field of what was bought ("" none)
        const char* owned;  // its value
    };
    // The owned text has one digit per item. Materials and frames count from 0, so material 2 is
    // the third digit of "111"; templates count from 1, so template 3 is the third digit of "001".
    // The blueprint has no such field and is checked after the loop.
    const Case cases[] = {
        {"a wood material", Cost(2, cost::kMaterial, 2), 600, "material", "111"},
        {"a paper frame", Cost(2, cost::kFrame, 1), 200, "frame", "11"},
        {"a blueprint", Cost(2, cost::kMap, 6, 0), 40, "", ""},
        {"a template", Cost(2, cost::kTemplate, 3), 200, "templates", "001"},
    };
    // Ada's 300 coins buy little: the test gives her enough for all of it.
    Server().database().Write([](server::Connection& c) { c.Exec("UPDATE players SET coin = 2000 WHERE id = 2"); });
    // The expected balance is carried through the cases in order: 2000, then 1400, 1200, 1160 and
    // at last 960.
    std::int64_t coins = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Json reply = Done(ada, paths::kCostCoin, c.body);
        EXPECT_EQ(reply["coin"], coins - c.price);
        // Tests the first character, so an empty key skips the comparison.
        if (*c.key) {
            EXPECT_EQ(reply[c.key], c.owned);
        }
        coins -= c.price;
        EXPECT_EQ(Coins(ada), coins);
        EXPECT_EQ(Info(ada, 2)["coin"], coins);
        const auto before = TotalChanges();
        // The very same body is sent again, so nothing but the ownership gained a moment ago can
        // be the cause of the refusal.
        ExpectNo(ada, paths::kCostCoin, c.body, "owned-already");
        EXPECT_EQ(TotalChanges(), before);
    }
    Json data = Open(Init(ada), ada.key)["user"];
    EXPECT_EQ(data["material"], "111");
    EXPECT_EQ(data["frame"], "11");
    EXPECT_EQ(data["templates"], "001");
    // One digit per stage: 0 is closed, 1 is open without a star, and 2 to 4 stand for one to
    // three stars. Stage 6 becomes 1 while stage 5 before it stays 0, so buying a blueprint opens
    // just that stage.
    EXPECT_EQ(data["stage"][0][3], "443201") << "the blueprint of stage 6 opens without a star";
}

TEST_F(PlayerTest, WhatIsNotSoldOrNotPaidForChangesNothing) {
    const auto before = TotalChanges();
    struct Case {
        const char* name;
        Json body;
        std::string_view code;
        const char* reason;
    };
    // Well-formed purchases that the rules forbid get kSuccess and a reason, malformed ones an
    // error code. An exchange of -100 belongs to the malformed ones, since taking a negative
    // amount would add coins. The last case is plain JSON because Cost cannot put text into the
    // index.
    const Case cases[] = {
        {"a style everyone owns", Cost(2, cost::kMaterial, 0), codes::kSuccess, "owned-already"},
        {"a style not in the shop", Cost(2, cost::kMaterial, 3), codes::kSuccess, "not-for-sale"},
        {"no such style", Cost(2, cost::kFrame, 9), codes::kSuccess, "no-such-item"},
        {"a template an achievement unlocks", Cost(2, cost::kTemplate, 4), codes::kSuccess, "not-for-sale"},
        {"more than the balance", Cost(2, cost::kMaterial, 2), codes::kSuccess, "not-enough-coins"},
        {"a blueprint already open", Cost(2, cost::kMap, 1, 0), codes::kSuccess, "owned-already"},
        {"a stage that is none", Cost(2, cost::kMap, 77, 0), codes::kSuccess, "no-such-item"},
        {"a negative exchange", Cost(2, cost::kExchange, std::nullopt, std::nullopt, std::nullopt, -100), codes::kBadRequest, ""},
        {"an exchange of more than the balance", Cost(2, cost::kExchange, std::nullopt, std::nullopt, std::nullopt, 3000),
         codes::kSuccess, "not-enough-coins"},
        {"no index", Cost(2, cost::kMaterial), codes::kBadRequest, ""},
        {"a blueprint without its content set", Cost(2, cost::kMap, 6), codes::kBadRequest, ""},
        {"an unknown type", Cost(2, 8, 1), codes::kBadRequest, ""},
        {"another player's uid", Cost(1, cost::kMaterial, 2), codes::kOtherPlayer, ""},
        {"an index of the wrong kind", {{"uid", 2}, {"type", 6}, {"index", "2"}}, codes::kBadRequest, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer = Ask(ada, paths::kCostCoin, c.body);
        EXPECT_EQ(answer.errcode, c.code);
        if (c.code == codes::kSuccess) {
            Json reply = Open(answer, ada.key);
            EXPECT_EQ(reply["success"], false);
            EXPECT_EQ(reply["reason"], c.reason);
        }
    }
    EXPECT_EQ(TotalChanges(), before);
    EXPECT_EQ(Coins(ada), 300);
}

// A price the tables do not give, or give below zero, sells nothing.
TEST_F(PlayerTest, ANegativeOrMissingPriceSellsNothing) {
    Stop();
    // The packaged tables, one of them changed.
    const std::filesystem::path assets = dir_ / "assets";
    // The three folders are copied whole, so that the changed material table is the one difference
    // from the packaged tables.
    for (const char* tables : {"share/runtime/tables", "dlc0/runtime/tables", "dlc1/runtime/tables"}) {
        // The target folders have to exist first, because the copy does not create missing
        // parents.
        std::filesystem::create_directories(assets / tables);
        std::filesystem::copy(std::filesystem::path(JOINERY_TEST_ASSETS_DIR) / tables, assets / tables,
                              std::filesystem::copy_options::recursive);
    }
    // Overwrites the copied table, so it has to come after the loop. The stream is a temporary
    // that closes at the end of the statement, which puts the file on disk before the server
    // starts and reads it. Rows 1 to 3 have a negative price, no price and a price written as
    // text.
    std::ofstream(assets / "share/runtime/tables/material.json")
        << R"([{"id": 0, "type": 2, "cost": 0}, {"id": 1, "type": 1, "cost": -5}, {"id": 2, "type": 1}, {"id": 3, "type": 1, "cost": "ten"}])";
    auto config = Config(false);
    config.assetsDir = assets;
    Start(std::move(config));
    // The sessions from SetUp belong to the server that was stopped, so a new login is needed.
    Session s = Login("seed-adult");
    const auto before = TotalChanges();
    for (int index : {1, 2, 3}) {
        SCOPED_TRACE(index);
        ExpectNo(s, paths::kCostCoin, Cost(2, cost::kMaterial, index), "not-for-sale");
    }
    EXPECT_EQ(TotalChanges(), before);
    EXPECT_EQ(Coins(s), 300);
}

TEST_F(PlayerTest, CoinsBecomeWoodInWholeUnits) {
    const int rate = Open(Init(ada), ada.key)["global"]["8"];
    // With a rate of 0 the exchange below would be for no coins and would show nothing.
    ASSERT_GT(rate, 0);
    // Three whole units are bought: at a rate of 10 that is 30 coins, which leaves 270. The next
    // request, for 11 coins, is no multiple of the rate and is refused without rounding.
    Json reply = Done(ada, paths::kCostCoin, Cost(2, cost::kExchange, std::nullopt, std::nullopt, std::nullopt, 3 * rate));
    EXPECT_EQ(reply["coin"], 300 - 3 * rate);
    EXPECT_EQ(Coins(ada), 300 - 3 * rate);
    ExpectNo(ada, paths::kCostCoin, Cost(2, cost::kExchange, std::nullopt, std::nullopt, std::nullopt, rate + 1),
             "not-whole-units");
}

TEST_F(PlayerTest, TwoRenamesAreFreeAndTheNextOnesCostTheSwitchsPrice) {
    const int price = Open(Init(ada), ada.key)["global"]["9"];
    // Returns the reply whether the name is accepted or refused, as both are checked below.
    auto rename = [&](const std::string& name) {
        return Call(ada, paths::kCostCoin, Cost(2, cost::kRename, std::nullopt, std::nullopt, name));
    };
    EXPECT_EQ(rename("Ada Lovejoy")["rename"], 1);
    EXPECT_EQ(rename("Ada")["rename"], 2);
    // The counter stood at 2, so this rename is the first to be paid for: the balance is still the
    // full 300 until the price comes off.
    Json third = rename("Ada the 3rd");
    EXPECT_EQ(third["rename"], 3);
    EXPECT_EQ(third["coin"], 300 - price);
    EXPECT_EQ(Info(tester, 2)["name"], "Ada the 3rd");

    const auto before = TotalChanges();
    // Refused are an empty name, a banned word, the colon and the bar that separate the entries of
    // a level's grade, a name of 13 characters, the name Ada already has, and one with a space in
    // front.
    for (const char* refused : {"", "stupid joiner", "a:b", "pipe|name", "thirteen char", "Ada the 3rd", " padded"}) {
        SCOPED_TRACE(refused);
        Json reply = rename(refused);
        EXPECT_EQ(reply["success"], false);
    }
    EXPECT_EQ(TotalChanges(), before);
}

TEST_F(PlayerTest, AnOfficialLevelsNewStarsArePaidOnce) {
    // Ada's main set: stage 4 has one star (digit 2); three stars now pay for two new ones.
    protocol::PassCraftRequest pass{2, "14-0", 0, 4, 4};
    // The status goes from 2 to 4, two new stars at 10 coins each, so 300 becomes 320. Sending the
    // same pass again finds no new star and adds 0.
    Json reply = Done(ada, paths::kPassCraft, engine::ToJson(pass));
    EXPECT_EQ(reply["add"], 20);
    EXPECT_EQ(reply["coin"], 320);
    EXPECT_EQ(reply["status"], 4);
    EXPECT_EQ(reply["index"], 4);
    // Sections come back padded to three digits on both sides of the dash, so "14-0" is returned
    // as "014-000".
    EXPECT_EQ(reply["section"], "014-000");
    EXPECT_EQ(Done(ada, paths::kPassCraft, engine::ToJson(pass))["add"], 0) << "the same stars again";
    // A worse result keeps the best, and progress never goes back.
    protocol::PassCraftRequest worse{2, "10-0", 0, 4, 2};
    // Both parts of this request lie behind what is stored: status 2 against 4, and section 10
    // against 14.
    Json again = Done(ada, paths::kPassCraft, engine::ToJson(worse));
    EXPECT_EQ(again["status"], 4);
    EXPECT_EQ(again["section"], "014-000");
    Json user = Open(Init(ada), ada.key)["user"];
    EXPECT_EQ(user["stage"][0][3], "4434");
    // The chapter follows from the section: 14 divided by 10 is 1, plus one gives 2. The update to
    // section 209 further down gives 20 plus one, which is 21.
    EXPECT_EQ(user["stage"][0][0], 2);
    EXPECT_EQ(user["small"], 4);

    protocol::ChapterUpdateRequest chapter{2, "209-10"};
    EXPECT_EQ(Done(ada, paths::kUpdatePlayer, engine::ToJson(chapter))["section"], "209-010");
    EXPECT_EQ(Open(Init(ada), ada.key)["user"]["stage"][0][0], 21);
    // Not a section: an empty text, three parts, a lone number, a letter and a negative number.
    for (const char* bad : {"", "1-2-3", "1000", "a-1", "-1"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(Ask(ada, paths::kUpdatePlayer, {{"uid", 2}, {"section", bad}}).errcode, codes::kBadRequest);
    }
    EXPECT_EQ(Ask(ada, paths::kPassCraft, engine::ToJson(protocol::PassCraftRequest{2, "1-0", 0, 120, 2})).errcode,
              codes::kBadRequest)
        << "a stage the tables do not have";
}

TEST_F(PlayerTest, TheProfileWearsOnlyWhatThePlayerHolds) {
    // The tester owns titles 0 and 1 ("1100") and no seal; he completes X101 and not G201.
    Json progress = Json::array({engine::ToJson(protocol::AchievementUpload{0, "X101", 1, 3, 3, false}),
                                 engine::ToJson(protocol::AchievementUpload{0, "G201", 1, 1, 3, false})});
    // X101 is uploaded with 3 of 3 and G201 with 1 of 3, so the profile may show the first and not
    // the second.
    Done(tester, paths::kUploadAchievement, progress);
    // The fields are player, title, seal, avatar and achievements; -1 stands for no title or no
    // seal.
    protocol::ProfileUpdateRequest wear{1, 1, -1, 5, "X101"};
    Done(tester, paths::kUpdatePlayer, engine::ToJson(wear));
    // Read through Ada's session, so the change is shown to reach other players and not just the
    // tester's own view.
    Json info = Info(ada, 1);
    EXPECT_EQ(info["title"], 1);
    EXPECT_EQ(info["head"], 5);
    EXPECT_EQ(info["achieve"], "X101");

    const auto before = TotalChanges();
    struct Case {
        const char* name;
        protocol::ProfileUpdateRequest body;
        std::string_view code;
    };
    // Each case sets the one field it is about and leaves the rest at values that are accepted, so
    // the refusal can have no other cause. Achievements are joined by dashes, and four are too
    // many even though the tester holds the one repeated here.
    const Case cases[] = {
        {"a title not owned", {1, 2, -1, 0, ""}, codes::kSuccess},
        {"a seal not owned", {1, -1, 0, 0, ""}, codes::kSuccess},
        {"an achievement not complete", {1, -1, -1, 0, "G201"}, codes::kSuccess},
        {"four achievements", {1, -1, -1, 0, "X101-X101-X101-X101"}, codes::kBadRequest},
        {"an avatar that is none", {1, -1, -1, 12, ""}, codes::kBadRequest},
        {"another player", {2, -1, -1, 0, ""}, codes::kOtherPlayer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Answer answer = Ask(tester, paths::kUpdatePlayer, engine::ToJson(c.body));
        EXPECT_EQ(answer.errcode, c.code);
        if (c.code == codes::kSuccess) {
            // The reason is the same for titles, seals and achievements.
            EXPECT_EQ(Open(answer, tester.key)["reason"], "not-owned");
        }
    }
    EXPECT_EQ(TotalChanges(), before);
}

// Another player's profile is public fields only; one's own shows one's balance as well.
TEST_F(PlayerTest, AnotherPlayersInfoIsTheirPublicProfile) {
    Json other = Info(ada, 1);
    EXPECT_EQ(other["id"], 1);
    EXPECT_EQ(other["name"], "Tester");
    std::vector<std::string> keys;
    for (const auto& [key, value] : other.items()) keys.push_back(key);
    // Names and order must both match, so a private field such as the coins cannot slip into
    // another player's profile unnoticed.
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "name", "adress", "head", "title", "titles", "stamp", "stamps",
                                              "achieve", "frame", "material", "small", "pub", "pass", "challenge", "win",
                                              "top"}));
    EXPECT_EQ(Info(ada, 2)["coin"], 300);
    ExpectNo(ada, paths::kPlayerInfo, {{"uid", 424242}}, "no-such-player");
    // A number written as text is refused as malformed, even though player 1 exists.
    EXPECT_EQ(Ask(ada, paths::kPlayerInfo, {{"uid", "1"}}).errcode, codes::kBadRequest);
}

TEST_F(PlayerTest, AnAccountOfAnotherPlatformBindsToOnePlayer) {
    // Done is used for every outcome, so an account held by another player is reported as a
    // message in a successful reply and not as a refusal.
    auto bind = [&](const Session& s, const char* code) {
        protocol::BindRequest b{code, std::to_string(s.player), "google", "11"};
        return Done(s, paths::kBind, engine::ToJson(b))["msg"];
    };
    EXPECT_EQ(bind(ada, "g-123"), protocol::bind::kBound);
    EXPECT_EQ(bind(ada, "g-123"), protocol::bind::kAlreadyBound);
    EXPECT_EQ(bind(tester, "g-123"), protocol::bind::kOtherPlayer);
    // An account belongs to one player, and a player has one account per platform. Binding g-456
    // therefore sets g-123 free, which is why the tester can take it in the next step after being
    // turned away before.
    EXPECT_EQ(bind(ada, "g-456"), protocol::bind::kBound) << "another account of the platform replaces the first";
    EXPECT_EQ(bind(tester, "g-123"), protocol::bind::kBound);
    // The uid in the body is the tester's while the session is Ada's, so nobody can bind an
    // account for somebody else.
    protocol::BindRequest other{"g-789", "1", "google", "11"};
    EXPECT_EQ(Ask(ada, paths::kBind, engine::ToJson(other)).errcode, codes::kOtherPlayer);
}

// The server's time is its clock's, which a setting moves to try the rules of time by hand.
TEST_F(PlayerTest, TheServerTimeIsItsClocks) {
    EXPECT_EQ(Done(ada, paths::kServerTime, {{"uid", 2}})["time"], server::DateTimeText(Now()));
    Advance(3600);
    // Now() is read again after the advance, so the expected text is an hour later as well.
    EXPECT_EQ(Done(ada, paths::kServerTime, {{"uid", 2}})["time"], server::DateTimeText(Now()));
    Stop();
    auto config = Config(false);
    // The offset is 18000 seconds and is read from the settings at the start, so the server has to
    // be stopped and started again with it.
    config.settings.clockOffsetSeconds = 5 * 3600;
    Start(std::move(config));
    Session later = Login("seed-adult");
    // Now() does not include the offset, so it is added here by hand.
    EXPECT_EQ(Done(later, paths::kServerTime, {{"uid", 2}})["time"], server::DateTimeText(Now() + 5 * 3600));
}

}  // namespace
}  // namespace server_test
