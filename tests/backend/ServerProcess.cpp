/*
 * Runs the server binary as a child process for the tests and gives each one its storage. Start()
 * builds the command line, spawns the child and learns the port from its first output line; Stop()
 * signals the child and collects its exit status, and may be followed by another Start() on the
 * same data. RunServerOnce() is for runs expected to end by themselves. With PostgreSQL, every
 * ServerProcess gets a database of its own in one cluster that the whole test process shares,
 * created at the first Start() and dropped by the destructor.
 */
#include "tests/backend/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <libpq-fe.h>
#include <memory>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

// POSIX leaves the declaration of this variable to the program.
extern char** environ;

namespace NimboTest {
namespace {

// Also limits each wait for a process to end, in Stop() and RunServerOnce().
constexpr int START_TIMEOUT_MS = 10000;

// Follows the shell's convention, so a death by signal differs from the server's own statuses 0
// and 2: SIGKILL (9) gives 137.
int ExitStatus(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

// Waits for the child to end, up to `timeoutMs`; -1 when it is still running.
int WaitFor(pid_t pid, int timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (true) {
        int status = 0;
        // A successful wait also reaps the child, so its status can be had only once. Waiting
        // again for the same pid fails and gives -1.
        const pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == pid) return ExitStatus(status);
        if (r < 0) return -1;
        if (std::chrono::steady_clock::now() > deadline) return -1;
        ::usleep(5000);
    }
}

// fork + exec of the server binary; stdout to `outFd` (or /dev/null), stderr to `errPath`.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env, int outFd,
            const std::string& errPath) {
    std::vector<std::string> argvStore;
    argvStore.push_back(ServerBinary());
    argvStore.insert(argvStore.end(), args.begin(), args.end());
    // The pointers are taken only after argvStore is complete, since a later insertion could move
    // the strings.
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The given entries replace inherited ones of the same name (getenv takes the first match).
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        // The "=" is part of the name, so an entry for "PATH=" does not displace "PATHEXT=". The
        // rfind at position 0 below is a prefix test.
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& mine : env) replaced |= mine.rfind(name, 0) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    // Read before the fork, for the child to compare with. The argument and environment arrays are
    // also built by then, which leaves the child little more than system calls before execve.
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // A test process that dies (a crash, a ctest timeout) takes its server with it instead of leaving it
    // running. The signal goes when the forking thread ends, so servers are started from the test's thread.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    // If the parent died before prctl took effect, no signal would ever come. The child then has
    // another parent and ends at once.
    if (::getppid() != parent) ::_exit(127);
    const int devnull = ::open("/dev/null", O_RDWR);
    // Appending keeps the output of earlier runs when a server is restarted in the same folder.
    const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ::dup2(devnull, 0);
    ::dup2(outFd >= 0 ? outFd : devnull, 1);
    ::dup2(err >= 0 ? err : devnull, 2);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
}

}  // namespace

TempDir::TempDir() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/nimbo-test-XXXXXX";
    // mkdtemp replaces the X's in place, so it needs a writable string. On failure the path stays
    // empty and the destructor removes nothing.
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir() {
    if (m_path.empty()) return;
    std::error_code ec;
    // The overload with an error code does not throw for file errors, as a destructor must not.
    std::filesystem::remove_all(m_path, ec);
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    // An error here is not looked at; the file then fails to open and the stream reports it.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string ServerBinary() {
    if (const char* override = std::getenv("NIMBO_SERVER_BINARY"); override && *override) return override;
    return BONK_BINARY_DIR "/nimbo-server";
}

// Members are initialised in the order of their declaration, so secret must stay declared ahead of
// m_dataDir: it reads dataDir, which the second initialiser moves from.
ServerProcess::ServerProcess(std::string dataDir)
    : secret(dataDir + "/nimbo.db.key"), m_dataDir(std::move(dataDir)) {}

ServerProcess::~ServerProcess() {
    // The server goes first, so that it no longer uses the database when that is dropped.
    if (m_pid > 0) Stop(SIGKILL);
    if (m_ownsDatabase) DropPostgresDatabase(database);
}

