#pragma once
// The PostgreSQL storage (libpq): several nimbo-server processes share one database.
//
// Connections come from a pool of at most MAX_CONNECTIONS per process (a caller waits for a free one beyond
// that, so three servers stay inside the database server's default limit of 100). Statements are prepared
// once per connection (the ?N parameters of the shared SQL texts become $N) and run with their values as
// parameters. Every Write is one transaction of its own at READ COMMITTED; a Durability::Full one is
// answered once the database server has flushed its commit, a Normal one (synchronous_commit off) once the
// server holds it. A unit that loses a serialization race or a deadlock
// with another server is run again (up to MAX_ATTEMPTS times). Exactly-once and newest-wins rules are
// constraints and conditional upserts, which PostgreSQL re-checks against the newest committed row.
//
// The schema's version lives in the table schema_version; servers starting together migrate one after the
// other under an advisory lock.
//
// Ownership: owns its connections.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "backend/Storage/Database.h"

namespace Nimbo {

/// A PostgreSQL database reached by a connection URL.
class PostgresDatabase final : public Database {
public:
    /// The most connections one process keeps open.
    static constexpr std::size_t MAX_CONNECTIONS = 32;
    /// How often a unit is tried when it keeps losing serialization races.
    static constexpr int MAX_ATTEMPTS = 5;

    /// Connects to `url` ("postgresql://user@host:port/db?host=/socket/dir" and the other libpq forms) and
    /// runs the pending migrations.
    static std::unique_ptr<PostgresDatabase> Open(const std::string& url, std::string& error);
    ~PostgresDatabase() override;

    Lease Read() override;
    bool Write(const WriteWork& work, Durability durability) override;
    bool Healthy() override;
    std::size_t WriteQueueDepth() const override { return m_writing.load(); }
    int64_t WalBytes() const override { return -1; }
    SqlDialect Dialect() const override { return SqlDialect::Postgres; }

private:
    explicit PostgresDatabase(std::string url) : m_url(std::move(url)) {}
    void Return(std::unique_ptr<Connection> connection) override;
    /// A connection of the pool (waiting for one when all are in use); null when none can be opened.
    std::unique_ptr<Connection> Acquire(std::string& error);
    bool Migrate(Connection& connection, std::string& error);

    std::string m_url;
    std::mutex m_poolMutex;
    std::condition_variable m_returned;
    std::vector<std::unique_ptr<Connection>> m_idle;
    std::size_t m_open = 0;  // connections lent out or idle
    std::atomic<std::size_t> m_writing{0};
};

}  // namespace Nimbo
