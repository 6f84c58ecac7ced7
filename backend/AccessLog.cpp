/*
 * Formats log lines on the calling thread and collects them in a shared buffer that a background
 * thread writes out. Request and Message check the level, build a line with the append helpers and
 * pass it to Append, so m_mutex is held for a string append and not for formatting. The flusher
 * wakes on its interval or when the buffer is large, swaps the text out under the lock and writes
 * it unlocked. The destructor joins that thread first, then writes what is left.
 */
#include "backend/AccessLog.h"

#include <chrono>
#include <ctime>

namespace Nimbo {
namespace {

// The size at which Append wakes the flusher early. It is no cap: the buffer keeps growing while a
// write is in progress.
constexpr std::size_t FLUSH_BYTES = 64 * 1024;
constexpr auto FLUSH_INTERVAL = std::chrono::milliseconds(200);

const char* LevelName(LogLevel level) {
    switch (level) {
        case LogLevel::Error: return "error";
        case LogLevel::Warn: return "warn";
        case LogLevel::Info: return "info";
        case LogLevel::Debug: return "debug";
    }
    return "info";
}

// "2026-12-25T07:30:00.123Z"; the part up to the seconds is remembered per thread.
void AppendTime(std::string& out) {
    const auto now = std::chrono::system_clock::now();
    const int64_t ms = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    // No present-day time equals -1, so a thread's first call fills the cache; later calls within
    // the same second skip gmtime_r and strftime.
    thread_local std::time_t cachedSecond = -1;
    thread_local char cached[24];
    if (seconds != cachedSecond) {
        std::tm tm{};
        gmtime_r(&seconds, &tm);
        std::strftime(cached, sizeof cached, "%Y-%m-%dT%H:%M:%S", &tm);
        cachedSecond = seconds;
    }
    char millis[8];
    // The zero padding keeps the fraction correct: 1005 ms is second 1 with remainder 5, printed
    // as ".005Z".
    std::snprintf(millis, sizeof millis, ".%03dZ", static_cast<int>(ms % 1000));
    out += cached;
    out += millis;
}

// Client text made safe for a line: JSON string escapes (quote, backslash, control bytes); in text form also
// spaces, so a field stays one word.
void AppendEscaped(std::string& out, std::string_view text, bool json) {
    static const char* const HEX = "0123456789abcdef";
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += ch;
        } else if (c < 0x20 || c == 0x7F || (!json && c == ' ')) {
            out += "\\u00";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += ch;
        }
    }
}

void AppendDuration(std::string& out, double ms) {
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", ms);
    out += text;
}

}  // namespace

bool ParseLogLevel(std::string_view text, LogLevel& out) {
    // Comparing with LevelName keeps the accepted names equal to the printed ones. The match is
    // case-sensitive, and `out` is untouched on failure.
    for (LogLevel level : {LogLevel::Error, LogLevel::Warn, LogLevel::Info, LogLevel::Debug}) {
        if (text == LevelName(level)) {
            out = level;
            return true;
        }
    }
    return false;
}

bool ParseLogFormat(std::string_view text, LogFormat& out) {
    if (text == "text") out = LogFormat::Text;
    else if (text == "json") out = LogFormat::Json;
    else return false;
    return true;
}

AccessLog::AccessLog(LogFormat format, LogLevel level, std::FILE* out)
    : m_format(format), m_level(level), m_out(out) {
    m_flusher = std::thread([this] {
        std::unique_lock lock(m_mutex);
        while (!m_stopping) {
            // No predicate is needed: after a timeout, a notify or a spurious wake the loop just
            // looks at the buffer and m_stopping again.
            m_wake.wait_for(lock, FLUSH_INTERVAL);
            if (m_buffer.empty()) continue;
            std::string text;
            text.swap(m_buffer);
            // Appenders can go on filling the now empty m_buffer during the write. A notify sent
            // meanwhile is lost, which costs at most one interval.
            lock.unlock();
            std::fwrite(text.data(), 1, text.size(), m_out);
            std::fflush(m_out);
            lock.lock();
        }
    });
}

AccessLog::~AccessLog() {
    {
        // Taking the mutex keeps the flag from changing between the flusher's test and its wait;
        // otherwise the notify could be missed and the join delayed by an interval.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    m_flusher.join();
    // Lines appended during the flusher's last write are still in the buffer when its loop ends.
    Flush();
}

void AccessLog::Flush() {
    std::string text;
    {
        std::lock_guard lock(m_mutex);
        text.swap(m_buffer);
    }
    if (!text.empty()) std::fwrite(text.data(), 1, text.size(), m_out);
    std::fflush(m_out);
}

void AccessLog::Append(const std::string& line) {
    bool full = false;
    {
        std::lock_guard lock(m_mutex);
        m_buffer += line;
        full = m_buffer.size() >= FLUSH_BYTES;
    }
    if (full) m_wake.notify_one();
}

void AccessLog::Request(const Entry& e) {
    if (!Enabled(LogLevel::Info)) return;
    std::string line;
    line.reserve(192);
    const bool json = m_format == LogFormat::Json;
    if (json) {
        line += "{\"time\":\"";
        AppendTime(line);
        line += "\",\"level\":\"info\",\"request_id\":\"";
        AppendEscaped(line, e.requestId, true);
        line += "\",\"method\":\"";
        AppendEscaped(line, e.method, true);
        line += "\",\"path\":\"";
        AppendEscaped(line, e.path, true);
        line += "\",\"status\":" + std::to_string(e.status) + ",\"duration_ms\":";
        AppendDuration(line, e.durationMs);
        line += ",\"bytes\":" + std::to_string(e.bytes) + ",\"player_id\":";
        if (e.playerId.empty()) {
            line += "null";
        } else {
            line += '"';
            AppendEscaped(line, e.playerId, true);
            line += '"';
        }
        line += "}\n";
    } else {
        AppendTime(line);
        line += " info req=";
        AppendEscaped(line, e.requestId, false);
        line += ' ';
        AppendEscaped(line, e.method, false);
        line += ' ';
        // An empty path or player becomes "-", so the fields keep their positions when a line is
        // split at spaces.
        AppendEscaped(line, e.path.empty() ? std::string_view("-") : e.path, false);
        line += ' ' + std::to_string(e.status) + ' ';
        AppendDuration(line, e.durationMs);
        line += "ms " + std::to_string(e.bytes) + "B player=";
        AppendEscaped(line, e.playerId.empty() ? std::string_view("-") : e.playerId, false);
        line += '\n';
    }
    Append(line);
}

void AccessLog::Message(LogLevel level, std::string_view text) {
    if (!Enabled(level)) return;
    std::string line;
    if (m_format == LogFormat::Json) {
        line += "{\"time\":\"";
        AppendTime(line);
        line += "\",\"level\":\"";
        line += LevelName(level);
        line += "\",\"message\":\"";
        AppendEscaped(line, text, true);
        line += "\"}\n";
    } else {
        AppendTime(line);
        line += ' ';
        line += LevelName(level);
        line += ' ';
        line += text;  // the server's own words
        line += '\n';
    }
    Append(line);
}

}  // namespace Nimbo
