/*
 * Sends the kit's log calls to the engine's log. The shorthand methods each fix a severity and
 * meet in Write, which adds the subsystem's tag.
 */
#include "core/Debugger.h"

#include "engine/Log.h"

namespace ZDCore {

std::string_view Debugger::Tag(Subsystem subsystem) {
    switch (subsystem) {
        case Subsystem::Core: return "Core";
        case Subsystem::Gameplay: return "Gameplay";
        case Subsystem::UI: return "UI";
        case Subsystem::GameSettings: return "GameSettings";
        case Subsystem::Server: return "Server";
        case Subsystem::Market: return "Market";
        case Subsystem::Ads: return "Ads";
        case Subsystem::Analytics: return "Analytics";
        case Subsystem::CrossPromotion: return "CrossPromotion";
        case Subsystem::GDPR: return "GDPR";
        case Subsystem::Rating: return "Rating";
        case Subsystem::Localisation: return "Localisation";
        case Subsystem::Audio: return "Audio";
        case Subsystem::Haptics: return "Haptics";
    }
    // Reached only by a value outside the enumerators; a new subsystem needs its own case above or
    // it is logged as Core.
    return "Core";
}

void Debugger::Write(Severity severity, std::string_view text, Subsystem subsystem) {
    // The number is carried over unchanged, so both severity enums must agree on 1, 16 and 256.
    Engine::Log::Write(static_cast<Engine::LogSeverity>(static_cast<int>(severity)), Tag(subsystem), text);
}

void Debugger::Log(std::string_view text, Subsystem s) { Write(Severity::MESSAGE, text, s); }
void Debugger::Warning(std::string_view text, Subsystem s) { Write(Severity::WARNING, text, s); }
void Debugger::Error(std::string_view text, Subsystem s) { Write(Severity::ERROR, text, s); }
// A plain function, so the caller builds the text even when the condition holds.
void Debugger::Assert(bool condition, std::string_view text, Subsystem s) {
    if (!condition) Write(Severity::ERROR, text, s);
}

}  // namespace ZDCore
