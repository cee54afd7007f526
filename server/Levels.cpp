/*
 * Holds the SQL behind levels, plays, likes and rankings; the handlers call it with the connection
 * they were given. Level reads go through one shared SELECT, to which each function adds its own
 * WHERE and ORDER BY, and RowJson turns the result into the row the game receives. Likes, tries
 * and passes are counted from their tables on each read, not stored with the level. First place on
 * a level is decided in three queries here, which have to keep the same order.
 */
#include "server/Levels.h"

#include "engine/json/Record.h"
#include "server/Clock.h"
#include "server/ObjectStore.h"

namespace server {
namespace {

constexpr std::int64_t kHotSeconds = 7 * 24 * 3600;

// The columns are read by position in ReadLevel, so a change here needs the same change there. The
// text ends before any WHERE, so a tail may add a JOIN first, and it may sort by the names likes_n
// and dare_n. The inner join leaves out a level whose creator has no player row.
constexpr std::string_view kLevelSelect =
    "SELECT l.id, l.creator, p.name, l.name, l.template, l.frame, l.mat, l.created, l.status, l.report, "
    "(SELECT COUNT(*) FROM likes k WHERE k.level = l.id) AS likes_n, "
    "(SELECT COUNT(*) FROM plays t WHERE t.level = l.id) AS dare_n, "
    "(SELECT COUNT(*) FROM plays t WHERE t.level = l.id AND t.passed IS NOT NULL) AS pass_n "
    "FROM levels l JOIN players p ON p.id = l.creator ";

// Reads the columns strictly in the order of kLevelSelect; inserting one in the middle shifts all
// that follow.
Level ReadLevel(const Query& q) {
    Level l;
    int i = 0;
    l.id = q.Int(i++);
    l.creator = q.Int(i++);
    l.creatorName = q.Text(i++);
    l.name = q.Text(i++);
    l.templateId = q.Text(i++);
    l.frame = static_cast<int>(q.Int(i++));
    l.mat = static_cast<int>(q.Int(i++));
    l.created = q.Int(i++);
    l.status = static_cast<int>(q.Int(i++));
    l.report = static_cast<int>(q.Int(i++));
    l.likes = static_cast<int>(q.Int(i++));
    l.dare = static_cast<int>(q.Int(i++));
    l.passes = static_cast<int>(q.Int(i++));
    return l;
}

// `tail` becomes part of the SQL text, so it must be fixed text from this file; anything that
// varies goes in as a value, one for each "?" and in the same order.
template <class... V>
std::vector<Level> SelectLevels(Connection& c, std::string_view tail, const V&... values) {
    auto q = c.Prepare(std::string(kLevelSelect) + std::string(tail), values...);
    std::vector<Level> out;
    while (q.Next()) out.push_back(ReadLevel(q));
    return out;
}

// The best players of a level as the game's grade text: fewest steps first, then the earlier best,
// then the lower player id. Players without a best step are left out. BestPlayer and RecountTop
// sort the same way, so the first name shown is also the one who gets credit for the level.
std::string GradeOf(Connection& c, std::int64_t level) {
    auto q = c.Prepare(
        "SELECT t.player, t.best_step, p.name FROM plays t JOIN players p ON p.id = t.player "
        "WHERE t.level = ? AND t.best_step IS NOT NULL ORDER BY t.best_step, t.best_at, t.player LIMIT ?",
        level, kGradeEntries);
    std::vector<protocol::GradeEntry> best;
    while (q.Next()) best.push_back({q.Int(0), static_cast<int>(q.Int(1)), q.Text(2)});
    return protocol::GradeText(best);
}

}  // namespace

// With an id given, the row goes in under that id, and an id already taken is left untouched and
// answered with 0, so the call can be repeated. Without one, the id is the highest in the table
// plus one, but at least kFirstId. If kFirstId were 1000, an empty table would give max(0 + 1,
// 1000) = 1000 and the next insert 1001.
std::int64_t InsertLevel(Connection& c, const NewLevel& l) {
    if (l.id > 0)
        c.Prepare("INSERT OR IGNORE INTO levels (id, creator, name, template, md5, frame, mat, created, featured) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  l.id, l.creator, l.name, l.templateId, l.md5, l.frame, l.mat, l.created, l.featured ? 1 : 0)
            .Run();
    else
        c.Prepare("INSERT INTO levels (id, creator, name, template, md5, frame, mat, created, featured) "
                  "VALUES ((SELECT MAX(COALESCE(MAX(id), 0) + 1, ?) FROM levels), ?, ?, ?, ?, ?, ?, ?, ?)",
                  NewLevel::kFirstId, l.creator, l.name, l.templateId, l.md5, l.frame, l.mat, l.created,
                  l.featured ? 1 : 0)
            .Run();
    // Changes tells whether INSERT OR IGNORE really added the row; it speaks of the last
    // statement, so nothing may run in between.
    return l.id > 0 ? (c.Changes() == 1 ? l.id : 0) : c.LastInsertId();
}

// Finds removed levels too; callers that need a listed one check listed() themselves.
std::optional<Level> FindLevel(Connection& c, std::int64_t id) {
    auto found = SelectLevels(c, "WHERE l.id = ?", id);
    if (found.empty()) return std::nullopt;
    return found.front();
}

// Runs one more query for the grade text, so a list costs one such query per row.
engine::Json RowJson(Connection& c, const Level& l) {
    protocol::LevelRow row;
    row.id = static_cast<int>(l.id);
    row.name = l.name;
    row.uid = static_cast<int>(l.creator);
    row.uname = l.creatorName;
    row.path = LevelStoreName(l.id);
    row.frame = l.frame;
    row.mat = l.mat;
    row.like = l.likes;
    row.grade = GradeOf(c, l.id);
    row.dare = l.dare;
    row.pass = l.passes;
    row.report = l.report;
    row.templateId = l.templateId;
    row.time = DateTimeText(l.created);
    row.status = l.status;
    return engine::ToJson(row);
}

engine::Json RowsJson(Connection& c, const std::vector<Level>& levels) {
    engine::Json rows = engine::Json::array();
    for (const Level& l : levels) rows.push_back(RowJson(c, l));
    return rows;
}

std::vector<Level> PublishedBy(Connection& c, std::int64_t player) {
    return SelectLevels(c, "WHERE l.creator = ? AND l.status = 1 ORDER BY l.id", player);
}

// Oldest collected first, by the time of collecting. The status is not tested, so a collected
// level that was removed stays in the list, with its status in the row.
std::vector<Level> CollectedBy(Connection& c, std::int64_t player) {
    return SelectLevels(c, "JOIN collections k ON k.level = l.id WHERE k.player = ? ORDER BY k.at, l.id", player);
}

// Keeps the order of `ids`, repeats included, and passes over ids without a row, so the result can
// be shorter than the request.
std::vector<Level> LevelsById(Connection& c, const std::vector<int>& ids) {
    std::vector<Level> out;
    for (int id : ids)
        if (auto l = FindLevel(c, id)) out.push_back(std::move(*l));
    return out;
}

// Counts removed levels as well: taking a level down does not give back a publish of the day.
int PublishedSince(Connection& c, std::int64_t player, std::int64_t since) {
    auto q = c.Prepare("SELECT COUNT(*) FROM levels WHERE creator = ? AND created >= ?", player, since);
    return q.Next() ? static_cast<int>(q.Int(0)) : 0;
}

int TemplatesPublished(Connection& c, std::int64_t player) {
    auto q = c.Prepare("SELECT COUNT(DISTINCT template) FROM levels WHERE creator = ? AND status = 1", player);
    return q.Next() ? static_cast<int>(q.Int(0)) : 0;
}

// The page total is always worked out, even for a page below 1, which gets no levels. Each order
// ends in the id, so levels that tie on the other keys keep a fixed place and do not jump between
// pages.
LevelPage ListLevels(Connection& c, ListKind kind, int page, int startId, std::int64_t now) {
    LevelPage out;
    {
        auto q = c.Prepare("SELECT COUNT(*) FROM levels WHERE status = 1");
        const std::int64_t count = q.Next() ? q.Int(0) : 0;
        // Rounds up: with 10 to a page, 21 levels give (21 + 9) / 10 = 3 pages, 20 give 2 and none
        // give 0.
        out.totalPages = static_cast<int>((count + kPageSize - 1) / kPageSize);
    }
    if (page < 1) return out;
    // Widened before multiplying, so a very large page number does not overflow int; it just lies
    // past the end and gives no rows.
    const std::int64_t offset = static_cast<std::int64_t>(page - 1) * kPageSize;
    switch (kind) {
        case ListKind::recommend:
            out.levels = SelectLevels(c, "WHERE l.status = 1 ORDER BY l.featured DESC, likes_n DESC, l.id DESC LIMIT ? OFFSET ?",
                                      kPageSize, offset);
            break;
        case ListKind::hot:
            // Sorts by the players whose latest try falls within the last seven days. A play is
            // one row per level and player, so one player trying many times counts once.
            out.levels = SelectLevels(c,
                                      "WHERE l.status = 1 ORDER BY (SELECT COUNT(*) FROM plays t WHERE t.level = l.id "
                                      "AND t.last_try >= ?) DESC, dare_n DESC, l.id DESC LIMIT ? OFFSET ?",
                                      now - kHotSeconds, kPageSize, offset);
            break;
        case ListKind::newest:
            // With a start id the page continues below that id and the page number is not used.
            // Levels published while the player scrolls then do not push rows already seen onto
            // the next page, as they would with an offset.
            if (startId > 0)
                out.levels = SelectLevels(c, "WHERE l.status = 1 AND l.id < ? ORDER BY l.id DESC LIMIT ?", startId, kPageSize);
            else
                out.levels = SelectLevels(c, "WHERE l.status = 1 ORDER BY l.id DESC LIMIT ? OFFSET ?", kPageSize, offset);
            break;
    }
    return out;
}

// Ranks listed levels by the players whose latest try is at or after `since`. Only the last try is
// stored, so a player who tried before and again within the period counts, once. A level without
// such tries has no row to join and does not appear.
engine::Json PopularRanking(Connection& c, std::int64_t since) {
    auto q = c.Prepare(
        "SELECT l.id, l.creator, l.name, p.name, COUNT(*) AS n FROM levels l JOIN players p ON p.id = l.creator "
        "JOIN plays t ON t.level = l.id WHERE l.status = 1 AND t.last_try >= ? GROUP BY l.id "
        "ORDER BY n DESC, l.id LIMIT ?",
        since, kRankRows);
    engine::Json rows = engine::Json::array();
    while (q.Next())
        rows.push_back(engine::ToJson(protocol::PopularRankRow{static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1)),
                                                               q.Text(2), q.Text(3), static_cast<int>(q.Int(4))}));
    return rows;
}

