// The game's interstitial opportunities in the main scene: the continuation runs once, at once when no
// advert may show; the blocking popup covers an advert that is up for longer than half a second and closes
// with it.
#include <gtest/gtest.h>

#include "platform/AdMediation.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/AdLocations.h"
#include "ui/InterstitialManager.h"
#include "ui/PopupClearInterstitial.h"

namespace {

class InterstitialManagerTest : public BonkTest::ScreensFixture {
protected:
    /// The main scene with interstitials allowed at once ("interstitial_gameover" per `gameoverAllowed`),
    /// over a network whose interstitials fill in 100 ms.
    void Load(bool gameoverAllowed) {
        Platform::AdNetworkScript script;
        script.seed = 5;
        script.interstitial.fillRate = 1.f;
        script.interstitial.latencyMinMs = script.interstitial.latencyMaxMs = 100;
        script.interstitial.durationMs = 200;
        Platform::AdMediation::Agent().SetScript(script);
        LoadGame([gameoverAllowed](ZDGameSettings::GameSettings& s) {
            for (auto* block : {s.adSettings.get(), s.adSettingsAndroid.get()}) {
                block->firstTimeInterstitialStartDelay = block->interstitialStartDelay = 0;
                for (auto& location : *block->interstitialLocationSettings)
                    if (location->location == AdLocations::INTERSTITIAL_GAMEOVER) location->canShow = gameoverAllowed;
            }
        });
        Frames(30);  // the first interstitial has loaded
    }
    /// Offers the interstitial; the continuation records whether the popup was still up (not closing).
    void Offer(const char* location) {
        InterstitialManager::Instance()->TryShowAd(location, [this] {
            ++continued;
            PopupClearInterstitial* popup = PopupClearInterstitial::Live();
            popupOpenAtContinuation = popup != nullptr && !popup->IsClosing();
        });
    }
    int continued = 0;
    bool popupOpenAtContinuation = false;
};

TEST_F(InterstitialManagerTest, ALocationThatMayNotShowContinuesAtOnceWithoutThePopup) {
    Load(false);
    Offer(AdLocations::INTERSTITIAL_GAMEOVER);
    EXPECT_EQ(continued, 1);
    Frames(60);
    EXPECT_EQ(Engine::FindObjectOfType<PopupClearInterstitial>(), nullptr);
    EXPECT_EQ(Platform::AdMediation::Agent().ShowingOverlay(), nullptr);
    EXPECT_EQ(continued, 1);
}

TEST_F(InterstitialManagerTest, TheBlockingPopupCoversALongAdvertFromHalfASecondUntilItCloses) {
    Load(true);
    Offer(AdLocations::INTERSTITIAL_GAMEOVER);
    ASSERT_NE(Platform::AdMediation::Agent().ShowingOverlay(), nullptr);
    Frames(27);  // 0.45 s
    EXPECT_EQ(PopupClearInterstitial::Live(), nullptr);
    Frames(6);
    EXPECT_NE(PopupClearInterstitial::Live(), nullptr);
    Frames(150);  // up for 3 s in all
    EXPECT_EQ(continued, 0);
    Platform::AdMediation::Agent().CloseOverlay();
    Frames(2);
    EXPECT_EQ(continued, 1);
    EXPECT_FALSE(popupOpenAtContinuation);  // asked to close before the game went on
    Frames(60);
    EXPECT_EQ(Engine::FindObjectOfType<PopupClearInterstitial>(), nullptr);
    EXPECT_EQ(continued, 1);
}

TEST_F(InterstitialManagerTest, AShortAdvertNeverShowsThePopup) {
    Load(true);
    Offer(AdLocations::COLLECT);
    Frames(18);  // 0.3 s
    Platform::AdMediation::Agent().CloseOverlay();
    Frames(60);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(Engine::FindObjectOfType<PopupClearInterstitial>(), nullptr);
}

}  // namespace
