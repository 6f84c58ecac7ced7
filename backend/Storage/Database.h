#pragma once
// nimbo-server's SQLite database: one file in WAL mode, its schema brought up to date by numbered
// migrations (PRAGMA user_version), and a pool of connections shared by the HTTP worker threads.
//
// Every statement is a compile-time SQL text prepared once per connection and bound with values; no SQL is
// ever built from input. All writing goes through one writer thread with its own connection, which runs the
// writes queued by the request threads together in one transaction (group commit): SQLite never makes a
// writer wait in its busy handler, and a burst of small writes costs one commit. Readers run concurrently
// on pooled connections (WAL).
//
// A checkpointer thread folds the write-ahead log into the database file twice a second, so the writer never
// pays for it.
//
// Ownership: Database owns its connections, the writer thread and the checkpointer thread; a Lease borrows a reading connection for
// the length of a scope; a Statement borrows a prepared statement and resets it when it goes out of scope.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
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

    /// One unit of writing. It runs on the writer thread, on the writer's connection, inside a transaction
    /// shared with the other units queued meanwhile. Returning false (or throwing) undoes everything this
    /// unit wrote; the other units of the same commit are kept.
    using WriteWork = std::function<bool(Connection&)>;
    /// Queues `work` and waits until the transaction that ran it has been committed (group commit: one
    /// commit serves every write that arrived while the previous one was being made). True when the work
    /// returned true and its transaction committed; results the work stored for the caller are only
    /// meaningful then. Any thread but the writer thread itself.
    bool Write(const WriteWork& work);

private:
    /// A queued unit of writing and its outcome (lives on the waiting caller's stack).
    struct PendingWrite {
        const WriteWork* work;
        bool done = false;
        bool ok = false;
    };

    explicit Database(std::string path) : m_path(std::move(path)) {}
    bool Migrate(Connection& connection, std::string& error);
    void Return(std::unique_ptr<Connection> connection);
    void WriterLoop();
    void CheckpointLoop(Connection& connection);
    void Commit(const std::vector<PendingWrite*>& batch);

    std::string m_path;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<Connection>> m_idle;

    std::unique_ptr<Connection> m_writer;  // used by the writer thread only
    std::mutex m_queueMutex;               // guards m_queue, m_stopping and every PendingWrite's flags
    std::condition_variable m_queued;      // the writer waits for work
    std::condition_variable m_finished;    // callers wait for their commit
    std::condition_variable m_stopCheckpoints;
    std::vector<PendingWrite*> m_queue;
    bool m_stopping = false;
    std::thread m_writerThread;
    std::thread m_checkpointThread;
};

}  // namespace Nimbo
