#pragma once
// The ads tests' fixture: start-up as the game runs it (the ads step included) with a settings record the
// test may tune, over the simulated ad network, plus helpers that let real time pass (frames of 1/60 s with
// the fake epoch clock following) and that act on the network's overlay like a player.
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "ads/AdEvents.h"
#include "ads/AdsManager.h"
#include "core/Bootstrap.h"
#include "core/Umbrella.h"
#include "engine/Clock.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsInterface.h"
#include "game_settings/GameSettingsScriptable.h"
#include "platform/AdMediation.h"
#include "tests/core/StartUpFixture.h"

namespace BonkTest {

/// Base fixture for the ads tests.
class AdsFixture : public StartUpFixture {
protected:
    /// The shipped settings record with the interstitial pacing switched off (no start delays or
    /// cool-downs; both game locations allowed), so a test meets exactly the rule it sets.
    static std::shared_ptr<ZDGameSettings::GameSettings> OpenSettings() {
        auto settings = ZDGameSettings::GameSettingsScriptable::Load()->gameSettings;
        for (auto* block : {settings->adSettings.get(), settings->adSettingsAndroid.get()}) {
            block->interstitialGlobalCoolDown = 0;
            block->rewardAdInterstitialCooldown = 0;
            block->firstTimeInterstitialStartDelay = 0;
            block->interstitialStartDelay = 0;
            for (auto& location : *block->interstitialLocationSettings) location->cooldown = 0;
        }
        return settings;
    }

    /// Sets the network's script, then runs start-up with `settings` as the shipped record (the shipped
    /// one when null).
    void StartAds(Platform::AdNetworkScript script, std::shared_ptr<ZDGameSettings::GameSettings> settings = nullptr) {
        if (script.seed == 0) script.seed = 11;
        Net().SetScript(std::move(script));
        if (!settings) settings = ZDGameSettings::GameSettingsScriptable::Load()->gameSettings;
        StartKitWithSettings<TestSaveDataInterface>(std::move(settings));
    }

    /// A script whose loads all fill after 100 ms; shows last `durationMs`.
    static Platform::AdNetworkScript FillingScript(int durationMs = 3000) {
        Platform::AdNetworkScript script;
        for (auto* kind : {&script.interstitial, &script.rewarded, &script.banner}) {
            kind->fillRate = 1.f;
            kind->latencyMinMs = kind->latencyMaxMs = 100;
            kind->durationMs = durationMs;
        }
        return script;
    }

    static Platform::AdMediation& Net() { return Platform::AdMediation::Agent(); }
    static ZDAds::Ads::AdsManager* Manager() {
        auto* ads = ZDCore::Umbrella::Instance().Ads();
        return ads ? ads->GetAdsManager() : nullptr;
    }

    /// Lets `seconds` of real time pass in frames of 1/60 s; the epoch clock follows.
    void Seconds(double seconds) {
        const int frames = static_cast<int>(std::lround(seconds * 60.0));
        for (int i = 0; i < frames; ++i) {
            m_app->Frame(1.f / 60.f);
            m_elapsedFrames += 1;
            Engine::Clock::SetFakeMs(START_MS + std::llround(m_elapsedFrames * 1000.0 / 60.0));
        }
    }

    /// Closes the network's overlay as the player's tap on its close button would.
    static void CloseAdvert() { Net().CloseOverlay(); }

    int64_t m_elapsedFrames = 0;
};

}  // namespace BonkTest
