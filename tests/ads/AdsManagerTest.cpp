// The ads manager over the simulated ad network, as start-up builds it: provider selection, the rewarded
// video's single result in every order the network reports it, interstitials with their arbitration hook,
// the watchdog for shows that never end, the banner's waits, consent and pause.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "ads/AdsCheckCanShow.h"
#include "ads/AdsHooks.h"
#include "ads/AdsProviderIronSource.h"
#include "analytics/AnalyticsHandler.h"
#include "analytics/NimboProvider.h"
#include "core/Zandor.h"
#include "tests/ads/AdsFixture.h"

namespace {

using Platform::AdUnit;
using Platform::RewardTiming;
using ZDAds::Ads::AdEvents;
using ZDAds::Ads::AdsProviderBase;
using ZDAds::Ads::AdsProviderIronSource;
using ZDAds::Ads::VideoResult;

// Turns what the ads manager tells the game into plain lists and counters that the tests compare.
// A test scripts the network, starts the game with StartAds, asks for an advert, lets time pass
// with Seconds and then checks what arrived. The handlers are registered under this object, so a
// test that restarts the game has to call Listen again before it reads the counters, or they would
// stay as they were.
class AdsManagerTest : public BonkTest::AdsFixture {
protected:
    // Listening begins before any test calls StartAds, so events raised during start-up are
    // recorded as well.
    void SetUp() override {
        AdsFixture::SetUp();
        Listen();
    }
    /// Records the advert events from now on (a restart empties the hubs).
    void Listen() {
        // Cleared together with subscribing, so each turn of a table test counts from zero
        // whatever the turn before it left.
        results.clear();
        shown.clear();
        started = failed = 0;
        AdEvents::AdShown.Subscribe(this, [this](const std::string& l) { shown.push_back(l); });
        AdEvents::AdStartedShow.Subscribe(this, [this] { ++started; });
        AdEvents::AdFailedShow.Subscribe(this, [this] { ++failed; });
    }
    /// Asks for a rewarded video at "double_game_over" and records its results.
    void RequestVideo() {
        // The callback appends and never overwrites, so a video answered twice shows up as an
        // extra entry instead of passing unseen.
        Manager()->ShowUserRequestedAd("double_game_over", [this](VideoResult r) { results.push_back(r); });
    }
    // One entry per answer, in the order the answers came, over all the RequestVideo calls since
    // the last Listen.
    std::vector<VideoResult> results;
    std::vector<std::string> shown;
    int started = 0;
    int failed = 0;
};

// One placement block and what start-up should make of it. The names are read by position, so a
// new case must keep the order interstitial, playable, reward, banner.
struct ProviderCase {
    const char* name;
    std::optional<std::vector<std::string>> names;  // interstitial, playable, reward, banner; none: no block
    // The number of separate provider objects: placements served by the same mediation provider
    // count once.
    std::size_t providers;
    std::vector<AdUnit> units;
};

// Starts the game once per placement block and checks both sides: which provider object serves
// each placement, and which ad units and event subscriptions reach the network.
TEST_F(AdsManagerTest, ProvidersFollowThePlacementBlockAndStartTheNetworkWithTheirUnits) {
    // In the first two cases one mediation provider serves three placements and a plain one serves
    // playable ads, which makes 2. In the last, "Other" and the empty name do not select the
    // mediation provider, so each placement has an object of its own, which makes 4, and the
    // network is started for banners alone.
    const std::vector<ProviderCase> cases = {
        {"no block", std::nullopt, 2, {AdUnit::INTERSTITIAL, AdUnit::REWARDED_VIDEO, AdUnit::BANNER}},
        {"any letter case", std::vector<std::string>{"ironsource", "AppOnBoard", "IRONSOURCE", "IronSource"}, 2,
         {AdUnit::INTERSTITIAL, AdUnit::REWARDED_VIDEO, AdUnit::BANNER}},
        {"banners only", std::vector<std::string>{"Other", "AppOnBoard", "", "ironSource"}, 4, {AdUnit::BANNER}},
    };
    for (const ProviderCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto settings = OpenSettings();
        if (c.names) {
            settings->adsPlacementProvider->interstitial = (*c.names)[0];
            settings->adsPlacementProvider->playable = (*c.names)[1];
            settings->adsPlacementProvider->reward = (*c.names)[2];
            settings->adsPlacementProvider->banner = (*c.names)[3];
        } else {
            // A settings record without the block must give the same result as one that names the
            // mediation provider for interstitials, rewards and banners.
            settings->adsPlacementProvider = nullptr;
        }
        StartAds(FillingScript(), settings);
        ZDAds::Ads::AdsManager* m = Manager();
        ASSERT_NE(m, nullptr);
        ASSERT_EQ(m->GetAllProviders().size(), c.providers);
        // The network starts before the manager's first frame, once every start-up step had its say.
        EXPECT_FALSE(Net().IsInitialised());
        // Exactly one frame: 1/60 s times 60 rounds to 1. That frame is what starts the network.
        Seconds(1.0 / 60.0);
        EXPECT_EQ(Net().Units(), c.units);
        // Every case gives banners to the mediation provider, so this pointer is the yardstick the
        // other placements are compared with.
        auto* mediation = dynamic_cast<AdsProviderIronSource*>(m->GetBannerAdsProvider());
        ASSERT_NE(mediation, nullptr);
        EXPECT_EQ(dynamic_cast<AdsProviderIronSource*>(m->GetPlayableAdsProvider()), nullptr);
        // Three units mean that interstitials, rewards and banners share one object. With the
        // banner unit alone, the interstitial and reward providers must be different objects.
        const bool shared = c.units.size() == 3;
        EXPECT_EQ(m->GetAllProviders().front().get(), shared ? mediation : m->GetInterstitialAdsProvider());
        EXPECT_EQ(m->GetInterstitialAdsProvider() == mediation, shared);
        EXPECT_EQ(m->GetRewardsAdsProvider() == mediation, shared);
        // Only the kinds served are subscribed.
        EXPECT_EQ(Net().onBannerAdLoaded.Count(), 1u);
        EXPECT_EQ(Net().onInterstitialAdReady.Count(), shared ? 1u : 0u);
        EXPECT_EQ(Net().onRewardedVideoAdClosed.Count(), shared ? 1u : 0u);
        // Leaves no units or subscriptions behind, since the next case counts them from zero.
        Restart();
        Net().ResetForTests();
    }
}

// One way the network may report a rewarded video, with the single answer the game should get. The
// delay counts from the close and matters only with AfterClose; a fail rate of 1 makes the show
// fail with the given error code.
struct RewardCase {
    const char* name;
    RewardTiming timing;
    int rewardDelayMs;
    float showFailRate;
    int showErrorCode;
    VideoResult expected;
};

// Plays the same steps for every case, so the only difference between them is the network's
// script. Besides the answer itself, it checks that the started, failed and shown events agree
// with it.
TEST_F(AdsManagerTest, ARewardedVideoAnswersOnceWhicheverOrderTheNetworkReportsIn) {
    // After a close without a reward the game waits 2 s before it calls the video skipped. A
    // reward after 1.5 s falls inside that wait and finishes the video, one after 2.5 s comes too
    // late. Of the two show errors, 520 is answered as missing internet and 510 as a plain
    // failure.
    const std::vector<RewardCase> cases = {
        {"reward before close", RewardTiming::BeforeClose, 0, 0.f, 0, VideoResult::Finished},
        {"reward 1.5 s after close", RewardTiming::AfterClose, 1500, 0.f, 0, VideoResult::Finished},
        {"reward 2.5 s after close", RewardTiming::AfterClose, 2500, 0.f, 0, VideoResult::Skipped},
        {"no reward", RewardTiming::Never, 0, 0.f, 0, VideoResult::Skipped},
        {"show fails offline", RewardTiming::BeforeClose, 0, 1.f, 520, VideoResult::FailedNoInternet},
        {"show fails", RewardTiming::BeforeClose, 0, 1.f, 510, VideoResult::Failed},
    };
    for (const RewardCase& c : cases) {
        SCOPED_TRACE(c.name);
        Platform::AdNetworkScript script = FillingScript(2000);
        script.rewardTiming = c.timing;
        script.rewardDelayMs = c.rewardDelayMs;
        script.rewarded.showFailRate = c.showFailRate;
        script.rewarded.showErrorCode = c.showErrorCode;
        StartAds(script);
        // Loads take 100 ms in this script, so half a second is ample for a video to be ready.
        Seconds(0.5);
        ASSERT_TRUE(Manager()->CanShowUserRequestedAd("double_game_over"));
        RequestVideo();
        // True straight after the request in the failing cases too, because the network reports a
        // failed show only in a later frame.
        EXPECT_TRUE(Manager()->AdStarted());
        Seconds(2.2);  // watched to the end
        CloseAdvert();
        // Longer than both the 2 s wait and the 2.5 s reward, so an extra answer caused by the
        // late reward would be caught by the size check.
        Seconds(4);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], c.expected);
        // A failed show still counts as started, but it raises the failed event once and must not
        // raise the shown event.
        const bool failure = c.expected == VideoResult::Failed || c.expected == VideoResult::FailedNoInternet;
        EXPECT_EQ(started, 1);
        EXPECT_EQ(failed, failure ? 1 : 0);
        EXPECT_EQ(shown.size(), failure ? 0u : 1u);
        EXPECT_FALSE(Manager()->AdStarted());
        // The restart empties the event hubs, so Listen has to come after it; the other way round
        // the next case would hear nothing.
        Restart();
        Net().ResetForTests();
        Listen();
    }
}

