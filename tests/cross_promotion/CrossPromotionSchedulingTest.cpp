// When a promotion may take an advert's place: the network-ad counts per location (before the first
// promotion, between two, per process), the launch counts, the cool-down, and the list position that
// survives restarts and starts again when the backend's list changes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/SystemBuckets.h"
#include "core/TimeUtils.h"
#include "engine/Clock.h"
#include "tests/cross_promotion/CrossPromotionFixture.h"

namespace {

using BonkTest::PromoAd;
using BonkTest::PromoLocation;
using Bucket = ZDCore::BucketCrossPromotion;

// Each test starts the kit, applies a list and then plays opportunities against the display,
// reading the result from the answers, the location and the saved counters. Restart followed by
// StartKit stands for a new process: saved values carry over, while per-process counts begin
// again. The list has to be applied anew after every such start, because locations exist only once
// an answer has arrived. Tests about elapsed time move the fake clock instead of waiting.
class CrossPromotionScheduling : public BonkTest::CrossPromotionFixture {
protected:
    /// An interstitial location with `settings` and two ads without media.
    void InterstitialList(const std::string& settings) {
        Answer({{"loc-i", "Interstitial", settings}}, {{"a1", "loc-i", "One"}, {"a2", "loc-i", "Two"}});
    }
    /// Who takes each of `n` interstitial opportunities, as the ads manager asks: 'P' a promotion, 'N' the
    /// network (which the display is then told of).
    std::string Opportunities(int n) {
        std::string out;
        for (int i = 0; i < n; ++i) {
            // The order matters: a yes from the first call already sets the location's count back
            // to 0, and the cool-down is asked only after that. An opportunity refused by the
            // cool-down has therefore used up the count.
            if (Display().CanShowCrossPromotionInterstitial() && !Display().IsCrossPromotionCoolingDown()) {
                out += 'P';
            } else {
                // This report is what raises the interstitial count; a refusal alone doesn't.
                // Without it a location with adsBeforeFirst 2 would answer N forever.
                Display().OtherInsterstitialShown();
                out += 'N';
            }
        }
        return out;
    }
};

TEST_F(CrossPromotionScheduling, NetworkAdsBeforeTheFirstPromotionAndBetweenTwo) {
    // First row traced: two network ads reach adsBeforeFirst, the promotion sets the count to 0,
    // and then three network ads are needed before each further one: NN P NNN P NNN P, 11 in all.
    const struct {
        const char* settings;
        const char* expected;
    } cases[] = {
        {R"({"adsBeforeFirst": 2, "adsBetween": 3})", "NNPNNNPNNNP"},
        {R"({"adsBeforeFirst": 0, "adsBetween": 1})", "PNPNPNPNPNP"},
        {R"({})", "PPPPPPPPPPP"},  // missing parameters read as 0
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.settings);
        Restart();
        StartKit();
        Core().GetSaveDataManager()->DeleteAll();  // each case starts on a fresh install
        InterstitialList(c.settings);
        EXPECT_EQ(Opportunities(11), c.expected);
    }
}

TEST_F(CrossPromotionScheduling, CountsBelongToTheirOwnLocation) {
    StartKit();
    Answer({{"loc-i", "Interstitial", R"({"adsBeforeFirst": 2})"}, {"loc-b", "Banner", R"({"adsBeforeFirst": 2})"}},
           {{"a1", "loc-i", "One"}, {"b1", "loc-b", "Banner One"}});
    Display().OtherInsterstitialShown();
    Display().OtherInsterstitialShown();
    EXPECT_EQ(Location("Interstitial")->GetAdsThisSession(), 2);
    EXPECT_EQ(Location("Banner")->GetAdsThisSession(), 0);
    // The default of -1 tells a counter that was never written from one saved as 0.
    EXPECT_EQ(Core().GetInt(Bucket::BANNER_COUNTER, -1, "Banner"), -1) << "nothing counted at the banner location";
    // The banner's refusals count at the banner only: two refusals, then the third opportunity is a promotion.
    EXPECT_FALSE(Display().CanShowCrossPromotionBanner());
    EXPECT_FALSE(Display().CanShowCrossPromotionBanner());
    // Unlike at the interstitial, each refusing call counts by itself: 0 to 1, then 1 to 2, which
    // meets adsBeforeFirst.
    EXPECT_TRUE(Display().CanShowCrossPromotionBanner());
    // The two network ads reported at the start are still counted here, untouched by the banner's
    // three calls.
    EXPECT_TRUE(Display().CanShowCrossPromotionInterstitial());
}