engine::Json HardRanking(Connection& c, std::int64_t since) {
    // Of the players who tried a level in the period, the share that has not passed it.
    auto q = c.Prepare(
        "SELECT l.id, l.creator, l.name, p.name, (COUNT(*) - COUNT(t.passed)) * 100 / COUNT(*) AS hard, COUNT(*) AS n "
        "FROM levels l JOIN players p ON p.id = l.creator JOIN plays t ON t.level = l.id "
        "WHERE l.status = 1 AND t.last_try >= ? GROUP BY l.id ORDER BY hard DESC, n DESC, l.id LIMIT ?",
        since, kRankRows);
    // COUNT(t.passed) skips the nulls of those who never passed. With 3 players of whom 1 passed,
    // (3 - 1) * 100 / 3 gives 66, the fraction cut off. The divisor cannot be 0, as a group exists
    // only through its plays. A pass from before the period still counts as passed.
    engine::Json rows = engine::Json::array();
    while (q.Next())
        rows.push_back(engine::ToJson(protocol::HardRankRow{static_cast<int>(q.Int(0)), static_cast<int>(q.Int(1)),
                                                            q.Text(2), q.Text(3), static_cast<int>(q.Int(4))}));
    return rows;
}

// Counts the levels each player passed for the first time since `since`: `passed` holds the first
// pass, so passing an old level again adds nothing. Removed levels still count here, unlike in the
// other two rankings.
engine::Json StrengthRanking(Connection& c, std::int64_t since) {
    auto q = c.Prepare(
        "SELECT p.id, p.name, COUNT(*) AS n FROM plays t JOIN players p ON p.id = t.player "
        "JOIN levels l ON l.id = t.level WHERE t.passed >= ? GROUP BY p.id ORDER BY n DESC, p.id LIMIT ?",
        since, kRankRows);
    engine::Json rows = engine::Json::array();
    while (q.Next())
        rows.push_back(
            engine::ToJson(protocol::StrengthRankRow{static_cast<int>(q.Int(0)), q.Text(1), static_cast<int>(q.Int(2))}));
    return rows;
}

