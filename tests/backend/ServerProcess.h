#pragma once
// Test fixture pieces: a temporary folder, and the real nimbo-server binary started as a child process on a
// free loopback port (--port 0; the port is read from its first line of output) with its database, settings
// document and content folder inside the temporary folder.
#include <string>
#include <sys/types.h>
#include <vector>

namespace NimboTest {

/// A fresh folder under $TMPDIR (or /tmp), removed with everything in it when destroyed.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

/// Writes a file (creating its folder); false on failure.
bool WriteFile(const std::string& path, const std::string& text);

/// The nimbo-server binary of this build (NIMBO_SERVER_BINARY overrides it).
std::string ServerBinary();

/// One nimbo-server child process. Owns the process: the destructor kills it if it still runs.
class ServerProcess {
public:
    /// The admin token the fixture passes.
    static constexpr const char* ADMIN_TOKEN = "test-admin-token";

    /// The server's files live in `dataDir`: nimbo.db, settings.json, content/, server.log (its stderr).
    explicit ServerProcess(std::string dataDir);
    ~ServerProcess();

    /// Pass --admin-token at the next Start.
    bool withAdminToken = true;
    /// The --db value: set at the first Start (a file in the data folder, or a fresh PostgreSQL database
    /// when the suites run on PostgreSQL) unless given; another server sharing the database copies it.
    std::string database;
    /// The --secret file (passed on PostgreSQL; on SQLite the server's default, beside the file).
    std::string secret;

    /// Starts the server with --port 0, the fixture's paths, --admin-token and `extraArgs` (which may
    /// repeat a flag to override it). `env` entries ("NAME=value") are added to its environment.
    /// False when it did not print its listening line within 10 s (then LastLog() says why).
    bool Start(const std::vector<std::string>& extraArgs = {}, const std::vector<std::string>& env = {},
               bool withSettingsFlag = true);
    /// Sends `signal` and waits for the exit; returns the exit status (128 + signal when killed).
    int Stop(int signal = 15);
    /// True while the child runs.
    bool Running() const { return m_pid > 0; }

    int Port() const { return m_port; }
    /// The child's process id (-1 when not running).
    pid_t Pid() const { return m_pid; }
    /// "http://127.0.0.1:PORT/" (https when `tls`).
    std::string BaseUrl(bool tls = false) const;
    const std::string& DataDir() const { return m_dataDir; }
    std::string SettingsPath() const { return m_dataDir + "/settings.json"; }
    std::string ContentDir() const { return m_dataDir + "/content"; }
    /// The server's stderr so far.
    std::string LastLog() const;

private:
    std::string m_dataDir;
    bool m_ownsDatabase = false;  // the PostgreSQL database was made for this process and is dropped with it
    pid_t m_pid = -1;
    int m_port = 0;
};

/// True when the suites run against PostgreSQL (NIMBO_TEST_STORAGE=postgres, or NIMBO_TEST_PG_DIR set by
/// the ctest run) rather than SQLite files.
bool UsingPostgres();
/// Empty when the chosen storage can be used; otherwise why not (the suites skip with this text).
/// PostgreSQL: the cluster of NIMBO_TEST_PG_DIR (started by the ctest fixture), or else one throwaway
/// cluster started for this process on first use and stopped when it exits.
std::string StorageUnavailable();
/// A fresh, empty database on the test cluster, as a URL; empty when PostgreSQL is unavailable.
std::string NewPostgresDatabase();
/// Drops a database NewPostgresDatabase made (its servers must have stopped).
void DropPostgresDatabase(const std::string& url);

/// Runs the binary with `args` to its end (10 s at most); returns the exit status and its stderr.
int RunServerOnce(const std::vector<std::string>& args, std::string& stderrText);

}  // namespace NimboTest
