#pragma once
// nimbo-server's SQLite database: one file in WAL mode, its schema brought up to date by numbered
// migrations (PRAGMA user_version), and a pool of connections shared by the HTTP worker threads.
//
// Every statement is a compile-time SQL text prepared once per connection and bound with values; no SQL is
// ever built from input. Writers are serialised inside the process (one write transaction at a time), so
// SQLite never has to make a writer wait through its busy handler; readers run concurrently (WAL).
//
// Ownership: Database owns its connections; a Lease borrows one for the length of a scope; a Statement
// borrows a prepared statement from the leased connection and resets it when it goes out of scope.
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Nimbo {

/// One open SQLite connection with its cache of prepared statements. Used by one thread at a time.
class Connection {
public:
    /// Opens (creating when absent) the database file; `error` receives SQLite's text on failure.
    static std::unique_ptr<Connection> Open(const std::string& path, std::string& error);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    /// The prepared statement for a constant SQL text (prepared on first use, then reused). Null on a
    /// preparation error, which is logged.
    sqlite3_stmt* Prepare(const char* sql);
    /// Runs SQL without results (schema, pragmas, transaction control). False on error, logged.
    bool Exec(const char* sql);
    /// Rows changed by the last INSERT, UPDATE or DELETE on this connection.
    int Changes() const;
    /// The raw handle (error texts).
    sqlite3* Handle() const { return m_db; }

private:
    explicit Connection(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
    std::unordered_map<const char*, sqlite3_stmt*> m_statements;
};

/// A prepared statement bound for one execution; resets and clears its bindings when destroyed.
class Statement {
public:
    /// Borrows the connection's statement for `sql` (a string literal: its address is the cache key).
    Statement(Connection& connection, const char* sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    /// False when the statement could not be prepared; every other call is then a no-op.
    bool Valid() const { return m_stmt != nullptr; }
    /// Binds parameter `index` (1-based) to a text, an integer, or SQL NULL (nullopt).
    Statement& Bind(int index, std::string_view text);
    Statement& Bind(int index, const std::string& text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, const char* text) { return Bind(index, std::string_view(text)); }
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, const std::optional<std::string>& text);
    Statement& BindNull(int index);
    /// Runs one step: true while a row is available. Errors are logged and end the steps (false);
    /// Failed() then tells them apart from the normal end.
    bool Step();
    /// True when the last Step failed (constraint violation, I/O error).
    bool Failed() const { return m_failed; }
    /// True when the last Step failed on a UNIQUE / PRIMARY KEY constraint.
    bool ConstraintFailed() const { return m_constraint; }
    /// Column readers of the current row (0-based); NULL reads as "" / 0.
    std::string Text(int column) const;
    int64_t Int(int column) const;
    bool IsNull(int column) const;

private:
    sqlite3_stmt* m_stmt;
    bool m_failed = false;
    bool m_constraint = false;
};

/// The database file and its connection pool. Thread-safe: any thread may lease a connection.
class Database {
public:
    /// The schema version this build writes; Open refuses a file written by a newer build.
    static int SchemaVersion();

    /// Opens the file, switches it to WAL mode and runs the pending migrations. Null (with `error` set)
    /// when the file cannot be opened, is not a database, or carries a newer schema.
    static std::unique_ptr<Database> Open(const std::string& path, std::string& error);
    ~Database();

    /// A connection borrowed from the pool for one scope; returned when the lease ends.
    class Lease {
    public:
        Lease(Lease&& other) noexcept;
        Lease& operator=(Lease&&) = delete;
        ~Lease();
        /// The leased connection; null when none could be opened (then every query fails).
        Connection* operator->() const { return m_connection.get(); }
        Connection& operator*() const { return *m_connection; }
        explicit operator bool() const { return m_connection != nullptr; }

    private:
        friend class Database;
        Lease(Database& owner, std::unique_ptr<Connection> connection)
            : m_owner(&owner), m_connection(std::move(connection)) {}
        Database* m_owner;
        std::unique_ptr<Connection> m_connection;
    };

    /// Borrows a connection for reading (any number at once).
    Lease Read();

    /// An IMMEDIATE write transaction on a leased connection, holding the process's writer lock. Rolls back
    /// when destroyed without Commit.
    class WriteTransaction {
    public:
        ~WriteTransaction();
        WriteTransaction(WriteTransaction&&) = delete;
        /// False when the transaction could not begin; the caller then answers an internal error.
        bool Began() const { return m_began; }
        /// The connection to run the transaction's statements on.
        Connection& Db() { return *m_lease; }
        /// Commits; false (and rolled back) on failure.
        bool Commit();

    private:
        friend class Database;
        WriteTransaction(Database& owner);
        std::unique_lock<std::mutex> m_writer;
        Lease m_lease;
        bool m_began = false;
        bool m_done = false;
    };

    /// Begins a write transaction (blocks while another thread writes).
    std::unique_ptr<WriteTransaction> Write();

private:
    explicit Database(std::string path) : m_path(std::move(path)) {}
    bool Migrate(Connection& connection, std::string& error);
    void Return(std::unique_ptr<Connection> connection);

    std::string m_path;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::mutex m_writerMutex;
};

}  // namespace Nimbo
