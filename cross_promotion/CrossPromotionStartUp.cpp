/*
 * Brings the service up in Run and unhooks it in the destructor. The manager is created and
 * initialised first because the display is initialised with a raw pointer to it; both then go into
 * the Umbrella slot, and the ads manager gets the display last, once it is ready to be asked.
 */
#include "cross_promotion/CrossPromotionStartUp.h"

#include "ads/AdsManager.h"
#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "core/access/AdsAccess.h"
#include "cross_promotion/CrossPromotionDisplay.h"
#include "cross_promotion/CrossPromotionInterface.h"
#include "cross_promotion/CrossPromotionManager.h"

namespace ZDCrossPromotion::CrossPromotion {

CrossPromotionStartUp::CrossPromotionStartUp() = default;

CrossPromotionStartUp::~CrossPromotionStartUp() {
    // Done while m_display is still alive, since members are destroyed only after this body; the
    // display then goes before the manager it was given.
    if (auto* ads = ZDCore::Umbrella::Instance().Ads())
        if (auto* adsManager = ads->GetAdsManager()) adsManager->SetCrossPromotionDisplay(nullptr);
}

void CrossPromotionStartUp::Run(ZDCore::Bootstrap& bootstrap) {
    m_manager = std::make_unique<CrossPromotionManager>();
    m_display = std::make_unique<CrossPromotionDisplay>();
    m_manager->Initialise();
    m_display->Initialise(bootstrap.GetConfiguration().crossPromotionInterface, m_manager.get());
    ZDCore::Umbrella::Instance().InitialiseCrossPromotionUmbrella(m_manager.get(), m_display.get());
    // The ads manager started before us and asks the display before every interstitial and banner.
    if (auto* ads = ZDCore::Umbrella::Instance().Ads())
        if (auto* adsManager = ads->GetAdsManager()) adsManager->SetCrossPromotionDisplay(m_display.get());
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({CrossPromotionStartUp::NAME, ZDCore::StartUpPlace::CROSS_PROMOTION, ZDCore::PausePlace::NONE,
               [] { return std::make_unique<CrossPromotionStartUp>(); }});
}

}  // namespace ZDCrossPromotion::CrossPromotion