bool ServerProcess::Start(const std::vector<std::string>& extraArgs, const std::vector<std::string>& env,
                          bool withSettingsFlag) {
    // Chosen once and kept, so a later Start() opens the same data; the restart test relies on
    // this.
    if (database.empty()) {
        database = UsingPostgres() ? NewPostgresDatabase() : m_dataDir + "/nimbo.db";
        m_ownsDatabase = UsingPostgres();
        if (database.empty()) return false;
    }
    std::vector<std::string> args = {"--port", "0", "--db", database, "--content", ContentDir()};
    if (UsingPostgres()) {
        args.push_back("--secret");
        args.push_back(secret);
    }
    if (withAdminToken) {
        args.push_back("--admin-token");
        args.push_back(ADMIN_TOKEN);
    }
    if (withSettingsFlag) {
        args.push_back("--settings");
        args.push_back(SettingsPath());
    }
    // Extra arguments come last so that a test can repeat a flag set above, such as --port.
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    int pipeFds[2];
    // Close-on-exec keeps these ends out of the child except for the copy that dup2 makes as its
    // stdout. A stray write end would keep the read below from seeing the end of output.
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    m_pid = Spawn(args, env, pipeFds[1], m_dataDir + "/server.log");
    ::close(pipeFds[1]);

    // The first line is "listening on 127.0.0.1:PORT".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeFds[0], POLLIN, 0};
        // Waiting at most 100 ms at a time lets the loop check its deadline even when the server
        // stays silent.
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(pipeFds[0], buf, sizeof(buf));
        // Zero means the child closed its output, normally by ending. It is seen at once because
        // the parent has closed its own write end.
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    const std::size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
        // Also reaps the child and resets m_pid, so a failed start leaves no process behind and
        // Start() can be called again.
        Stop(SIGKILL);
        return false;
    }
    m_port = std::atoi(line.c_str() + colon + 1);
    return m_port > 0;
}

int ServerProcess::Stop(int signal) {
    if (m_pid <= 0) return -1;
    ::kill(m_pid, signal);
    int status = WaitFor(m_pid, START_TIMEOUT_MS);
    // A server that ignores the signal for 10 seconds is killed. The result is then normally 137,
    // so a test that expects 0 fails instead of hanging.
    if (status < 0) {
        ::kill(m_pid, SIGKILL);
        status = WaitFor(m_pid, START_TIMEOUT_MS);
    }
    // Once reaped, the pid may be given to another process and must not be signalled again.
    m_pid = -1;
    return status;
}

std::string ServerProcess::BaseUrl(bool tls) const {
    return std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_port) + "/";
}

