/*
 * Routes each play request by channel index: an index inside the list goes to that AudioChannel,
 * any other to a one-shot at the world origin. Initialise has to run first, since it stores the
 * configuration, builds the channels and loads the toggles. The two toggles select a mixer
 * snapshot, so switching music off changes the mix and does not stop the channel. Advert events
 * use the same snapshots, fading to silence and then reapplying what the toggles select.
 */
#include "audio/AudioManager.h"

#include <string>

#include "ads/AdEvents.h"
#include "audio/AudioChannel.h"
#include "audio/AudioSoundList.h"
#include "core/Debugger.h"
#include "core/SystemBuckets.h"
#include "core/Umbrella.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"


namespace ZDAudio {
namespace {

using ZDCore::BucketAudio;

// Needs a reference with a clip. Callers ensure it: PlayAtOrigin returns early without one, and a
// channel answers true only when it had one.
void LogPlay(const AudioClipReference& clipRef, int channel) {
    ZDCore::Debugger::Log("audio: " + clipRef.audioClip->name() + " on channel " + std::to_string(channel),
                          ZDCore::Subsystem::Audio);
}

void PlayAtOrigin(const AudioClipReference& clipRef, float volume) {
    if (!clipRef.audioClip) return;
    LogPlay(clipRef, AudioManager::CHANNEL_ONESHOT);
    Engine::AudioSource::PlayClipAtPoint(clipRef.audioClip, {0.f, 0.f, 0.f}, clipRef.volume * volume);
}

}  // namespace

AudioManager::AudioManager() = default;

// The handlers capture `this`, so any left subscribed would call into a destroyed manager.
AudioManager::~AudioManager() {
    ZDAds::Ads::AdEvents::AdStartedShow.Unsubscribe(this);
    ZDAds::Ads::AdEvents::AdShown.Unsubscribe(this);
    ZDAds::Ads::AdEvents::AdFailedShow.Unsubscribe(this);
}

// Meant to run once per manager: BuildChannels appends to the list, so a second call with a
// three-group mixer would leave six channels.
void AudioManager::Initialise(IDelegate* del) {
    m_delegate = del;
    ZDAds::Ads::AdEvents::AdStartedShow.Subscribe(this, [this] { OnAdvertStarted(); });
    ZDAds::Ads::AdEvents::AdShown.Subscribe(this, [this](const std::string&) { OnAdvertFinished(); });
    ZDAds::Ads::AdEvents::AdFailedShow.Subscribe(this, [this] { OnAdvertFinished(); });
    // The advert handlers are already subscribed here, which works without a configuration because
    // they find no snapshot and do nothing.
    if (m_delegate == nullptr) return;
    BuildChannels();
    // Without a core both toggles keep their default of on. The fields are set directly, as the
    // setters would write the values straight back to the store.
    if (auto* core = ZDCore::Umbrella::Instance().Core()) {
        m_musicEnabled = core->GetBool(BucketAudio::MUSIC_ENABLED, true);
        m_sfxEnabled = core->GetBool(BucketAudio::SFX_ENABLED, true);
    }
    ApplyToggles();
}

void AudioManager::BuildChannels() {
    std::shared_ptr<Engine::AudioMixer> mixer = m_delegate->GetAudioMixer();
    if (!mixer) return;
    // A group's position becomes its channel index, so the mixer must list its groups in the order
    // of the CHANNEL constants. A group "Music" at position 1 gets the object "Music Channel (1)".
    for (int i = 0; i < static_cast<int>(mixer->groups().size()); ++i) {
        const std::string name = mixer->groups()[static_cast<size_t>(i)].name + " Channel (" + std::to_string(i) + ")";
        Engine::GameObject* object = Engine::GameObject::Create(name);
        // The object has to survive scene loads, since the list holds only weak references and
        // channels are not rebuilt.
        Engine::DontDestroyOnLoad(object);
        auto* channel = object->AddComponent<AudioChannel>();
        channel->Initialise(mixer->Group(i));
        m_channels.emplace_back(channel);
    }
}

AudioChannel* AudioManager::GetChannel(int index) const {
    if (index < 0 || index >= static_cast<int>(m_channels.size())) return nullptr;
    return m_channels[static_cast<size_t>(index)].Get();
}

void AudioManager::Play(const AudioClipReference& clipRef, int channel, uint64_t delay, bool force, bool looping,
                        std::function<void()> callback, float pitch) {
    // The range is tested here because GetChannel also answers null for a destroyed channel, which
    // should stay silent and not fall back. With three channels, -1 and 3 go to the origin.
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) {
        // Delay, looping, callback and pitch have no effect on this path; the callback is not
        // called.
        PlayAtOrigin(clipRef, 1.f);
        return;
    }
    AudioChannel* target = GetChannel(channel);
    if (target != nullptr && target->Play(clipRef, delay, force, looping, std::move(callback), pitch))
        LogPlay(clipRef, channel);
}

void AudioManager::PlayOneShot(const AudioClipReference& clipRef, int channel, float volume, float pitch) {
    if (channel < 0 || channel >= static_cast<int>(m_channels.size())) {
        // The volume factor carries over to the fallback, the pitch does not.
        PlayAtOrigin(clipRef, volume);
        return;
    }
    AudioChannel* target = GetChannel(channel);
    if (target != nullptr && target->PlayOneShot(clipRef, volume, pitch)) LogPlay(clipRef, channel);
}

void AudioManager::Stop(int channel) {
    if (AudioChannel* target = GetChannel(channel)) target->Stop();
}

// The new value is set first because both following steps read the fields.
void AudioManager::SetSFXEnabled(bool enabled) {
    m_sfxEnabled = enabled;
    ApplyToggles();
    StoreToggles();
}

void AudioManager::SetMusicEnabled(bool enabled) {
    m_musicEnabled = enabled;
    ApplyToggles();
    StoreToggles();
}

AudioSoundList* AudioManager::GetAudioSoundList() const { return m_delegate ? m_delegate->GetAudioSoundList() : nullptr; }

Engine::AudioMixerSnapshot* AudioManager::ToggleSnapshot() const {
    if (m_delegate == nullptr) return nullptr;
    if (m_musicEnabled) return m_sfxEnabled ? m_delegate->GetAllSnapshot() : m_delegate->GetMusicSnapshot();
    return m_sfxEnabled ? m_delegate->GetSFXSnapshot() : m_delegate->GetNoneSnapshot();
}

void AudioManager::ApplyToggles() {
    // Zero seconds switches at once; a missing snapshot leaves the mix as it was.
    if (Engine::AudioMixerSnapshot* snapshot = ToggleSnapshot()) snapshot->TransitionTo(0.f);
}

void AudioManager::StoreToggles() {
    if (auto* core = ZDCore::Umbrella::Instance().Core()) {
        core->SetBool(BucketAudio::MUSIC_ENABLED, m_musicEnabled);
        core->SetBool(BucketAudio::SFX_ENABLED, m_sfxEnabled);
    }
}

// The toggles stay untouched, so the player's choice is still there to restore afterwards.
void AudioManager::OnAdvertStarted() {
    if (m_delegate == nullptr) return;
    if (Engine::AudioMixerSnapshot* none = m_delegate->GetNoneSnapshot()) none->TransitionTo(ADVERT_FADE_SECONDS);
}

void AudioManager::OnAdvertFinished() { ApplyToggles(); }

}  // namespace ZDAudio
