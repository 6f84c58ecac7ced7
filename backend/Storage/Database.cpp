#include "backend/Storage/Database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <iterator>

#include "core/Debugger.h"

namespace Nimbo {
namespace {

using ZDCore::Debugger;
using ZDCore::Subsystem;

// Milliseconds a connection waits on a lock held by another process before giving up. Inside the process
// writers take turns on the writer lock, so this only matters when a second program opens the file.
constexpr int BUSY_TIMEOUT_MS = 5000;
// How often the checkpointer folds the write-ahead log back into the database file.
constexpr auto CHECKPOINT_INTERVAL = std::chrono::milliseconds(500);

// The schema, one entry per version; entry i brings a database from version i to i + 1. Never edit an
// entry that has shipped: add a new one.
const char* const MIGRATIONS[] = {
    // 1: players, consent records, analytics, served records.
    R"sql(
CREATE TABLE players (
    object_id               TEXT PRIMARY KEY,
    install_id              TEXT NOT NULL,
    game_edition_id         TEXT NOT NULL,
    game_edition_version    TEXT NOT NULL,
    locale                  TEXT NOT NULL DEFAULT '',
    country                 TEXT NOT NULL DEFAULT '',
    push_notification_token TEXT NOT NULL DEFAULT '',
    advertising_id          TEXT NOT NULL DEFAULT '',
    vendor_id               TEXT NOT NULL DEFAULT '',
    facebook_business_token TEXT NOT NULL DEFAULT '',
    facebook_id             TEXT NOT NULL DEFAULT '',
    name                    TEXT NOT NULL DEFAULT '',
    client_ab_groups        TEXT NOT NULL DEFAULT '{}',
    acquisition             TEXT NOT NULL DEFAULT '[]',
    status                  TEXT NOT NULL DEFAULT 'active',
    player_type             TEXT NOT NULL DEFAULT 'regular_player',
    created_on              INTEGER NOT NULL,
    updated_on              INTEGER NOT NULL,
    last_active             INTEGER NOT NULL
);
CREATE TABLE consent_records (
    object_id   TEXT PRIMARY KEY,
    player_id   TEXT NOT NULL UNIQUE REFERENCES players(object_id),
    created_on  INTEGER NOT NULL,
    updated_on  INTEGER NOT NULL
);
CREATE TABLE consents (
    record_id   TEXT NOT NULL REFERENCES consent_records(object_id),
    consent_id  TEXT NOT NULL,
    status      TEXT NOT NULL,
    device_time INTEGER NOT NULL,
    PRIMARY KEY (record_id, consent_id)
);
CREATE TABLE analytics_batches (
    player_id    TEXT NOT NULL,
    request_hash TEXT NOT NULL,
    received_on  INTEGER NOT NULL,
    event_count  INTEGER NOT NULL,
    PRIMARY KEY (player_id, request_hash)
) WITHOUT ROWID;
CREATE TABLE analytics_events (
    id                      INTEGER PRIMARY KEY,
    player_id               TEXT NOT NULL,
    request_hash            TEXT NOT NULL,
    event_type              TEXT NOT NULL,
    parameters              TEXT,
    device_time_ms          INTEGER NOT NULL,
    cumulative_session_time INTEGER NOT NULL,
    event_order             INTEGER NOT NULL,
    force_record            INTEGER NOT NULL,
    received_on             INTEGER NOT NULL
);
CREATE TABLE records (
    object_id   TEXT PRIMARY KEY,
    object_type TEXT NOT NULL,
    body        TEXT NOT NULL,
    created_on  INTEGER NOT NULL,
    updated_on  INTEGER NOT NULL,
    deleted_on  INTEGER NOT NULL DEFAULT 0
);
)sql",
};

constexpr int SCHEMA_VERSION = static_cast<int>(std::size(MIGRATIONS));

}  // namespace

// ---------------------------------------------------------------- Connection

std::unique_ptr<Connection> Connection::Open(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
    if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
        error = db ? sqlite3_errmsg(db) : "out of memory";
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
    std::unique_ptr<Connection> connection(new Connection(db));
    // WAL: readers never block the writer; NORMAL: a commit survives a crash of this process, fsync happens
    // at checkpoints. Foreign keys keep consents tied to existing players.
    if (!connection->Exec("PRAGMA journal_mode=WAL") || !connection->Exec("PRAGMA synchronous=NORMAL") ||
        !connection->Exec("PRAGMA foreign_keys=ON")) {
        error = sqlite3_errmsg(db);
        return nullptr;
    }
    return connection;
}

