// The sound of one drop, as the main scene plays it, listened to through the loopback device: the whistle
// sounds while the figure falls and stops at the hit, where the object's thud sounds; with effects off the
// effects make no sound at all; an advert's snapshot ducks the music and the toggles bring it back.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/AudioManager.h"
#include "core/Umbrella.h"
#include "engine/audio/AudioSystem.h"
#include "gameplay/GameplayEvents.h"
#include "tests/ui/ScreensFixture.h"

#include "ads/AdEvents.h"

namespace BonkTest {
namespace {

constexpr int RATE = 24000;

class DropAudioTest : public ScreensFixture {
protected:
    void SetUp() override {
        ScreensFixture::SetUp();
        audio = &Engine::AudioSystem::Install(*m_app, {Engine::AudioOutput::Loopback, RATE, 32});
        ASSERT_EQ(audio->output(), Engine::AudioOutput::Loopback);
        audio->SetCapture(&capture);
        GameplayEvents::GameStarted.Subscribe(this, [this] {
            if (startedAt < 0) startedAt = Now();
        });
        GameplayEvents::SmashableHit.Subscribe(this, [this](bool, Smashable*) {
            if (hitAt < 0) hitAt = Now();
        });
    }
    void TearDown() override {
        GameplayEvents::GameStarted.Unsubscribe(this);
        GameplayEvents::SmashableHit.Unsubscribe(this);
        ScreensFixture::TearDown();
    }
    double Now() const { return static_cast<double>(capture.size() / 2) / RATE; }
    ZDAudio::AudioManager* Manager() const { return ZDCore::Umbrella::Instance().Audio()->GetAudioManager(); }

    /// Loads the game, taps the start button and plays until the hit and `after` seconds beyond it.
    void Drop(double after) {
        ASSERT_NO_FATAL_FAILURE(LoadGame());
        ASSERT_NE(Manager(), nullptr);
        if (configure) configure();
        ASSERT_NO_FATAL_FAILURE(WaitForStartScreen());
        ASSERT_NO_FATAL_FAILURE(TapWhenClickable(GameScreens::Names::START_BUTTON));
        ASSERT_LE(FramesUntil([&] { return hitAt >= 0; }, 900), 900) << "the figure never hit the object";
        Frames(static_cast<int>(after * 60));
    }
    /// RMS of the left channel over [from, to) seconds of the capture.
    float Rms(double from, double to) const {
        const size_t a = static_cast<size_t>(std::max(0.0, from) * RATE), b = std::min(capture.size() / 2, static_cast<size_t>(to * RATE));
        double sum = 0;
        for (size_t i = a; i < b; ++i) sum += static_cast<double>(capture[2 * i]) * capture[2 * i];
        return b > a ? static_cast<float>(std::sqrt(sum / static_cast<double>(b - a))) : 0.f;
    }
    /// Zero crossings per second over [from, to): a rough pitch.
    double Crossings(double from, double to) const {
        const size_t a = static_cast<size_t>(from * RATE), b = std::min(capture.size() / 2, static_cast<size_t>(to * RATE));
        int n = 0;
        for (size_t i = a + 1; i < b; ++i) n += (capture[2 * i - 2] < 0.f) != (capture[2 * i] < 0.f);
        return n / (to - from);
    }

    Engine::AudioSystem* audio = nullptr;
    std::vector<float> capture;
    double startedAt = -1, hitAt = -1;
    std::function<void()> configure;
};

TEST_F(DropAudioTest, WhistleWhileFallingThenTheThudAtTheHit) {
    configure = [this] { Manager()->SetMusicEnabled(false); };  // effects alone
    ASSERT_NO_FATAL_FAILURE(Drop(0.6));
    ASSERT_GT(hitAt, startedAt + 0.5) << "a fall of some length";
    // The release comes 0.7 s after the tap; the whistle plays from the tap, through the fall, to the hit.
    const double fallFrom = startedAt + 0.8, fallTo = hitAt - 0.05;
    EXPECT_GT(Rms(fallFrom, fallTo), 0.05f) << "the whistle during the fall";
    EXPECT_GT(Crossings(fallFrom, fallTo), 900.0) << "a high tone (the slide whistle starts near 1.9 kHz)";
    const float thud = Rms(hitAt, hitAt + 0.15);
    EXPECT_GT(thud, 0.03f) << "a thud at the hit";
    EXPECT_LT(Crossings(hitAt + 0.02, hitAt + 0.15), Crossings(fallFrom, fallTo) / 2) << "lower than the whistle";
    EXPECT_LT(Rms(hitAt + 0.5, hitAt + 0.6), thud / 4) << "the whistle stopped at the hit";
}

TEST_F(DropAudioTest, EffectsOffSilenceEveryEffectOfTheDrop) {
    configure = [this] {
        Manager()->SetMusicEnabled(false);
        Manager()->SetSFXEnabled(false);
    };
    ASSERT_NO_FATAL_FAILURE(Drop(0.3));
    EXPECT_GT(audio->playingVoices(), 0) << "the clips still play, into a silent group";
    EXPECT_LT(Rms(0.0, Now()), 1e-5f);
}

TEST_F(DropAudioTest, AnAdvertDucksTheMusicAndTheTogglesBringItBack) {
    ASSERT_NO_FATAL_FAILURE(LoadGame());
    ASSERT_NO_FATAL_FAILURE(WaitForStartScreen());
    Frames(30);
    const double before = Now();
    Frames(30);
    const float music = Rms(before, Now());
    EXPECT_GT(music, 0.02f) << "the menu track plays";
    ZDAds::Ads::AdEvents::SendAdStartedShowEvent();  // what the ads manager raises
    Frames(30);
    const double ducked = Now();
    Frames(30);
    EXPECT_LT(Rms(ducked, Now()), music / 50) << "silent while the advert shows";
    ZDAds::Ads::AdEvents::SendAdShownEvent("interstitial_gameover");
    const double back = Now();
    Frames(30);
    EXPECT_GT(Rms(back, Now()), music / 3);
}

}  // namespace
}  // namespace BonkTest
