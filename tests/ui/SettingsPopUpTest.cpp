// The settings popup in the running game: the gear opens it, the sound switch and (on a device with
// haptics) the vibration switch flip their settings and looks and keep them across a restart, the mail link
// keeps what was typed, the privacy link opens only as a web page. Haptics in the running game: taps pulse
// (not on controls tagged "DontTriggerHaptic"), bursts are timed and clamped, the toggle stops everything.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "core/Umbrella.h"
#include "core/ui/PopUpInfo.h"
#include "core/ui/UIAnimator.h"
#include "engine/Application.h"
#include "engine/Time.h"
#include "engine/animation/Animator.h"
#include "engine/physics/PhysicsSystem.h"
#include "game_settings/GameSettings.h"
#include "haptics/HapticsManager.h"
#include "platform/HapticDevice.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/PopUpSettings.h"

namespace BonkTest {
namespace {

namespace Names = GameScreens::Names;

// Each test loads the game itself, since a test that needs haptics has to install the recorder
// before the scene starts.
class SettingsPopUpTest : public ScreensFixture {
protected:
    void TearDown() override {
        // The recorder is set through a static function and its lambda holds this fixture's
        // pointer, so it is removed before the fixture and its pulse list go away.
        Platform::HapticDevice::SetRecorderForTests({});
        ScreensFixture::TearDown();
    }
    /// A device with a rumble controller: every pulse is recorded with its game time.
    void WithHaptics() {
        // Strength and length are ignored. Only the time is kept, which is enough to count pulses
        // and measure the gaps between them.
        Platform::HapticDevice::SetRecorderForTests(
            [this](unsigned short, unsigned short, unsigned int) { pulses.push_back(Engine::Time::timeAsDouble()); });
    }
    void OpenSettings() {
        // A failed ASSERT leaves only the helper it sits in. The wrapper passes that stop on, so
        // later steps don't run on a scene that never loaded.
        ASSERT_NO_FATAL_FAILURE(LoadGame());
        ASSERT_NO_FATAL_FAILURE(WaitForStartScreen());
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_BUTTON));
        Frames(20);
        ASSERT_NE(Engine::FindObjectOfType<PopUpSettings>(), nullptr);
    }
    /// The state the switch's animator plays now (after the frame's animation step).
    std::string Look(const char* switchName) {
        // This moves the game on by one frame per call. Right after a tap the switch is therefore
        // still sliding, which is why the tests expect a SLIDE state there.
        Frames(1);
        Engine::GameObject* object = Find(switchName);
        auto* animator = object ? object->GetComponent<Engine::Animator>() : nullptr;
        // An empty result means no active switch or no animator, while "?" means an animator in
        // some other state. Neither equals an expected look, so both fail the comparison and tell
        // the causes apart.
        if (animator == nullptr) return "";
        for (const char* look : {PopUpSettings::LOOK_ON, PopUpSettings::LOOK_OFF, PopUpSettings::SLIDE_ON, PopUpSettings::SLIDE_OFF})
            if (animator->GetCurrentAnimatorStateInfo(0).IsName(look)) return look;
        return "?";
    }

    // Game times in seconds, in order of arrival. Nothing empties the list between steps, so a
    // test clears it before it counts.
    std::vector<double> pulses;
};

TEST_F(SettingsPopUpTest, SwitchesFlipTheirSettingsAndLooksAndSurviveARestart) {
    // The pass without haptics has to come first, because the recorder stays installed until
    // TearDown.
    for (bool haptics : {false, true}) {
        SCOPED_TRACE(haptics ? "with haptics" : "without haptics");
        if (haptics) WithHaptics();
        ASSERT_NO_FATAL_FAILURE(OpenSettings());
        EXPECT_EQ(Find(Names::SETTINGS_HAPTIC_ROW) != nullptr, haptics) << "the vibration row only with haptics";
        EXPECT_EQ(Look(Names::SETTINGS_SOUND_SWITCH), PopUpSettings::LOOK_ON);
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_SOUND_SWITCH));
        EXPECT_EQ(Look(Names::SETTINGS_SOUND_SWITCH), PopUpSettings::SLIDE_OFF);
        EXPECT_FALSE(ZDCore::Umbrella::Instance().Audio()->SFXEnabled());
        if (haptics) {
            EXPECT_EQ(Look(Names::SETTINGS_HAPTIC_SWITCH), PopUpSettings::LOOK_ON);
            ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_HAPTIC_SWITCH));
            EXPECT_FALSE(ZDCore::Umbrella::Instance().Haptics()->GetEnabled());
        }
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_CLOSE));
        FramesUntil([] { return Engine::FindObjectOfType<PopUpSettings>() == nullptr; }, 120);
        NewRun();  // the quit order saves; the next run reads the store file again
        ASSERT_NO_FATAL_FAILURE(OpenSettings());
        // A popup opened on a saved "off" shows the resting look at once; the slide belongs to a
        // tap.
        EXPECT_EQ(Look(Names::SETTINGS_SOUND_SWITCH), PopUpSettings::LOOK_OFF);
        EXPECT_FALSE(ZDCore::Umbrella::Instance().Audio()->GetAudioManager()->SFXEnabled());
        if (haptics) {
            EXPECT_EQ(Look(Names::SETTINGS_HAPTIC_SWITCH), PopUpSettings::LOOK_OFF);
        }
        // Both passes share one store, so sound is switched on again and saved by the restart
        // below. Otherwise the second pass would not find LOOK_ON at its start.
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_SOUND_SWITCH));
        EXPECT_EQ(Look(Names::SETTINGS_SOUND_SWITCH), PopUpSettings::SLIDE_ON);
        NewRun();
    }
}

