/*
 * Runs SQL on PostgreSQL through a bounded pool of libpq connections. Opening the database
 * migrates the schema on a first connection; after that Read lends out a pooled connection, and
 * Write runs a unit of work in its own transaction on one. A connection caches its prepared
 * statements as cursors, which hold the bound values and the current result. A failing statement
 * leaves its SQLSTATE on the connection, and Write reads it to decide whether to run the unit
 * again. The pool mutex guards the idle list and the open count; a connection has no lock, so one
 * borrower uses it at a time.
 */
#include "backend/Storage/PostgresDatabase.h"

#include <libpq-fe.h>

#include <charconv>
#include <cstring>
#include <unordered_map>

#include "backend/Storage/Migrations.h"
#include "core/Debugger.h"

namespace Nimbo {
namespace {

using ZDCore::Debugger;
using ZDCore::Subsystem;

// Serializes schema migrations of the servers sharing a database (any constant both sides agree on).
constexpr const char* MIGRATION_LOCK = "SELECT pg_advisory_xact_lock(7387001)";

constexpr const char* UNIQUE_VIOLATION = "23505";

void LogError(const std::string& what) { Debugger::Error("database: " + what, Subsystem::Server); }

// A lost race with another transaction: running the unit again is the cure.
bool Retryable(const std::string& state) { return state == "40001" || state == "40P01"; }

// "?12" -> "$12": the shared SQL texts number their parameters the SQLite way.
std::string ToPostgresParameters(const char* sql) {
    std::string out;
    for (const char* p = sql; *p; ++p) {
        // Quoting is not parsed, so a '?' followed by a digit inside a string literal would turn
        // into '$' as well; any other '?' stays. At the last character p[1] is the terminating
        // zero, so the look-ahead stays in bounds.
        out += (*p == '?' && p[1] >= '0' && p[1] <= '9') ? '$' : *p;
    }
    return out;
}

}  // namespace

class PgConnection;

/// One prepared statement of a PostgreSQL connection.
class PgCursor final : public Cursor {
public:
    PgCursor(PgConnection& connection, std::string name) : m_connection(connection), m_name(std::move(name)) {}
    ~PgCursor() override { PQclear(m_result); }

    void BindText(int index, std::string_view text) override { Slot(index) = std::string(text); }
    void BindInt(int index, int64_t value) override { Slot(index) = std::to_string(value); }
    void BindNull(int index) override { Slot(index).reset(); }
    bool Step() override;
    bool Failed() const override { return m_failed; }
    bool ConstraintFailed() const override { return m_constraint; }
    std::string Text(int column) const override {
        if (!m_result || m_row < 0 || PQgetisnull(m_result, m_row, column)) return {};
        return std::string(PQgetvalue(m_result, m_row, column),
                           static_cast<std::size_t>(PQgetlength(m_result, m_row, column)));
    }
    int64_t Int(int column) const override {
        // SQL NULL and "no current row" both read as 0 here and as "" in Text; only IsNull tells a
        // NULL from a real 0.
        if (!m_result || m_row < 0 || PQgetisnull(m_result, m_row, column)) return 0;
        const char* text = PQgetvalue(m_result, m_row, column);
        int64_t value = 0;
        std::from_chars(text, text + std::strlen(text), value);
        return value;
    }
    bool IsNull(int column) const override {
        return !m_result || m_row < 0 || PQgetisnull(m_result, m_row, column);
    }
    int Changes() const override { return m_changes; }
    // Drops the bound values along with the result, so the parameters must be bound again before
    // the next Step.
    void Reset() override {
        PQclear(m_result);
        m_result = nullptr;
        m_values.clear();
        m_executed = m_failed = m_constraint = false;
        m_row = -1;
        m_changes = 0;
    }

private:
    // Indexes start at 1, like the ?N parameters. Binding ?3 first grows the list to three slots,
    // and ?1 and ?2 are sent as NULL unless they are bound later.
    std::optional<std::string>& Slot(int index) {
        if (static_cast<int>(m_values.size()) < index) m_values.resize(static_cast<std::size_t>(index));
        return m_values[static_cast<std::size_t>(index - 1)];
    }