bool Liked(Connection& c, std::int64_t level, std::int64_t player) {
    auto q = c.Prepare("SELECT 1 FROM likes WHERE level = ? AND player = ?", level, player);
    return q.Next();
}

// True only when the like is new. A repeat is ignored by the insert, so the first time stays and
// Changes gives 0.
bool AddLike(Connection& c, std::int64_t level, std::int64_t player, std::int64_t now) {
    c.Prepare("INSERT OR IGNORE INTO likes (level, player, at) VALUES (?, ?, ?)", level, player, now).Run();
    return c.Changes() == 1;
}

bool Collected(Connection& c, std::int64_t level, std::int64_t player) {
    auto q = c.Prepare("SELECT 1 FROM collections WHERE level = ? AND player = ?", level, player);
    return q.Next();
}

// None when the player never started the level. Null columns stay empty optionals, so "never
// passed" is not mistaken for a time or step of 0.
std::optional<Play> FindPlay(Connection& c, std::int64_t level, std::int64_t player) {
    auto q = c.Prepare("SELECT open, passed, best_step, rewarded FROM plays WHERE level = ? AND player = ?", level, player);
    if (!q.Next()) return std::nullopt;
    Play p;
    p.open = q.Int(0) != 0;
    if (!q.IsNull(1)) p.passed = q.Int(1);
    if (!q.IsNull(2)) p.bestStep = q.Int(2);
    if (!q.IsNull(3)) p.rewarded = q.Int(3);
    return p;
}

