// Popups: the count and its events, closing with and without an "Outro", the back button, the kit's
// information and force-connection popups through the core UI and the facade, and the blocker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/CoreUI.h"
#include "core/NetworkSettingsManager.h"
#include "core/Zandor.h"
#include "core/ui/PopUpForceConnection.h"
#include "core/ui/PopUpInfo.h"
#include "core/ui/UIAnimator.h"
#include "engine/Application.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Text.h"
#include "platform/NetworkSettings.h"
#include "tests/core/UIKitFixture.h"

namespace {

using BonkTest::UIKitFixture;
using ZDCore::DefaultPopUps;
using ZDCore::PopUpBase;
using ZDCore::PopUpForceConnection;
using ZDCore::PopUpInfo;

/// Frames an "Outro" of the default popups needs to finish, with a margin.
constexpr int OUTRO_FRAMES = static_cast<int>(DefaultPopUps::OUTRO_SECONDS * 60.f) + 3;

// Starts the kit on a fresh root canvas for each test and registers small popup templates that
// lack some part of the normal closing animation. The shown and closed counts that the tests
// compare are collected by the base fixture.
class PopUpTest : public UIKitFixture {
protected:
    void SetUp() override {
        UIKitFixture::SetUp();
        // The canvas has to exist first, because the kit is started on it.
        m_canvas = MakeRootCanvas();
        StartKit(m_canvas);
        // Popups without the standard frame: no player; a player without "Outro"; "Outro" listed but
        // the engine animator switched off.
        Engine::Resources::Register("Tests/PopUps/NoPlayer",
                                    [](Engine::GameObject& root) { root.AddComponent<PopUpInfo>(); });
        // This one has a player, but "Intro" is the only state in the animator and in the player's
        // list, so closing finds nothing to play.
        Engine::Resources::Register("Tests/PopUps/NoOutro", [](Engine::GameObject& root) {
            root.AddComponent<PopUpInfo>();
            root.AddComponent<Engine::Animator>()->AddState("Intro", nullptr);
            root.AddComponent<ZDCore::UIAnimator>(std::vector<std::string>{"Intro"});
        });
        // Here "Outro" exists in both places, yet a disabled animator would never finish it. A
        // popup that waited for it would stay open for good.
        Engine::Resources::Register("Tests/PopUps/AnimatorOff", [](Engine::GameObject& root) {
            root.AddComponent<PopUpInfo>();
            auto* animator = root.AddComponent<Engine::Animator>();
            animator->AddState(PopUpBase::OUTRO, DefaultPopUps::OutroClip());
            // Both settings are needed: the animator is switched off, and the player is told not
            // to switch it on when it is enabled.
            animator->SetEnabled(false);
            root.AddComponent<ZDCore::UIAnimator>(std::vector<std::string>{PopUpBase::OUTRO})
                ->SetTurnOnAnimatorOnEnable(false);
        });
        // An empty template, for the case where loading works but the popup component is not
        // there.
        Engine::Resources::Register("Tests/PopUps/NotAPopUp", [](Engine::GameObject&) {});
    }
    void TearDown() override {
        // Airplane mode is static and several tests switch it on, so it is cleared even when a
        // test stops early at a failed assertion.
        Platform::NetworkSettings::SetAirplaneModeOn(false);
        UIKitFixture::TearDown();
    }

    Engine::Canvas* m_canvas = nullptr;
};

TEST_F(PopUpTest, ShowingAndClosingKeepTheCountAndRaiseItsEvents) {
    int closedA = 0, closedB = 0;
    // Two popups from the same template with a callback each, so that a close reaching the wrong
    // popup would show in the counters.
    PopUpInfo* a = PopUpBase::ShowPopup<PopUpInfo>(DefaultPopUps::INFO_PATH, [&] { ++closedA; });
    PopUpInfo* b = PopUpBase::ShowPopup<PopUpInfo>(DefaultPopUps::INFO_PATH, [&] { ++closedB; });
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 2);
    EXPECT_TRUE(PopUpBase::IsTherePopupActive());
    // The events carry the count after the change: 1 and 2 while opening, then 1 and 0 while
    // closing.
    EXPECT_EQ(m_shownCounts, (std::vector<int>{1, 2}));
    Frames(20);  // the intro