// A reward that arrives after its video was answered as skipped is not lost: it is kept and
// credited to the next video.
TEST_F(AdsManagerTest, ALateRewardFinishesTheNextVideoAtItsClose) {
    Platform::AdNetworkScript script = FillingScript(1000);
    script.rewardTiming = RewardTiming::AfterClose;
    script.rewardDelayMs = 2500;
    StartAds(script);
    Seconds(0.5);
    RequestVideo();
    Seconds(1.2);
    CloseAdvert();
    Seconds(3);  // skipped after 2 s; the reward came at 2.5 s
    ASSERT_EQ(results, std::vector<VideoResult>{VideoResult::Skipped});
    RequestVideo();
    Seconds(1.2);
    CloseAdvert();
    // The second video's own reward is not due until 2.5 s after its close, so an answer of
    // Finished within 0.1 s can only come from the kept reward.
    Seconds(0.1);
    EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Skipped, VideoResult::Finished}));
    // The second video's own reward arrives during these 4 s and must not produce a third answer.
    Seconds(4);
    EXPECT_EQ(results.size(), 2u);
}

// Only one rewarded video can be waiting for its answer, so asking for another one settles the
// earlier one first. The first half does this during the wait after a close, the second half with
// a close that never arrived.
TEST_F(AdsManagerTest, ANewRequestAnswersTheEarlierVideoFirst) {
    Platform::AdNetworkScript script = FillingScript(1000);
    script.rewardTiming = RewardTiming::Never;
    StartAds(script);
    Seconds(0.5);
    std::vector<VideoResult> first;
    Manager()->ShowUserRequestedAd("reward_upgrade", [&](VideoResult r) { first.push_back(r); });
    Seconds(1.2);
    CloseAdvert();
    // Half a second is well inside the 2 s wait for a late reward, so the first video has no
    // answer yet.
    Seconds(0.5);  // its skip report is pending, the next video has loaded
    RequestVideo();
    // No frame runs between the request and these checks: the earlier callback is called from
    // within the new request, while the new video has no result.
    EXPECT_EQ(first, std::vector<VideoResult>{VideoResult::Skipped});
    EXPECT_TRUE(results.empty());
    Seconds(1.2);
    CloseAdvert();
    // Runs past the point where the first video's wait would have ended, to show that its answer
    // is not given again.
    Seconds(3);
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Skipped});

    // A video whose close never came is answered by what it reported when the next one is asked for.
    Net().SetScript([] {
        Platform::AdNetworkScript s = FillingScript(1000);
        s.rewarded.neverEnds = true;
        return s;
    }());
    Seconds(0.5);
    std::vector<VideoResult> lost;
    Manager()->ShowUserRequestedAd("reward_finisher", [&](VideoResult r) { lost.push_back(r); });
    Seconds(1.2);
    CloseAdvert();  // the network swallows the close
    Seconds(0.5);
    RequestVideo();
    // The reward had been reported before the close went missing, so the video is settled as
    // finished and not as skipped.
    EXPECT_EQ(lost, std::vector<VideoResult>{VideoResult::Finished});
}

