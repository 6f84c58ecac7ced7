// The audio service as start-up makes it: channels per mixer group, the four snapshots behind the two
// toggles (saved in the "Audio" bucket across runs), the advert mute, busy channels, end callbacks and the
// one-shot fallback.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "audio/AudioChannel.h"
#include "audio/AudioInterface.h"
#include "audio/AudioManager.h"
#include "audio/AudioSoundList.h"
#include "core/Zandor.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "tests/core/StartUpFixture.h"

namespace {

using ZDAudio::AudioClipReference;
using ZDAudio::AudioManager;

// The tests start the game kit through Start, then drive the AudioManager it returns and read the
// outcome from the mixer's target snapshot, the channels' audio sources and the count of playing
// voices. Clips are made in memory from constant samples, one channel at 8000 a second, so 0.5 s
// is 4000 samples. Output goes to the null device, and tests that depend on time move it on with
// Frames. NewRun ends the current run, so a test calls Start again before it uses an AudioManager.
std::shared_ptr<Engine::AudioClip> Clip(const char* name, float seconds) {
    return Engine::AudioClip::FromSamples(name, std::vector<int16_t>(static_cast<size_t>(seconds * 8000.f), 1000), 1, 8000);
}

class AudioManagerTest : public BonkTest::StartUpFixture {
protected:
    void SetUp() override {
        StartUpFixture::SetUp();
        // The base set-up has to come first because m_app is dereferenced here.
        Engine::AudioSystem::Install(*m_app, {Engine::AudioOutput::Null, 48000, 16});
    }

    /// Starts the kit with a master/music/effects mixer (or without an audio configuration).
    AudioManager* Start(bool configured = true) {
        BuildMainScene(1, [&](MainScene& scene) {
            // Returning early leaves the scene configuration without an audio interface, and mixer
            // stays as an earlier Start left it.
            if (!configured) return;
            mixer = std::make_shared<Engine::AudioMixer>("Test");
            // Groups are numbered in the order they are added, giving Master 0, Music 1 and SFX 2.
            // The snapshot levels below follow the same order, so {1, 1, 0} keeps music and
            // silences effects.
            mixer->AddGroup("Master");
            mixer->AddGroup("Music", 0);
            mixer->AddGroup("SFX", 0);
            auto* audio = scene.root->AddComponent<ZDAudio::AudioInterface>();
            // The snapshots are passed by position: both on, both off, music alone, effects alone.
            // Swapping two of them would make a toggle pick the wrong mix.
            audio->SetMixer(mixer, mixer->AddSnapshot("All", {1, 1, 1}), mixer->AddSnapshot("None", {0, 0, 0}),
                            mixer->AddSnapshot("Music", {1, 1, 0}), mixer->AddSnapshot("SFX", {1, 0, 1}));
            auto list = std::make_shared<ZDAudio::AudioSoundList>();
            list->WoodHitSFX = {{Clip("wood1", 0.1f), 1.f}, {Clip("wood2", 0.1f), 1.f}};
            list->WoodSmashedSFX = {{Clip("woodSmashed", 0.1f), 1.f}};
            audio->SetAudioSoundList(list);
            scene.config.audioInterface = audio;
        });
        auto* access = ZDCore::Umbrella::Instance().Audio();
        // A null result means the kit came up without its audio service, so callers assert on it
        // before going on.
        return access ? access->GetAudioManager() : nullptr;
    }
    /// A new run of the game (the audio output belongs to the app, so it opens again).
    void NewRun() {
        Restart();
        Engine::AudioSystem::Install(*m_app, {Engine::AudioOutput::Null, 48000, 16});
    }
    // This names the snapshot the mixer is heading for, not the levels reached so far, so it can
    // be checked right after a toggle without running frames. Before a mixer exists it gives an
    // empty string.
    std::string Snapshot() const { return mixer && mixer->targetSnapshot() ? mixer->targetSnapshot()->name() : ""; }

    std::shared_ptr<Engine::AudioMixer> mixer;
};

TEST_F(AudioManagerTest, ChannelsFollowTheMixerAndSurviveSceneLoads) {
    AudioManager* audio = Start();
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(audio->ChannelCount(), 3);
    const char* names[] = {"Master Channel (0)", "Music Channel (1)", "SFX Channel (2)"};
    for (int i = 0; i < 3; ++i) {
        ZDAudio::AudioChannel* channel = audio->GetChannel(i);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(channel->gameObject().name(), names[i]);
        EXPECT_EQ(channel->GetAudioSource()->outputAudioMixerGroup().index, i);
        EXPECT_EQ(channel->gameObject().sceneHandle(), Engine::SURVIVING_SCENE_HANDLE);
    }
    // The one-shot constant is not a channel number, and 3 is one past the last channel; both must
    // give null.
    EXPECT_EQ(audio->GetChannel(AudioManager::CHANNEL_ONESHOT), nullptr);
    EXPECT_EQ(audio->GetChannel(3), nullptr);
}

TEST_F(AudioManagerTest, TogglesPickTheSnapshotSurviveAdvertsAndRestarts) {
    struct Case {
        bool music, sfx;
        const char* snapshot;
    };
    for (const Case c : {Case{true, true, "All"}, Case{true, false, "Music"}, Case{false, true, "SFX"}, Case{false, false, "None"}}) {
        SCOPED_TRACE(c.snapshot);
        AudioManager* audio = Start();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(Snapshot(), "All") << "a fresh run starts with both on";
        // Music is switched through the interface and effects through the manager, so the snapshot
        // is right only if both routes reach the same state.
        ZDCore::Umbrella::Instance().Audio()->SetMusicEnabled(c.music);
        audio->SetSFXEnabled(c.sfx);
        EXPECT_EQ(Snapshot(), c.snapshot);
        audio->OnAdvertStarted();
        EXPECT_EQ(Snapshot(), "None") << "adverts silence everything";
        // The target changes at once, but the volume of group 1, Music, is checked after 30 frames
        // so that the mixer has had time to reach it.
        Frames(30);
        EXPECT_FLOAT_EQ(mixer->EffectiveVolume(1), 0.f);
        audio->OnAdvertFinished();
        EXPECT_EQ(Snapshot(), c.snapshot) << "after the advert the toggles apply again";
        // The fallback is the opposite of the expected value, so a key that was not stored fails
        // the check instead of passing by luck.
        EXPECT_EQ(Zandor::GetBool("MUSIC_ENABLED", !c.music), c.music);
        Zandor::Save();
        NewRun();
        audio = Start();
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->MusicEnabled(), c.music);
        EXPECT_EQ(audio->SFXEnabled(), c.sfx);
        EXPECT_EQ(Snapshot(), c.snapshot) << "read back at start-up";
        // Saved toggles outlive the run, so both are put back on and saved; otherwise the next
        // case would not begin with "All".
        audio->SetMusicEnabled(true);
        audio->SetSFXEnabled(true);
        Zandor::Save();
        NewRun();
    }
}

