/*
 * Fills a database with a small fixed world, all in one write transaction. Accounts and players go
 * in first, because the levels, tries, mails and achievements after them refer to the players by
 * number and some raise counters in their rows. Rows have fixed keys and are added only where
 * absent; whether a row was really added decides if its files are written and its counters raised.
 * The number of added rows is summed through all steps and returned, so a run over a seeded
 * database changes nothing.
 */
#include "server/Seed.h"

#include <fmt/format.h>

#include "engine/crypto/Md5.h"
#include "engine/json/JsonText.h"
#include "protocol/GameRequests.h"
#include "protocol/Messages.h"
#include "protocol/ObjectStore.h"
#include "server/Content.h"
#include "server/Levels.h"
#include "server/ObjectStore.h"
#include "server/Picture.h"
#include "server/Store.h"
#include "server/Tables.h"

namespace server {
namespace {

namespace age = protocol::age;

// 2024-01-01 00:00:00 UTC: the seeded world was always there.
constexpr std::int64_t kSeedTime = 1704067200;

// The numbers 1 to 5 are the player ids that ProgressOf and the level, try, like and mail tables
// below use, so changing one here means changing it there too.
constexpr SeedAccount kAccounts[] = {
    // The account the desktop SDK signs in with by default (assets/config/sdk.json).
    {"desktop-tester", age::kAdult, 1, "Tester"},
    {"seed-adult", age::kAdult, 2, "Ada"},
    {"seed-minor", age::kMinor, 3, "Mina"},
    // Two named accounts and no guest: one player's session against the other's id.
    {"seed-pair-a", age::kAdult, 4, "Pair A"},
    {"seed-pair-b", age::kAdult, 5, "Pair B"},
};

// The starting values of a seeded player's row, before the seeded tries add to them.
struct Progress {
    std::int64_t coin, pass, win;
    const char* titles;
    const char* material;
    const char* achieve;
    const char* stage;
};

// Pass and win equal the number of star digits from 2 up in the stage text: player 1 has
// "4443332", seven digits, and 7 in both. Keep them in step when editing a stage. Players 4 and 5
// take the default, a fresh start with one chapter open in each set.
Progress ProgressOf(std::int64_t player) {
    switch (player) {
        case 1: return {1200, 7, 7, "1100", "111", "AC_1-AC_11", R"([[3,"021","","4443332"],[1,"000","",""]])"};
        case 2: return {300, 4, 4, "1000", "11", "AC_1", R"([[2,"013","","4432"],[1,"000","",""]])"};
        case 3: return {50, 2, 2, "", "1", "", R"([[1,"002","","22"],[1,"000","",""]])"};
        default: return {0, 0, 0, "", "1", "", R"([[1,"000","",""],[1,"000","",""]])"};
    }
}


constexpr std::int64_t kDay = 24 * 3600;
constexpr int kPictureSide = 128;

// Twelve levels: more than one page of the community lists. The first three are featured.
constexpr SeedLevel kLevels[] = {
    {1, 1, "Stool of three pegs", "101", 0, 0},  {2, 1, "Cross lap", "102", 1, 1},
    {3, 2, "Dovetail box", "201", 0, 2},         {4, 1, "Corner of three ways", "202", 2, 1},
    {5, 2, "Pine bridle", "101", 0, 0},          {6, 3, "First joint", "101", 0, 0},
    {7, 1, "Beech halving", "102", 1, 1},        {8, 2, "Walnut wedge", "201", 2, 2},
    {9, 3, "Little lap", "102", 0, 0},           {10, 1, "Mitred frame", "202", 1, 0},
    {11, 2, "Tusk tenon", "201", 0, 1},          {12, 1, "Long scarf", "101", 2, 2},
};

// Who tried which level, how many hours before the first seeding, and the steps of the pass
// (0: tried, not passed).
struct SeedPlay {
    std::int64_t level, player;
    int hoursAgo;
    int steps;
};
// Nobody tries a level of their own, and no pair of level and player occurs twice. The counters of
// a player rise by one try for each row here, and by one pass where the steps are above 0.
constexpr SeedPlay kPlays[] = {
    {1, 2, 2, 14}, {1, 3, 5, 18}, {1, 4, 30, 0},  {2, 2, 3, 9},  {2, 3, 40, 0}, {3, 1, 1, 22},
    {3, 3, 6, 0},  {3, 4, 70, 0}, {4, 2, 8, 31},  {5, 1, 20, 12}, {6, 1, 4, 7},  {6, 2, 50, 6},
    {7, 3, 10, 0}, {8, 1, 12, 0}, {9, 2, 200, 5}, {10, 3, 2, 16}, {11, 1, 3, 19}, {12, 2, 1, 0},
};

// Used for the collections as well, which have the same two columns.
struct SeedLike {
    std::int64_t level, player;
};
// Each like and each collection comes from a player with a passed try of that level in kPlays;
// keep that when adding rows.
constexpr SeedLike kLikes[] = {{1, 2}, {1, 3}, {2, 2}, {3, 1}, {4, 2}, {6, 1}, {6, 2}, {10, 3}};
constexpr SeedLike kCollections[] = {{3, 1}, {6, 1}, {1, 2}};

struct SeedMail {
    std::int64_t id, player;
    const char* title;
    const char* body;
    int daysAfterSeed;
    const char* reward;
    bool claimed;
};
// The double backslash puts a backslash and the letter n into the stored text, not a line break.
// The claimed mail is sent on day 0 because a claim is dated kSeedTime: with a later day it would
// be claimed before it was sent.
constexpr SeedMail kMails[] = {
    {1, 1, "Welcome to the workshop", "Here are some coins to start with.\\nHappy carving!", 1, "1,100", false},
    {2, 1, "A title for you", "You were one of the first joiners.\\nWear it on your profile.", 2, "4,3,2,5", false},
    {3, 1, "Server news", "Player-made levels can now be collected.", 3, "", false},
    {4, 1, "Last month's gift", "Thank you for playing.", 0, "1,50", true},
    {5, 2, "Welcome to the workshop", "Here are some coins to start with.\\nHappy carving!", 1, "1,100", false},
    {6, 3, "Welcome to the workshop", "Here are some coins to start with.\\nHappy carving!", 1, "1,100,5,1", false},
};

constexpr const char* kNotice =
    "Welcome to the local workshop server.\\n\\nEvery level published here is kept on this machine. "
    "Publish up to five levels a day, and try the levels of the other joiners in the community.";

// Must stay valid JSON: the parse result is dereferenced without a test when the content is
// seeded.
constexpr const char* kQuestions = R"([
  {"quiz": "How did you find the game?", "option": ["A friend", "A shop", "By chance"], "type": "1", "limit": 1,
   "skip": [2], "other": "Somewhere else"},
  {"quiz": "Which joints do you like to carve?", "option": ["Laps", "Dovetails", "Tenons", "Scarfs"], "type": "2",
   "limit": 2, "skip": [3], "other": ""},
  {"quiz": "Would you publish a level of your own?", "option": ["Yes", "Not yet"], "type": "1", "limit": 1,
   "skip": [-1], "other": ""}
])";
constexpr const char* kQuizReward = "1,50";

