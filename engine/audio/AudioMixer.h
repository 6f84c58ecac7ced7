#pragma once
// AudioMixer: the groups every sound is routed to, and the snapshots that set all group volumes at once.
// A group's volume multiplies its parent's (a group muted at the top silences everything below it). A
// snapshot holds one target volume per group; TransitionTo moves every group linearly from where it is
// to the snapshot's volumes over the given real-time seconds (0 = at once). The audio system advances
// every live mixer once per frame (real time, so slow motion does not stretch a fade) and applies the
// group volumes to the playing voices.
//
//   auto mixer = std::make_shared<Engine::AudioMixer>("Main");
//   int master = mixer->AddGroup("Master");
//   int music = mixer->AddGroup("Music", master);
//   Engine::AudioMixerSnapshot* quiet = mixer->AddSnapshot("Quiet", {1.f, 0.f});
//   quiet->TransitionTo(0.5f);
//
// Main thread.
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioMixer;

/// A group of the mixer.
struct AudioMixerGroup {
    std::string name;    ///< its name ("Master", "Music", ...)
    int parent = -1;     ///< index of the parent group, -1 for a top group
    float volume = 1.f;  ///< own linear volume, [0, 1]
};

/// A routing target: a group of a mixer (an empty mixer = no group, the sound plays at full volume).
struct AudioMixerGroupRef {
    std::shared_ptr<AudioMixer> mixer;  ///< the mixer (shared with its configuration)
    int index = -1;                     ///< the group's index in the mixer
    /// True when it names a group.
    bool valid() const;
};

/// A set of group volumes. Ownership: owned by its mixer.
class AudioMixerSnapshot {
public:
    /// Its name.
    const std::string& name() const { return m_name; }
    /// Target volume per group (groups beyond the list keep their volume).
    const std::vector<float>& volumes() const { return m_volumes; }
    /// Moves the mixer's groups to this snapshot over `seconds` of real time (0 or less: at once).
    void TransitionTo(float seconds);

private:
    friend class AudioMixer;
    AudioMixerSnapshot(AudioMixer* mixer, std::string name, std::vector<float> volumes)
        : m_mixer(mixer), m_name(std::move(name)), m_volumes(std::move(volumes)) {}
    AudioMixer* m_mixer;
    std::string m_name;
    std::vector<float> m_volumes;
};

/// The mixer. Ownership: owns its groups and snapshots; shared by the configuration and the sources
/// routed to it.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    /// An empty mixer named `name`; it joins the live mixers the audio system advances.
    explicit AudioMixer(std::string name);
    ~AudioMixer();
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    /// Its name.
    const std::string& name() const { return m_name; }
    /// Adds a group below `parent` (-1: a top group); answers its index.
    int AddGroup(std::string name, int parent = -1, float volume = 1.f);
    /// Adds a snapshot with one volume per group (in group order); answers it (owned by the mixer).
    AudioMixerSnapshot* AddSnapshot(std::string name, std::vector<float> volumes);
    /// The groups, in the order they were added (the mixer's order).
    const std::vector<AudioMixerGroup>& groups() const { return m_groups; }
    /// The group reference of group `index`, keeping this mixer alive (the mixer must be held by a shared_ptr).
    AudioMixerGroupRef Group(int index);
    /// The snapshot named `name`, or nullptr.
    AudioMixerSnapshot* FindSnapshot(const std::string& name) const;
    /// The snapshot of the last transition, or nullptr.
    const AudioMixerSnapshot* targetSnapshot() const { return m_target; }
    /// The group's own volume, or 1 for an unknown index.
    float GroupVolume(int index) const;
    /// The group's volume times every ancestor's: what a sound routed to it is multiplied by.
    float EffectiveVolume(int index) const;
    /// True while a transition is under way.
    bool transitioning() const { return m_remaining > 0.f; }

    /// Advances a transition by `realSeconds`. Called by the audio system every frame.
    void Advance(float realSeconds);
    /// Every live mixer (the audio system's per-frame walk).
    static const std::vector<AudioMixer*>& LiveMixers();

private:
    friend class AudioMixerSnapshot;
    void StartTransition(const AudioMixerSnapshot* snapshot, float seconds);

    std::string m_name;
    std::vector<AudioMixerGroup> m_groups;
    std::vector<std::unique_ptr<AudioMixerSnapshot>> m_snapshots;
    const AudioMixerSnapshot* m_target = nullptr;
    std::vector<float> m_from;
    float m_duration = 0.f;
    float m_remaining = 0.f;
    bool m_applying = false;
};

}  // namespace Engine
