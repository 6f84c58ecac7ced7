#pragma once
// GameSettings: the remote configuration of the whole game — every tunable number of the loop, the ad
// pacing, consent, rating, cross-promotion and analytics-sampling options and a few links. The backend
// serves it as one JSON document (the "game" record with id "settings"); the app ships one too
// (assets/Configs/GameSettings.json, handed over by GameSettingsInterface before the first answer).
//
// Reading it:
//   auto settings = Zandor::GetGameSettings();                  // never keep it past GameSettingsUpdated
//   if (settings && settings->gameplaySettings && settings->gameplaySettings->chestSettings)
//       every = settings->gameplaySettings->chestSettings->chestEveryXLevels;
// Nested blocks may be null (the document lacked them) except ratingsSettings and gdpr, which a new record
// always has. Ad pacing and the connection gate are read through GameSettingsExtensions (Android variant
// first); the banner count-up time only ever from adSettings.
//
// Mapping order: the five document keys, then the kit's keys, then the game's five (see AddMappings).
// A document is parsed into a fresh record, so keys it lacks take the constructor defaults, never the
// values of the record it replaces.
//
// Ownership: shared (std::shared_ptr); the record store and the settings manager hold the current one.
// Read-only once filled. Main thread.
#include <memory>
#include <string>

#include "game_settings/GameplaySettings.h"
#include "game_settings/KitSettings.h"
#include "server/ServerObjectDocument.h"

namespace ZDGameSettings {

/// The settings record ("game").
class GameSettings : public ZDServer::Requests::ServerObjectDocument {
public:
    /// The object type the backend gives settings documents.
    static constexpr const char* OBJECT_TYPE = "game";
    /// The id of the settings record in the backend's answers and the record store.
    static constexpr const char* OBJECT_ID = "settings";

    /// A record with the defaults: abGroup "default", a default RatingsSettings and GDPR, every other
    /// block null.
    GameSettings();

    std::string gameID;                 ///< "gameID": backend id of the game the document belongs to
    std::string abGroup = "default";    ///< "abGroup": the A/B group the document was made for
    std::shared_ptr<WebImageSettings> webImageSettings;                      ///< "webImageSettings"
    ServerArray<std::shared_ptr<PushNotificationInfo>> pushNotificationInfos;  ///< "pushNotificationInfos"
    std::shared_ptr<Links> links;                                            ///< "links"
    std::shared_ptr<ForceConnectionSettings> forceConnectionSettings;        ///< "forceConnectionSettings"
    std::shared_ptr<ForceConnectionSettings> forceConnectionSettingsAndroid;  ///< "forceConnectionSettingsAndroid"
    std::shared_ptr<CrossPromotionSettings> crossPromotionSettings;          ///< "crossPromotionGlobalSettings"
    std::shared_ptr<RatingsSettings> ratingsSettings;                        ///< "ratingsSettings" (never null when new)
    std::shared_ptr<MutationHistorySettings> mutationHistorySettings;        ///< "mutationHistorySettings"
    std::shared_ptr<AnalyticsSamplingSettings> analitycsSamplingSettings;    ///< "analyticsSampling"
    std::shared_ptr<GDPR> gdpr;                                              ///< "gdpr" (never null when new)
    std::shared_ptr<AdSettings> adSettings;                                  ///< "adSettings"
    std::shared_ptr<AdSettings> adSettingsAndroid;                           ///< "adSettingsAndroid"
    std::shared_ptr<AdsPlacementProvider> adsPlacementProvider;              ///< "adsPlacementProviders"
    std::shared_ptr<NimboSettings> nimboSettings;                            ///< "nimboSettings"
    // the game's own part
    std::shared_ptr<GameplaySettings> gameplaySettings;                      ///< "gameplaySettings"
    std::shared_ptr<DroppableSettings> droppableSettings;                    ///< "droppableSettings"
    std::shared_ptr<SmashableSettings> smashableSettings;                    ///< "smashableSettings"
    std::shared_ptr<ProjectPushNotificationSettings> projectPushNotificationSettings;  ///< "projectPushNotificationSettings"
    std::shared_ptr<UpgradeFTUESettings> upgradeFTUESettings;                ///< "upgradeFTUESettings"

    /// False whenever this record's gameID is not this game's ("quibblet"), so another game's document
    /// never replaces the held settings; otherwise the document rule (strictly later "updated_on").
    bool IsNewer(const ZDServer::Requests::ServerObjectBase* other) const override;
    /// True when gameID is this game's id.
    bool IsThisGame() const;

protected:
    void AddMappings() override;
};

}  // namespace ZDGameSettings