    PgConnection& m_connection;
    const std::string m_name;
    std::vector<std::optional<std::string>> m_values;
    PGresult* m_result = nullptr;
    bool m_executed = false;
    bool m_failed = false;
    bool m_constraint = false;
    int m_row = -1;
    int m_changes = 0;
};

/// One open PostgreSQL connection.
class PgConnection final : public Connection {
public:
    static std::unique_ptr<PgConnection> Open(const std::string& url, std::string& error) {
        PGconn* conn = PQconnectdb(url.c_str());
        if (!conn || PQstatus(conn) != CONNECTION_OK) {
            error = conn ? PQerrorMessage(conn) : "out of memory";
            while (!error.empty() && error.back() == '\n') error.pop_back();
            // A failed connection object still has to be released; PQfinish accepts null, which
            // covers the out-of-memory case.
            PQfinish(conn);
            return nullptr;
        }
        // "relation already exists, skipping" and the like are not for the server's log.
        PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
        return std::unique_ptr<PgConnection>(new PgConnection(conn));
    }
    ~PgConnection() override {
        m_cursors.clear();
        PQfinish(m_conn);
    }

    // The cache is keyed by the address of the SQL text, not its content, so a text must keep its
    // address and content while the connection lives, as string literals do. Asking again for the
    // same text returns the same cursor, so two users of it at once would share bindings and rows.
    Cursor* Prepare(const char* sql) override {
        auto it = m_cursors.find(sql);
        if (it != m_cursors.end()) return it->second.get();
        const std::string name = "s" + std::to_string(m_cursors.size() + 1);
        PGresult* result = PQprepare(m_conn, name.c_str(), ToPostgresParameters(sql).c_str(), 0, nullptr);
        const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        if (!ok) {
            Note(result);
            LogError("cannot prepare statement: " + LastError());
        }
        PQclear(result);
        if (!ok) return nullptr;
        return m_cursors.emplace(sql, std::make_unique<PgCursor>(*this, name)).first->second.get();
    }
    bool Exec(const char* sql) override {
        PGresult* result = PQexec(m_conn, sql);
        const ExecStatusType status = PQresultStatus(result);
        // TUPLES_OK counts as success too because some texts run here are SELECTs, such as the
        // migration lock.
        const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
        if (!ok) {
            Note(result);
            if (!Retryable(m_state)) LogError(LastError());
        } else {
            m_state.clear();
        }
        PQclear(result);
        return ok;
    }
    SqlDialect Dialect() const override { return SqlDialect::Postgres; }
    std::string LastError() const override {
        std::string text = PQerrorMessage(m_conn);
        while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
        return text;
    }

