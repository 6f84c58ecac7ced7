// The reward popups and their earnings buttons through the real templates: which offer shows (double, or triple
// after passed-over doubles, counted per popup kind), when the buttons appear, what a press pays, and the
// reward-video and interstitial requests while the ads service is absent from the build. The offer rules are
// tested with the reward-video availability answered by the test; the last case runs as shipped, without
// an ads service: no video offer at all.
#include <gtest/gtest.h>

#include "core/ui/PopUpInfo.h"
#include "engine/Application.h"
#include "engine/input/Input.h"
#include "engine/ui/Text.h"
#include "platform/AdMediation.h"
#include "game/screens/GameScreens.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/EarningsButtons.h"
#include "ui/PopUpObjectDestroyed.h"
#include "ui/PopUpOfflineEarnings.h"

namespace BonkTest {
namespace {

namespace Names = GameScreens::Names;
using Type = EarningsButtons::Type;

class RewardPopUpTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        EarningsButtons::SetRewardVideoAvailabilityForTests([](const std::string&) { return true; });
    }

    /// Loads the game with the two popups' settings, and runs its first frames.
    void Load(int tripleAfter, bool reset, int64_t destroyedCollectDelayMs = 1500) {
        LoadGame([&](ZDGameSettings::GameSettings& s) {
            auto& destroyed = *s.gameplaySettings->objectDestroyedSettings;
            destroyed.displayTripleAfterIgnoringDouble = tripleAfter;
            destroyed.resetIgnoringDoubleCount = reset;
            destroyed.collectButtonDelay = destroyedCollectDelayMs;
            auto& offline = *s.gameplaySettings->offlineEarningsUpgradeSettings;
            offline.displayTripleAfterIgnoringDouble = tripleAfter;
            offline.collectButtonDelay = 0;
        });
        Frames(2);
    }
    PopUpObjectDestroyed* ShowDestroyed(int64_t amount) {
        auto* popup = ZDCore::PopUpBase::ShowPopup<PopUpObjectDestroyed>(PopUpObjectDestroyed::PATH);
        EXPECT_NE(popup, nullptr);
        if (popup) popup->Configure(amount, true);
        return popup;
    }
    /// The offer the popup shows once its delay has passed.
    ButtonTypePressed OfferShown() {
        FramesUntil([] { return Find(Names::DOUBLE_BUTTON) != nullptr || Find(Names::TRIPLE_BUTTON) != nullptr; }, 120);
        if (Find(Names::DOUBLE_BUTTON) && !Find(Names::TRIPLE_BUTTON)) return ButtonTypePressed::DOUBLE;
        if (Find(Names::TRIPLE_BUTTON) && !Find(Names::DOUBLE_BUTTON)) return ButtonTypePressed::TRIPLE;
        return ButtonTypePressed::NONE;
    }
    /// Collects and waits for the popup to be gone.
    void Collect() {
        TapWhenClickable(Names::COLLECT_BUTTON);
        FramesUntil([] { return !ZDCore::PopUpBase::IsTherePopupActive(); }, 120);
    }
    void CloseInfoPopUp() {
        ASSERT_NE(Engine::FindObjectOfType<ZDCore::PopUpInfo>(), nullptr);
        TapWhenClickable("CloseButton");
        FramesUntil([] { return Engine::FindObjectOfType<ZDCore::PopUpInfo>() == nullptr; }, 120);
    }
};

TEST_F(RewardPopUpTest, TripleIsOfferedAfterTwoPassedOverDoublesAndEachKindCountsAlone) {
    Load(2, false);
    int restarts = 0;
    GameplayEvents::RestartedGame.Subscribe(this, [&] { ++restarts; });
    for (int popup = 1; popup <= 2; ++popup) {
        const int64_t before = SimpleBank::Instance()->Money();
        ShowDestroyed(25);
        EXPECT_EQ(OfferShown(), ButtonTypePressed::DOUBLE) << "popup " << popup;
        Collect();
        EXPECT_EQ(SimpleBank::Instance()->Money(), before + 25);
        EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OBJECT_DESTROYED), popup);
    }
    // Closing without a video ran the "collect" interstitial, which the pacing refuses this early: it finishes at once.
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(Platform::AdMediation::Agent().Stats().interstitialsShown, 0);
    EXPECT_NE(CurrentStartScreen(), nullptr);

    ShowDestroyed(25);
    EXPECT_EQ(OfferShown(), ButtonTypePressed::TRIPLE);
    auto* offline = ZDCore::PopUpBase::ShowPopup<PopUpOfflineEarnings>(GameScreens::OFFLINE_EARNINGS_PATH);
    ASSERT_NE(offline, nullptr);
    offline->Configure(40);
    EXPECT_EQ(offline->GetEarningsButtons()->GetOfferOnShow(), ButtonTypePressed::DOUBLE);
    EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OFFLINE_EARNINGS), 0);
    GameplayEvents::RestartedGame.Unsubscribe(this);
}