    // Close only starts the animation. The callback and the lower count come when it has ended,
    // which is why the counter is still 0 right after the call.
    a->Close();
    EXPECT_EQ(closedA, 0) << "the popup plays its Outro first";
    Frames(OUTRO_FRAMES);
    EXPECT_EQ(closedA, 1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
    EXPECT_EQ(m_closedCounts, (std::vector<int>{1}));

    // The button handler closes by the same route as Close, with the animation first. closedA must
    // stay at 1 while this happens.
    b->OnClosedPopUpPressed();
    Frames(OUTRO_FRAMES);
    EXPECT_EQ(closedB, 1);
    EXPECT_EQ(closedA, 1);
    EXPECT_FALSE(PopUpBase::IsTherePopupActive());
    EXPECT_EQ(m_closedCounts, (std::vector<int>{1, 0}));
}

TEST_F(PopUpTest, WithoutAUsableOutroAPopUpClosesAtOnce) {
    for (const char* path : {"Tests/PopUps/NoPlayer", "Tests/PopUps/NoOutro", "Tests/PopUps/AnimatorOff"}) {
        SCOPED_TRACE(path);
        int closed = 0;
        PopUpInfo* popup = PopUpBase::ShowPopup<PopUpInfo>(path, [&] { ++closed; });
        ASSERT_NE(popup, nullptr);
        Frames(2);
        // The weak reference tells when the object is really gone, which the raw pointer cannot
        // do.
        Engine::WeakRef<PopUpInfo> ref(popup);
        popup->Close();
        // No frame runs between Close and this check, so the callback must have come from inside
        // the call.
        EXPECT_EQ(closed, 1);
        EXPECT_TRUE(popup->IsPendingDestroy());
        // Destruction is deferred, so the pointer is still valid here and can take a second Close.
        // That call must not run the callback again.
        popup->Close();  // a second tap while it goes
        EXPECT_EQ(closed, 1);
        Frames(1);
        EXPECT_FALSE(ref.IsAlive());
        EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    }
}

TEST_F(PopUpTest, ATemplateWithoutThePopUpTypeShowsNothing) {
    // The count is taken before anything is shown, so an object left over from a rejected template
    // would make the later comparison fail.
    const int objects = m_app->world().objectCount();
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("Tests/PopUps/NotAPopUp"), nullptr);
    // This template exists but carries a PopUpInfo, so asking for another popup type gives null
    // just as a missing template does.
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpForceConnection>(DefaultPopUps::INFO_PATH), nullptr);
    EXPECT_EQ(PopUpBase::ShowPopup<PopUpInfo>("Tests/PopUps/Missing"), nullptr);
    // A frame lets deferred destruction finish before the objects are counted.
    Frames(1);
    EXPECT_EQ(m_app->world().objectCount(), objects);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_TRUE(m_shownCounts.empty());
}

TEST_F(PopUpTest, TheBackButtonClosesOnlyALoneClosablePopUp) {
    struct Case {
        const char* name;
        std::vector<const char*> paths;
        bool closes;
    };
    Platform::NetworkSettings::SetAirplaneModeOn(true);  // keeps the force-connection popup up
    for (const Case& c : {Case{"one info popup", {DefaultPopUps::INFO_PATH}, true},
                          Case{"two info popups", {DefaultPopUps::INFO_PATH, DefaultPopUps::INFO_PATH}, false},
                          Case{"force connection", {DefaultPopUps::FORCE_CONNECTION_PATH}, false}}) {
        SCOPED_TRACE(c.name);
        // Weak references, because the popup that closes in the first case is already destroyed
        // when the cleanup loop reaches it.
        std::vector<Engine::WeakRef<PopUpBase>> popups;
        int closed = 0;
        for (const char* path : c.paths) {
            // ShowPopup takes the type as a template argument, so the path has to pick the type
            // here. The cast gives both branches of the conditional a common pointer type.
            PopUpBase* p = std::string(path) == DefaultPopUps::INFO_PATH
                               ? static_cast<PopUpBase*>(PopUpBase::ShowPopup<PopUpInfo>(path, [&] { ++closed; }))
                               : PopUpBase::ShowPopup<PopUpForceConnection>(path, [&] { ++closed; });
            ASSERT_NE(p, nullptr);
            popups.emplace_back(p);
        }
        Frames(2);
        PressBack();
        Frames(OUTRO_FRAMES);
        // With two popups open the press closes neither: closed stays 0 and the count stays 2, so
        // it does not just take the top one.
        EXPECT_EQ(closed, c.closes ? 1 : 0);
        EXPECT_EQ(PopUpBase::NumPopupsActive(), c.closes ? 0 : static_cast<int>(c.paths.size()));
        // What is still open is destroyed directly, since the next case needs to start from zero
        // popups.
        for (auto& p : popups)
            if (PopUpBase* alive = p.Get()) Engine::Destroy(&alive->gameObject());
        Frames(1);
        ASSERT_EQ(PopUpBase::NumPopupsActive(), 0);
    }
}

TEST_F(PopUpTest, TheForceConnectionPopUpClosesItselfWithinASecondOfReconnecting) {
    Platform::NetworkSettings::SetAirplaneModeOn(true);
    ZDCore::CoreUI* coreUI = m_bootstrap->GetCoreUI();
    ASSERT_NE(coreUI, nullptr);
    int closed = 0;
    PopUpForceConnection* popup = coreUI->ShowForceConnection([&] { ++closed; });
    ASSERT_NE(popup, nullptr);
    // At 60 frames a second this is two and a half seconds, well past the one-second limit used
    // below, so a popup that closed while still offline would be caught.
    Frames(150);
    EXPECT_EQ(closed, 0);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);

    Platform::NetworkSettings::SetAirplaneModeOn(false);
    const int frames = FramesUntil([&] { return closed > 0; });
    // Up to 60 frames to notice the connection, then the closing animation with its margin.
    EXPECT_LE(frames, 60 + OUTRO_FRAMES);
    Frames(1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
    EXPECT_EQ(closed, 1);
}

