/*
 * Builds each log line in memory and sends it to stderr, guarded by one atomic switch that is
 * settled from the environment on first use unless SetEnabled has already set it.
 */
#include "engine/Log.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace Engine {
namespace {
// -1 = not decided yet (read the environment on first use), 0 = off, 1 = on.
std::atomic<int> g_enabled{-1};

const char* SeverityName(LogSeverity s) {
    switch (s) {
        case LogSeverity::Message: return "message";
        case LogSeverity::Warning: return "warning";
        case LogSeverity::Error: return "error";
    }
    return "message";
}
}  // namespace

bool Log::Enabled() {
    int v = g_enabled.load(std::memory_order_relaxed);
    if (v < 0) {
        const char* env = std::getenv("BONKAROO_LOG");
        v = (env != nullptr && std::strcmp(env, "1") == 0) ? 1 : 0;
        int expected = -1;
        // The exchange succeeds only while the switch is undecided, so a SetEnabled made meanwhile
        // by another thread wins and the reload returns its value.
        g_enabled.compare_exchange_strong(expected, v);
        v = g_enabled.load();
    }
    return v == 1;
}

void Log::SetEnabled(bool on) { g_enabled.store(on ? 1 : 0); }

void Log::Write(LogSeverity severity, std::string_view tag, std::string_view text) {
    if (!Enabled()) return;
    std::string line;
    // Punctuation, spaces and newline take 6 bytes and the longest severity name 7, so 16 covers
    // both.
    line.reserve(tag.size() + text.size() + 16);
    line += '[';
    line += tag;
    line += "] ";
    line += SeverityName(severity);
    line += ": ";
    line += text;
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
}

}  // namespace Engine