// The addresses use the reserved .invalid domain, which never resolves, so they lead to no real
// site.
constexpr const char* kChannels =
    R"([{"channel": "desktop", "media": "", "url1": "https://joinery.invalid/share", "url2": "https://joinery.invalid/rate", "url3": "https://joinery.invalid/update"}])";

struct SeedGoods {
    std::int64_t id;
    const char* name;
    int price;
    const char* intro;
    int pictures;  // the thumbnail and the gallery
};
constexpr SeedGoods kGoods[] = {
    {1, "Beech joint puzzle", 59, "A three-piece burr of beech, cut as in the game.", 3},
    {2, "Pine stool kit", 129, "A small stool held by pegs alone. No glue, no nails.", 3},
    {3, "Carving knife", 89, "A marking knife for the first lines of every joint.", 2},
};

engine::Json Triple(double x, double y, double z) { return engine::Json::array({x, y, z}); }

// Only the root, direction, material and three subsection counts vary; the rest is the same for
// every part. LevelRecord also calls it with empty names merely to take its "VecInfo" block.
engine::Json Part(const char* root, const char* direction, int mat, int nx, int ny, int nz) {
    engine::Json directions = engine::Json::object();
    for (const char* d : {"X", "Y", "Z", "XR", "YR", "ZR"}) directions[d] = Triple(0, 0, 0);
    // Replaces the zero that the loop has just put there, whatever `direction` is: the peg, which
    // moves along "XR", carries this "Y" offset too.
    directions["Y"] = Triple(0, 0.25, -1.5);
    return {{"CenterRoot", root},
            {"SampleIndex", "1"},
            {"LineMaterial", "line"},
            {"CutMaterial", "cut"},
            {"OutLineMaterial", "outline"},
            {"DirectionMotion", direction},
            {"LockMotion", "X|Z"},
            {"DirMap", 0},
            {"MatIndex", mat},
            {"MotSetting", {{"DirX", "X"}, {"DirY", "Y"}, {"DirZ", "Z"}, {"DirXR", "XR"}, {"DirYR", "YR"}, {"DirZR", "ZR"}}},
            {"DirPosition", directions},
            {"VecInfo",
             {{"OriginPos", Triple(0, 0, 0)},
              {"FinishPos", Triple(0, 0, 0)},
              {"SucessPos", Triple(0, 0, 0)},
              {"ShowPos", Triple(0, 0, 0)},
              {"OriginRotate", Triple(0, 0, 0)},
              {"FinishRotate", Triple(0, 0, 0)},
              {"DistanceMin", 0.5},
              {"DistanceMax", 2.75},
              {"ColliderScale", 1.0}}},
            {"NoEditorCube", engine::Json::array({"1"})},
            {"Subsection", engine::Json::array({nx, ny, nz})},
            {"ObjIndex", engine::Json::array()}};
}

