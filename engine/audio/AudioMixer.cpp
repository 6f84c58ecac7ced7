/*
 * Group volumes sit in one flat list, and every change after AddGroup comes from a transition. A
 * snapshot hands itself to StartTransition, which records the current volumes as the starting
 * point. Each Advance then blends from them towards the snapshot until the time runs out.
 * EffectiveVolume reads the result up the parent chain.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>

namespace Engine {
namespace {

// Built on first use inside a mixer's constructor, so it also outlives mixers with static
// lifetime.
std::vector<AudioMixer*>& Live() {
    static std::vector<AudioMixer*> live;
    return live;
}

}  // namespace

bool AudioMixerGroupRef::valid() const {
    return mixer != nullptr && index >= 0 && index < static_cast<int>(mixer->groups().size());
}

void AudioMixerSnapshot::TransitionTo(float seconds) { m_mixer->StartTransition(this, seconds); }

AudioMixer::AudioMixer(std::string name) : m_name(std::move(name)) { Live().push_back(this); }

AudioMixer::~AudioMixer() { std::erase(Live(), this); }

const std::vector<AudioMixer*>& AudioMixer::LiveMixers() { return Live(); }

// A parent must already be in the list; an index not yet handed out becomes -1, so no group can be
// its own ancestor.
int AudioMixer::AddGroup(std::string name, int parent, float volume) {
    if (parent >= static_cast<int>(m_groups.size())) parent = -1;
    m_groups.push_back({std::move(name), parent, std::clamp(volume, 0.f, 1.f)});
    return static_cast<int>(m_groups.size()) - 1;
}

AudioMixerSnapshot* AudioMixer::AddSnapshot(std::string name, std::vector<float> volumes) {
    for (float& v : volumes) v = std::clamp(v, 0.f, 1.f);
    m_snapshots.push_back(std::unique_ptr<AudioMixerSnapshot>(new AudioMixerSnapshot(this, std::move(name), std::move(volumes))));
    return m_snapshots.back().get();
}

AudioMixerGroupRef AudioMixer::Group(int index) { return AudioMixerGroupRef{shared_from_this(), index}; }

AudioMixerSnapshot* AudioMixer::FindSnapshot(const std::string& name) const {
    for (const auto& s : m_snapshots) {
        if (s->name() == name) return s.get();
    }
    return nullptr;
}

float AudioMixer::GroupVolume(int index) const {
    if (index < 0 || index >= static_cast<int>(m_groups.size())) return 1.f;
    return m_groups[static_cast<size_t>(index)].volume;
}

float AudioMixer::EffectiveVolume(int index) const {
    float volume = 1.f;
    // Parents always have lower indexes (AddGroup), so the walk ends.
    while (index >= 0 && index < static_cast<int>(m_groups.size())) {
        volume *= m_groups[static_cast<size_t>(index)].volume;
        index = m_groups[static_cast<size_t>(index)].parent;
    }
    return volume;
}

void AudioMixer::StartTransition(const AudioMixerSnapshot* snapshot, float seconds) {
    // Starting from the current volumes lets a new transition take over a running one without a
    // jump.
    m_target = snapshot;
    m_from.clear();
    for (const AudioMixerGroup& g : m_groups) m_from.push_back(g.volume);
    m_duration = seconds > 0.f ? seconds : 0.f;
    m_remaining = m_duration;
    m_applying = true;
    if (m_duration == 0.f) Advance(0.f);
}

void AudioMixer::Advance(float realSeconds) {
    if (m_target == nullptr || !m_applying) return;
    m_remaining = std::max(0.f, m_remaining - std::max(0.f, realSeconds));
    if (m_remaining == 0.f) m_applying = false;
    // Fading from 1 to 0 over 0.5 s, after 0.2 s m_remaining is 0.3, t is 0.4 and the volume is
    // 0.6.
    const float t = m_duration > 0.f ? 1.f - m_remaining / m_duration : 1.f;
    const std::vector<float>& to = m_target->volumes();
    for (size_t i = 0; i < m_groups.size() && i < to.size() && i < m_from.size(); ++i)
        m_groups[i].volume = m_from[i] + (to[i] - m_from[i]) * t;
}

}  // namespace Engine
