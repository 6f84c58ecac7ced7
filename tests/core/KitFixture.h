#pragma once
// The kit tests' fixture: a temporary data folder with the preferences store pointed at it, the fake wall
// clock, internet reachable, logging off. ReloadPreferences() discards the in-memory preferences and reads
// the file again, as a new process would; RunInChildProcess() really is a new process (fork).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "engine/Application.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "tests/engine/TempFolder.h"

namespace BonkTest {

/// Base fixture for kit tests that touch saved state.
class KitFixture : public ::testing::Test {
protected:
    /// The fake clock's start: 2023-11-14 22:13:20 UTC.
    static constexpr int64_t START_MS = 1700000000000;

    void SetUp() override {
        Engine::Application::SetPersistentDataPath(m_dir);
        Engine::Application::SetInternetReachable(true);
        Engine::Preferences::ResetForTests(m_dir);
        Engine::Clock::SetFakeMs(START_MS);
    }
    void TearDown() override {
        Engine::Clock::ClearFake();
        Engine::Log::SetEnabled(false);
        Engine::Application::SetInternetReachable(true);
    }

    /// Drops unsaved preferences and reads the store file again.
    void ReloadPreferences() { Engine::Preferences::ResetForTests(m_dir); }

    /// Runs `check` in a forked child process (which starts by reloading the preferences from disk) and
    /// answers whether it returned true. Keep `check` free of gtest assertions; return the verdict.
    bool RunInChildProcess(const std::function<bool()>& check) {
        pid_t pid = ::fork();
        if (pid < 0) return false;
        if (pid == 0) {
            Engine::Preferences::ResetForTests(m_dir);
            bool ok = false;
            try {
                ok = check();
            } catch (...) {
                ok = false;
            }
            ::_exit(ok ? 0 : 1);
        }
        int status = 0;
        if (::waitpid(pid, &status, 0) != pid) return false;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    TempFolder m_temp{"bonk-kit"};
    const std::string m_dir = m_temp.Path().string();
};

}  // namespace BonkTest