// A level record of the workshop's shape: a block and one peg, its fingerprint taken as the game
// takes it (over "Config" with every "DirectionMotion" empty).
engine::Json LevelRecord(const SeedLevel& level, int resName) {
    // Gives 2 to 4 subsections by id: level 1 gets 3, level 2 gets 4 and level 3 gets 2.
    const int n = 2 + static_cast<int>(level.id % 3);
    // "MapShowOffset" is the float 0.1 widened to double, about 0.100000001, and not the double
    // 0.1. The fingerprint is taken over the written text, so a change of such a value can change
    // the MD5.
    engine::Json config = {{"MainParts", Part("Block", "Y", resName, n, 2, 2)},
                           {"SubParts", engine::Json::array({Part("Peg", "XR", resName, 1, n, 1)})},
                           {"SubParentVecInfo", Part("", "", resName, 1, 1, 1)["VecInfo"]},
                           {"FillArea", engine::Json::array()},
                           {"FinishDistance", 3},
                           {"ShadowColor", 0},
                           {"Distance", 2.5},
                           {"MapShowOffset", static_cast<double>(0.1f)},
                           {"IndexOffset", "-372,21"},
                           {"ExecuteOrder", "M|0"},
                           {"MakePlay", "M"}};
    // The directions are emptied in a copy, as the stored record must keep them. The copy also has
    // to be made before `config` is moved into the result.
    engine::Json fingerprinted = config;
    fingerprinted["MainParts"]["DirectionMotion"] = "";
    for (auto& sub : fingerprinted["SubParts"]) sub["DirectionMotion"] = "";
    // The id is padded to six digits in "Guid": level 7 gives "20240101000007".
    return {{"Index", std::string(level.templateId)},
            {"LastModifyTime", "638400000000000000"},
            {"Guid", fmt::format("20240101{:06}", level.id)},
            {"MD5", engine::Md5Hex(engine::WriteJson(fingerprinted))},
            {"FrameId", level.frame},
            {"MaterialId", level.mat},
            {"Ready", true},
            {"Config", std::move(config)},
            {"WinDetail", engine::Json::array({{{"ObjIndex", engine::Json::array({"1", "2"})},
                                                {"Direction", "Y"},
                                                {"Angle1", Triple(0, 0, 0)},
                                                {"Angle2", Triple(0, 0, 0)}}})},
            {"WinObjIndex", engine::Json::array({"1", "2"})}};
}

