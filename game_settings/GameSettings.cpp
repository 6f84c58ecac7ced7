/*
 * Ties the fields of the settings record to the keys of its JSON document and decides whether a
 * record may count as newer. The base class supplies the document keys and the date rule; this
 * class adds its own keys and puts a check of the game id in front of that rule.
 */
#include "game_settings/GameSettings.h"

#include "server/Server.h"

namespace ZDGameSettings {

GameSettings::GameSettings()
    : ratingsSettings(std::make_shared<RatingsSettings>()), gdpr(std::make_shared<GDPR>()) {}

bool GameSettings::IsThisGame() const { return gameID == ZDServer::Server::Server::GAME_ID; }

bool GameSettings::IsNewer(const ZDServer::Requests::ServerObjectBase* other) const {
    // The check is on this record, the candidate, and not on other. It comes before the date rule,
    // so a foreign document loses even with a later date.
    if (!IsThisGame()) return false;
    return ServerObjectDocument::IsNewer(other);
}

void GameSettings::AddMappings() {
    ServerObjectDocument::AddMappings();
    // The strings are the contract with the document: a field can be renamed freely, a key cannot.
    // Some pairs already differ, such as crossPromotionGlobalSettings and crossPromotionSettings.
    AddMapping("gameID", &GameSettings::gameID);
    AddMapping("abGroup", &GameSettings::abGroup);
    AddMapping("webImageSettings", &GameSettings::webImageSettings);
    AddMapping("pushNotificationInfos", &GameSettings::pushNotificationInfos);
    AddMapping("links", &GameSettings::links);
    AddMapping("forceConnectionSettings", &GameSettings::forceConnectionSettings);
    // The Android variant fills its own field, so both blocks survive parsing and the choice is
    // made on reading.
    AddMapping("forceConnectionSettingsAndroid", &GameSettings::forceConnectionSettingsAndroid);
    AddMapping("crossPromotionGlobalSettings", &GameSettings::crossPromotionSettings);
    AddMapping("ratingsSettings", &GameSettings::ratingsSettings);
    AddMapping("mutationHistorySettings", &GameSettings::mutationHistorySettings);
    AddMapping("analyticsSampling", &GameSettings::analitycsSamplingSettings);
    AddMapping("gdpr", &GameSettings::gdpr);
    AddMapping("adSettings", &GameSettings::adSettings);
    AddMapping("adSettingsAndroid", &GameSettings::adSettingsAndroid);
    AddMapping("adsPlacementProviders", &GameSettings::adsPlacementProvider);
    AddMapping("nimboSettings", &GameSettings::nimboSettings);
    // the game's own part, after the kit's keys
    AddMapping("gameplaySettings", &GameSettings::gameplaySettings);
    AddMapping("droppableSettings", &GameSettings::droppableSettings);
    AddMapping("smashableSettings", &GameSettings::smashableSettings);
    AddMapping("projectPushNotificationSettings", &GameSettings::projectPushNotificationSettings);
    AddMapping("upgradeFTUESettings", &GameSettings::upgradeFTUESettings);
}

}  // namespace ZDGameSettings
