#pragma once
// Floop: the ragdoll's kick. Once before its first frame the hips get an impulse (0.5, 1, 0.5) × r × 200
// with r uniform in [0, 1], so every ragdoll flops off differently.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace Engine {
class Rigidbody;
}

/// The ragdoll kick (component on the ragdoll template). Ownership: owned by its object.
class Floop : public Engine::Component {
public:
    /// Direction of the kick.
    static constexpr Engine::Vector3 DIRECTION{0.5f, 1.f, 0.5f};
    /// Largest kick, N·s per unit of direction.
    static constexpr float STRENGTH = 200.f;

    /// The body kicked (the hips).
    void SetHips(Engine::Rigidbody* hips);
    /// The hips, or nullptr.
    Engine::Rigidbody* GetHips() const { return m_hips.Get(); }
    /// The kick.
    void Start() override;

private:
    Engine::WeakRef<Engine::Rigidbody> m_hips;
};