TEST_F(CrossPromotionScheduling, AfterARestartTheFirstOpportunityGoesToTheNetworkWhateverTheSavedCount) {
    const char* settings = R"({"adsBeforeFirst": 0, "adsBetween": 2, "minimumAdsBeforePerSession": 1})";
    StartKit();
    InterstitialList(settings);
    // The very first promotion comes at once although minimumAdsBeforePerSession is 1, so that
    // minimum doesn't hold it back.
    EXPECT_EQ(Opportunities(1), "P");
    for (int i = 0; i < 5; ++i) Display().OtherInsterstitialShown();
    EXPECT_EQ(Core().GetInt(Bucket::BANNER_COUNTER, 0, "Interstitial"), 5);

    Restart();
    StartKit();
    InterstitialList(settings);
    EXPECT_EQ(Core().GetInt(Bucket::BANNER_COUNTER, 0, "Interstitial"), 5) << "the count survived the restart";
    // The saved 5 already exceeds adsBetween 2, but this process has shown no network ad yet, so
    // the minimum of 1 refuses. The N raises the process count to 1 and the next opportunity is a
    // promotion.
    EXPECT_EQ(Opportunities(2), "NP") << "one network ad in this process first";
}

TEST_F(CrossPromotionScheduling, BootPromotionOnLaunchesOneFourSevenAndOnceAProcess) {
    std::string shown;
    for (int launch = 1; launch <= 7; ++launch) {
        // The save data is deliberately not deleted between rounds: the launch count has to carry
        // over. With bootsBetween 2, launch 1 shows, 2 and 3 are skipped, 4 shows, 5 and 6 are
        // skipped, 7 shows.
        Restart();
        StartKit();
        Answer({{"loc-boot", "Boot", R"({"bootsBeforeFirst": 0, "bootsBetween": 2})"}}, {{"b1", "loc-boot", "Boot"}});
        const bool first = Location("Boot")->CanShow_BootsBetween();
        // Asking again in the same process gives the same answer and counts nothing more.
        EXPECT_EQ(Location("Boot")->CanShow_BootsBetween(), first);
        if (first) shown += std::to_string(launch);
    }
    EXPECT_EQ(shown, "147");
}

TEST_F(CrossPromotionScheduling, CoolDownRefusesAfterTheCountWasAlreadyConsumed) {
    StartKit();
    InterstitialList(R"({"adsBeforeFirst": 0, "adsBetween": 1, "coolDown": 60000})");
    // The shown timestamp is stored in seconds but coolDown is in milliseconds: 59 s are 59000,
    // still below 60000, and moving the clock on by 2 s gives 61000.
    const int64_t now = ZDCore::Utils::TimeUtils::GetEpochTimeMills() / 1000;
    Core().SetLong(Bucket::INTERSTITIAL_SHOWN_TIMESTAMP, now - 59);
    Core().SetInt(Bucket::BANNER_COUNTER, 3, "Interstitial");
    Core().SetBool(Bucket::BANNER_FIRST, true, "Interstitial");
    // The count of 3 passes adsBetween 1. Asking changes state, so a caller may ask only once per
    // opportunity.
    EXPECT_TRUE(Display().CanShowCrossPromotionInterstitial());
    EXPECT_TRUE(Display().IsCrossPromotionCoolingDown()) << "59 s after the last one";
    EXPECT_EQ(Core().GetInt(Bucket::BANNER_COUNTER, -1, "Interstitial"), 0) << "the answer consumed the count";
    Engine::Clock::SetFakeMs(START_MS + 2000);
    EXPECT_FALSE(Display().IsCrossPromotionCoolingDown()) << "61 s after";
    // A timestamp in the future counts as no cool-down; otherwise a clock set back would block
    // promotions until it caught up.
    Core().SetLong(Bucket::INTERSTITIAL_SHOWN_TIMESTAMP, now + 3600);
    EXPECT_FALSE(Display().IsCrossPromotionCoolingDown()) << "the clock was set back an hour";
}

TEST_F(CrossPromotionScheduling, AChangedListStartsAgainFromItsFirstAdAtTheNextLaunch) {
    StartKit();
    InterstitialList(R"({})");
    EXPECT_EQ(Location("Interstitial")->BumpIndex(), 1);

    Restart();
    StartKit();
    InterstitialList(R"({})");  // the same list: the position survives
    EXPECT_EQ(Location("Interstitial")->Index(), 1);
    EXPECT_EQ(Location("Interstitial")->GetAd()->name, "Two");

    Restart();
    StartKit();
    Answer({{"loc-i", "Interstitial", "{}"}}, {{"a1", "loc-i", "One"}, {"a2", "loc-i", "Two"}, {"a3", "loc-i", "Three"}});
    EXPECT_EQ(Location("Interstitial")->Index(), 1) << "this launch keeps its position";
    // The changed list resets only the saved position. The running location keeps its 1, and the 0
    // takes effect when the next process reads it.
    EXPECT_EQ(Core().GetInt(Bucket::LOC_INDEX, -1, "Interstitial"), 0);

    Restart();
    StartKit();
    Answer({{"loc-i", "Interstitial", "{}"}}, {{"a1", "loc-i", "One"}, {"a2", "loc-i", "Two"}, {"a3", "loc-i", "Three"}});
    EXPECT_EQ(Location("Interstitial")->Index(), 0);
}