TEST_F(AudioManagerTest, BusyChannelKeepsItsClipUnlessForcedAndTheCallbackFiresOnceAfterOneLength) {
    AudioManager* audio = Start();
    ASSERT_NE(audio, nullptr);
    int calls = 0;
    const AudioClipReference loop{Clip("loop", 0.5f), 1.f};
    // The first true forces the clip onto the channel and the second makes it loop. The callback
    // captures calls by reference.
    audio->Play(loop, AudioManager::CHANNEL_MUSIC, 0, true, true, [&] { ++calls; });
    Engine::AudioSource* source = audio->GetChannel(AudioManager::CHANNEL_MUSIC)->GetAudioSource();
    const AudioClipReference other{Clip("other", 0.2f), 0.5f};
    audio->Play(other, AudioManager::CHANNEL_MUSIC, 0, false);
    EXPECT_EQ(source->clip(), loop.audioClip) << "not forced: the new clip is dropped";
    // At 60 frames a second, 27 frames are 0.45 s and 6 more make 0.55 s, which brackets the 0.5 s
    // clip. The 60 after that cover two more loops without another call.
    Frames(27);  // 0.45 s
    EXPECT_EQ(calls, 0);
    Frames(6);  // 0.55 s
    EXPECT_EQ(calls, 1);
    Frames(60);
    EXPECT_EQ(calls, 1) << "once, although the clip loops on";
    EXPECT_TRUE(source->isPlaying());
    audio->Play(other, AudioManager::CHANNEL_MUSIC, 0, true);
    EXPECT_EQ(source->clip(), other.audioClip) << "forced: replaced";
    EXPECT_FLOAT_EQ(source->volume(), 0.5f) << "base volume × the reference's";
    audio->Stop(AudioManager::CHANNEL_MUSIC);
    EXPECT_FALSE(source->isPlaying());
    audio->Stop(7);  // ignored
}

TEST_F(AudioManagerTest, OutsideTheChannelsAndWithoutConfigurationClipsPlayOnceAtTheOrigin) {
    for (bool configured : {true, false}) {
        SCOPED_TRACE(configured);
        AudioManager* audio = Start(configured);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->ChannelCount(), configured ? 3 : 0);
        // The system is fetched again in each pass because NewRun installs a new one.
        Engine::AudioSystem* system = Engine::AudioSystem::Current();
        const int before = system->playingVoices();
        // Without a configuration there are no channels, so even the effects channel has to fall
        // back to a one-shot. Channel 9 below is out of range in both passes.
        audio->Play({Clip("ping", 0.2f), 1.f}, configured ? AudioManager::CHANNEL_ONESHOT : AudioManager::CHANNEL_SFX);
        audio->PlayOneShot({Clip("pong", 0.2f), 1.f}, 9);
        audio->Play({nullptr, 1.f}, AudioManager::CHANNEL_ONESHOT);  // no clip: nothing
        // No frames run in between, so both 0.2 s clips still hold a voice; the null clip adds
        // none.
        EXPECT_EQ(system->playingVoices(), before + 2);
        NewRun();
    }
}

TEST_F(AudioManagerTest, SoundListPicksByCategory) {
    AudioManager* audio = Start();
    ASSERT_NE(audio, nullptr);
    const ZDAudio::AudioSoundList* list = ZDCore::Umbrella::Instance().Audio()->AudioSoundList();
    ASSERT_NE(list, nullptr);
    // Either hit clip is a valid pick, so the draw is repeated to check that it stays within the
    // hit list and does not return the smashed clip.
    for (int i = 0; i < 20; ++i) {
        const AudioClipReference* hit = list->GetSFX(ZDAudio::SFXCategory::WOOD, false);
        ASSERT_NE(hit, nullptr);
        EXPECT_TRUE(hit->audioClip->name() == "wood1" || hit->audioClip->name() == "wood2");
    }
    EXPECT_EQ(list->GetSFX(ZDAudio::SFXCategory::WOOD, true)->audioClip->name(), "woodSmashed");
    EXPECT_EQ(list->GetSFX(ZDAudio::SFXCategory::ITEM_SPECIFIC, false), nullptr);
    EXPECT_EQ(list->GetSFX(ZDAudio::SFXCategory::NONE, true), nullptr);
    EXPECT_EQ(list->GetSFX(ZDAudio::SFXCategory::GLASS, false), nullptr) << "an empty list has nothing to pick";
}

}  // namespace
