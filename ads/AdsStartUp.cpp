/*
 * Creates the ads manager on an object that outlives scene changes, initialises it, publishes it
 * to the Umbrella and only then asks for the first interstitial. Pauses are forwarded through a
 * weak reference, so they do nothing before Run or once the manager is gone.
 */
#include "ads/AdsStartUp.h"

#include "ads/AdsManager.h"
#include "core/Umbrella.h"
#include "engine/GameObject.h"
#include "engine/World.h"

namespace ZDAds::Ads {

void AdsStartUp::Run(ZDCore::Bootstrap&) {
    Engine::GameObject* object = Engine::GameObject::Create("AdsManager");
    Engine::DontDestroyOnLoad(object);
    auto* manager = object->AddComponent<AdsManager>();
    m_adsManager = manager;
    manager->Initialise();
    manager->SetCrossPromotionDisplay(nullptr);
    manager->SetGDPRManager(nullptr);
    ZDCore::Umbrella::Instance().InitialiseAdsUmbrella(manager);
    manager->LoadInterstitial();
}

void AdsStartUp::OnApplicationPause(bool paused) {
    if (AdsManager* manager = m_adsManager.Get()) manager->DoOnApplicationPause(paused);
}

void AddStartUpSteps(ZDCore::StartUpTable& table) {
    table.Add({AdsStartUp::NAME, ZDCore::StartUpPlace::ADS, ZDCore::PausePlace::ADS,
               [] { return std::make_unique<AdsStartUp>(); }});
}

}  // namespace ZDAds::Ads
