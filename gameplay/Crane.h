#pragma once
// Crane: the tower the character stands on. It has one section per whole unit of the height benefit;
// each height upgrade adds one section and raises the platform by a section's height.
//
// Positions are local to the crane's object: section i stands at base + (0, startHeight + i × sectionHeight,
// 0); the platform's y is startHeight + n × sectionHeight. GetHeight answers n × sectionHeight plus any
// starting height set in the scene (the camera rises by it). Main thread.
#include <string>

#include "engine/Component.h"
#include "engine/Object.h"
#include "gameplay/UpgradeType.h"

namespace Engine {
class GameObject;
}

/// The crane. Ownership: owned by its object; the sections are its child objects.
class Crane : public Engine::Component {
public:
    /// The parts set in the scene: the base and platform objects (children of the crane), the resource
    /// path of one section, the height below the first section and the height of one section (metres).
    void SetParts(Engine::GameObject* base, Engine::GameObject* platform, std::string sectionTemplate,
                  float startHeight, float sectionHeight);
    /// The tower's current height (metres): the starting height plus one section height per section.
    float GetHeight() const { return m_height; }
    /// Sets the starting height (before the first frame).
    void SetInitialHeight(float height) { m_height = height; }
    /// Most sections a crane builds, whatever the height benefit says: the shipped tuning caps the height at
    /// a few dozen; a benefit from bad settings must not build objects until memory runs out.
    static constexpr int MAX_SECTIONS = 250;
    /// Number of sections built.
    int GetSectionCount() const { return m_sectionCount; }
    /// The platform object, or nullptr.
    Engine::GameObject* GetPlatform() const { return m_platform.Get(); }

    /// Subscribes to the upgrade event.
    void Awake() override;
    /// Builds the sections of the current height level and places the platform.
    void Start() override;
    /// Ends the subscription.
    void OnDestroy() override;

private:
    void OnUpgraded(UpgradeType type);
    void AddSection(float x, float y);

    Engine::WeakRef<Engine::GameObject> m_base;
    Engine::WeakRef<Engine::GameObject> m_platform;
    std::string m_craneSectionTemplate;
    float m_startHeight = 0.f;
    float m_sectionHeight = 1.f;
    float m_height = 0.f;
    int m_sectionCount = 0;
};