/// With and without resetIgnoringDoubleCount.
class TriplePressTest : public RewardPopUpTest, public ::testing::WithParamInterface<bool> {};

TEST_P(TriplePressTest, PressingTripleResetsTheCountAtOnceAndTheFinishFollowsTheResetSetting) {
    const bool reset = GetParam();
    NoRewardedVideos();
    Load(2, reset);
    Zandor::SetInt(EarningsButtons::IGNORE_COUNT_KEY, 2, EarningsButtons::TypeName(Type::OBJECT_DESTROYED));
    const int64_t before = SimpleBank::Instance()->Money();
    ShowDestroyed(30);
    ASSERT_EQ(OfferShown(), ButtonTypePressed::TRIPLE);
    TapWhenClickable(Names::TRIPLE_BUTTON);
    EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OBJECT_DESTROYED), 0);
    EXPECT_EQ(SimpleBank::Instance()->Money(), before);  // nothing is paid before a video was watched
    // No video to show: the request shows the "no video" popup; the reward popup stays open.
    auto* info = Engine::FindObjectOfType<ZDCore::PopUpInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetBodyText(), Zandor::GetLocalisedText(Zandor::NO_AD_TO_SHOW_KEY));
    EXPECT_NE(Engine::FindObjectOfType<PopUpObjectDestroyed>(), nullptr);
    CloseInfoPopUp();
    // The video never came: collect still works and pays the amount once, then the block finishes.
    Collect();
    EXPECT_EQ(SimpleBank::Instance()->Money(), before + 30);
    EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OBJECT_DESTROYED), reset ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(ResetSetting, TriplePressTest, ::testing::Bool());

TEST_F(RewardPopUpTest, DoubleNeverChangesTheCountAndWithoutInternetOnlyShowsTheInfoPopUp) {
    NoRewardedVideos();
    Load(3, false);
    Zandor::SetInt(EarningsButtons::IGNORE_COUNT_KEY, 1, EarningsButtons::TypeName(Type::OBJECT_DESTROYED));
    ShowDestroyed(10);
    ASSERT_EQ(OfferShown(), ButtonTypePressed::DOUBLE);
    const int64_t before = SimpleBank::Instance()->Money();

    Engine::Application::SetInternetReachable(false);
    TapWhenClickable(Names::DOUBLE_BUTTON);
    auto* info = Engine::FindObjectOfType<ZDCore::PopUpInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_NE(info->GetBodyText(), Zandor::GetLocalisedText(Zandor::NO_AD_TO_SHOW_KEY));  // the default text
    EXPECT_EQ(SimpleBank::Instance()->Money(), before);                                   // nothing paid
    CloseInfoPopUp();

    Engine::Application::SetInternetReachable(true);
    TapWhenClickable(Names::DOUBLE_BUTTON);  // still usable: now it asks for the video (and pays nothing yet)
    EXPECT_EQ(SimpleBank::Instance()->Money(), before);
    EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OBJECT_DESTROYED), 1);
    CloseInfoPopUp();
    EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OBJECT_DESTROYED), 1);
    TapWhenClickable(Names::DOUBLE_BUTTON);  // spent: a second video press does nothing
    EXPECT_EQ(Engine::FindObjectOfType<ZDCore::PopUpInfo>(), nullptr);
    EXPECT_EQ(SimpleBank::Instance()->Money(), before);
    Collect();  // double, no video, collect: the amount once, never twice
    EXPECT_EQ(SimpleBank::Instance()->Money(), before + 10);
}

TEST_F(RewardPopUpTest, TheOfferFollowsAfterOneSecondAndCollectWholeSecondsLater) {
    Load(3, false, 2500);  // 2.5 s → 2 whole seconds
    ShowDestroyed(10);
    const int offerFrame = FramesUntil([] { return Find(Names::DOUBLE_BUTTON) != nullptr; }, 300);
    EXPECT_NEAR(offerFrame, 60, 2);
    EXPECT_FALSE(Clickable(Names::COLLECT_BUTTON));
    const int collectFrame = FramesUntil([] { return Clickable(Names::COLLECT_BUTTON); }, 400);
    EXPECT_NEAR(collectFrame, 120, 3);
}

