/*
 * Shows or hides a group of spectators by the height upgrade level and sets their animator flags
 * on hits. Refresh sets m_enabled, and OnSmashableHit does nothing while it is false, so a hidden
 * crowd gathers no flags. Flags set by a hit stay until the RestartedGame handler clears them.
 */
#include "gameplay/staging/CrowdLayer.h"

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/animation/Animator.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/UpgradeManager.h"

namespace {
constexpr float REACTION_CHANCE = 0.3f;
constexpr int REACTION_COUNT = 3;
}  // namespace

void CrowdLayer::Configure(Engine::GameObject* crowd, std::vector<Engine::Animator*> animators, int enableOnLevel) {
    m_crowd = crowd;
    m_animators.assign(animators.begin(), animators.end());
    m_enableOnLevel = enableOnLevel;
}

void CrowdLayer::Awake() {
    GameplayEvents::RestartedGame.Subscribe(this, [this] {
        for (const auto& ref : m_animators) {
            if (Engine::Animator* animator = ref.Get()) {
                animator->SetBool("reaction", false);
                animator->SetBool("celebrate", false);
            }
        }
    });
    GameplayEvents::SmashableHit.Subscribe(this, [this](bool destroyed, Smashable*) { OnSmashableHit(destroyed); });
    UpgradeManager::Upgraded.Subscribe(this, [this](UpgradeType type, int, bool) {
        if (type == UpgradeType::HEIGHT) Refresh();
    });
}

void CrowdLayer::OnDestroy() {
    GameplayEvents::RestartedGame.Unsubscribe(this);
    GameplayEvents::SmashableHit.Unsubscribe(this);
    UpgradeManager::Upgraded.Unsubscribe(this);
}

void CrowdLayer::Start() { Refresh(); }

void CrowdLayer::Refresh() {
    // m_enabled follows the level even when the crowd object is gone; with m_enableOnLevel 3,
    // level 2 hides the crowd and level 3 shows it.
    m_enabled = UpgradeManager::Instance()->GetLevel(UpgradeType::HEIGHT) >= m_enableOnLevel;
    if (auto* crowd = m_crowd.Get()) crowd->SetActive(m_enabled);
}

void CrowdLayer::OnSmashableHit(bool destroyed) {
    if (!m_enabled) return;
    for (const auto& ref : m_animators) {
        Engine::Animator* animator = ref.Get();
        if (animator == nullptr) continue;
        if (destroyed) {
            animator->SetBool("celebrate", true);
        } else if (Engine::Random::Value() <= REACTION_CHANCE) {
            // The index is set before the flag, so the animator already has the chosen variant
            // when the reaction begins; each spectator rolls separately.
            animator->SetInteger("reactionIndex", Engine::Random::Range(0, REACTION_COUNT));
            animator->SetBool("reaction", true);
        }
    }
}
