/*
 * Passes a moving part's contacts on to its smashable; when the weak reference is empty, the
 * contact is dropped.
 */
#include "gameplay/DynamicSmashableObject.h"

#include "engine/GameObject.h"
#include "engine/physics/Collision.h"
#include "gameplay/Smashable.h"

void DynamicSmashableObject::SetSmashable(Smashable* smashable) { m_smashable = smashable; }

void DynamicSmashableObject::Awake() {
    // A smashable set beforehand wins over the search.
    if (m_smashable.Get() == nullptr) m_smashable = GetComponentInParent<Smashable>();
}

void DynamicSmashableObject::OnCollisionEnter(const Engine::Collision& collision) {
    if (Smashable* smashable = m_smashable.Get()) smashable->HandleContact(collision.gameObject());
}
