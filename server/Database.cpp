/*
 * Wraps one SQLite connection in three layers: Database guards it with a mutex and runs
 * transactions, Connection caches prepared statements by their SQL text, and Query binds values to
 * one statement and steps it. Open configures the connection and then applies the schema steps
 * that the file's user_version has not reached. A caller's work receives the Connection inside
 * Read or Write, prepares queries there and reads columns while a row is current. SQLite errors in
 * that work become DbError, whose busy flag sets lock contention apart from other failures; Open
 * turns one into a null result with a reason.
 */
#include "server/Database.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <sqlite3.h>

#include "engine/log/Log.h"

namespace server {
namespace {

// How long SQLite keeps retrying a locked database before a statement gives up and DbError reports
// busy.
constexpr int kBusyTimeoutMs = 5000;

// One step per schema version, applied in order to a database whose user_version is below it.
// A step is never changed once released: a new version adds a step.
struct Migration {
    // Written to user_version in the same transaction as the step.
    int version;
    // May hold several statements, since it goes through Exec and not through Prepare.
    const char* sql;
};
// Versions must ascend: LatestVersion reads the last entry, and a later step builds on the earlier
// ones, as step 2 adds a column to the players table and rows to the switches table of step 1.
constexpr Migration kMigrations[] = {
    {1, R"sql(
        -- The publisher's accounts that the sign-in stand-in knows. A guest's is made from its
        -- install's device id; a named account is bound to the install that first signed it in,
        -- a seeded one (device NULL) is open to every install.
        CREATE TABLE accounts (
            id TEXT PRIMARY KEY,
            age_group TEXT NOT NULL CHECK (age_group IN ('guest', 'minor', 'adult')),
            device TEXT,
            created INTEGER NOT NULL
        ) STRICT;

        -- One player per account; ids below 1000 are the seeded world's.
        CREATE TABLE players (
            id INTEGER PRIMARY KEY,
            account TEXT NOT NULL UNIQUE REFERENCES accounts(id),
            name TEXT NOT NULL,
            created INTEGER NOT NULL,
            last_login INTEGER,
            previous_login INTEGER,
            renames INTEGER NOT NULL DEFAULT 0,
            head INTEGER NOT NULL DEFAULT 0,
            small INTEGER NOT NULL DEFAULT 0,
            pub INTEGER NOT NULL DEFAULT 0,
            pass INTEGER NOT NULL DEFAULT 0,
            challenge INTEGER NOT NULL DEFAULT 0,
            win INTEGER NOT NULL DEFAULT 0,
            top INTEGER NOT NULL DEFAULT 0,
            title INTEGER NOT NULL DEFAULT -1,
            titles TEXT NOT NULL DEFAULT '',
            stamp INTEGER NOT NULL DEFAULT -1,
            stamps TEXT NOT NULL DEFAULT '',
            material TEXT NOT NULL DEFAULT '1',
            frame TEXT NOT NULL DEFAULT '1',
            coin INTEGER NOT NULL DEFAULT 0,
            achieve TEXT NOT NULL DEFAULT '',
            templates TEXT NOT NULL DEFAULT '',
            stage TEXT NOT NULL
        ) STRICT;

        -- Sessions by the keyed hash of their token (the token itself is never stored).
        CREATE TABLE sessions (
            token_hash TEXT PRIMARY KEY,
            cipher_key TEXT NOT NULL,
            player INTEGER NOT NULL REFERENCES players(id),
            expires INTEGER NOT NULL
        ) STRICT;
        CREATE INDEX sessions_by_expiry ON sessions(expires);

        -- The numbered server switches of the login reply's "global" part.
        CREATE TABLE switches (
            name TEXT PRIMARY KEY,
            value INTEGER NOT NULL
        ) STRICT;
        INSERT INTO switches (name, value) VALUES ('4', 5), ('6', 20), ('12', 0), ('21', 3), ('23', 0);
    )sql"},
    {2, R"sql(
        -- Wood: what coins are exchanged for.
        ALTER TABLE players ADD COLUMN wood INTEGER NOT NULL DEFAULT 0;

        -- Published levels. A removed level keeps its row (status 0), so that collections and
        -- the lists of recent levels can say it is gone; its files leave the store.
        CREATE TABLE levels (
            id INTEGER PRIMARY KEY,
            creator INTEGER NOT NULL REFERENCES players(id),
            name TEXT NOT NULL,
            template TEXT NOT NULL,
            md5 TEXT NOT NULL,
            frame INTEGER NOT NULL,
            mat INTEGER NOT NULL,
            created INTEGER NOT NULL,
            status INTEGER NOT NULL DEFAULT 1 CHECK (status IN (0, 1)),
            featured INTEGER NOT NULL DEFAULT 0,
            report INTEGER NOT NULL DEFAULT 0
        ) STRICT;
        CREATE INDEX levels_by_creator ON levels(creator, created);

        -- The object store: paths the server made ("level/17.txt") and the bytes as uploaded.
        CREATE TABLE store_files (
            path TEXT PRIMARY KEY,
            type TEXT NOT NULL,
            bytes BLOB NOT NULL
        ) STRICT;

        CREATE TABLE likes (
            level INTEGER NOT NULL REFERENCES levels(id),
            player INTEGER NOT NULL REFERENCES players(id),
            at INTEGER NOT NULL,
            PRIMARY KEY (level, player)
        ) STRICT;

        CREATE TABLE collections (
            player INTEGER NOT NULL REFERENCES players(id),
            level INTEGER NOT NULL REFERENCES levels(id),
            at INTEGER NOT NULL,
            PRIMARY KEY (player, level)
        ) STRICT;
        CREATE INDEX collections_by_level ON collections(level);

        -- A player's tries of a community level: a start opens a try that one pass report
        -- closes; the best pass and when it was reached (an earlier one wins a tie); when the
        -- first-pass reward was paid.
        CREATE TABLE plays (
            level INTEGER NOT NULL REFERENCES levels(id),
            player INTEGER NOT NULL REFERENCES players(id),
            first_try INTEGER NOT NULL,
            last_try INTEGER NOT NULL,
            open INTEGER NOT NULL,
            passed INTEGER,
            last_pass INTEGER,
            best_step INTEGER,
            best_at INTEGER,
            rewarded INTEGER,
            PRIMARY KEY (level, player)
        ) STRICT;
        CREATE INDEX plays_by_player ON plays(player, passed);

        CREATE TABLE achievements (
            id INTEGER PRIMARY KEY,
            player INTEGER NOT NULL REFERENCES players(id),
            aid TEXT NOT NULL,
            step INTEGER NOT NULL,
            total INTEGER NOT NULL,
            focus INTEGER NOT NULL DEFAULT 0,
            completed INTEGER,
            awarded INTEGER,
            UNIQUE (player, aid)
        ) STRICT;

        -- Mails to one player each; the reward is taken once.
        CREATE TABLE mails (
            id INTEGER PRIMARY KEY,
            player INTEGER NOT NULL REFERENCES players(id),
            title TEXT NOT NULL,
            body TEXT NOT NULL,
            sent INTEGER NOT NULL,
            reward TEXT NOT NULL DEFAULT '',
            claimed INTEGER
        ) STRICT;
        CREATE INDEX mails_by_player ON mails(player);

        -- The content the game caches by version: the notice, the questionnaire (with the
        -- reward for answering it) and the channel table.
        CREATE TABLE content (
            name TEXT PRIMARY KEY CHECK (name IN ('notice', 'quiz', 'channel')),
            version INTEGER NOT NULL,
            body TEXT NOT NULL,
            reward TEXT NOT NULL DEFAULT ''
        ) STRICT;

        CREATE TABLE quiz_answers (
            player INTEGER NOT NULL REFERENCES players(id),
            version INTEGER NOT NULL,
            answers TEXT NOT NULL,
            at INTEGER NOT NULL,
            PRIMARY KEY (player, version)
        ) STRICT;

        -- The products of the catalogue; their pictures are in the store ("goods/<id>-<n>.png",
        -- 0 the thumbnail).
        CREATE TABLE goods (
            id INTEGER PRIMARY KEY,
            name TEXT NOT NULL,
            price INTEGER NOT NULL,
            intro TEXT NOT NULL,
            link TEXT NOT NULL,
            pictures INTEGER NOT NULL
        ) STRICT;

        -- Accounts of other platforms bound to a player, one per platform.
        CREATE TABLE binds (
            atype TEXT NOT NULL,
            code TEXT NOT NULL,
            player INTEGER NOT NULL REFERENCES players(id),
            PRIMARY KEY (atype, code),
            UNIQUE (player, atype)
        ) STRICT;

        -- The play time the anti-addiction stand-in counts: a login report opens a period, the
        -- logout report (or the next login report) ends it.
        CREATE TABLE play_periods (
            id INTEGER PRIMARY KEY,
            player INTEGER NOT NULL REFERENCES players(id),
            started INTEGER NOT NULL,
            ended INTEGER
        ) STRICT;
        CREATE INDEX play_periods_by_player ON play_periods(player, started);

        -- Coins per unit of wood, and the price of a rename after the free ones.
        INSERT INTO switches (name, value) VALUES ('8', 10), ('9', 50);
    )sql"},
};

// Extended codes carry the primary code in their low byte: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
// 0xff is 5, SQLITE_BUSY. Without the mask such a code would not count as busy. The message
// belongs to the connection's latest failed call, so this has to run before another SQLite call
// replaces it.
[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    throw DbError(fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                  primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

// For calls whose one good result is SQLITE_OK; sqlite3_step answers with ROW or DONE and is
// judged in Next.
void Check(sqlite3* db, int rc, std::string_view doing) {
    if (rc != SQLITE_OK) Fail(db, rc, doing);
}

}  // namespace

// The statement stays in the connection's cache, so it is rewound and not finalized. The reset
// also ends a read left halfway through its rows, and clearing the bindings keeps old values out
// of the next use. A moved-from query has a null statement and leaves this to its successor. The
// result of the reset is ignored because it repeats an error that Next has already thrown.
Query::~Query() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

// Indexes start at 1, as SQLite counts parameters; Prepare increments before it binds for that
// reason.
void Query::Bind(int index, std::int64_t value) { Check(db_, sqlite3_bind_int64(statement_, index, value), "bind"); }

// SQLITE_TRANSIENT has SQLite copy the text during the call. Prepare is often given temporaries
// that are gone before the first step, and a kept pointer would then dangle.
void Query::Bind(int index, std::string_view text) {
    Check(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
}

void Query::Bind(int index, Blob blob) {
    // A null pointer would bind NULL, not an empty BLOB.
    const void* data = blob.bytes.data() ? static_cast<const void*>(blob.bytes.data()) : "";
    Check(db_, sqlite3_bind_blob64(statement_, index, data, blob.bytes.size(), SQLITE_TRANSIENT), "bind");
}

void Query::Bind(int index, std::nullopt_t) { Check(db_, sqlite3_bind_null(statement_, index), "bind"); }

// The columns belong to the current row, so read them before the next call. Anything but a row or
// the end throws, including a lock that outlasted the busy timeout.
bool Query::Next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, rc, "step");
}

// Work is done only as the statement is stepped, so a prepared change has no effect until this
// runs. Rows, if there are any, are dropped.
void Query::Run() {
    while (Next()) {
    }
}

// Columns count from 0, unlike bound parameters. A NULL reads as 0, so use IsNull where the two
// differ.
std::int64_t Query::Int(int column) const { return sqlite3_column_int64(statement_, column); }

// The text is fetched before its size: the first call may convert the value, and the size then
// counts the bytes of the converted text. The explicit size keeps embedded zero bytes. A NULL
// comes back as an empty string, and the copy outlives the next step.
std::string Query::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

// SQLite gives a null pointer for an empty BLOB as well as for NULL, so both come back empty and
// only IsNull tells them apart.
std::string Query::Bytes(int column) const {
    const auto* bytes = sqlite3_column_blob(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return bytes ? std::string(static_cast<const char*>(bytes), static_cast<std::size_t>(size)) : std::string();
}

// Ask this before reading the column as another type, because a conversion leaves the reported
// type undefined.
bool Query::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

// Statements go first: sqlite3_close refuses to close a connection that still has some. No Query
// may outlive its Connection, since its destructor would reset a finalized statement.
Connection::~Connection() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

// The key is the exact SQL text, so two spellings of one query are two entries, and text built
// with values in it would add an entry for each value. Two live queries with the same text would
// share one statement and disturb each other's rows and bindings; let the first go before
// preparing it again.
sqlite3_stmt* Connection::Statement(std::string_view sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail(db_, rc, "prepare");
    }
    // One statement each: what follows the first would silently never run.
    const char* end = sql.data() + sql.size();
    // "SELECT 1; SELECT 2" leaves " SELECT 2" as the tail and is refused, while a trailing newline
    // passes. Empty SQL prepares without an error but yields a null statement, which is refused
    // too.
    if (!statement || std::any_of(tail, end, [](char c) { return !std::isspace(static_cast<unsigned char>(c)); })) {
        sqlite3_finalize(statement);
        throw DbError("prepare: not exactly one statement", false);
    }
    statements_.emplace(std::string(sql), statement);
    return statement;
}

// Stops at the first statement that fails; the ones before it stay done unless a transaction
// surrounds them. Write sends its BEGIN, COMMIT and ROLLBACK through here, so a busy database at
// BEGIN reaches the caller with the busy flag set.
void Connection::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        // Copied before the buffer, which SQLite allocated, is freed.
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        const int primary = rc & 0xff;
        throw DbError("exec: " + text, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
    }
}

// Belongs to the connection that all threads share, so read it in the same Read or Write work as
// the insert; after the lock is released another thread's insert may have replaced it. The same
// goes for Changes.
std::int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::Changes() const { return sqlite3_changes(db_); }
std::int64_t Connection::TotalChanges() const { return sqlite3_total_changes64(db_); }

// Takes the last entry of the table, at present 2.
int Database::LatestVersion() { return std::end(kMigrations)[-1].version; }

// The order matters: connection settings come first, then the version check, then the steps, so a
// database of a newer schema is turned away before any table is touched.
std::unique_ptr<Database> Database::Open(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = fmt::format("cannot open the database {}: {}", path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        // SQLite usually hands back a handle even when opening fails, and it must be closed;
        // closing a null one does nothing.
        sqlite3_close(db);
        return nullptr;
    }
    // From here the object owns the handle, so each early return below closes it.
    std::unique_ptr<Database> database(new Database(db));
    try {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        // Used without the lock, as no other thread can know this database yet.
        Connection& c = *database->connection_;
        // SQLite keeps this setting per connection and ignores a change inside a transaction, so
        // it is made at each opening and before the steps. The REFERENCES clauses are not enforced
        // without it.
        c.Exec("PRAGMA foreign_keys = ON");
        {
            auto mode = c.Prepare("PRAGMA journal_mode = WAL");
            if (!mode.Next() || mode.Text(0) != "wal") {
                why = fmt::format("the database {} cannot use write-ahead logging", path);
                return nullptr;
            }
        }
        // With write-ahead logging this skips the sync at each commit: a power loss may drop the
        // latest commits but does not corrupt the file.
        c.Exec("PRAGMA synchronous = NORMAL");
        const int version = database->SchemaVersion();
        if (version > LatestVersion()) {
            why = fmt::format("the database {} has schema version {}, newer than this server's {}", path, version,
                              LatestVersion());
            return nullptr;
        }
        for (const Migration& step : kMigrations) {
            // A new file has version 0 and runs both steps; a file at version 1 runs only step 2.
            if (step.version <= version) continue;
            // Tables and version number commit together. If a step fails, the file stays at the
            // last finished version and the next opening resumes there.
            database->Write([&](Connection& w) {
                w.Exec(step.sql);
                // A pragma takes no bound values; the number is this table's own.
                w.Exec(fmt::format("PRAGMA user_version = {}", step.version).c_str());
            });
            engine::Logf(engine::LogLevel::Info, "[Database] schema now at version {}", step.version);
        }
    } catch (const DbError& e) {
        why = fmt::format("cannot prepare the database {}: {}", path, e.what());
        return nullptr;
    }
    return database;
}

Database::~Database() = default;

// Called while Write handles an exception, so an error here is logged and goes no further; the
// caller then gets the original one. It also ends a transaction whose COMMIT failed. A failed
// BEGIN does not come here.
void Database::Rollback() noexcept {
    try {
        connection_->Exec("ROLLBACK");
    } catch (const DbError& e) {
        // SQLite may have rolled back by itself already (a full disk, an interrupt).
        engine::LogWarning(std::string("[Database] rollback: ") + e.what());
    }
}

// Takes the mutex, which is not recursive, so calling this from inside Read or Write work would
// deadlock.
int Database::SchemaVersion() {
    return Read([](Connection& c) {
        auto query = c.Prepare("PRAGMA user_version");
        return query.Next() ? static_cast<int>(query.Int(0)) : 0;
    });
}

// Counts the rows changed through this connection, not those written by another process. It takes
// the mutex as SchemaVersion does.
std::int64_t Database::TotalChanges() {
    return Read([](Connection& c) { return c.TotalChanges(); });
}

}  // namespace server
