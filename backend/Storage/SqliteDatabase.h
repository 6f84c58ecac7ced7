#pragma once
// The SQLite storage: one file in WAL mode, its schema brought up to date by the migrations (PRAGMA
// user_version), a pool of reading connections shared by the request threads.
//
// All writing goes through one writer thread with its own connection, which runs the writes queued by the
// request threads together in one transaction (group commit, at most MAX_UNITS_PER_COMMIT units): SQLite
// never makes a writer wait in its busy handler, and a burst of small writes costs one commit.
//
// Durability: a commit holding a Durability::Full unit (player records, consent) runs with synchronous=FULL,
// so it is on the disk before any of its callers is answered; other commits run with synchronous=NORMAL
// (they survive a crash of the process; a power loss may take the last ones).
//
// The write-ahead log stays bounded: a checkpointer thread folds it into the database file twice a second
// without waiting for anyone (PASSIVE), and between commits the writer finishes the checkpoint and starts
// the log again from its beginning (checkpoint RESTART) whenever it has grown past WAL_RESTART_BYTES, or
// empties it (TRUNCATE) once the writer has been idle for a second. The log therefore stays below
// WAL_RESTART_BYTES plus one group commit's pages (at most MAX_UNITS_PER_COMMIT writes); journal_size_limit
// cuts the file back to WAL_RESTART_BYTES at a restart. Restarting rather than truncating under load keeps
// the file's blocks allocated, and the threshold is large enough that the writer pauses for a checkpoint a
// few times a minute rather than every second.
//
// Ownership: owns its connections, the writer thread and the checkpointer thread.
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backend/Storage/Database.h"

namespace Nimbo {

class SqliteConnection;

/// A SQLite database file.
class SqliteDatabase final : public Database {
public:
    /// The log size past which the writer restarts it, bytes.
    static constexpr int64_t WAL_RESTART_BYTES = 64 << 20;
    /// The most units one commit takes.
    static constexpr std::size_t MAX_UNITS_PER_COMMIT = 64;

    /// Opens (creating when absent, mode 0600) the file and runs the pending migrations.
    static std::unique_ptr<SqliteDatabase> Open(const std::string& path, std::string& error);
    ~SqliteDatabase() override;

    /// Copies the database at `path` into a new file `out` through SQLite's online backup, while servers
    /// keep using it: a consistent snapshot, written beside `out` and renamed over it once complete and on
    /// disk. False, with `error`, on failure (nothing is left at `out` then).
    static bool Backup(const std::string& path, const std::string& out, std::string& error);

    Lease Read() override;
    bool Write(const WriteWork& work, Durability durability) override;
    bool Healthy() override;
    std::size_t WriteQueueDepth() const override { return m_depth.load(); }
    int64_t WalBytes() const override;
    SqlDialect Dialect() const override { return SqlDialect::Sqlite; }

private:
    /// A queued unit of writing and its outcome (lives on the waiting caller's stack).
    struct PendingWrite {
        const WriteWork* work;
        Durability durability;
        bool done = false;
        bool ok = false;
    };

    explicit SqliteDatabase(std::string path);
    void Return(std::unique_ptr<Connection> connection) override;
    bool Migrate(SqliteConnection& connection, std::string& error);
    void WriterLoop();
    void CheckpointLoop(SqliteConnection& connection);
    void Commit(const std::vector<PendingWrite*>& batch);
    /// Checkpoints the whole log; `mode` SQLITE_CHECKPOINT_RESTART or SQLITE_CHECKPOINT_TRUNCATE.
    void CheckpointAll(int mode);

    std::string m_path;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<Connection>> m_idle;

    std::unique_ptr<SqliteConnection> m_writer;  // used by the writer thread only
    bool m_writerFull = false;                   // the writer connection's synchronous setting is FULL
    std::mutex m_queueMutex;                     // guards m_queue, m_stopping and every PendingWrite's flags
    std::condition_variable m_queued;            // the writer waits for work
    std::condition_variable m_finished;          // callers wait for their commit
    std::condition_variable m_stopCheckpoints;
    std::vector<PendingWrite*> m_queue;
    std::atomic<std::size_t> m_depth{0};
    bool m_stopping = false;
    std::thread m_writerThread;
    std::thread m_checkpointThread;
};

}  // namespace Nimbo
