#pragma once
// The start-up step of the ads service: the ads manager on a persistent object of its own ("AdsManager"),
// initialised (providers chosen from the settings, the ad network started), cross-linked with the consent
// source and the cross-promotion display (none in this build yet: no cross-promotion, no no-consent
// cool-down), wrapped in the Ads slot of the Umbrella, then the first interstitial load. Pause and resume
// reach the providers at the ads' place in the pause order.
#include "core/StartUp.h"
#include "engine/Object.h"

namespace ZDAds::Ads {

class AdsManager;

/// The ads service's step. Ownership: the manager is owned by its object; the step holds it weakly.
class AdsStartUp final : public ZDCore::StartUpStep {
public:
    /// The step's name in the table and the log.
    static constexpr const char* NAME = "Ads";

    void Run(ZDCore::Bootstrap& bootstrap) override;
    void OnApplicationPause(bool paused) override;

    /// The ads manager while its object exists.
    AdsManager* GetAdsManager() const { return m_adsManager.Get(); }

private:
    Engine::WeakRef<AdsManager> m_adsManager;
};

/// Adds the ads service's step to the start-up table.
void AddStartUpSteps(ZDCore::StartUpTable& table);

}  // namespace ZDAds::Ads
