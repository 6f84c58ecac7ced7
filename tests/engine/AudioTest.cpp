// The engine's audio layer on the loopback device: what plays is exactly what the capture holds, with the
// clip's length, the pitch, the delay, the mixer group volumes and the snapshot transitions.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "engine/App.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"

namespace {

using namespace Engine;

constexpr int RATE = 48000;

// Builds a mono clip of seconds times frequency samples, so 0.5 s at the default rate is 12000.
// The default rate is half the device rate, so playing it also exercises resampling. A sine has an
// RMS of its amplitude divided by the square root of 2, about 0.354 for 0.5, which the loudness
// bounds below build on.
std::shared_ptr<AudioClip> Sine(float seconds, float amplitude = 0.5f, float hz = 440.f, int frequency = 24000) {
    std::vector<int16_t> samples(static_cast<size_t>(seconds * static_cast<float>(frequency)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(amplitude * 32767.f *
                                          std::sin(2.f * 3.14159265f * hz * static_cast<float>(i) / static_cast<float>(frequency)));
    return AudioClip::FromSamples("sine", std::move(samples), 1, frequency);
}

/// RMS of the left channel of `capture` between two times (seconds).
float Rms(const std::vector<float>& capture, double from, double to) {
    // Times become frame numbers, and the end is cut to what was captured; the capture holds two
    // floats per frame, hence the division by 2. A window that lies past the end gives 0, the same
    // as silence.
    const size_t a = static_cast<size_t>(from * RATE), b = std::min(capture.size() / 2, static_cast<size_t>(to * RATE));
    if (b <= a) return 0.f;
    double sum = 0.0;
    for (size_t i = a; i < b; ++i) sum += static_cast<double>(capture[i * 2]) * capture[i * 2];
    return static_cast<float>(std::sqrt(sum / static_cast<double>(b - a)));
}

// Gives each test a system that renders into memory instead of to a sound card. Time moves only
// through Run, so the position of a sound in the capture follows from the steps taken so far.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        audio = std::make_unique<AudioSystem>(AudioOptions{AudioOutput::Loopback, RATE, 8});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on without
        // the device.
        ASSERT_EQ(audio->output(), AudioOutput::Loopback) << "OpenAL Soft's loopback device must open";
        audio->SetCapture(&capture);
    }
    void Run(double seconds) {
        // Steps in whole 1/60 s frames, so Run(0.25) makes 15. The small margin stops rounding in
        // the accumulated time from adding one extra step at the end.
        for (double t = 0; t < seconds - 1e-9; t += 1.0 / 60.0) audio->Advance(1.f / 60.f);
    }
    std::unique_ptr<AudioSystem> audio;
    std::vector<float> capture;
};

TEST_F(AudioTest, AVoiceSoundsForItsLengthOverPitchAfterItsDelay) {
    // 0.5 s clip at pitch 2 after a 0.25 s delay: sound from 0.25 s to 0.5 s, silence around it.
    VoiceDesc desc;
    desc.clip = Sine(0.5f);
    desc.pitch = 2.f;
    desc.delay = 0.25f;
    const AudioSystem::VoiceId id = audio->Start(desc);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(audio->IsPlaying(id)) << "a pending delay counts as playing";
    Run(1.0);
    EXPECT_FALSE(audio->IsPlaying(id));
    // One second is 48000 frames of two channels, 96000 floats, silence included.
    EXPECT_EQ(capture.size(), static_cast<size_t>(RATE) * 2) << "the capture follows the clock";
    // The windows stay 10 to 20 ms clear of the edges at 0.25 s and 0.5 s, so a slightly soft
    // start or end does not fail the test.
    EXPECT_LT(Rms(capture, 0.0, 0.24), 1e-4f);
    EXPECT_GT(Rms(capture, 0.27, 0.48), 0.2f);
    EXPECT_LT(Rms(capture, 0.52, 1.0), 1e-4f);
}

// The loopback device opens when someone first listens. Voices started before then keep their timing;
// one still playing is heard from its beginning with its own volume, one that already ended is not heard.
TEST(AudioLoopbackTest, VoicesStartedBeforeAnyoneListensSoundOnceCaptured) {
    // Built without the fixture, whose SetUp attaches a capture straight away. The 30 steps make
    // 0.5 s, well beyond the 0.1 s clip.
    AudioSystem audio({AudioOutput::Loopback, RATE, 4});
    VoiceDesc ended;
    ended.clip = Sine(0.1f);
    audio.Start(ended);
    VoiceDesc looping;
    looping.clip = Sine(0.1f, 0.5f, 220.f);
    looping.loop = true;
    const AudioSystem::VoiceId loop = audio.Start(looping);
    audio.SetVolume(loop, 0.5f);
    for (int i = 0; i < 30; ++i) audio.Advance(1.f / 60.f);
    EXPECT_EQ(audio.playingVoices(), 1) << "the short voice ended on the clock while nobody listened";
    std::vector<float> capture;
    audio.SetCapture(&capture);
    ASSERT_EQ(audio.output(), AudioOutput::Loopback);
    for (int i = 0; i < 15; ++i) audio.Advance(1.f / 60.f);
    const float rms = Rms(capture, 0.0, 0.25);
    // At full volume the sine would measure about 0.354, at half about 0.177. The bounds accept
    // the second and reject the first.
    EXPECT_GT(rms, 0.1f) << "the looping voice sounds";
    EXPECT_LT(rms, 0.2f) << "at the half volume set before the device opened";
    audio.Stop(loop);
    // Emptying the buffer makes the next Rms window count from the moment of the stop.
    capture.clear();
    for (int i = 0; i < 6; ++i) audio.Advance(1.f / 60.f);
    EXPECT_LT(Rms(capture, 0.0, 0.1), 1e-4f);
}

TEST_F(AudioTest, LoopsUntilStoppedAndStopSilences) {
    VoiceDesc desc;
    desc.clip = Sine(0.1f);
    desc.loop = true;
    const AudioSystem::VoiceId id = audio->Start(desc);
    Run(0.5);
    EXPECT_TRUE(audio->IsPlaying(id));
    // By 0.3 s the 0.1 s clip would have ended twice over without looping.
    EXPECT_GT(Rms(capture, 0.3, 0.5), 0.2f);
    audio->Stop(id);
    Run(0.2);
    EXPECT_FALSE(audio->IsPlaying(id));
    EXPECT_LT(Rms(capture, 0.52, 0.7), 1e-4f);
}

TEST_F(AudioTest, GroupVolumesMultiplyAndSnapshotsFadeInRealTime) {
    auto mixer = std::make_shared<AudioMixer>("Test");
    const int master = mixer->AddGroup("Master");
    const int music = mixer->AddGroup("Music", master);
    // Snapshot values follow the order in which the groups were added: master first, then music.
    AudioMixerSnapshot* half = mixer->AddSnapshot("Half", {0.5f, 1.f});
    AudioMixerSnapshot* mute = mixer->AddSnapshot("Mute", {1.f, 0.f});
    VoiceDesc desc;
    // The clip lasts longer than the 1.1 s the test runs, so silence at the end comes from the
    // mixer and not from the clip running out.
    desc.clip = Sine(2.f);
    desc.group = mixer->Group(music);
    audio->Start(desc);
    Run(0.25);
    const float full = Rms(capture, 0.05, 0.25);
    half->TransitionTo(0.f);
    EXPECT_FLOAT_EQ(mixer->EffectiveVolume(music), 0.5f) << "an immediate transition applies at once";
    Run(0.25);
    // Dividing by the level measured earlier makes the check independent of the output's absolute
    // loudness.
    EXPECT_NEAR(Rms(capture, 0.3, 0.5) / full, 0.5f, 0.03f) << "master at half halves the music below it";
    mute->TransitionTo(0.5f);
    // The fade runs from 0.5 s to 1.0 s on the capture's clock. Half way, the music group has gone
    // from 1 to about 0.5; the next 0.35 s reaches 1.1 s, so the last window lies fully after the
    // fade.
    Run(0.25);
    EXPECT_TRUE(mixer->transitioning());
    EXPECT_NEAR(mixer->GroupVolume(music), 0.5f, 0.05f) << "half way through the fade";
    Run(0.35);
    EXPECT_FALSE(mixer->transitioning());
    EXPECT_LT(Rms(capture, 1.05, 1.1), 1e-3f);
}

TEST_F(AudioTest, SourcePlaysOneClipAndOverlappingOneShotsUntilSwitchedOff) {
    App app;  // a world for the source's object (the system under test stays the fixture's)
    GameObject* object = GameObject::Create("Speaker");
    auto* source = object->AddComponent<AudioSource>();
    source->SetClip(Sine(1.f, 0.3f));
    source->Play();
    // A one-shot gets a voice of its own and leaves the clip started by Play running, hence two
    // voices.
    source->PlayOneShot(Sine(1.f, 0.3f, 660.f));
    EXPECT_TRUE(source->isPlaying());
    EXPECT_EQ(audio->playingVoices(), 2);
    object->SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(audio->playingVoices(), 0) << "switching the object off stops its one-shots too";
}

TEST(AudioClipTest, ShippedOggDecodesAndBadBytesDoNot) {
    const auto whistle = AudioClip::Load("Audio/Whistle.ogg");
    ASSERT_NE(whistle, nullptr);
    EXPECT_EQ(whistle->name(), "Whistle");
    EXPECT_EQ(whistle->channels(), 1);
    EXPECT_NEAR(whistle->length(), 2.6f, 0.05f);
    // The comparison is between pointers: the second load must return the same clip object, not an
    // equal one.
    EXPECT_EQ(AudioClip::Load("Audio/Whistle.ogg"), whistle) << "cached by path";
    // The bytes start with the real Ogg page marker, so looking at the first four alone would not
    // reject them.
    EXPECT_EQ(AudioClip::Decode("junk", "OggS but not really"), nullptr);
    EXPECT_EQ(AudioClip::Load("Audio/NoSuchSound.ogg"), nullptr);
    EXPECT_EQ(AudioClip::Load("../CMakeLists.txt"), nullptr);
}

// A loaded clip takes channels, rate and length from the Ogg headers and decodes on first use: for every
// sound the game ships, that must be exactly what decoding the whole file at once gives.
TEST(AudioClipTest, LoadedClipsDecodeLateToWhatAnEagerDecodeGives) {
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(std::string(BONK_DEFAULT_ASSETS_DIR) + "/Audio")) {
        if (entry.path().extension() != ".ogg") continue;
        const std::string path = "Audio/" + entry.path().filename().string();
        SCOPED_TRACE(path);
        const std::optional<std::string> bytes = Resources::LoadText(path);
        ASSERT_TRUE(bytes.has_value());
        const auto eager = AudioClip::Decode("eager", *bytes);
        ASSERT_NE(eager, nullptr);
        const auto lazy = AudioClip::Load(path);
        ASSERT_NE(lazy, nullptr);
        // These three are compared before samples() is called, so they test the values taken from
        // the headers. The samples comparison then triggers the late decode.
        EXPECT_EQ(lazy->channels(), eager->channels());
        EXPECT_EQ(lazy->frequency(), eager->frequency());
        EXPECT_EQ(lazy->frames(), eager->frames());
        EXPECT_EQ(lazy->samples(), eager->samples());
        ++checked;
    }
    // Without this, an empty folder would let the loop check nothing and still pass.
    EXPECT_GT(checked, 0) << "no shipped sounds found";
}

TEST(AudioNullTest, NullOutputKeepsTimingWithoutOpenAL) {
    AudioSystem audio({AudioOutput::Null, RATE, 2});
    VoiceDesc desc;
    desc.clip = Sine(0.2f);
    // The last option limits the system to two voices, so the third Start returns 0, the id that
    // means no voice.
    const AudioSystem::VoiceId a = audio.Start(desc), b = audio.Start(desc);
    EXPECT_EQ(audio.Start(desc), 0u) << "no free voice: dropped, not stolen";
    audio.Advance(0.1f);
    EXPECT_TRUE(audio.IsPlaying(a));
    // This brings the clock to 0.25 s, past the 0.2 s clip.
    audio.Advance(0.15f);
    EXPECT_FALSE(audio.IsPlaying(a));
    EXPECT_FALSE(audio.IsPlaying(b));
    // Filled with ones so that zeros afterwards prove the call wrote silence over all 4 stereo
    // frames.
    std::vector<float> out(8, 1.f);
    audio.RenderSamples(out.data(), 4);
    EXPECT_EQ(out, std::vector<float>(8, 0.f));
}

}  // namespace