// Adds the levels with their files, then the tries, likes and collections, and last refreshes the
// creators' counters. Returns the number of rows added, files not counted.
int SeedLevelsAndPlays(Connection& c, std::string_view fixedKey, std::int64_t now) {
    int added = 0;
    for (const SeedLevel& l : kLevels) {
        engine::Json record = LevelRecord(l, 1 + l.mat);
        // The row takes its fingerprint from the record itself, so row and file agree. Creation
        // dates are one day apart: level 1 is from 2 January 2024 and level 12 from 13 January.
        NewLevel level{l.id, l.creator, std::string(l.name), std::string(l.templateId), record["MD5"].get<std::string>(),
                       l.frame, l.mat, kSeedTime + l.id * kDay, l.id <= 3};
        // For a level that is already there the files are left alone too, so a later run with
        // another `fixedKey` does not encipher them anew.
        if (InsertLevel(c, level) == 0) continue;
        ++added;
        PutFile(c, LevelFilePath(l.id), kLevelFileType, *protocol::EncipherLevelFile(engine::WriteJson(record), fixedKey));
        // The last argument depends on the id alone, 7919 for level 1 and 15838 for level 2, so
        // each level asks for its own picture and for the same one in every new database.
        PutFile(c, LevelPicturePath(l.id), kPictureType,
                WoodPicture(kPictureSide, kPictureSide, static_cast<std::uint32_t>(l.id * 7919)));
    }
    for (const SeedPlay& p : kPlays) {
        // Counted back from `now` and not from kSeedTime, so the tries are recent whenever the
        // database is first seeded.
        const std::int64_t at = now - p.hoursAgo * 3600;
        // A pass uses one moment for the first try, the last try, the pass and the best result. A
        // try without a pass names no pass columns and leaves them at their defaults.
        if (p.steps > 0)
            c.Prepare("INSERT OR IGNORE INTO plays (level, player, first_try, last_try, open, passed, last_pass, best_step, "
                      "best_at) VALUES (?, ?, ?, ?, 0, ?, ?, ?, ?)",
                      p.level, p.player, at, at, at, at, p.steps, at)
                .Run();
        else
            c.Prepare("INSERT OR IGNORE INTO plays (level, player, first_try, last_try, open) VALUES (?, ?, ?, ?, 0)",
                      p.level, p.player, at, at)
                .Run();
        // Speaks of whichever insert ran above, so it must come before any other statement. An
        // ignored row gives 0, and skipping it keeps the counters below from rising twice.
        if (c.Changes() != 1) continue;
        ++added;
        // Adds to the starting values of ProgressOf: player 1 begins with 7 wins, passes levels 3,
        // 5, 6 and 11 here, and ends a first seeding with 11.
        c.Prepare("UPDATE players SET challenge = challenge + 1, win = win + ?, pass = pass + ? WHERE id = ?",
                  p.steps > 0 ? 1 : 0, p.steps > 0 ? 1 : 0, p.player)
            .Run();
    }
    for (const SeedLike& l : kLikes) added += AddLike(c, l.level, l.player, now);
    for (const SeedLike& k : kCollections) {
        c.Prepare("INSERT OR IGNORE INTO collections (player, level, at) VALUES (?, ?, ?)", k.player, k.level, kSeedTime)
            .Run();
        added += c.Changes();
    }
    // The counters the new rows change; a second seeding changes nothing.
    if (added == 0) return 0;
    // Published levels are counted afresh instead of raised, so the figure also takes in levels
    // that did not come from the seed. RecountTop runs after the tries and likes are in place.
    for (const SeedAccount& a : kAccounts) {
        c.Prepare("UPDATE players SET pub = (SELECT COUNT(*) FROM levels WHERE creator = ? AND status = 1) WHERE id = ?",
                  a.player, a.player)
            .Run();
        RecountTop(c, a.player);
    }
    return added;
}

