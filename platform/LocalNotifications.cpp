/*
 * Records scheduled notifications and, where the desktop allows, starts one helper process for
 * each. Schedule adds a record holding the helper's process id, and CancelAll uses that id to stop
 * and reap the helper. The records, the id counter and the display setting share one process-wide
 * state. Records stay after cancelling or firing, until Reset clears them.
 */
#include "platform/LocalNotifications.h"

#include <cstdlib>
#include <ctime>
#include <string_view>

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Log.h"

extern char** environ;

namespace Platform {
namespace {

struct Record {
    ScheduledNotification info;
    // Reset to -1 once the child is reaped, because the system may then give the same number to
    // another process.
    pid_t helper = -1;  // desktop helper still to be reaped
};

struct State {
    std::vector<Record> records;
    int nextId = 1;
    int cancelAllCount = 0;
    // Empty means the display and notify-send are checked anew for each notification.
    std::optional<bool> showOnDesktop;
};

State& TheState() {
    static State state;
    return state;
}

void Log(const std::string& text) { Engine::Log::Write(Engine::LogSeverity::Message, "Platform", text); }

// Full path of notify-send on PATH, or "".
std::string NotifySendPath() {
    const char* env = std::getenv("PATH");
    // A fixed list stands in when PATH is unset. Empty entries are skipped below, so "/a::/b"
    // tries just /a and /b.
    std::string_view dirs = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (!dirs.empty()) {
        auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        dirs = colon == std::string_view::npos ? std::string_view{} : dirs.substr(colon + 1);
        if (dir.empty()) continue;
        std::string candidate = dir + "/notify-send";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

bool ShowOnDesktop() {
    const State& s = TheState();
    if (s.showOnDesktop) return *s.showOnDesktop;
    return Engine::Application::HasDisplay() && !NotifySendPath().empty();
}

// A detached helper that sleeps `seconds`, then execs notify-send. Everything the child needs is prepared
// before fork: after it, only async-signal-safe calls (setsid, nanosleep, execve, _exit) run.
pid_t StartHelper(int64_t seconds, const std::string& title, const std::string& body) {
    const std::string program = NotifySendPath();
    if (program.empty()) return -1;
    std::string appName = "--app-name=Bonkaroo";
    // The "--" ends option parsing, so a title that starts with a dash is still taken as text.
    char* argv[] = {const_cast<char*>(program.c_str()), appName.data(), const_cast<char*>("--"),
                    const_cast<char*>(title.c_str()), const_cast<char*>(body.c_str()), nullptr};
    struct timespec wait {};
    wait.tv_sec = static_cast<time_t>(seconds);
    pid_t pid = ::fork();
    // The child gets its own session, which detaches it from the game's terminal and process
    // group.
    if (pid == 0) {
        ::setsid();
        // A signal can cut the sleep short; nanosleep then stores the time left in wait, and the
        // loop sleeps for that remainder.
        while (::nanosleep(&wait, &wait) != 0) {
        }
        ::execve(program.c_str(), argv, environ);
        ::_exit(127);
    }
    // This is the child's id in the parent, or -1 when fork failed.
    return pid;
}

// Reaps helpers that have finished (their notification was shown).
void ReapFinished(State& s) {
    for (Record& r : s.records) {
        // With WNOHANG, waitpid answers 0 at once for a helper that is still running, so the game
        // never blocks here.
        if (r.helper > 0 && ::waitpid(r.helper, nullptr, WNOHANG) == r.helper) r.helper = -1;
    }
}

}  // namespace

int LocalNotifications::Schedule(int64_t delaySeconds, const std::string& title, const std::string& body) {
    State& s = TheState();
    // Finished helpers are collected on each new call, so they do not pile up as zombie processes
    // while the game schedules more.
    ReapFinished(s);
    Record r;
    r.info.id = s.nextId++;
    r.info.delaySeconds = delaySeconds < 0 ? 0 : delaySeconds;
    r.info.scheduledAtMs = Engine::Clock::NowMs();
    r.info.title = title;
    r.info.body = body;
    if (ShowOnDesktop()) {
        r.helper = StartHelper(r.info.delaySeconds, title, body);
        // If no helper could be started, the notification is still recorded and gets its id, with
        // onDesktop false.
        r.info.onDesktop = r.helper > 0;
    }
    Log("notification " + std::to_string(r.info.id) + " scheduled in " + std::to_string(r.info.delaySeconds) +
        " s: " + title);
    s.records.push_back(std::move(r));
    return s.records.back().info.id;
}

void LocalNotifications::CancelAll() {
    State& s = TheState();
    ++s.cancelAllCount;
    const int64_t now = Engine::Clock::NowMs();
    for (Record& r : s.records) {
        // The delay is in seconds and the clock in milliseconds. Scheduled at 10000 with a delay
        // of 5, a notification is due from 15000: a cancel at 14999 marks it, one at 15000 does
        // not.
        bool due = now >= r.info.scheduledAtMs + r.info.delaySeconds * 1000;
        if (!r.info.cancelled && !due) r.info.cancelled = true;
        if (r.helper > 0) {
            // A helper that has not fired yet is still asleep; one that fired has nothing left to stop.
            if (::waitpid(r.helper, nullptr, WNOHANG) == 0) {
                ::kill(r.helper, SIGTERM);
                ::waitpid(r.helper, nullptr, 0);
            }
            // The child has been reaped on either path, so a later CancelAll must not signal or
            // wait for this id again.
            r.helper = -1;
        }
    }
}

std::vector<ScheduledNotification> LocalNotifications::Scheduled() {
    std::vector<ScheduledNotification> out;
    for (const Record& r : TheState().records) out.push_back(r.info);
    return out;
}

std::vector<ScheduledNotification> LocalNotifications::Pending() {
    std::vector<ScheduledNotification> out;
    // Only the cancelled mark is tested, so a notification whose time has passed is still listed.
    for (const Record& r : TheState().records)
        if (!r.info.cancelled) out.push_back(r.info);
    return out;
}

int LocalNotifications::CancelAllCount() { return TheState().cancelAllCount; }

void LocalNotifications::SetShowOnDesktop(std::optional<bool> show) { TheState().showOnDesktop = show; }

void LocalNotifications::Reset() {
    // Must come first, since replacing the state drops the process ids needed to stop the helpers.
    // The display setting is carried over, while ids start again at 1.
    CancelAll();
    std::optional<bool> show = TheState().showOnDesktop;
    TheState() = State{};
    TheState().showOnDesktop = show;
}

}  // namespace Platform
