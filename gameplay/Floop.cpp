/*
 * Pushes the hips once at the start; a random value of 0.5 gives the impulse (50, 100, 50).
 */
#include "gameplay/Floop.h"

#include "engine/Random.h"
#include "engine/physics/Rigidbody.h"

void Floop::SetHips(Engine::Rigidbody* hips) { m_hips = hips; }

void Floop::Start() {
    if (Engine::Rigidbody* hips = m_hips.Get()) {
        hips->AddForce(DIRECTION * (Engine::Random::Value() * STRENGTH), Engine::ForceMode::Impulse);
    }
}
