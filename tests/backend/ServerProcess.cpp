#include "tests/backend/ServerProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

extern char** environ;

namespace NimboTest {
namespace {

constexpr int START_TIMEOUT_MS = 10000;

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
    std::vector<char*> argv;
    for (auto& a : argvStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    // The given entries replace inherited ones of the same name (getenv takes the first match).
    std::vector<std::string> envStore;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('=') + 1);
        bool replaced = false;
        for (const std::string& mine : env) replaced |= mine.rfind(name, 0) == 0;
        if (!replaced) envStore.push_back(entry);
    }
    envStore.insert(envStore.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (auto& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    // A test process that dies (a crash, a ctest timeout) takes its server with it instead of leaving it
    // running. The signal goes when the forking thread ends, so servers are started from the test's thread.
    ::prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (::getppid() != parent) ::_exit(127);
    const int devnull = ::open("/dev/null", O_RDWR);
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
    if (::mkdtemp(pattern.data())) m_path = pattern;
}

TempDir::~TempDir() {
    if (m_path.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

std::string ServerBinary() {
    if (const char* override = std::getenv("NIMBO_SERVER_BINARY"); override && *override) return override;
    return BONK_BINARY_DIR "/nimbo-server";
}

ServerProcess::ServerProcess(std::string dataDir) : m_dataDir(std::move(dataDir)) {}

ServerProcess::~ServerProcess() {
    if (m_pid > 0) Stop(SIGKILL);
}

bool ServerProcess::Start(const std::vector<std::string>& extraArgs, const std::vector<std::string>& env,
                          bool withSettingsFlag) {
    std::vector<std::string> args = {"--port", "0", "--db", m_dataDir + "/nimbo.db", "--content", ContentDir()};
    if (withAdminToken) {
        args.push_back("--admin-token");
        args.push_back(ADMIN_TOKEN);
    }
    if (withSettingsFlag) {
        args.push_back("--settings");
        args.push_back(SettingsPath());
    }
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    m_pid = Spawn(args, env, pipeFds[1], m_dataDir + "/server.log");
    ::close(pipeFds[1]);

    // The first line is "listening on 127.0.0.1:PORT".
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(START_TIMEOUT_MS);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{pipeFds[0], POLLIN, 0};
        if (::poll(&p, 1, 100) <= 0) continue;
        char buf[256];
        const ssize_t n = ::read(pipeFds[0], buf, sizeof(buf));
        if (n <= 0) break;
        line.append(buf, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    const std::size_t colon = line.rfind(':');
    if (line.rfind("listening on ", 0) != 0 || colon == std::string::npos) {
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
    if (status < 0) {
        ::kill(m_pid, SIGKILL);
        status = WaitFor(m_pid, START_TIMEOUT_MS);
    }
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

int RunServerOnce(const std::vector<std::string>& args, std::string& stderrText) {
    TempDir dir;
    const std::string errPath = dir.Path() + "/stderr";
    const pid_t pid = Spawn(args, {}, -1, errPath);
    int status = WaitFor(pid, START_TIMEOUT_MS);
    if (status < 0) {
        ::kill(pid, SIGKILL);
        status = WaitFor(pid, START_TIMEOUT_MS);
    }
    std::ifstream in(errPath);
    std::stringstream text;
    text << in.rdbuf();
    stderrText = text.str();
    return status;
}

}  // namespace NimboTest
