#pragma once
// The settings event hub. GameSettingsUpdated is raised after every network refresh of the settings record
// (never for the shipped record or a stored answer); subscribers re-read what they took from the record:
//
//   GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { Rebuild(); });   // comes alive
//   GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);                        // destroyed
//
// Static only; main thread (subscriptions are lock-free, see core/Event.h).
#include "core/Event.h"

namespace ZDGameSettings {

/// The settings event hub.
struct GameSettingsEvents {
    /// A network answer replaced the settings record. No argument: read it with GetGameSettings.
    static inline ZDCore::Event<> GameSettingsUpdated;

    /// Raises GameSettingsUpdated (nothing happens without subscribers).
    static void SendGameSettingsUpdatedEvent() { GameSettingsUpdated.Raise(); }
};

}  // namespace ZDGameSettings