// Covers both ways of asking for an advert that is not there: through the manager, which answers
// the caller itself, and directly on the provider, which reports an error event.
TEST_F(AdsManagerTest, NothingLoadedAnswersAtOnceAndTheProviderReportsShowFailed) {
    Platform::AdNetworkScript script = FillingScript();
    script.rewarded.fillRate = 0.f;
    script.interstitial.fillRate = 0.f;
    StartAds(script, OpenSettings());
    Seconds(0.5);
    EXPECT_FALSE(Manager()->CanShowUserRequestedAd("double_game_over"));
    RequestVideo();
    Seconds(0.1);
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Failed});

    int finished = 0;
    Manager()->TryToShowInterstitial("collect", [&] { ++finished; });
    EXPECT_EQ(finished, 1);  // not loaded: at once
    std::vector<std::string> errors;
    AdsProviderBase::OnInterstitialAdShowFailedEvent.Subscribe(this, [&](const std::string& e) { errors.push_back(e); });
    // Going round the manager skips its check that an interstitial is loaded, so the request gets
    // as far as the provider's error report.
    Manager()->GetInterstitialAdsProvider()->ShowInterstitial("collect");
    Seconds(0.1);
    ASSERT_EQ(errors.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so the message must begin
    // with the code while the text after it stays free.
    EXPECT_EQ(errors[0].rfind("509 : ", 0), 0u) << errors[0];
    EXPECT_EQ(Net().Stats().interstitialsShown, 0);
}