Connection::~Connection() {
    for (auto& [sql, stmt] : m_statements) sqlite3_finalize(stmt);
    sqlite3_close(m_db);
}

sqlite3_stmt* Connection::Prepare(const char* sql) {
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) return it->second;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        Debugger::Error(std::string("database: cannot prepare statement: ") + sqlite3_errmsg(m_db),
                        Subsystem::Server);
        sqlite3_finalize(stmt);
        return nullptr;
    }
    m_statements.emplace(sql, stmt);
    return stmt;
}

bool Connection::Exec(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        Debugger::Error(std::string("database: ") + (message ? message : "error"), Subsystem::Server);
        sqlite3_free(message);
        return false;
    }
    return true;
}

int Connection::Changes() const { return sqlite3_changes(m_db); }

// ---------------------------------------------------------------- Statement

Statement::Statement(Connection& connection, const char* sql) : m_stmt(connection.Prepare(sql)) {}

Statement::~Statement() {
    if (!m_stmt) return;
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

Statement& Statement::Bind(int index, std::string_view text) {
    if (m_stmt) sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    return *this;
}

Statement& Statement::Bind(int index, int64_t value) {
    if (m_stmt) sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

Statement& Statement::Bind(int index, const std::optional<std::string>& text) {
    return text ? Bind(index, std::string_view(*text)) : BindNull(index);
}

Statement& Statement::BindNull(int index) {
    if (m_stmt) sqlite3_bind_null(m_stmt, index);
    return *this;
}

bool Statement::Step() {
    if (!m_stmt) {
        m_failed = true;
        return false;
    }
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    m_failed = true;
    m_constraint = (sqlite3_extended_errcode(sqlite3_db_handle(m_stmt)) == SQLITE_CONSTRAINT_PRIMARYKEY ||
                    sqlite3_extended_errcode(sqlite3_db_handle(m_stmt)) == SQLITE_CONSTRAINT_UNIQUE);
    if (!m_constraint) {
        Debugger::Error(std::string("database: ") + sqlite3_errmsg(sqlite3_db_handle(m_stmt)), Subsystem::Server);
    }
    return false;
}

std::string Statement::Text(int column) const {
    const unsigned char* text = sqlite3_column_text(m_stmt, column);
    if (!text) return {};
    return std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
}

int64_t Statement::Int(int column) const { return sqlite3_column_int64(m_stmt, column); }

bool Statement::IsNull(int column) const { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }

// ---------------------------------------------------------------- Database

int Database::SchemaVersion() { return SCHEMA_VERSION; }

std::unique_ptr<Database> Database::Open(const std::string& path, std::string& error) {
    // The file holds players' device details: readable by this user only. SQLite gives its -wal and -shm
    // files the same mode.
    if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    std::unique_ptr<Database> database(new Database(path));
    database->m_writer = Connection::Open(path, error);
    if (!database->m_writer) return nullptr;
    if (!database->Migrate(*database->m_writer, error)) return nullptr;
    // The writer never checkpoints itself (a checkpoint copies pages and syncs the file, which would stall
    // every queued write); the checkpointer thread does it on its own connection, beside the writes.
    // The writer's page cache is large because it touches every table's newest pages on every commit.
    if (!database->m_writer->Exec("PRAGMA wal_autocheckpoint=0") ||
        !database->m_writer->Exec("PRAGMA cache_size=-65536")) {
        error = sqlite3_errmsg(database->m_writer->Handle());
        return nullptr;
    }
    auto checkpointer = Connection::Open(path, error);
    if (!checkpointer) return nullptr;
    database->m_writerThread = std::thread([db = database.get()] { db->WriterLoop(); });
    database->m_checkpointThread =
        std::thread([db = database.get(), c = std::move(checkpointer)]() mutable { db->CheckpointLoop(*c); });
    return database;
}

Database::~Database() {
    {
        std::lock_guard lock(m_queueMutex);
        m_stopping = true;
    }
    m_queued.notify_one();
    m_stopCheckpoints.notify_one();
    if (m_writerThread.joinable()) m_writerThread.join();
    if (m_checkpointThread.joinable()) m_checkpointThread.join();
    // Closing the last connection checkpoints the WAL into the main file.
    std::lock_guard lock(m_poolMutex);
    m_idle.clear();
    m_writer.reset();
}

bool Database::Migrate(Connection& connection, std::string& error) {
    int version = 0;
    {
        Statement query(connection, "PRAGMA user_version");
        if (!query.Step()) {
            error = std::string("cannot read the schema version: ") + sqlite3_errmsg(connection.Handle());
            return false;
        }
        version = static_cast<int>(query.Int(0));
    }
    if (version > SCHEMA_VERSION) {
        error = "the database was written by a newer nimbo-server (schema " + std::to_string(version) +
                ", this build knows " + std::to_string(SCHEMA_VERSION) + ")";
        return false;
    }
    for (int v = version; v < SCHEMA_VERSION; ++v) {
        // Each step and its version number commit together, so an interrupted upgrade resumes cleanly.
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(v + 1);
        if (!connection.Exec("BEGIN IMMEDIATE")) {
            error = sqlite3_errmsg(connection.Handle());
            return false;
        }
        if (!connection.Exec(MIGRATIONS[v]) || !connection.Exec(setVersion.c_str()) || !connection.Exec("COMMIT")) {
            error = std::string("schema migration ") + std::to_string(v + 1) + " failed: " +
                    sqlite3_errmsg(connection.Handle());
            connection.Exec("ROLLBACK");
            return false;
        }
    }
    return true;
}

void Database::Return(std::unique_ptr<Connection> connection) {
    if (!connection) return;
    std::lock_guard lock(m_poolMutex);
    m_idle.push_back(std::move(connection));
}

Database::Lease::Lease(Lease&& other) noexcept
    : m_owner(other.m_owner), m_connection(std::move(other.m_connection)) {}

Database::Lease::~Lease() {
    if (m_owner && m_connection) m_owner->Return(std::move(m_connection));
}

Database::Lease Database::Read() {
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return Lease(*this, std::move(connection));
        }
    }
    std::string error;
    auto connection = Connection::Open(m_path, error);
    if (!connection) Debugger::Error("database: cannot open a connection: " + error, Subsystem::Server);
    return Lease(*this, std::move(connection));
}

