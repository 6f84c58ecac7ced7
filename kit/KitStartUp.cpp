// The kit's one list of service folders: each adds its own start-up steps (their order comes from their
// places, not from this list). A service joining the kit adds its line here, in its folder's order; keep
// the blank line between entries so that services added in parallel do not touch each other's lines.
// Because Bootstrap calls this list, every step listed here is linked into every program that starts up.
#include "ads/AdsStartUp.h"
#include "analytics/AnalyticsStartUp.h"
#include "audio/AudioStartUp.h"
#include "core/StartUp.h"
#include "cross_promotion/CrossPromotionStartUp.h"
#include "game_settings/GameSettingsStartUp.h"
#include "gdpr/GDPRStartUp.h"
#include "haptics/HapticsStartUp.h"
#include "localisation/LocalisationStartUp.h"
#include "market/MarketStartUp.h"
#include "rating/RatingStartUp.h"
#include "server/ServerStartUp.h"

namespace ZDCore {

void AddKitStartUpSteps(StartUpTable& table) {
    ZDServer::AddStartUpSteps(table);

    ZDLocalisation::AddStartUpSteps(table);

    ZDGameSettings::AddStartUpSteps(table);

    ZDAnalytics::Analytics::AddStartUpSteps(table);

    ZDGDPR::GDPR::AddStartUpSteps(table);

    ZDCrossPromotion::CrossPromotion::AddStartUpSteps(table);

    ZDMarket::AddStartUpSteps(table);

    ZDRating::Rating::AddStartUpSteps(table);

    ZDAudio::AddStartUpSteps(table);

    ZDHaptics::AddStartUpSteps(table);

    ZDAds::Ads::AddStartUpSteps(table);
}

}  // namespace ZDCore
