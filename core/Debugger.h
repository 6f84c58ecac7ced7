#pragma once
// The kit's logging facade. Every subsystem of the kit logs through it, tagged with a severity and
// its subsystem. Silent unless BONKAROO_LOG=1 or --log; never pass it a secret.
#include <string_view>

namespace ZDCore {

/// Severities, as numbers the logs show.
enum class Severity : int { MESSAGE = 1, WARNING = 16, ERROR = 256 };

/// The kit's subsystems, used as the log tag.
enum class Subsystem {
    Core, Gameplay, UI, GameSettings, Server, Market, Ads, Analytics, CrossPromotion, GDPR, Rating,
    Localisation, Audio, Haptics
};

/// Static logging facade; callable from any thread.
class Debugger {
public:
    /// A plain message.
    static void Log(std::string_view text, Subsystem subsystem = Subsystem::Core);
    /// A warning: something unexpected that the caller recovered from.
    static void Warning(std::string_view text, Subsystem subsystem = Subsystem::Core);
    /// An error: an operation failed and returned its default.
    static void Error(std::string_view text, Subsystem subsystem = Subsystem::Core);
    /// Logs an error when the condition is false; never aborts the shipped game.
    static void Assert(bool condition, std::string_view text, Subsystem subsystem = Subsystem::Core);
    /// Writes with an explicit severity.
    static void Write(Severity severity, std::string_view text, Subsystem subsystem);
    /// The tag text of a subsystem ("Core", "Server", ...).
    static std::string_view Tag(Subsystem subsystem);
};

}  // namespace ZDCore