// A play without a reward has a null here, which no comparison matches, so it is not counted.
int RewardsSince(Connection& c, std::int64_t player, std::int64_t since) {
    auto q = c.Prepare("SELECT COUNT(*) FROM plays WHERE player = ? AND rewarded >= ?", player, since);
    return q.Next() ? static_cast<int>(q.Int(0)) : 0;
}

// Does not look at the level's status, so it also answers for a level just removed. None until
// someone has passed.
std::optional<std::int64_t> BestPlayer(Connection& c, std::int64_t level) {
    auto q = c.Prepare(
        "SELECT player FROM plays WHERE level = ? AND best_step IS NOT NULL ORDER BY best_step, best_at, player LIMIT 1",
        level);
    if (!q.Next()) return std::nullopt;
    return q.Int(0);
}

// Counts the player's first places afresh over all listed levels, so calling it twice does no
// harm. It has to run after the change to plays or status that it should reflect, for the player
// who gained a place as well as the one who lost it. The inner ORDER BY must stay equal to
// BestPlayer's, or the callers would recount the wrong player. A level without a best step gives
// null there and counts for nobody.
void RecountTop(Connection& c, std::int64_t player) {
    c.Prepare(
         "UPDATE players SET top = (SELECT COUNT(*) FROM levels l WHERE l.status = 1 AND (SELECT t.player FROM plays t "
         "WHERE t.level = l.id AND t.best_step IS NOT NULL ORDER BY t.best_step, t.best_at, t.player LIMIT 1) = ?) "
         "WHERE id = ?",
         player, player)
        .Run();
}

}  // namespace server