TEST_F(RewardPopUpTest, TheOfflinePopUpOffersAtOnceAndReportsItsOpeningAndClosing) {
    Load(3, false);
    int opened = 0, closed = 0;
    GameplayEvents::OfflineEarningsOpened.Subscribe(this, [&] { ++opened; });
    GameplayEvents::OfflineEarningsClosed.Subscribe(this, [&] { ++closed; });
    auto* popup = ZDCore::PopUpBase::ShowPopup<PopUpOfflineEarnings>(GameScreens::OFFLINE_EARNINGS_PATH);
    ASSERT_NE(popup, nullptr);
    popup->Configure(1234);
    EXPECT_EQ(opened, 1);
    EXPECT_TRUE(PopUpOfflineEarnings::IsShowing());
    EXPECT_EQ(popup->GetEarningsButtons()->GetOfferOnShow(), ButtonTypePressed::DOUBLE);  // no frame has run
    EXPECT_NE(Find(Names::DOUBLE_BUTTON), nullptr);
    EXPECT_EQ(FindUnder(popup->gameObject(), "Amount")->GetComponent<Engine::Text>()->text(), "$1,234");
    const int64_t before = SimpleBank::Instance()->Money();
    Collect();
    EXPECT_EQ(SimpleBank::Instance()->Money(), before + 1234);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(PopUpOfflineEarnings::IsShowing());
    EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OFFLINE_EARNINGS), 1);
    EXPECT_EQ(EarningsButtons::GetIgnoreCount(Type::OBJECT_DESTROYED), 0);
    GameplayEvents::OfflineEarningsOpened.Unsubscribe(this);
    GameplayEvents::OfflineEarningsClosed.Unsubscribe(this);
}

TEST_F(RewardPopUpTest, NoVideoOfferShowsUntilTheAdNetworkHasAVideo) {
    EarningsButtons::SetRewardVideoAvailabilityForTests({});  // the Ads access's own answer
    NoRewardedVideos();
    Load(3, false, 0);
    const int64_t before = SimpleBank::Instance()->Money();
    PopUpObjectDestroyed* popup = ShowDestroyed(25);
    Frames(150);  // past the offer's delay
    EXPECT_EQ(popup->GetEarningsButtons()->GetOfferOnShow(), ButtonTypePressed::DOUBLE);  // chosen, kept hidden
    EXPECT_FALSE(popup->GetEarningsButtons()->IsOfferShown());
    EXPECT_EQ(Find(Names::DOUBLE_BUTTON), nullptr);
    EXPECT_EQ(Find(Names::TRIPLE_BUTTON), nullptr);
    EXPECT_EQ(SimpleBank::Instance()->Money(), before);  // the counter does not rise while the popup shows

    // the network fills a video while the popup is open (its next try comes within 3 s): the offer appears
    Platform::AdNetworkScript script = Platform::AdMediation::Agent().Script();
    script.rewarded.fillRate = 1.f;
    Platform::AdMediation::Agent().SetScript(script);
    EXPECT_LE(FramesUntil([] { return Find(Names::DOUBLE_BUTTON) != nullptr; }, 300), 300);
    EXPECT_TRUE(ZDCore::Umbrella::Instance().Ads()->CanShowRewardAd("double_game_over"));
    Collect();
    EXPECT_EQ(SimpleBank::Instance()->Money(), before + 25);
}

TEST_F(RewardPopUpTest, BackOnARewardPopUpCollectsOnceTheCollectButtonShowsAndNeverJustClosesIt) {
    Load(3, false, 2000);
    int restarts = 0;
    GameplayEvents::RestartedGame.Subscribe(this, [&] { ++restarts; });
    const auto back = [this] {
        Engine::Input::QueueEvent({Engine::PointerEvent::Type::BackButton, {}});
        Frames(2);
    };
    const int64_t before = SimpleBank::Instance()->Money();
    ShowDestroyed(40);
    Frames(30);
    back();  // the collect button is not there yet: nothing happens, the popup stays
    EXPECT_NE(Engine::FindObjectOfType<PopUpObjectDestroyed>(), nullptr);
    EXPECT_EQ(SimpleBank::Instance()->Money(), before);
    ASSERT_LE(FramesUntil([] { return Clickable(Names::COLLECT_BUTTON); }, 300), 300);
    back();
    back();  // a second press while it closes pays nothing more
    FramesUntil([] { return !ZDCore::PopUpBase::IsTherePopupActive(); }, 300);
    EXPECT_EQ(SimpleBank::Instance()->Money(), before + 40);
    EXPECT_EQ(restarts, 1);  // the popup's continuation ran: the start screen is back
    EXPECT_NE(CurrentStartScreen(), nullptr);

    // the offline popup likewise collects and reports its closing
    auto* offline = ZDCore::PopUpBase::ShowPopup<PopUpOfflineEarnings>(GameScreens::OFFLINE_EARNINGS_PATH);
    ASSERT_NE(offline, nullptr);
    offline->Configure(7);
    Frames(2);
    back();
    FramesUntil([] { return !ZDCore::PopUpBase::IsTherePopupActive(); }, 300);
    EXPECT_FALSE(PopUpOfflineEarnings::IsShowing());
    EXPECT_EQ(SimpleBank::Instance()->Money(), before + 47);
    GameplayEvents::RestartedGame.Unsubscribe(this);
}

}  // namespace
}  // namespace BonkTest