// Adds mails, content texts, goods and the tester's achievements. `tables` is needed only for the
// achievements' totals.
int SeedContent(Connection& c, const GameTables& tables) {
    int added = 0;
    for (const SeedMail& m : kMails) {
        c.Prepare("INSERT OR IGNORE INTO mails (id, player, title, body, sent, reward, claimed) VALUES (?, ?, ?, ?, ?, ?, ?)",
                  m.id, m.player, m.title, m.body, kSeedTime + m.daysAfterSeed * kDay, m.reward,
                  m.claimed ? std::optional<std::int64_t>(kSeedTime) : std::nullopt)
            .Run();
        added += c.Changes();
    }
    // Parsing and writing the JSON again drops the line breaks and indentation of the literals
    // from the stored text.
    const std::pair<std::string_view, ContentItem> items[] = {
        {content::kNotice, {1, kNotice, ""}},
        {content::kQuiz, {1, engine::WriteJson(*engine::ParseJson(kQuestions, "Seed")), kQuizReward}},
        {content::kChannel, {1, engine::WriteJson(*engine::ParseJson(kChannels, "Seed")), ""}},
    };
    // A row that is already there wins, so editing a text above does not reach a database that
    // holds an earlier one.
    for (const auto& [name, item] : items) {
        c.Prepare("INSERT OR IGNORE INTO content (name, version, body, reward) VALUES (?, ?, ?, ?)", name, item.version,
                  item.body, item.reward)
            .Run();
        added += c.Changes();
    }
    for (const SeedGoods& g : kGoods) {
        c.Prepare("INSERT OR IGNORE INTO goods (id, name, price, intro, link, pictures) VALUES (?, ?, ?, ?, ?, ?)", g.id,
                  g.name, g.price, g.intro, fmt::format("https://joinery.invalid/shop/{}", g.id), g.pictures)
            .Run();
        // Pictures are written only along with a new row, so an existing item keeps its own.
        if (c.Changes() != 1) continue;
        ++added;
        // Pictures are numbered from 0. Item 1 passes 31, 32 and 33 and item 2 passes 62, 63 and
        // 64, so no two pictures share a number while an item has at most 31.
        for (int n = 0; n < g.pictures; ++n)
            PutFile(c, GoodsPicturePath(g.id, n), kPictureType,
                    WoodPicture(kPictureSide, kPictureSide, static_cast<std::uint32_t>(g.id * 31 + n)));
    }
    // The tester has one achievement to claim and one under way.
    struct SeedAchievement {
        const char* aid;
        int step;
    };
    for (const SeedAchievement& a : {SeedAchievement{"X101", 3}, SeedAchievement{"G201", 1}}) {
        auto rule = tables.achievements.find(a.aid);
        // An achievement missing from the loaded tables is passed over, as its total would be
        // unknown.
        if (rule == tables.achievements.end()) continue;
        // Step 3 of a total of 3 is complete and gets a completion time; of a total of 5 it stays
        // open. With a total of 2 the stored step would be cut to 2, so it never exceeds the
        // total.
        const bool complete = a.step >= rule->second.total;
        c.Prepare("INSERT OR IGNORE INTO achievements (player, aid, step, total, completed) VALUES (1, ?, ?, ?, ?)", a.aid,
                  std::min<std::int64_t>(a.step, rule->second.total), rule->second.total,
                  complete ? std::optional<std::int64_t>(kSeedTime) : std::nullopt)
            .Run();
        added += c.Changes();
    }
    return added;
}

}  // namespace

// Both spans view constant arrays of static lifetime, so callers may keep them.
std::span<const SeedAccount> SeedAccounts() { return kAccounts; }
std::span<const SeedLevel> SeedLevels() { return kLevels; }

// If a step throws, what the earlier steps added depends on the one Write around them all, so keep
// new seeding steps inside it.
int SeedWorld(Database& db, const GameTables& tables, std::string_view fixedKey, std::int64_t now) {
    return db.Write([&](Connection& c) {
        int added = 0;
        for (const SeedAccount& a : kAccounts) {
            // No device is stored, which is why SignIn finds no binding to compare and lets every
            // install use these accounts.
            added += InsertAccount(c, {std::string(a.account), std::string(a.ageGroup), std::nullopt, kSeedTime});
            const Progress progress = ProgressOf(a.player);
            Player p;
            p.id = a.player;
            p.account = std::string(a.account);
            p.name = std::string(a.name);
            p.created = kSeedTime;
            p.coin = progress.coin;
            p.pass = progress.pass;
            p.win = progress.win;
            p.titles = progress.titles;
            p.material = progress.material;
            p.achieve = progress.achieve;
            p.stage = progress.stage;
            // The account and its player are counted separately, so a new pair adds 2 to the
            // total.
            added += InsertPlayer(c, p);
        }
        added += SeedLevelsAndPlays(c, fixedKey, now);
        added += SeedContent(c, tables);
        return added;
    });
}

}  // namespace server
