#pragma once
// CrowdLayer: spectators that come with a taller crane and react to hits. The crowd shows exactly while the
// height level is at least m_enableOnLevel (checked before the first frame and on every height upgrade). While
// shown, a destroying hit makes every spectator celebrate ("celebrate"); any other hit makes each one react
// with probability 0.3 ("reaction", with "reactionIndex" 0, 1 or 2). RestartedGame clears both flags.
// Main thread.
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"

namespace Engine {
class Animator;
class GameObject;
}  // namespace Engine

/// The crowd. Ownership: owned by its object; refers to the crowd's object and animators weakly.
class CrowdLayer : public Engine::Component {
public:
    /// The object shown and hidden with the crowd (a child of this one), its animators and the height level
    /// from which it shows.
    void Configure(Engine::GameObject* crowd, std::vector<Engine::Animator*> animators, int enableOnLevel);
    /// True while the crowd shows.
    bool IsEnabled() const { return m_enabled; }

    /// Subscribes to RestartedGame, SmashableHit and upgrades.
    void Awake() override;
    /// Shows or hides the crowd.
    void Start() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

private:
    void Refresh();
    void OnSmashableHit(bool destroyed);

    Engine::WeakRef<Engine::GameObject> m_crowd;
    std::vector<Engine::WeakRef<Engine::Animator>> m_animators;
    int m_enableOnLevel = 1;
    bool m_enabled = false;
};
