#pragma once
// nimbo-server's storage: one database behind one interface, with two engines.
//
//   SQLite (a file path; the embedded default): one file in WAL mode, one writer thread that commits the
//   writes queued meanwhile together (group commit), readers on pooled connections. See SqliteDatabase.h.
//   PostgreSQL ("postgresql://..." or "postgres://..."): several servers share one database; every write is
//   its own transaction on a pooled connection. See PostgresDatabase.h.
//
// Both bring the schema up to date with the same numbered migrations (Migrations.h) and run the same SQL
// texts (Sql.h). Uniqueness and exactly-once rules are constraints of the schema, so they hold however
// many servers write at once.
//
// Ownership: a Database owns its connections and threads; a Lease borrows a connection for one scope.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "backend/Storage/Sql.h"

namespace Nimbo {

/// How durable a write must be once it is answered.
enum class Durability {
    Normal,  ///< survives a crash of the server process (analytics, served records, bookkeeping)
    Full,    ///< survives a power loss too (player records, consent)
};

/// The storage interface the stores use.
class Database {
public:
    /// The schema version this build writes; Open refuses a database written by a newer build.
    static int SchemaVersion();
    /// True when `location` names a PostgreSQL database rather than a SQLite file.
    static bool IsPostgres(const std::string& location);
    /// `location` fit for logs and errors: a URL's password is replaced by "***".
    static std::string Describe(const std::string& location);

    /// Opens the database (a file path or a PostgreSQL URL) and runs the pending migrations. Null, with
    /// `error` set, when it cannot be reached, is not a database, or carries a newer schema.
    static std::unique_ptr<Database> Open(const std::string& location, std::string& error);
    virtual ~Database() = default;

    /// A connection borrowed from the pool for one scope; returned when the lease ends.
    class Lease {
    public:
        Lease(Lease&& other) noexcept : m_owner(other.m_owner), m_connection(std::move(other.m_connection)) {}
        Lease& operator=(Lease&&) = delete;
        ~Lease() {
            if (m_owner && m_connection) m_owner->Return(std::move(m_connection));
        }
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

    /// Borrows a connection for reading (any number at once, from any thread).
    virtual Lease Read() = 0;

    /// One unit of writing, run inside a transaction. Returning false (or throwing) undoes everything this
    /// unit wrote. It may run more than once (PostgreSQL retries a unit that lost a serialization race), so
    /// it resets whatever it reports to its caller at its start.
    using WriteWork = std::function<bool(Connection&)>;
    /// Runs `work` and waits until its transaction has been committed with the asked durability. True when
    /// the work returned true and its transaction committed. Any thread.
    virtual bool Write(const WriteWork& work, Durability durability = Durability::Normal) = 0;

    /// True when the database answers a query now (the readiness probe).
    virtual bool Healthy() = 0;
    /// Units of writing committed since the database was opened.
    int64_t WritesCommitted() const { return m_committed.load(); }
    /// Writes queued or being committed at this moment.
    virtual std::size_t WriteQueueDepth() const = 0;
    /// Bytes of the write-ahead log file (SQLite); -1 where the engine keeps it to itself (PostgreSQL).
    virtual int64_t WalBytes() const = 0;
    virtual SqlDialect Dialect() const = 0;

protected:
    /// Counts committed units (WritesCommitted).
    void NoteCommitted(int64_t units) { m_committed += units; }
    Lease MakeLease(std::unique_ptr<Connection> connection) { return Lease(*this, std::move(connection)); }
    /// Takes a leased connection back.
    virtual void Return(std::unique_ptr<Connection> connection) = 0;

private:
    std::atomic<int64_t> m_committed{0};
};

}  // namespace Nimbo