    /// The SQLSTATE of the last failure ("" after a success).
    const std::string& LastState() const { return m_state; }
    /// Remembers a failed result's SQLSTATE.
    void Note(const PGresult* result) {
        // A failure without a SQLSTATE, such as a lost connection, is stored as "?", so it is
        // neither mistaken for success nor retryable.
        const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
        m_state = state ? state : "?";
    }
    void ClearState() { m_state.clear(); }
    PGconn* Handle() const { return m_conn; }
    /// True when the connection is usable and outside any transaction (fit to go back to the pool).
    bool Reusable() const { return PQstatus(m_conn) == CONNECTION_OK && PQtransactionStatus(m_conn) == PQTRANS_IDLE; }

private:
    explicit PgConnection(PGconn* conn) : m_conn(conn) {}
    PGconn* m_conn;
    std::string m_state;
    std::unordered_map<const char*, std::unique_ptr<PgCursor>> m_cursors;
};

// The first call executes the statement and stands on row 0; later calls only move through the
// result, which is already held in memory. False means no more rows, a command that returns none,
// or an error, so callers tell these apart with Failed.
bool PgCursor::Step() {
    if (m_executed) {
        if (!m_result || PQresultStatus(m_result) != PGRES_TUPLES_OK) return false;
        return ++m_row < PQntuples(m_result);
    }
    m_executed = true;
    std::vector<const char*> values;
    values.reserve(m_values.size());
    // The pointers refer into m_values, which stays untouched until the call returns. A null
    // pointer is sent as SQL NULL, everything else as text.
    for (const auto& v : m_values) values.push_back(v ? v->c_str() : nullptr);
    m_result = PQexecPrepared(m_connection.Handle(), m_name.c_str(), static_cast<int>(values.size()),
                              values.data(), nullptr, nullptr, 0);
    const ExecStatusType status = PQresultStatus(m_result);
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        m_failed = true;
        m_connection.Note(m_result);
        // A unique violation is an answer the caller can act on through ConstraintFailed, and a
        // lost race may be run again by Write, so neither is logged as an error.
        m_constraint = m_connection.LastState() == UNIQUE_VIOLATION;
        if (!m_constraint && !Retryable(m_connection.LastState())) LogError(m_connection.LastError());
        return false;
    }
    m_connection.ClearState();
    const char* tuples = PQcmdTuples(m_result);
    // An UPDATE that touched three rows reports "3"; a command without a row count reports an
    // empty text, which becomes 0.
    m_changes = tuples && *tuples ? std::atoi(tuples) : 0;
    if (status != PGRES_TUPLES_OK) return false;
    m_row = 0;
    return PQntuples(m_result) > 0;
}

// ---------------------------------------------------------------- PostgresDatabase

std::unique_ptr<PostgresDatabase> PostgresDatabase::Open(const std::string& url, std::string& error) {
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(url));
    auto first = database->Acquire(error);
    if (!first) {
        error = "cannot connect: " + error;
        return nullptr;
    }
    const bool migrated = database->Migrate(*first, error);
    // Acquire hands out a bare connection, not a lease, so it must be given back by hand, also
    // when the migration failed.
    database->Return(std::move(first));
    if (!migrated) return nullptr;
    return database;
}

PostgresDatabase::~PostgresDatabase() {
    std::unique_lock lock(m_poolMutex);
    // Every lease has ended by now (the stores and handlers live shorter than the database).
    m_idle.clear();
}

bool PostgresDatabase::Migrate(Connection& connection, std::string& error) {
    auto fail = [&](const std::string& what) {
        // The message is copied before the ROLLBACK, because the next command on the connection
        // replaces it.
        error = what + ": " + connection.LastError();
        connection.Exec("ROLLBACK");
        return false;
    };
    // One transaction: the lock, every step and the version commit together (DDL is transactional here).
    if (!connection.Exec("BEGIN") || !connection.Exec(MIGRATION_LOCK) ||
        !connection.Exec("CREATE TABLE IF NOT EXISTS schema_version (version BIGINT NOT NULL)")) {
        return fail("cannot read the schema version");
    }
    int version = 0;
    {
        // An empty schema_version table, as on a new database, counts as version 0.
        Statement query(connection, "SELECT COALESCE(MAX(version), 0) FROM schema_version");
        if (!query.Step()) return fail("cannot read the schema version");
        version = static_cast<int>(query.Int(0));
    }
    const int target = Migrations::Count();
    if (version > target) {
        connection.Exec("ROLLBACK");
        error = "the database was written by a newer nimbo-server (schema " + std::to_string(version) +
                ", this build knows " + std::to_string(target) + ")";
        return false;
    }
    // Steps count from 0 while versions name the schema after a step: going from version 2 to 4
    // runs steps 2 and 3, and a failure in step 2 is reported as migration 3.
    for (int v = version; v < target; ++v) {
        if (!connection.Exec(Migrations::Step(v, SqlDialect::Postgres))) {
            return fail("schema migration " + std::to_string(v + 1) + " failed");
        }
    }
    if (version != target) {
        Statement clear(connection, "DELETE FROM schema_version");
        Statement set(connection, "INSERT INTO schema_version (version) VALUES (?1)");
        if (!clear.Run() || !set.Bind(1, int64_t{target}).Run()) return fail("cannot write the schema version");
    }
    if (!connection.Exec("COMMIT")) return fail("cannot commit the schema");
    return true;
}

