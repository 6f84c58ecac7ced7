#pragma once
// The bonkaroo binary as a child process: run it with arguments, optionally send SIGTERM (or another
// signal, SIGKILL for a crash) after a while, collect stdout, stderr and the exit code. A run is killed
// after 30 s.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

namespace BonkTest {

/// The game binary of this build.
inline const std::string kBinary = std::string(BONK_BINARY_DIR) + "/bonkaroo";

/// What a run left: exit code (128 + signal when killed), stdout and stderr.
struct GameRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

/// True when the dynamic loader's report of a run (LD_DEBUG=files on stderr) says it initialised a library
/// whose file name starts with `library` ("libcurl"): it names every library whose initialisation it runs; a
/// mere look-up of one already loaded runs none.
inline bool LibraryInitialised(const std::string& report, const std::string& library) {
    for (size_t at = report.find("calling init: "); at != std::string::npos; at = report.find("calling init: ", at + 1)) {
        const size_t end = report.find('\n', at);
        if (report.substr(at, end - at).find("/" + library) != std::string::npos) return true;
    }
    return false;
}

/// Runs the game with `args` and the extra environment `env` ("NAME=value"); when `termAfterMs` ≥ 0 sends
/// `signalToSend` that long after the start, or, with `termAfterText`, that long after the text first
/// appeared on stdout or stderr (so a slow start on a busy machine is not cut short). Kills it after 30 s.
inline GameRun RunGame(const std::vector<std::string>& args, int termAfterMs = -1, int signalToSend = SIGTERM,
                       const std::vector<std::string>& env = {}, const std::string& termAfterText = {}) {
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        for (const std::string& entry : env) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> argv{const_cast<char*>(kBinary.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(kBinary.c_str(), argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    GameRun run;
    const auto start = std::chrono::steady_clock::now();
    auto termFrom = start;
    bool textSeen = termAfterText.empty();
    bool termSent = false;
    std::vector<pollfd> fds{{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    int open = 2;
    while (open > 0) {
        const auto now = std::chrono::steady_clock::now();
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count();
        if (!textSeen && (run.out.find(termAfterText) != std::string::npos ||
                          run.err.find(termAfterText) != std::string::npos)) {
            textSeen = true;
            termFrom = now;
        }
        const auto sinceFrom = std::chrono::duration_cast<std::chrono::milliseconds>(now - termFrom).count();
        if (termAfterMs >= 0 && textSeen && !termSent && sinceFrom >= termAfterMs) {
            kill(pid, signalToSend);
            termSent = true;
        }
        if (elapsed > 30000) kill(pid, SIGKILL);
        if (poll(fds.data(), fds.size(), 50) <= 0) continue;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
            char buf[4096];
            const ssize_t n = read(fds[i].fd, buf, sizeof buf);
            if (n <= 0) {
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            } else {
                (i == 0 ? run.out : run.err).append(buf, size_t(n));
            }
        }
    }
    int status = 0;
    waitpid(pid, &status, 0);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return run;
}


}  // namespace BonkTest
