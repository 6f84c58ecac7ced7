// The interstitial pacing rules read from the shipped settings, on the fake epoch clock and the engine's
// real-time clock: the start delays of a first and a later boot, the global, per-location and reward
// cool-downs, the no-consent multiplier.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ads/AdsCheckCanShow.h"
#include "ads/AdsHooks.h"
#include "engine/Time.h"
#include "tests/ads/AdsFixture.h"

namespace {

using ZDAds::Ads::AdEvents;
using ZDAds::Ads::AdsCheckCanShow;

class AdsCheckCanShowTest : public BonkTest::AdsFixture {
protected:
    /// Puts the real-time clock at `seconds` since launch and the epoch clock at START_MS + `epochSeconds`.
    static void At(double seconds, double epochSeconds) {
        Engine::Time::Reset();
        Engine::Time::SetMaximumDeltaTime(1e6f);
        Engine::Time::BeginFrame(static_cast<float>(seconds));
        Engine::Clock::SetFakeMs(START_MS + static_cast<int64_t>(epochSeconds * 1000.0));
    }
    AdsCheckCanShow* Rules() { return Manager()->GetAdsCheckCanShow(); }
};

struct PacingCase {
    const char* name;
    double sinceLaunch;  // s
    bool gameover, collect;  // expected at "interstitial_gameover" and "collect"
};

// Shipped: interstitialStartDelay 75 s, firstTimeInterstitialStartDelay 150 s, global 45 s, reward 30 s,
// "interstitial_gameover" 45 s, "collect" 60 s. A drop with its popup takes about ten seconds.
TEST_F(AdsCheckCanShowTest, TheFirstBootWaitsForBothStartDelaysALaterBootOnlyForTheShorterOne) {
    const std::vector<PacingCase> firstBoot = {
        {"first drop", 12, false, false},
        {"second drop", 24, false, false},
        {"past the start delay only", 100, false, false},
        {"past both", 151, true, true},
    };
    StartAds(FillingScript());
    for (const PacingCase& c : firstBoot) {
        SCOPED_TRACE(c.name);
        At(c.sinceLaunch, c.sinceLaunch);
        EXPECT_EQ(Rules()->CanShowInterstitialAtLocation("interstitial_gameover"), c.gameover);
        EXPECT_EQ(Rules()->CanShowInterstitialAtLocation("collect"), c.collect);
        EXPECT_FALSE(Rules()->CanShowInterstitialAtLocation("level_up"));  // unlisted: never
    }
    Restart();  // the second boot
    StartAds(FillingScript());
    const std::vector<PacingCase> secondBoot = {
        {"second drop", 24, false, false},
        {"just before the start delay", 74, false, false},
        {"just after it", 76, true, true},
    };
    for (const PacingCase& c : secondBoot) {
        SCOPED_TRACE(c.name);
        At(c.sinceLaunch, 1000 + c.sinceLaunch);
        EXPECT_EQ(Rules()->CanShowInterstitialAtLocation("interstitial_gameover"), c.gameover);
        EXPECT_EQ(Rules()->CanShowInterstitialAtLocation("collect"), c.collect);
    }
}

struct SpacingCase {
    const char* name;
    double after;  // s after the event
    bool gameover, collect;
};

TEST_F(AdsCheckCanShowTest, InterstitialsKeepTheirGlobalLocationAndRewardSpacing) {
    StartAds(FillingScript());
    // Each row: seconds after the recorded interstitial, and what the two game locations answer then.
    const auto check = [this](double base, const std::vector<SpacingCase>& rows) {
        for (const SpacingCase& c : rows) {
            SCOPED_TRACE(c.name);
            At(base + c.after, base + c.after);
            EXPECT_EQ(Rules()->CanShowInterstitialAtLocation("interstitial_gameover"), c.gameover);
            EXPECT_EQ(Rules()->CanShowInterstitialAtLocation("collect"), c.collect);
        }
    };
    constexpr double T = 200;  // well past the start delays
    At(T, T);
    AdEvents::SendInterstitialAdShownEvent("interstitial_gameover");
    check(T, {{"within the global cool-down", 44, false, false}, {"after it and gameover's own", 46, true, true}});
    constexpr double T2 = 300;
    At(T2, T2);
    AdEvents::SendCrossPromotionAdShownEvent("collect");  // a cross-promotion interstitial counts the same
    check(T2, {{"global passed, collect's 60 s not", 50, true, false}, {"collect's passed", 61, true, true}});
    constexpr double T3 = 500;
    At(T3, T3);
    AdEvents::SendRewardAdSkipped("double_game_over");  // a skipped video starts no cool-down
    EXPECT_TRUE(Rules()->CanShowAnyInterstitial());
    AdEvents::SendRewardAdShownEvent("double_game_over");
    At(T3 + 29, T3 + 29);
    EXPECT_FALSE(Rules()->CanShowAnyInterstitial());
    At(T3 + 31, T3 + 31);
    EXPECT_TRUE(Rules()->CanShowAnyInterstitial());
}

class Consent final : public ZDAds::Ads::IConsentStatus {
public:
    bool answered = true, given = false;
    bool HasAnsweredConsent() const override { return answered; }
    bool HasGivenConsent() const override { return given; }
};

TEST_F(AdsCheckCanShowTest, ARefusedConsentStretchesTheGlobalCoolDownWhenTheFlowIsOn) {
    auto settings = OpenSettings();
    for (auto* block : {settings->adSettings.get(), settings->adSettingsAndroid.get()}) block->interstitialGlobalCoolDown = 60000;
    settings->gdpr->interstitialGlobalCoolDownNoConsentMultiplier = 1.5f;
    settings->gdpr->enabled = true;
    StartAds(FillingScript(), settings);
    Consent consent;
    Manager()->SetGDPRManager(&consent);
    EXPECT_EQ(Rules()->GetInterstitialGlobalCoolDown(), 90000);
    consent.given = true;
    EXPECT_EQ(Rules()->GetInterstitialGlobalCoolDown(), 60000);
    consent.given = false;
    consent.answered = false;
    EXPECT_EQ(Rules()->GetInterstitialGlobalCoolDown(), 60000);
    consent.answered = true;
    settings->gdpr->enabled = false;
    EXPECT_EQ(Rules()->GetInterstitialGlobalCoolDown(), 60000);
    Manager()->SetGDPRManager(nullptr);
}

}  // namespace