// Follows one interstitial from the request to the close. The finish callback must run for refused
// requests too, because the game waits for it before it goes on.
TEST_F(AdsManagerTest, AnInterstitialShowsOnceAtAnAllowedLocationAndCountsWhenClosed) {
    StartAds(FillingScript(3000), OpenSettings());
    Seconds(0.5);
    std::vector<std::string> interstitials;
    AdEvents::InterstitialAdShown.Subscribe(this, [&](const std::string& l) { interstitials.push_back(l); });
    int unlisted = 0, finished = 0, second = 0;
    // A location missing from the settings' list is refused: the callback runs inside the call and
    // no overlay opens.
    Manager()->TryToShowInterstitial("level_up", [&] { ++unlisted; });
    EXPECT_EQ(unlisted, 1);
    EXPECT_EQ(Net().ShowingOverlay(), nullptr);

    ASSERT_TRUE(Manager()->CanShowIntersitial("collect"));
    Manager()->TryToShowInterstitial("collect", [&] { ++finished; });
    EXPECT_EQ(started, 1);
    Manager()->TryToShowInterstitial("interstitial_gameover", [&] { ++second; });
    EXPECT_EQ(second, 1);  // one at a time: the second answers at once
    Seconds(0.1);
    ASSERT_NE(Net().ShowingOverlay(), nullptr);
    EXPECT_TRUE(Manager()->AdStarted());
    Seconds(3.1);
    // The advert's 3 s are over, but reaching its end is not enough; the interstitial finishes
    // when the player closes it.
    EXPECT_EQ(finished, 0);
    CloseAdvert();
    Seconds(0.1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(interstitials, std::vector<std::string>{"collect"});
    EXPECT_EQ(shown, std::vector<std::string>{"collect"});
    EXPECT_FALSE(Manager()->AdStarted());
    EXPECT_EQ(Zandor::GetInt("interstitials_watched", 0), 1);
    // The show reached analytics under its event name (a mandatory event of the shipped settings).
    auto* analytics = ZDCore::Umbrella::Instance().Analytics()->GetAnalyticsHandler();
    ASSERT_NE(analytics, nullptr);
    std::vector<std::string> recorded;
    for (const auto& record : analytics->GetNimboProvider()->GetEventCache())
        recorded.push_back(record.AsTable().GetString("event_type"));
    // Only the event's presence is checked, so other events may be recorded around it.
    EXPECT_NE(std::find(recorded.begin(), recorded.end(), "ad_interstitial_displayed"), recorded.end());
}

// When the network never reports a close, the manager must end the show by itself, or the game
// would stay blocked behind an advert. Both an interstitial and a rewarded video are left hanging
// in turn.
TEST_F(AdsManagerTest, AShowThatNeverReportsItsEndIsEndedByTheWatchdog) {
    Platform::AdNetworkScript script = FillingScript(1000);
    script.interstitial.neverEnds = true;
    script.rewarded.neverEnds = true;
    StartAds(script, OpenSettings());
    Seconds(0.5);
    constexpr float WATCHDOG = ZDAds::Ads::AdsManager::AD_SHOW_WATCHDOG_TIME;
    int finished = 0;
    Manager()->TryToShowInterstitial("collect", [&] { ++finished; });
    Seconds(1.2);
    CloseAdvert();  // the network swallows the close
    // With W as the watchdog time, the checks fall on either side of it: 1.2 + W - 3 is W - 1.8 s
    // after the request, still waiting, and 5 s later it is W + 3.2 s, past the limit.
    Seconds(WATCHDOG - 3.f);
    EXPECT_EQ(finished, 0);
    Seconds(5);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(shown.size(), 1u);
    Net().onInterstitialAdClosed.Raise();  // the close the network owed arrives after all: counted once
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_EQ(Zandor::GetInt("interstitials_watched", 0), 1);

    RequestVideo();
    Seconds(1.2);
    CloseAdvert();
    Seconds(WATCHDOG - 3.f);
    EXPECT_TRUE(results.empty());
    Seconds(5);
    // The reward came before the lost close: the video counts as finished.
    EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
    // One interstitial and one video: a show ended by the watchdog still counts as shown.
    EXPECT_EQ(shown.size(), 2u);
    EXPECT_FALSE(Manager()->AdStarted());
}

/// A cross-promotion display that takes every opportunity it is allowed.
class FakeDisplay final : public ZDAds::Ads::ICrossPromotionDisplay {
public:
    // The two answers the manager asks for before it offers an opportunity; a test sets them
    // directly.
    bool allow = true, coolingDown = false;
    std::vector<std::string> shownAt;
    int networkSeen = 0, bannerDestroyed = 0;
    // Held back so that the test decides when the display ends.
    std::function<void()> finish;
    bool CanShowCrossPromotionInterstitial() override { return allow; }
    bool IsCrossPromotionCoolingDown() override { return coolingDown; }
    void ShowCrossPromotionInterstitial(std::function<void()> onFinish, const std::string& location) override {
        shownAt.push_back(location);
        // Kept and not run, which lets a test see that the game is still waiting while the display
        // is open. A further show replaces the callback kept here.
        finish = std::move(onFinish);
    }
    void OtherInsterstitialShown() override { ++networkSeen; }
    bool CanShowCrossPromotionBanner() override { return false; }
    void ShowCrossPromotionBanner(std::function<void()>, std::function<void()>) override {}
    void BannerDestroy() override { ++bannerDestroyed; }
};

// The display is asked before the network. When it may show and is not cooling down it takes the
// opportunity, and the network must stay untouched; otherwise the network shows and the display is
// told about it.
TEST_F(AdsManagerTest, TheCrossPromotionDisplayTakesTheOpportunitiesItsRulesAllow) {
    StartAds(FillingScript(1000), OpenSettings());
    FakeDisplay display;
    Manager()->SetCrossPromotionDisplay(&display);
    Seconds(0.5);
    int finished = 0;
    Manager()->TryToShowInterstitial("collect", [&] { ++finished; });
    EXPECT_EQ(display.shownAt, std::vector<std::string>{"collect"});
    EXPECT_EQ(started, 1);
    EXPECT_EQ(finished, 0);
    ASSERT_TRUE(display.finish);
    // Ending the display is what releases the game, just as closing a network interstitial does.
    display.finish();
    EXPECT_EQ(finished, 1);
    Seconds(0.1);
    EXPECT_EQ(Net().Stats().interstitialsShown, 0);

    display.coolingDown = true;  // the network's turn; the display counts it
    Manager()->TryToShowInterstitial("collect", [&] { ++finished; });
    Seconds(0.1);
    EXPECT_EQ(Net().Stats().interstitialsShown, 1);
    EXPECT_EQ(display.networkSeen, 1);
    // The manager was given the address of a local variable, so it has to let go of it before the
    // test ends.
    Manager()->SetCrossPromotionDisplay(nullptr);
}

// Drives the banner through repeated failed loads and follows the wait between attempts, then lets
// a load succeed to see the wait return to its starting value.
TEST_F(AdsManagerTest, BannerRetriesWaitOneAtATimeDoubleUpToTheCapAndResetOnALoad) {
    Platform::AdNetworkScript script = FillingScript();
    script.banner.fillRate = 0.f;
    StartAds(script);
    ZDAds::Ads::AdsManager* m = Manager();
    m->EnableBannerAds(true);
    m->LoadBanner();
    m->LoadBanner();  // still waiting for the first load: no second wait
    Seconds(4.9);
    EXPECT_EQ(Net().BannerStrip(), nullptr);
    // Together 5.2 s: the first wait of 5 s, the 100 ms load that fails, and a little slack. The
    // failure doubles the next wait to 10 s.
    Seconds(0.3);
    EXPECT_EQ(m->GetAdReloadTime(), 10.f);
    float expected = 10.f;
    for (int failure = 0; failure < 6; ++failure) {
        // Each turn sits out the current wait and adds 0.3 s for the 100 ms load to fail. The
        // expected value then doubles in step with the manager, 10 to 20 and so on, until the cap
        // holds it.
        Seconds(expected + 0.3);
        expected = std::min(expected * 2.f, ZDAds::Ads::AdsManager::MAX_BANNER_RELOAD_WAIT);
        EXPECT_EQ(m->GetAdReloadTime(), expected) << "after failure " << failure + 1;
    }
    Platform::AdNetworkScript filling = FillingScript();
    // The script changes while a wait is already running, so the attempt at the end of that wait
    // is the first that can fill. It also picks up the position set on the next line.
    Net().SetScript(filling);
    m->SetBannerPosition(ZDAds::Ads::BannerPosition::TOP);
    Seconds(expected + 0.3);
    ASSERT_NE(Net().BannerStrip(), nullptr);
    EXPECT_EQ(Net().BannerPositionRequested(), Platform::AdBannerPosition::TOP);
    EXPECT_EQ(m->GetAdReloadTime(), ZDAds::Ads::AdsManager::AD_RELOAD_WAIT_TIME);
    m->EnableBannerAds(false);
    Seconds(0.1);
    EXPECT_EQ(Net().BannerStrip(), nullptr);
}

// Checks what passes between game and network outside the adverts themselves: the availability
// signal for reward buttons, the consent flag, and the pause.
TEST_F(AdsManagerTest, AvailabilityConsentAndPauseReachTheGameAndTheNetwork) {
    std::vector<bool> availability;
    // Subscribed before start-up, so the very first availability signal is not missed.
    AdEvents::RewardAdAvailability.Subscribe(this, [&](bool a) { availability.push_back(a); });
    StartAds(FillingScript(1000));
    EXPECT_FALSE(ZDCore::Umbrella::Instance().Ads()->CanShowRewardAd("double_game_over"));
    Seconds(0.5);
    EXPECT_EQ(availability, std::vector<bool>{true});
    EXPECT_TRUE(ZDCore::Umbrella::Instance().Ads()->CanShowRewardAd("double_game_over"));
    RequestVideo();
    Seconds(0.1);
    // The show uses up the loaded video, so availability drops until the next one has loaded after
    // the close.
    EXPECT_EQ(availability, (std::vector<bool>{true, false}));
    EXPECT_TRUE(ZDCore::Umbrella::Instance().Ads()->IsAdShowing());
    Seconds(1.2);
    CloseAdvert();
    Seconds(0.5);
    EXPECT_EQ(availability, (std::vector<bool>{true, false, true}));

    Manager()->SetConsent(true);
    EXPECT_TRUE(Net().Consent());
    // Pausing the app through start-up stops the network's clock: nothing loads until it resumes.
    Manager()->EnableBannerAds(true);
    ZDCore::Bootstrap::Instance()->OnApplicationPause(true);
    // Longer than the banner's 5 s wait plus its load. The manager's wait runs out during the
    // pause, so after the resume only the 100 ms load is left and half a second is enough.
    Seconds(8);
    EXPECT_EQ(Net().BannerStrip(), nullptr);
    ZDCore::Bootstrap::Instance()->OnApplicationPause(false);
    Seconds(0.5);
    EXPECT_NE(Net().BannerStrip(), nullptr);
}

// Held for consent, the networks start nothing, and loads asked for meanwhile (the first interstitial, a
// banner) are issued once the consent is known, each carrying it; a push without a known answer starts
// nothing.
TEST_F(AdsManagerTest, NetworksHeldForConsentLoadNothingUntilItIsKnownThenIssueWhatWasAskedFor) {
    StartAds(FillingScript());
    ZDAds::Ads::AdsManager* m = Manager();
    ASSERT_NE(m, nullptr);
    // Has to come before the first frame, because that frame would otherwise start the network.
    m->HoldNetworksUntilConsent();
    m->EnableBannerAds(true);
    Seconds(6);  // past the first banner wait
    m->SetConsent(false);  // a push made before the player answered
    Seconds(1);
    EXPECT_FALSE(m->NetworksStarted());
    EXPECT_FALSE(Net().IsInitialised());
    EXPECT_EQ(Net().LoadRequestCount(), 0);

    // The consent is set before it is declared known: the second call releases the held loads, and
    // each of them must already carry the answer.
    m->SetConsent(true);
    m->ConsentKnown();
    EXPECT_TRUE(m->NetworksStarted());
    Seconds(0.5);
    std::vector<AdUnit> units;
    for (const Platform::AdLoadRequest& load : Net().LoadRequests()) {
        units.push_back(load.unit);
        // Compared as an optional, so a load sent without any consent value fails here just as one
        // sent with a refusal would.
        EXPECT_EQ(load.consent, std::optional<bool>(true));
    }
    // Exactly one load of each kind, in this order; the banner wait that ran out while held must
    // not lead to a second request.
    EXPECT_EQ(units, (std::vector<AdUnit>{AdUnit::REWARDED_VIDEO, AdUnit::INTERSTITIAL, AdUnit::BANNER}));
    EXPECT_TRUE(m->IsInterstitialReady());
    EXPECT_NE(Net().BannerStrip(), nullptr);
    m->HoldNetworksUntilConsent();  // too late: ignored once they run
    EXPECT_TRUE(m->NetworksStarted());
}

}  // namespace

