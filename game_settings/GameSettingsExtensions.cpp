/*
 * Picks between the generic and Android blocks of a settings record and reads the rating switch,
 * answering null or false when there is no record to read.
 */
#include "game_settings/GameSettingsExtensions.h"

namespace ZDGameSettings {

std::shared_ptr<AdSettings> GameSettingsExtensions::GetAdSettings(const GameSettings* settings) {
    if (!settings) return nullptr;
    // The choice is made per block, not per field: values missing from the Android block are not
    // filled in from the generic one.
    return settings->adSettingsAndroid ? settings->adSettingsAndroid : settings->adSettings;
}

std::shared_ptr<ForceConnectionSettings> GameSettingsExtensions::GetForceConnectionSettings(
    const GameSettings* settings) {
    if (!settings) return nullptr;
    return settings->forceConnectionSettingsAndroid ? settings->forceConnectionSettingsAndroid
                                                    : settings->forceConnectionSettings;
}

bool RatingExtension::GetRatingEnabled(const RatingsSettings* ratingsSettings) {
    return ratingsSettings && ratingsSettings->androidEnabled;
}

}  // namespace ZDGameSettings
