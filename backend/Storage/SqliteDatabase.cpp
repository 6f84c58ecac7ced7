#include "backend/Storage/SqliteDatabase.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <unordered_map>

#include "backend/Storage/Migrations.h"
#include "core/Debugger.h"

namespace Nimbo {
namespace {

using ZDCore::Debugger;
using ZDCore::Subsystem;

// Milliseconds a connection waits on a lock held by another connection before giving up: a reader waits
// this long for a log truncation, a second program on the same file for the writer.
constexpr int BUSY_TIMEOUT_MS = 5000;
// How often the checkpointer folds the write-ahead log back into the database file.
constexpr auto CHECKPOINT_INTERVAL = std::chrono::milliseconds(500);
// How long the writer waits for work before it truncates the log.
constexpr auto IDLE_TRUNCATE_AFTER = std::chrono::seconds(1);

void LogError(const std::string& what) { Debugger::Error("database: " + what, Subsystem::Server); }

}  // namespace

/// One prepared SQLite statement.
class SqliteCursor final : public Cursor {
public:
    explicit SqliteCursor(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~SqliteCursor() override { sqlite3_finalize(m_stmt); }

    void BindText(int index, std::string_view text) override {
        sqlite3_bind_text(m_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
    void BindInt(int index, int64_t value) override { sqlite3_bind_int64(m_stmt, index, value); }
    void BindNull(int index) override { sqlite3_bind_null(m_stmt, index); }
    bool Step() override {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        sqlite3* db = sqlite3_db_handle(m_stmt);
        m_failed = true;
        const int code = sqlite3_extended_errcode(db);
        m_constraint = code == SQLITE_CONSTRAINT_PRIMARYKEY || code == SQLITE_CONSTRAINT_UNIQUE;
        if (!m_constraint) LogError(sqlite3_errmsg(db));
        return false;
    }
    bool Failed() const override { return m_failed; }
    bool ConstraintFailed() const override { return m_constraint; }
    std::string Text(int column) const override {
        const unsigned char* text = sqlite3_column_text(m_stmt, column);
        if (!text) return {};
        return std::string(reinterpret_cast<const char*>(text),
                           static_cast<std::size_t>(sqlite3_column_bytes(m_stmt, column)));
    }
    int64_t Int(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    bool IsNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    int Changes() const override { return sqlite3_changes(sqlite3_db_handle(m_stmt)); }
    void Reset() override {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
        m_failed = m_constraint = false;
    }

private:
    sqlite3_stmt* m_stmt;
    bool m_failed = false;
    bool m_constraint = false;
};

/// One open SQLite connection.
class SqliteConnection final : public Connection {
public:
    static std::unique_ptr<SqliteConnection> Open(const std::string& path, int flags, std::string& error) {
        sqlite3* db = nullptr;
        if (sqlite3_open_v2(path.c_str(), &db, flags | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
            error = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            return nullptr;
        }
        sqlite3_busy_timeout(db, BUSY_TIMEOUT_MS);
        return std::unique_ptr<SqliteConnection>(new SqliteConnection(db));
    }
    /// A connection of the server: WAL mode, foreign keys on, the log's size limit.
    static std::unique_ptr<SqliteConnection> OpenForServer(const std::string& path, std::string& error) {
        auto connection = Open(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
        if (!connection) return nullptr;
        // WAL: readers never block the writer. NORMAL: a commit survives a crash of this process; the writer
        // switches to FULL for the commits that must survive a power loss. Foreign keys keep consents tied to
        // existing players.
        static const std::string limit =
            "PRAGMA journal_size_limit=" + std::to_string(SqliteDatabase::WAL_RESTART_BYTES);
        if (!connection->Exec("PRAGMA journal_mode=WAL") || !connection->Exec("PRAGMA synchronous=NORMAL") ||
            !connection->Exec("PRAGMA foreign_keys=ON") || !connection->Exec(limit.c_str())) {
            error = connection->LastError();
            return nullptr;
        }
        return connection;
    }
    ~SqliteConnection() override {
        m_cursors.clear();
        sqlite3_close(m_db);
    }

    Cursor* Prepare(const char* sql) override {
        auto it = m_cursors.find(sql);
        if (it != m_cursors.end()) return it->second.get();
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v3(m_db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
            LogError(std::string("cannot prepare statement: ") + sqlite3_errmsg(m_db));
            sqlite3_finalize(stmt);
            return nullptr;
        }
        return m_cursors.emplace(sql, std::make_unique<SqliteCursor>(stmt)).first->second.get();
    }
    bool Exec(const char* sql) override {
        char* message = nullptr;
        if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
            LogError(message ? message : "error");
            sqlite3_free(message);
            return false;
        }
        return true;
    }
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }
    std::string LastError() const override { return sqlite3_errmsg(m_db); }
    sqlite3* Handle() const { return m_db; }

private:
    explicit SqliteConnection(sqlite3* db) : m_db(db) {}
    sqlite3* m_db;
    std::unordered_map<const char*, std::unique_ptr<SqliteCursor>> m_cursors;
};

// ---------------------------------------------------------------- SqliteDatabase

SqliteDatabase::SqliteDatabase(std::string path) : m_path(std::move(path)) {}

std::unique_ptr<SqliteDatabase> SqliteDatabase::Open(const std::string& path, std::string& error) {
    // The file holds players' device details: readable by this user only. SQLite gives its -wal and -shm
    // files the same mode.
    if (const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(path));
    database->m_writer = SqliteConnection::OpenForServer(path, error);
    if (!database->m_writer) return nullptr;
    if (!database->Migrate(*database->m_writer, error)) return nullptr;
    // The writer never checkpoints by itself inside a commit (a checkpoint copies pages and syncs the file,
    // which would stall every queued write); see the class comment for when it does. Its page cache is large
    // because it touches every table's newest pages on every commit.
    if (!database->m_writer->Exec("PRAGMA wal_autocheckpoint=0") ||
        !database->m_writer->Exec("PRAGMA cache_size=-65536")) {
        error = database->m_writer->LastError();
        return nullptr;
    }
    auto checkpointer = SqliteConnection::OpenForServer(path, error);
    if (!checkpointer) return nullptr;
    database->m_writerThread = std::thread([db = database.get()] { db->WriterLoop(); });
    database->m_checkpointThread =
        std::thread([db = database.get(), c = std::move(checkpointer)]() mutable { db->CheckpointLoop(*c); });
    return database;
}

SqliteDatabase::~SqliteDatabase() {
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

bool SqliteDatabase::Migrate(SqliteConnection& connection, std::string& error) {
    int version = 0;
    {
        Statement query(connection, "PRAGMA user_version");
        if (!query.Step()) {
            error = "cannot read the schema version: " + connection.LastError();
            return false;
        }
        version = static_cast<int>(query.Int(0));
    }
    const int target = Migrations::Count();
    if (version > target) {
        error = "the database was written by a newer nimbo-server (schema " + std::to_string(version) +
                ", this build knows " + std::to_string(target) + ")";
        return false;
    }
    for (int v = version; v < target; ++v) {
        // Each step and its version number commit together, so an interrupted upgrade resumes cleanly.
        const std::string setVersion = "PRAGMA user_version = " + std::to_string(v + 1);
        if (!connection.Exec("BEGIN IMMEDIATE")) {
            error = connection.LastError();
            return false;
        }
        if (!connection.Exec(Migrations::Step(v, SqlDialect::Sqlite)) || !connection.Exec(setVersion.c_str()) ||
            !connection.Exec("COMMIT")) {
            error = "schema migration " + std::to_string(v + 1) + " failed: " + connection.LastError();
            connection.Exec("ROLLBACK");
            return false;
        }
    }
    return true;
}

void SqliteDatabase::Return(std::unique_ptr<Connection> connection) {
    if (!connection) return;
    std::lock_guard lock(m_poolMutex);
    m_idle.push_back(std::move(connection));
}

Database::Lease SqliteDatabase::Read() {
    {
        std::lock_guard lock(m_poolMutex);
        if (!m_idle.empty()) {
            auto connection = std::move(m_idle.back());
            m_idle.pop_back();
            return MakeLease(std::move(connection));
        }
    }
    std::string error;
    std::unique_ptr<Connection> connection = SqliteConnection::OpenForServer(m_path, error);
    if (!connection) LogError("cannot open a connection: " + error);
    return MakeLease(std::move(connection));
}

bool SqliteDatabase::Write(const WriteWork& work, Durability durability) {
    PendingWrite pending{&work, durability};
    std::unique_lock lock(m_queueMutex);
    if (m_stopping || !m_writer) return false;
    m_queue.push_back(&pending);
    ++m_depth;
    m_queued.notify_one();
    m_finished.wait(lock, [&] { return pending.done; });
    return pending.ok;
}

bool SqliteDatabase::Healthy() {
    auto db = Read();
    if (!db) return false;
    Statement query(*db, "SELECT 1");
    return query.Step() && query.Int(0) == 1;
}

int64_t SqliteDatabase::WalBytes() const {
    struct stat st {};
    if (::stat((m_path + "-wal").c_str(), &st) != 0) return 0;
    return static_cast<int64_t>(st.st_size);
}

void SqliteDatabase::WriterLoop() {
    std::vector<PendingWrite*> batch;
    while (true) {
        bool idle = false;
        {
            std::unique_lock lock(m_queueMutex);
            idle = !m_queued.wait_for(lock, IDLE_TRUNCATE_AFTER, [&] { return m_stopping || !m_queue.empty(); });
            if (!idle) {
                if (m_queue.empty()) return;  // stopping, and nothing left to write
                const std::size_t take = std::min(m_queue.size(), MAX_UNITS_PER_COMMIT);
                batch.assign(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(take));
                m_queue.erase(m_queue.begin(), m_queue.begin() + static_cast<std::ptrdiff_t>(take));
            }
        }
        if (idle) {
            if (WalBytes() > 0) CheckpointAll(SQLITE_CHECKPOINT_TRUNCATE);
            continue;
        }
        Commit(batch);
        {
            std::lock_guard lock(m_queueMutex);
            for (PendingWrite* p : batch) p->done = true;
        }
        m_depth -= batch.size();
        m_finished.notify_all();
        batch.clear();
        if (WalBytes() > WAL_RESTART_BYTES) CheckpointAll(SQLITE_CHECKPOINT_RESTART);
    }
}

void SqliteDatabase::CheckpointAll(int mode) {
    // Waits (busy handler) for the readers still on older pages and copies the rest of the log; the next
    // commit then writes the log from its start (RESTART), or the log is emptied (TRUNCATE).
    int logFrames = 0, copied = 0;
    const int rc = sqlite3_wal_checkpoint_v2(m_writer->Handle(), nullptr, mode, &logFrames, &copied);
    if (rc != SQLITE_OK && rc != SQLITE_BUSY) LogError(std::string("checkpoint: ") + m_writer->LastError());
}

void SqliteDatabase::CheckpointLoop(SqliteConnection& connection) {
    std::unique_lock lock(m_queueMutex);
    while (!m_stopping) {
        m_stopCheckpoints.wait_for(lock, CHECKPOINT_INTERVAL, [&] { return m_stopping; });
        lock.unlock();
        // PASSIVE: copies what it can without waiting for readers or the writer.
        sqlite3_wal_checkpoint_v2(connection.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

void SqliteDatabase::Commit(const std::vector<PendingWrite*>& batch) {
    SqliteConnection& db = *m_writer;
    bool full = false;
    for (const PendingWrite* p : batch) full |= p->durability == Durability::Full;
    if (full != m_writerFull) {
        // Outside a transaction, so the setting applies to the commit below.
        if (db.Exec(full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL")) m_writerFull = full;
    }
    if (full && !m_writerFull) return;  // cannot promise the durability: every unit stays not ok
    if (!db.Exec("BEGIN IMMEDIATE")) return;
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
        return;
    }
    int64_t committed = 0;
    for (const PendingWrite* p : batch) committed += p->ok ? 1 : 0;
    NoteCommitted(committed);
}

bool SqliteDatabase::Backup(const std::string& path, const std::string& out, std::string& error) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) {
        error = "no database at " + path;
        return false;
    }
    auto source = SqliteConnection::Open(path, SQLITE_OPEN_READONLY, error);
    if (!source) return false;
    const std::string partial = out + ".partial";
    std::remove(partial.c_str());
    if (const int fd = ::open(partial.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600); fd >= 0) ::close(fd);
    auto target = SqliteConnection::Open(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, error);
    if (!target) return false;
    // One step copies every page under one read transaction: in WAL mode the servers keep writing meanwhile,
    // and the copy is the database as of the step's start.
    sqlite3_backup* backup = sqlite3_backup_init(target->Handle(), "main", source->Handle(), "main");
    int rc = SQLITE_ERROR;
    if (backup) {
        do {
            rc = sqlite3_backup_step(backup, -1);
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) sqlite3_sleep(50);
        } while (rc == SQLITE_BUSY || rc == SQLITE_LOCKED);
        sqlite3_backup_finish(backup);
    }
    // The copy is a plain (rollback journal) file, complete in itself: no -wal file to carry along.
    const bool copied = rc == SQLITE_DONE && target->Exec("PRAGMA journal_mode=DELETE");
    if (!copied) error = "backup failed: " + target->LastError();
    target.reset();
    source.reset();
    bool synced = false;
    if (copied) {
        if (const int fd = ::open(partial.c_str(), O_RDONLY | O_CLOEXEC); fd >= 0) {
            synced = ::fsync(fd) == 0;
            ::close(fd);
        }
        if (!synced) error = "cannot sync " + partial;
    }
    if (!copied || !synced || std::rename(partial.c_str(), out.c_str()) != 0) {
        if (copied && synced) error = "cannot move the copy to " + out;
        std::remove(partial.c_str());
        return false;
    }
    return true;
}

}  // namespace Nimbo