std::unique_ptr<Connection> PostgresDatabase::Acquire(std::string& error) {
    {
        std::unique_lock lock(m_poolMutex);
        // The wait has no timeout, so a thread should not ask for a second connection while it
        // holds one: with every connection held that way, nobody would return any.
        m_returned.wait(lock, [&] { return !m_idle.empty() || m_open < MAX_CONNECTIONS; });
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return connection;
        }
        // The place is reserved under the lock, but the slow connect happens outside it. With 31
        // open and none idle, one caller takes place 32 and the next waits; a failed connect gives
        // the place back and wakes a waiter.
        ++m_open;
    }
    std::unique_ptr<Connection> connection = PgConnection::Open(m_url, error);
    if (!connection) {
        std::lock_guard lock(m_poolMutex);
        --m_open;
        m_returned.notify_one();
    }
    return connection;
}

void PostgresDatabase::Return(std::unique_ptr<Connection> connection) {
    // A failed Acquire has already lowered m_open, so a null connection must not be counted again.
    if (!connection) return;
    auto* pg = static_cast<PgConnection*>(connection.get());
    std::lock_guard lock(m_poolMutex);
    if (pg->Reusable()) {
        m_idle.push_back(std::move(connection));
    } else {
        connection.reset();  // broken, or left inside a transaction: a fresh one replaces it
        --m_open;
    }
    m_returned.notify_one();
}

Database::Lease PostgresDatabase::Read() {
    std::string error;
    auto connection = Acquire(error);
    if (!connection) LogError("cannot connect: " + error);
    return MakeLease(std::move(connection));
}

// The work may run several times, each time in a new transaction, so it must reset whatever it
// collects outside the database.
bool PostgresDatabase::Write(const WriteWork& work, Durability durability) {
    ++m_writing;
    bool ok = false;
    for (int attempt = 0; attempt < MAX_ATTEMPTS && !ok; ++attempt) {
        Lease db = Read();
        if (!db) break;
        auto& pg = static_cast<PgConnection&>(*db);
        // A pooled connection may have died while idle, which shows only here; the next attempt
        // takes another one.
        if (!pg.Exec("BEGIN")) continue;
        // Normal: the commit is answered before the database server has flushed it (it is in the server, so a
        // crash of this process loses nothing); Full waits for the flush.
        if (durability == Durability::Normal && !pg.Exec("SET LOCAL synchronous_commit TO OFF")) {
            pg.Exec("ROLLBACK");
            continue;
        }
        bool done = false;
        try {
            done = work(pg);
        } catch (...) {
            done = false;
        }
        // Saved before the ROLLBACK, whose success clears the state. It describes the last
        // statement run, so work should stop at its first failure: further statements in the
        // aborted transaction would overwrite a retryable state.
        const std::string state = pg.LastState();
        if (done) {
            ok = pg.Exec("COMMIT");
            // If the connection is lost during COMMIT the outcome is unknown, and the unit is not
            // repeated, as it may already be stored.
            if (!ok && !Retryable(pg.LastState())) break;
        } else {
            pg.Exec("ROLLBACK");
            // Work that declines without a database error leaves an empty state, so it is rolled
            // back and not repeated.
            if (!Retryable(state)) break;
        }
    }
    --m_writing;
    if (ok) NoteCommitted(1);
    return ok;
}

bool PostgresDatabase::Healthy() {
    Lease db = Read();
    if (!db) return false;
    Statement query(*db, "SELECT 1");
    return query.Step() && query.Int(0) == 1;
}

}  // namespace Nimbo
