#include "server/Database.h"

#include <algorithm>
#include <cctype>

#include <fmt/format.h>
#include <sqlite3.h>

#include "engine/log/Log.h"

namespace server {
namespace {

constexpr int kBusyTimeoutMs = 5000;

// One step per schema version, applied in order to a database whose user_version is below it.
// A step is never changed once released: a new version adds a step.
struct Migration {
    int version;
    const char* sql;
};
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
};

[[noreturn]] void Fail(sqlite3* db, int rc, std::string_view doing) {
    const int primary = rc & 0xff;
    throw DbError(fmt::format("{}: {}", doing, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)),
                  primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
}

void Check(sqlite3* db, int rc, std::string_view doing) {
    if (rc != SQLITE_OK) Fail(db, rc, doing);
}

}  // namespace

Query::~Query() {
    if (!statement_) return;
    sqlite3_reset(statement_);
    sqlite3_clear_bindings(statement_);
}

void Query::Bind(int index, std::int64_t value) { Check(db_, sqlite3_bind_int64(statement_, index, value), "bind"); }

void Query::Bind(int index, std::string_view text) {
    Check(db_, sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8), "bind");
}

void Query::Bind(int index, std::nullopt_t) { Check(db_, sqlite3_bind_null(statement_, index), "bind"); }

bool Query::Next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    Fail(db_, rc, "step");
}

void Query::Run() {
    while (Next()) {
    }
}

std::int64_t Query::Int(int column) const { return sqlite3_column_int64(statement_, column); }

std::string Query::Text(int column) const {
    const auto* text = sqlite3_column_text(statement_, column);
    const int size = sqlite3_column_bytes(statement_, column);
    return text ? std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size)) : std::string();
}

bool Query::IsNull(int column) const { return sqlite3_column_type(statement_, column) == SQLITE_NULL; }

Connection::~Connection() {
    for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
    sqlite3_close(db_);
}

sqlite3_stmt* Connection::Statement(std::string_view sql) {
    if (auto it = statements_.find(sql); it != statements_.end()) return it->second;
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                                      &statement, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(statement);
        Fail(db_, rc, "prepare");
    }
    // One statement each: what follows the first would silently never run.
    const char* end = sql.data() + sql.size();
    if (!statement || std::any_of(tail, end, [](char c) { return !std::isspace(static_cast<unsigned char>(c)); })) {
        sqlite3_finalize(statement);
        throw DbError("prepare: not exactly one statement", false);
    }
    statements_.emplace(std::string(sql), statement);
    return statement;
}

void Connection::Exec(const char* sql) {
    char* message = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &message);
    if (rc != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        const int primary = rc & 0xff;
        throw DbError("exec: " + text, primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
    }
}

std::int64_t Connection::LastInsertId() const { return sqlite3_last_insert_rowid(db_); }
int Connection::Changes() const { return sqlite3_changes(db_); }
std::int64_t Connection::TotalChanges() const { return sqlite3_total_changes64(db_); }

int Database::LatestVersion() { return std::end(kMigrations)[-1].version; }

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& why) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        why = fmt::format("cannot open the database {}: {}", path, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    std::unique_ptr<Database> database(new Database(db));
    try {
        sqlite3_extended_result_codes(db, 1);
        sqlite3_busy_timeout(db, kBusyTimeoutMs);
        Connection& c = *database->connection_;
        c.Exec("PRAGMA foreign_keys = ON");
        {
            auto mode = c.Prepare("PRAGMA journal_mode = WAL");
            if (!mode.Next() || mode.Text(0) != "wal") {
                why = fmt::format("the database {} cannot use write-ahead logging", path);
                return nullptr;
            }
        }
        c.Exec("PRAGMA synchronous = NORMAL");
        const int version = database->SchemaVersion();
        if (version > LatestVersion()) {
            why = fmt::format("the database {} has schema version {}, newer than this server's {}", path, version,
                              LatestVersion());
            return nullptr;
        }
        for (const Migration& step : kMigrations) {
            if (step.version <= version) continue;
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

void Database::Rollback() noexcept {
    try {
        connection_->Exec("ROLLBACK");
    } catch (const DbError& e) {
        // SQLite may have rolled back by itself already (a full disk, an interrupt).
        engine::LogWarning(std::string("[Database] rollback: ") + e.what());
    }
}

int Database::SchemaVersion() {
    return Read([](Connection& c) {
        auto query = c.Prepare("PRAGMA user_version");
        return query.Next() ? static_cast<int>(query.Int(0)) : 0;
    });
}

std::int64_t Database::TotalChanges() {
    return Read([](Connection& c) { return c.TotalChanges(); });
}

}  // namespace server