TEST_F(PopUpTest, TheBlockedPlayGateShowsTheKitsPopUpAndItsCloseLetsTheCallerRetry) {
    ZDCore::NetworkSettingsManager* network = m_bootstrap->GetNetworkSettingsManager();
    ASSERT_NE(network, nullptr);
    // With every threshold at 0 any count is enough, so airplane mode alone decides.
    network->SetThresholdsSource([] { return ZDCore::ForceConnectionThresholds{true, 0, 0, 0}; });
    Platform::NetworkSettings::SetAirplaneModeOn(true);
    int retries = 0;
    // The refusal passes from the facade to the network manager and on to the core UI, which opens
    // the kit's real popup and keeps the caller's callback for when it closes.
    EXPECT_FALSE(Zandor::CheckCanPlay([&] { ++retries; }));
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1);
    EXPECT_NE(Engine::FindObjectOfType<PopUpForceConnection>(), nullptr);

    Platform::NetworkSettings::SetAirplaneModeOn(false);
    // Nobody taps anything here: the popup closes itself after the connection returns, and that
    // runs the callback.
    EXPECT_LE(FramesUntil([&] { return retries > 0; }), 60 + OUTRO_FRAMES);
    EXPECT_TRUE(Zandor::CheckCanPlay([&] { ++retries; }));
}

TEST_F(PopUpTest, ARewardVideoThatCannotShowOpensTheInfoPopUpAndFailsAtOnce) {
    const std::string defaultBody = "Please check your internet connection and try again.";
    // Looked up and not written out, because the text may be empty; the check on the body then
    // expects the default text.
    const std::string noAdvert = Zandor::GetLocalisedText(Zandor::NO_AD_TO_SHOW_KEY);
    NoRewardedVideos();
    for (bool online : {false, true}) {  // offline; online but no advert to show
        SCOPED_TRACE(online ? "online, no advert" : "offline");
        Engine::Application::SetInternetReachable(online);
        int fails = 0, successes = 0;
        Zandor::ShowRewardAd(
            "reward_location", [&] { ++successes; }, [&] { ++fails; });
        // The failure is reported during the call, before the popup is closed. The last check in
        // the loop makes sure that closing does not report it a second time.
        EXPECT_EQ(fails, 1);
        ASSERT_EQ(PopUpBase::NumPopupsActive(), 1);
        PopUpInfo* info = Engine::FindObjectOfType<PopUpInfo>();
        ASSERT_NE(info, nullptr);
        // Offline always expects the default body. Online expects the localised advert text, or
        // the default body when that text is empty.
        EXPECT_EQ(info->GetBodyText(), online && !noAdvert.empty() ? noAdvert : defaultBody);
        Frames(20);
        info->Close();
        Frames(OUTRO_FRAMES);
        EXPECT_EQ(PopUpBase::NumPopupsActive(), 0);
        EXPECT_EQ(successes, 0);
        EXPECT_EQ(fails, 1);
    }
}

TEST_F(PopUpTest, TheFacadesInfoPopUpTakesTheOverrideText) {
    int closed = 0;
    Zandor::ShowPopUpInfo([&] { ++closed; }, "Your reward is on its way.");
    PopUpInfo* info = Engine::FindObjectOfType<PopUpInfo>();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->GetBodyText(), "Your reward is on its way.");
    EXPECT_EQ(ZDCore::Umbrella::Instance().Core()->GetCanvas(), m_canvas);
    Frames(20);
    // The path follows the child names in the default template, so renaming the panel or its
    // button there breaks this lookup.
    Engine::Transform* closeButton = info->transform().Find("Panel/CloseButton");
    ASSERT_NE(closeButton, nullptr);
    // A real tap and not a call to Close, so the link between the button and the popup is tested
    // as well.
    Tap(closeButton->gameObject());
    Frames(OUTRO_FRAMES);
    EXPECT_EQ(closed, 1) << "the close button closes it";
}

TEST_F(PopUpTest, APopUpsBlockerKeepsTapsFromTheButtonsBehindIt) {
    Engine::RectTransform* rect = MakeRect("Play", m_canvas->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {300.f, 300.f});
    rect->gameObject().AddComponent<Engine::Image>();
    int clicks = 0;
    rect->gameObject().AddComponent<Engine::Button>()->onClick().AddListener([&] { ++clicks; });
    Frames(1);
    Tap(rect->gameObject());
    // Proves that the button can be clicked before the popup opens; otherwise an unchanged count
    // later would mean nothing.
    ASSERT_EQ(clicks, 1);

    PopUpInfo* info = PopUpBase::ShowPopup<PopUpInfo>(DefaultPopUps::INFO_PATH);
    ASSERT_NE(info, nullptr);
    Frames(20);
    // The same tap that counted before now lands while the popup covers the button, so clicks has
    // to stay at 1.
    Tap(rect->gameObject());
    Engine::Vector2 corner{20.f, 20.f};  // outside the panel, on the blocker only
    Engine::UITestDriver::ClickAt(corner);
    Frames(2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(PopUpBase::NumPopupsActive(), 1) << "a tap on the blocker does not close the popup";
}

}  // namespace
