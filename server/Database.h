#pragma once
// The server's one SQLite database: WAL mode, a busy timeout, the schema made and moved forward by
// numbered steps recorded in PRAGMA user_version. One connection serves every worker thread, one
// at a time: Read and Write take the lock, Write runs its work in one IMMEDIATE transaction.
//
// Every statement with a value in it is prepared once and has its values bound (Query), so no
// text a client sent ever becomes SQL. A failing statement throws DbError, which the wire layer
// turns into an error code around the handler; nothing above it catches one.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

struct sqlite3;
struct sqlite3_stmt;

namespace server {

// Bytes bound as a BLOB (a text is bound as TEXT, which a BLOB column of a STRICT table refuses).
struct Blob {
    std::string_view bytes;
};

class DbError : public std::runtime_error {
public:
    DbError(const std::string& what, bool busy) : std::runtime_error(what), busy_(busy) {}
    // The database stayed locked by another writer for the whole busy timeout.
    bool busy() const { return busy_; }

private:
    bool busy_;
};

// One use of a prepared statement: values bound in order, rows stepped through; the statement is
// reset for its next use when the query goes.
class Query {
public:
    Query(sqlite3* db, sqlite3_stmt* statement) : db_(db), statement_(statement) {}
    Query(Query&& other) noexcept : db_(other.db_), statement_(other.statement_) { other.statement_ = nullptr; }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;
    Query& operator=(Query&&) = delete;
    ~Query();

    void Bind(int index, std::int64_t value);
    void Bind(int index, std::string_view text);
    void Bind(int index, std::nullopt_t);
    void Bind(int index, Blob blob);
    template <class T>
    void Bind(int index, const std::optional<T>& value) {
        if (value) Bind(index, *value);
        else Bind(index, std::nullopt);
    }
    template <class T>
        requires(std::is_integral_v<T> && !std::is_same_v<T, std::int64_t>)
    void Bind(int index, T value) {
        Bind(index, static_cast<std::int64_t>(value));
    }
    void Bind(int index, const std::string& text) { Bind(index, std::string_view(text)); }
    void Bind(int index, const char* text) { Bind(index, std::string_view(text)); }

    // True with a row to read; false when the statement is done.
    bool Next();
    // Steps a statement that returns no rows.
    void Run();

    std::int64_t Int(int column) const;
    std::string Text(int column) const;
    std::string Bytes(int column) const;  // a BLOB's bytes
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* statement_;
};

class Connection {
public:
    explicit Connection(sqlite3* db) : db_(db) {}
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // The statement of `sql`, prepared on first use and kept; `values` are bound in order.
    template <class... V>
    Query Prepare(std::string_view sql, const V&... values) {
        Query query(db_, Statement(sql));
        int index = 0;
        (query.Bind(++index, values), ...);
        return query;
    }
    // Statements without values (the schema's), possibly several.
    void Exec(const char* sql);

    std::int64_t LastInsertId() const;
    // Rows inserted, changed or deleted by the last statement.
    int Changes() const;
    // By every statement since the connection opened.
    std::int64_t TotalChanges() const;

private:
    sqlite3_stmt* Statement(std::string_view sql);
    sqlite3* db_;
    std::map<std::string, sqlite3_stmt*, std::less<>> statements_;
};

class Database {
public:
    // The schema this server writes; a database of a later version is refused.
    static int LatestVersion();

    // Opens (or makes) the file, sets WAL and the busy timeout and brings the schema up to date;
    // nullptr with `why` when any of that fails.
    static std::unique_ptr<Database> Open(const std::string& path, std::string& why);
    ~Database();

    // `work` runs with the connection, alone; its statements commit one by one.
    template <class F>
    auto Read(F&& work) {
        std::lock_guard lock(mutex_);
        return work(*connection_);
    }

    // `work` runs with the connection, alone, in one IMMEDIATE transaction: committed when it
    // returns, rolled back when it throws.
    template <class F>
    auto Write(F&& work) {
        std::lock_guard lock(mutex_);
        connection_->Exec("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(work(*connection_))>) {
                work(*connection_);
                connection_->Exec("COMMIT");
            } else {
                auto result = work(*connection_);
                connection_->Exec("COMMIT");
                return result;
            }
        } catch (...) {
            Rollback();
            throw;
        }
    }

    int SchemaVersion();
    std::int64_t TotalChanges();

private:
    explicit Database(sqlite3* db) : connection_(std::make_unique<Connection>(db)) {}
    void Rollback() noexcept;

    std::mutex mutex_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace server