namespace {

TEST_F(AdsManagerTest, CappedPlacementsAndAPlayableAdThatThePlainProviderNeverShows) {
    Platform::AdNetworkScript script = FillingScript(1000);
    // Capping belongs to the placement and not to the advert: a video and an interstitial are
    // loaded, and both can still be shown at other placements.
    script.cappedPlacements = {"reward_upgrade", "collect"};
    StartAds(script, OpenSettings());
    Seconds(0.5);
    EXPECT_FALSE(Manager()->CanShowUserRequestedAd("reward_upgrade"));
    EXPECT_TRUE(Manager()->CanShowUserRequestedAd("double_game_over"));
    EXPECT_TRUE(Manager()->CanShowUserRequestedAd(""));  // no placement: no capping query
    EXPECT_FALSE(Manager()->CanShowIntersitial("collect"));
    EXPECT_TRUE(Manager()->CanShowIntersitial("interstitial_gameover"));
    int finished = 0;
    Manager()->TryToShowInterstitial("collect", [&] { ++finished; });
    EXPECT_EQ(finished, 1);

    // Playable ads go to the plain provider ("AppOnBoard"), which never shows: the watchdog answers.
    int playableShown = 0;
    AdEvents::PlayableAdShown.Subscribe(this, [&] { ++playableShown; });
    ASSERT_TRUE(Manager()->CanShowPlayableAd("bonus"));
    std::vector<VideoResult> playable;
    Manager()->ShowPlayableAd([&](VideoResult r) { playable.push_back(r); }, "bonus");
    EXPECT_TRUE(Manager()->AdStarted());
    Seconds(ZDAds::Ads::AdsManager::AD_SHOW_WATCHDOG_TIME + 1.f);
    // The plain provider reports nothing before the watchdog ends the show, so the result is
    // Failed, yet the advert still raises its shown events. The capped "collect" request never
    // started and so is missing from the list below.
    EXPECT_EQ(playable, std::vector<VideoResult>{VideoResult::Failed});
    EXPECT_EQ(playableShown, 1);
    EXPECT_EQ(shown, std::vector<std::string>{"bonus"});
    EXPECT_FALSE(Manager()->AdStarted());
}

}  // namespace