TEST_F(CrossPromotionScheduling, AnExhaustedListStopsUnlessItLoops) {
    // Positions count from 0, so with two ads a stored 2 lies just past the end: without loopList
    // the location refuses and stays at 2, with it the position wraps to 0. A stored 1 is the last
    // ad and is left alone.
    const struct {
        const char* settings;
        int storedIndex;
        bool canShow;
        int index;
    } cases[] = {
        {R"({})", 2, false, 2},
        {R"({"loopList": true})", 2, true, 0},
        {R"({"loopList": true})", 1, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " index " + std::to_string(c.storedIndex));
        Restart();
        StartKit();
        Core().GetSaveDataManager()->DeleteAll();
        InterstitialList(c.settings);  // stores the list's fingerprint, so the index below is kept
        Core().SetInt(Bucket::LOC_INDEX, c.storedIndex, "Interstitial");
        // A location keeps the position it started with, so the index written above is seen only
        // by a new process.
        Restart();
        StartKit();
        InterstitialList(c.settings);
        EXPECT_EQ(Location("Interstitial")->CanShow(), c.canShow);
        EXPECT_EQ(Location("Interstitial")->Index(), c.index);
    }
    // With loopList, moving past the last ad wraps to the first.
    EXPECT_EQ(Location("Interstitial")->BumpIndex(), 0);
}

TEST_F(CrossPromotionScheduling, TheDayIsKeptUnderTheSaveStoresKeyAndADailyListRestartsOnANewDay) {
    StartKit();
    const PromoLocation daily{"loc-i", "Interstitial", "{}", true, true, /*dailyReset*/ true};
    const std::vector<PromoAd> ads{{"a1", "loc-i", "One"}, {"a2", "loc-i", "Two"}};
    Answer({daily}, ads);
    const int today = ZDCore::Utils::TimeUtils::GetDateTimeFromEpochTime(START_MS).dayOfYear;
    EXPECT_EQ(Core().GetInt(Bucket::LOC_DAY, -1, "Interstitial"), today);
    Location("Interstitial")->BumpIndex();

    Restart();
    StartKit();
    Answer({daily}, ads);
    EXPECT_EQ(Core().GetInt(Bucket::LOC_INDEX, -1, "Interstitial"), 1) << "the same day keeps the position";

    // Exactly 24 hours on, set before the restart so that the new process applies the list on the
    // next day. The expected today + 1 presumes that START_MS isn't in the last day of a year.
    Engine::Clock::SetFakeMs(START_MS + 86400000);
    Restart();
    StartKit();
    Answer({daily}, ads);
    EXPECT_EQ(Core().GetInt(Bucket::LOC_DAY, -1, "Interstitial"), today + 1);
    EXPECT_EQ(Core().GetInt(Bucket::LOC_INDEX, -1, "Interstitial"), 0) << "a new day starts the list again";
}

TEST_F(CrossPromotionScheduling, WithoutItsViewsAPromotionTakesNoOpportunity) {
    StartKit([](MainScene&) {});  // no cross-promotion configuration, no canvas
    Answer({{"loc-i", "Interstitial", "{}"}, {"loc-b", "Banner", "{}"}, {"loc-boot", "Boot", "{}"}},
           {{"a1", "loc-i", "One"}, {"b1", "loc-b", "Banner"}, {"c1", "loc-boot", "Boot"}});
    // The location itself would allow a promotion, so the refusals below come from the display
    // finding no views.
    EXPECT_TRUE(Location("Interstitial")->CanShow());
    EXPECT_FALSE(Display().CanShowCrossPromotionInterstitial());
    EXPECT_FALSE(Display().CanShowCrossPromotionBanner());
    EXPECT_FALSE(Display().TryShowBootPromotionInterstitial({}));
}

TEST_F(CrossPromotionScheduling, WithoutAnAnswerEveryOpportunityGoesToTheNetwork) {
    StartKit();
    EXPECT_FALSE(Display().CanShowCrossPromotionInterstitial());
    EXPECT_FALSE(Display().CanShowCrossPromotionBanner());
    EXPECT_FALSE(Display().TryShowBootPromotionInterstitial({}));
    Display().OtherInsterstitialShown();  // nothing to count at
    // Reporting a network ad must not create a location.
    EXPECT_TRUE(Manager().LocationNames().empty());
}

}  // namespace