std::string ServerProcess::LastLog() const {
    std::ifstream in(m_dataDir + "/server.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// ---------------------------------------------------------------- PostgreSQL

namespace {

/// The test cluster of this process: the ctest fixture's, or one started here on first use.
class PgCluster {
public:
    static PgCluster& Instance() {
        // Built on first use, once even with several threads, and destroyed at the normal end of
        // the process, which stops a cluster started here.
        static PgCluster s_cluster;
        return s_cluster;
    }
    const std::string& Url() const { return m_url; }
    /// Why PostgreSQL cannot be used here at all (not installed); empty otherwise.
    const std::string& Missing() const { return m_missing; }
    /// Why the cluster did not start although PostgreSQL is installed (a test failure, not a skip).
    const std::string& Problem() const { return m_problem; }

private:
    PgCluster() {
        const char* shared = std::getenv("NIMBO_TEST_PG_DIR");
        if (shared && *shared && ReadUrl(shared)) return;
        // No cluster from outside (the test binary run by hand): start one for this process.
        m_own = std::make_unique<TempDir>();
        ::chmod(m_own->Path().c_str(), 0755);  // the cluster's owner must reach its folder
        const std::string command = Script() + " start " + m_own->Path() + " >" + m_own->Path() + "/start.log 2>&1";
        const int status = std::system(command.c_str());
        // The script's status 77 is kept apart from other failures: it fills m_missing, while the
        // rest fill m_problem with the script's log.
        if (WIFEXITED(status) && WEXITSTATUS(status) == 77) {
            m_missing = "PostgreSQL is not installed (no initdb in PATH or /usr/lib/postgresql/*/bin); "
                        "scripts/setup.sh installs it";
            return;
        }
        if (status != 0 || !ReadUrl(m_own->Path())) {
            std::ifstream in(m_own->Path() + "/start.log");
            std::stringstream log;
            log << in.rdbuf();
            m_problem = "the PostgreSQL test cluster did not start: " + log.str();
        }
    }
    ~PgCluster() {
        // A cluster from outside has no m_own and is left running. This body runs before the
        // members are destroyed, so the cluster stops before its folder is removed.
        if (m_own && !m_url.empty()) {
            const std::string command = Script() + " stop " + m_own->Path() + " >/dev/null 2>&1";
            std::system(command.c_str());
        }
    }
    static std::string Script() { return BONK_SOURCE_DIR "/scripts/pgtmp.sh"; }
    bool ReadUrl(const std::string& dir) {
        std::ifstream in(dir + "/url");
        // Sets m_url as a side effect. A missing or empty file leaves it empty, which counts as
        // failure.
        std::getline(in, m_url);
        return !m_url.empty();
    }

    std::unique_ptr<TempDir> m_own;
    std::string m_url;
    std::string m_missing;
    std::string m_problem;
};

// Runs one statement on the cluster's maintenance database; false (logged to stderr) on failure.
bool Maintain(const std::string& sql) {
    PGconn* conn = PQconnectdb(PgCluster::Instance().Url().c_str());
    bool ok = PQstatus(conn) == CONNECTION_OK;
    if (ok) {
        PGresult* result = PQexec(conn, sql.c_str());
        // This status is for statements that return no rows; a SELECT would be reported as a
        // failure.
        ok = PQresultStatus(result) == PGRES_COMMAND_OK;
        PQclear(result);
    }
    // The message belongs to the connection, so it is printed before PQfinish, which is also due
    // after a failed connect.
    if (!ok) std::fprintf(stderr, "postgres: %s: %s\n", sql.c_str(), PQerrorMessage(conn));
    PQfinish(conn);
    return ok;
}

// "postgresql:///postgres?..." -> the same URL naming database `name`.
std::string WithDatabase(const std::string& url, const std::string& name) {
    const std::size_t start = url.find("///") + 3;
    const std::size_t end = url.find('?', start);
    return url.substr(0, start) + name + (end == std::string::npos ? "" : url.substr(end));
}

}  // namespace

bool UsingPostgres() {
    const char* storage = std::getenv("NIMBO_TEST_STORAGE");
    const char* dir = std::getenv("NIMBO_TEST_PG_DIR");
    return (storage && std::string(storage) == "postgres") || (dir && *dir);
}

// Without PostgreSQL the cluster object is not touched, so asking does not start one.
std::string StorageUnavailable() { return UsingPostgres() ? PgCluster::Instance().Missing() : std::string(); }

std::string NewPostgresDatabase() {
    if (!StorageUnavailable().empty()) return {};
    if (const std::string& problem = PgCluster::Instance().Problem(); !problem.empty()) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return {};
    }
    static std::atomic<int> s_counter{0};
    // For example "nimbo_4321_1": the pid separates test processes sharing a cluster, the counter
    // the databases within one. Such names need no quoting in SQL.
    const std::string name = "nimbo_" + std::to_string(::getpid()) + "_" + std::to_string(++s_counter);
    if (!Maintain("CREATE DATABASE " + name)) return {};
    return WithDatabase(PgCluster::Instance().Url(), name);
}

void DropPostgresDatabase(const std::string& url) {
    const std::size_t start = url.find("///") + 3;
    // Takes back out the name that WithDatabase() put in. Without a "?" the count is larger than
    // the rest of the string, and substr stops at its end.
    const std::string name = url.substr(start, url.find('?', start) - start);
    // FORCE ends sessions still connected, which would otherwise make the drop fail.
    Maintain("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
}

int RunServerOnce(const std::vector<std::string>& args, std::string& stderrText) {
    TempDir dir;
    const std::string errPath = dir.Path() + "/stderr";
    const pid_t pid = Spawn(args, {}, -1, errPath);
    // A server that keeps running despite bad arguments is killed after the timeout, so the caller
    // sees a wrong status rather than a hang.
    int status = WaitFor(pid, START_TIMEOUT_MS);
    if (status < 0) {
        ::kill(pid, SIGKILL);
        status = WaitFor(pid, START_TIMEOUT_MS);
    }
    // Read after the wait, when the child has finished writing, and before dir removes the file on
    // return.
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    stderrText = text.str();
    return status;
}

}  // namespace NimboTest
