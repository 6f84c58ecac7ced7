#pragma once
// Readers of the blocks that exist twice (a generic and an Android variant) and of the rating switch. This
// build is the Android edition, so the Android variant wins whenever the document carries it. The one
// exception is the banner count-up time, which the ads manager always reads from settings->adSettings.
//
// Static helpers over a settings record; null-safe (a null record yields null / false). Main thread.
#include <memory>

#include "game_settings/GameSettings.h"

namespace ZDGameSettings {

/// Variant-aware accessors of GameSettings. Static only.
class GameSettingsExtensions {
public:
    /// "adSettingsAndroid" when present, else "adSettings"; null when neither (or no record).
    static std::shared_ptr<AdSettings> GetAdSettings(const GameSettings* settings);
    /// Same, for a shared record.
    static std::shared_ptr<AdSettings> GetAdSettings(const std::shared_ptr<GameSettings>& settings) {
        return GetAdSettings(settings.get());
    }
    /// "forceConnectionSettingsAndroid" when present, else "forceConnectionSettings"; null when neither.
    static std::shared_ptr<ForceConnectionSettings> GetForceConnectionSettings(const GameSettings* settings);
    /// Same, for a shared record.
    static std::shared_ptr<ForceConnectionSettings> GetForceConnectionSettings(
        const std::shared_ptr<GameSettings>& settings) {
        return GetForceConnectionSettings(settings.get());
    }
};

/// The rating switch of this edition. Static only.
class RatingExtension {
public:
    /// androidEnabled; false for null.
    static bool GetRatingEnabled(const RatingsSettings* ratingsSettings);
    /// Same, for a shared block.
    static bool GetRatingEnabled(const std::shared_ptr<RatingsSettings>& ratingsSettings) {
        return GetRatingEnabled(ratingsSettings.get());
    }
};

}  // namespace ZDGameSettings
