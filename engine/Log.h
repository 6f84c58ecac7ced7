#pragma once
// Engine-level diagnostics sink. The kit's `Debugger` facade writes through it, so one switch
// (BONKAROO_LOG=1 or --log) turns all logging on. Silent by default.
#include <string_view>

namespace Engine {

/// Severity of a log line; the values match the kit's `Debugger` severities.
enum class LogSeverity : int { Message = 1, Warning = 16, Error = 256 };

/// Process-wide logger. Thread-safe: a line is written with one call to the sink.
class Log {
public:
    /// True when logging is on: SetEnabled(true) was called, or BONKAROO_LOG=1 is in the environment.
    static bool Enabled();
    /// Switches logging on or off for the whole process (the --log flag calls this).
    static void SetEnabled(bool on);
    /// Writes "[tag] severity: text" to stderr when enabled; does nothing otherwise.
    static void Write(LogSeverity severity, std::string_view tag, std::string_view text);
};

}  // namespace Engine