TEST_F(SettingsPopUpTest, MailKeepsWhatWasTypedAndPrivacyOpensOnlyWebPages) {
    ASSERT_NO_FATAL_FAILURE(OpenSettings());
    // The player ID is escaped for a mail link: "a+b c" becomes "a%2Bb%20c". Spaces must be %20,
    // as a plus sign in a mailto link stands for itself.
    EXPECT_EQ(PopUpSettings::SupportMailLink("a+b c"),
              "mailto:support@veriruriridur.example?subject=Bonkaroo%20support"
              "&body=Please%20describe%20your%20question%20above%20this%20line.%0A%0APlayer%20ID%3A%20a%2Bb%20c");
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_EMAIL));
    ASSERT_EQ(opened.size(), 1u);
    // rfind with position 0 is a prefix test. The rest of the body carries the run's own player
    // ID, so it is not compared.
    EXPECT_EQ(opened[0].rfind("mailto:support@veriruriridur.example?subject=Bonkaroo%20support&body=", 0), 0u);
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_PRIVACY));
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1], "https://veriruriridur.example/privacy");
    for (const char* link : {"", "file:///etc/passwd", "javascript:alert(1)", "-x https://a"}) {
        // The record changes while the popup stays open, so the link has to be read at the tap.
        Zandor::GetGameSettings()->gdpr->privacyPolicyLink = link;
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_PRIVACY));
    }
    EXPECT_EQ(opened.size(), 2u) << "nothing opened for a missing or non-web link";
    Engine::Application::SetInternetReachable(false);
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_EMAIL));
    EXPECT_EQ(opened.size(), 2u);
    EXPECT_NE(Engine::FindObjectOfType<ZDCore::PopUpInfo>(), nullptr) << "offline: the information popup";
}

TEST_F(SettingsPopUpTest, TapsPulseExceptOnTaggedControlsAndTheToggleSilencesEverything) {
    WithHaptics();
    ASSERT_NO_FATAL_FAILURE(LoadGame());
    ASSERT_NO_FATAL_FAILURE(WaitForStartScreen());
    ZDCore::Umbrella::HapticsAccess* haptics = ZDCore::Umbrella::Instance().Haptics();
    ASSERT_TRUE(haptics->GetSupported());
    pulses.clear();
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_BUTTON));
    EXPECT_EQ(pulses.size(), 1u) << "a tap on a control pulses once";
    Frames(20);
    // Find sees active objects only, so the popup must already be open here.
    Find(Names::SETTINGS_CLOSE)->SetTag(ZDHaptics::HapticsManager::DONT_TRIGGER_HAPTIC_TAG);
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_CLOSE));
    EXPECT_EQ(pulses.size(), 1u) << "a tagged control gives no feedback";
    Frames(30);

    pulses.clear();
    haptics->TriggerBurst(3, 0.2f, ZDHaptics::HapticType::HEAVY);
    Frames(60);
    ASSERT_EQ(pulses.size(), 3u);
    // Pulses fall on frames, so a gap may run up to one frame over: 0.2 + 1/60 is about 0.217 s.
    for (size_t i = 1; i < pulses.size(); ++i) EXPECT_LT(pulses[i] - pulses[i - 1], 0.2 + 1.0 / 60) << "pulse " << i;
    pulses.clear();
    haptics->TriggerBurst(1000, 100.f, ZDHaptics::HapticType::LIGHT);
    // 2700 frames are 45 s. The full count arrives in that time only if the 100 s argument is cut
    // down too, not just the 1000 pulses.
    Frames(60 * 45);
    EXPECT_EQ(pulses.size(), static_cast<size_t>(ZDHaptics::HapticsManager::MAX_BURST_PULSES)) << "clamped";
    haptics->TriggerBurst(-4, -1.f, ZDHaptics::HapticType::LIGHT);

    haptics->SetEnabled(false);
    // Cleared after switching off, so pulses from the earlier bursts cannot count against the
    // silence checked below.
    pulses.clear();
    haptics->Trigger(ZDHaptics::HapticType::MEDIUM);
    haptics->TriggerBurst(3, 0.1f, ZDHaptics::HapticType::HEAVY);
    // The same button pulsed once at the start of the test, so silence now comes from the switch
    // and not from a tag.
    ASSERT_NO_FATAL_FAILURE(TapWhenClickable(Names::SETTINGS_BUTTON));
    Frames(30);
    EXPECT_TRUE(pulses.empty()) << "switched off: no pulse, burst or tap feedback";
}

}  // namespace
}  // namespace BonkTest