bool Database::Write(const WriteWork& work) {
    PendingWrite pending{&work};
    std::unique_lock lock(m_queueMutex);
    if (m_stopping || !m_writer) return false;
    m_queue.push_back(&pending);
    m_queued.notify_one();
    m_finished.wait(lock, [&] { return pending.done; });
    return pending.ok;
}

void Database::WriterLoop() {
    std::vector<PendingWrite*> batch;
    while (true) {
        {
            std::unique_lock lock(m_queueMutex);
            m_queued.wait(lock, [&] { return m_stopping || !m_queue.empty(); });
            if (m_queue.empty()) return;  // stopping, and nothing left to write
            batch.swap(m_queue);
        }
        Commit(batch);
        {
            std::lock_guard lock(m_queueMutex);
            for (PendingWrite* p : batch) p->done = true;
        }
        m_finished.notify_all();
        batch.clear();
    }
}

void Database::CheckpointLoop(Connection& connection) {
    std::unique_lock lock(m_queueMutex);
    while (!m_stopping) {
        m_stopCheckpoints.wait_for(lock, CHECKPOINT_INTERVAL, [&] { return m_stopping; });
        lock.unlock();
        // PASSIVE: copies what it can without waiting for readers or the writer.
        sqlite3_wal_checkpoint_v2(connection.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

void Database::Commit(const std::vector<PendingWrite*>& batch) {
    Connection& db = *m_writer;
    if (!db.Exec("BEGIN IMMEDIATE")) return;  // every unit stays not ok
    for (PendingWrite* p : batch) {
        // A savepoint per unit: a unit that fails takes back only its own changes.
        Statement(db, "SAVEPOINT unit").Step();
        bool ok = false;
        try {
            ok = (*p->work)(db);
        } catch (...) {
            ok = false;
        }
        if (!ok) Statement(db, "ROLLBACK TO unit").Step();
        Statement(db, "RELEASE unit").Step();
        p->ok = ok;
    }
    if (!db.Exec("COMMIT")) {
        db.Exec("ROLLBACK");
        for (PendingWrite* p : batch) p->ok = false;
    }
}

}  // namespace Nimbo
