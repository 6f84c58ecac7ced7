#pragma once
// The server's structured log on stderr: one line per answered request (at level info) and the server's own
// messages, as text or as one JSON object per line.
//
//   text  2026-12-25T07:30:00.123Z info req=5f3a-1c GET /users/abc 200 0.412ms 1234B player=abc
//   json  {"time":"2026-12-25T07:30:00.123Z","level":"info","request_id":"5f3a-1c","method":"GET",
//          "path":"/users/abc","status":200,"duration_ms":0.412,"bytes":1234,"player_id":"abc"}
//
// A request line carries the path without its query (GET query strings hold request signatures), never a
// header, a key, a signature or a body. Client-supplied text is escaped, so a path cannot forge a line.
// Lines are buffered and written at least every 200 ms and when the log is destroyed.
//
// Ownership: AccessLog owns its buffer and its flushing thread. Thread-safe.
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

namespace Nimbo {

/// How much is logged, least to most.
enum class LogLevel { Error, Warn, Info, Debug };
/// How a line is written.
enum class LogFormat { Text, Json };

/// Parses "error", "warn", "info", "debug" / "text", "json"; false for anything else.
bool ParseLogLevel(std::string_view text, LogLevel& out);
bool ParseLogFormat(std::string_view text, LogFormat& out);

/// The log.
class AccessLog {
public:
    /// One answered request.
    struct Entry {
        std::string_view requestId;
        std::string_view method;
        std::string_view path;  ///< without the query
        int status = 0;
        double durationMs = 0;
        uint64_t bytes = 0;     ///< answer body bytes sent
        std::string_view playerId;
    };

    AccessLog(LogFormat format, LogLevel level, std::FILE* out = stderr);
    ~AccessLog();
    AccessLog(const AccessLog&) = delete;
    AccessLog& operator=(const AccessLog&) = delete;

    /// True when lines of that level are written.
    bool Enabled(LogLevel level) const { return level <= m_level; }
    /// Logs a request (level info).
    void Request(const Entry& entry);
    /// Logs a message of the server's own.
    void Message(LogLevel level, std::string_view text);
    /// Writes out what is buffered.
    void Flush();

private:
    void Append(const std::string& line);

    const LogFormat m_format;
    const LogLevel m_level;
    std::FILE* const m_out;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::string m_buffer;  // guarded by m_mutex
    bool m_stopping = false;
    std::thread m_flusher;
};

}  // namespace Nimbo
