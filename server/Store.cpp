/*
 * Turns rows of accounts, players, sessions and switches into structs and back, and a player into
 * the JSON of a reply. The functions run on the connection they are handed, so the caller decides
 * which of them share one Read or Write. A login finds the account, finds or creates its player,
 * records the login and inserts a session. The current time is passed in where it is needed, which
 * keeps one request's steps on one moment.
 */
#include "server/Store.h"

#include "engine/json/JsonText.h"
#include "server/Clock.h"

namespace server {
namespace {

// ReadPlayer reads these columns by position, so the order here and there must change together. A
// new column that is to be stored also needs a place in InsertPlayer.
constexpr std::string_view kPlayerColumns =
    "id, account, name, created, last_login, previous_login, renames, head, small, pub, pass, challenge, win, top, "
    "title, titles, stamp, stamps, material, frame, coin, achieve, templates, stage";

Player ReadPlayer(const Query& q) {
    Player p;
    int i = 0;
    p.id = q.Int(i++);
    p.account = q.Text(i++);
    p.name = q.Text(i++);
    p.created = q.Int(i++);
    // The index moves on separately, since the null test and the read use the same column. A null
    // leaves the optional empty, which is how a player who has not yet logged in is told from one
    // who did at time 0.
    if (!q.IsNull(i)) p.lastLogin = q.Int(i);
    ++i;
    if (!q.IsNull(i)) p.previousLogin = q.Int(i);
    ++i;
    // Nine integer columns in a row, 6 (renames) to 14 (title); the list has to keep the order of
    // kPlayerColumns.
    for (std::int64_t* field : {&p.renames, &p.head, &p.small, &p.pub, &p.pass, &p.challenge, &p.win, &p.top, &p.title})
        *field = q.Int(i++);
    p.titles = q.Text(i++);
    p.stamp = q.Int(i++);
    p.stamps = q.Text(i++);
    p.material = q.Text(i++);
    p.frame = q.Text(i++);
    p.coin = q.Int(i++);
    p.achieve = q.Text(i++);
    p.templates = q.Text(i++);
    p.stage = q.Text(i++);
    return p;
}

// Takes the query by value, so the statement ends with this call, after the row has been copied
// into a Player.
std::optional<Player> OnePlayer(Query query) {
    if (!query.Next()) return std::nullopt;
    return ReadPlayer(query);
}

// The text is put together at the first call and kept, so later calls do not build it again.
const std::string& SelectPlayerById() {
    static const std::string sql = "SELECT " + std::string(kPlayerColumns) + " FROM players WHERE id = ?";
    return sql;
}

const std::string& SelectPlayerByAccount() {
    static const std::string sql = "SELECT " + std::string(kPlayerColumns) + " FROM players WHERE account = ?";
    return sql;
}

}  // namespace

std::optional<Account> FindAccount(Connection& c, std::string_view id) {
    auto q = c.Prepare("SELECT id, age_group, device, created FROM accounts WHERE id = ?", id);
    if (!q.Next()) return std::nullopt;
    Account a{q.Text(0), q.Text(1), std::nullopt, q.Int(3)};
    // A null device stays nullopt, which means the account is open to every install; an empty
    // string would be a binding.
    if (!q.IsNull(2)) a.device = q.Text(2);
    return a;
}

// An id already present makes the insert do nothing, and the count of changed rows tells the two
// cases apart. Changes must be read before another statement runs on this connection.
bool InsertAccount(Connection& c, const Account& a) {
    c.Prepare("INSERT OR IGNORE INTO accounts (id, age_group, device, created) VALUES (?, ?, ?, ?)", a.id, a.ageGroup,
              a.device, a.created)
        .Run();
    return c.Changes() == 1;
}

std::optional<Player> FindPlayer(Connection& c, std::int64_t id) { return OnePlayer(c.Prepare(SelectPlayerById(), id)); }

std::optional<Player> FindPlayerOfAccount(Connection& c, std::string_view account) {
    return OnePlayer(c.Prepare(SelectPlayerByAccount(), account));
}

// The returned Player holds the struct's defaults for what the insert does not list, while the row
// has the table's own defaults. Read the row again where the stored values matter, as Login does.
Player CreatePlayer(Connection& c, std::string_view account, std::int64_t now) {
    Player p;
    p.account = std::string(account);
    p.created = now;
    // The id is one above the highest, but at least kFirstId: an empty table or one with just
    // seeded players gives 1000, and a highest id of 1000 gives 1001. Gaps below the highest are
    // not filled. The name starts empty because it depends on the id.
    c.Prepare("INSERT INTO players (id, account, name, created, stage) "
              "VALUES ((SELECT MAX(COALESCE(MAX(id), 0) + 1, ?) FROM players), ?, '', ?, ?)",
              Player::kFirstId, p.account, p.created, p.stage)
        .Run();
    p.id = c.LastInsertId();
    // A new player is named after its id until it renames itself.
    p.name = "Joiner" + std::to_string(p.id);
    c.Prepare("UPDATE players SET name = ? WHERE id = ?", p.name, p.id).Run();
    return p;
}

// The login times are not among the columns, so values set in `p` for them are not stored.
bool InsertPlayer(Connection& c, const Player& p) {
    c.Prepare("INSERT OR IGNORE INTO players (id, account, name, created, renames, head, small, pub, pass, challenge, "
              "win, top, title, titles, stamp, stamps, material, frame, coin, achieve, templates, stage) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
              p.id, p.account, p.name, p.created, p.renames, p.head, p.small, p.pub, p.pass, p.challenge, p.win, p.top,
              p.title, p.titles, p.stamp, p.stamps, p.material, p.frame, p.coin, p.achieve, p.templates, p.stage)
        .Run();
    return c.Changes() == 1;
}

// SQL works out both new values from the old row, so previous_login gets the earlier last_login
// although that is set in the same statement. With last_login 500, a login at 900 leaves 500 and
// 900. On a first login the previous one becomes the time of creation.
void RecordLogin(Connection& c, std::int64_t player, std::int64_t now) {
    c.Prepare("UPDATE players SET previous_login = COALESCE(last_login, created), last_login = ? WHERE id = ?", now,
              player)
        .Run();
}

engine::Json UserPart(const Player& p) {
    std::string why;
    // Stage is stored as JSON text. Text that does not parse, or is not an array, goes out as an
    // empty array instead of failing the reply.
    auto stage = engine::ParseJsonText(p.stage, why);
    return engine::Json{
        {"id", p.id},
        {"name", p.name},
        {"ctime", DateTimeText(p.created)},
        {"pretime", DateTimeText(p.previousLogin.value_or(p.created))},
        {"rename", p.renames},
        {"head", p.head},
        {"small", p.small},
        {"pub", p.pub},
        {"pass", p.pass},
        {"challenge", p.challenge},
        {"win", p.win},
        {"top", p.top},
        {"title", p.title},
        {"titles", p.titles},
        {"stamp", p.stamp},
        {"stamps", p.stamps},
        {"material", p.material},
        {"frame", p.frame},
        {"coin", p.coin},
        {"achieve", p.achieve},
        {"templates", p.templates},
        {"stage", stage && stage->is_array() ? *stage : engine::Json::array()},
    };
}

engine::Json GlobalPart(Connection& c) {
    engine::Json global = engine::Json::object();
    // Names are text, so the cast is what puts "2" before "10".
    auto q = c.Prepare("SELECT name, value FROM switches ORDER BY CAST(name AS INTEGER)");
    while (q.Next()) global[q.Text(0)] = q.Int(1);
    return global;
}

// The fallback stands in for a missing row only; a stored 0 is returned as 0.
std::int64_t SwitchValue(Connection& c, std::string_view name, std::int64_t fallback) {
    auto q = c.Prepare("SELECT value FROM switches WHERE name = ?", name);
    return q.Next() ? q.Int(0) : fallback;
}

// A session ends at its expiry second: with expires 900 it is found at 899 and not at 900.
// DropExpiredSessions uses the opposite test, so the two must stay complementary or live sessions
// would be deleted.
std::optional<Session> FindSession(Connection& c, std::string_view tokenHash, std::int64_t now) {
    auto q = c.Prepare("SELECT token_hash, cipher_key, player, expires FROM sessions WHERE token_hash = ? AND expires > ?",
                       tokenHash, now);
    if (!q.Next()) return std::nullopt;
    return Session{q.Text(0), q.Text(1), q.Int(2), q.Int(3)};
}

void InsertSession(Connection& c, const Session& s) {
    c.Prepare("INSERT INTO sessions (token_hash, cipher_key, player, expires) VALUES (?, ?, ?, ?)", s.tokenHash, s.key,
              s.player, s.expires)
        .Run();
}

// Deletes the row, so a second call with the same hash returns false.
bool RevokeSession(Connection& c, std::string_view tokenHash) {
    c.Prepare("DELETE FROM sessions WHERE token_hash = ?", tokenHash).Run();
    return c.Changes() > 0;
}

void DropExpiredSessions(Connection& c, std::int64_t now) {
    c.Prepare("DELETE FROM sessions WHERE expires <= ?", now).Run();
}

}  // namespace server
