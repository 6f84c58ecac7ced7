#pragma once
// DynamicSmashableObject: a moving part of a smashable with a body of its own; its contacts count as the
// smashable's.
#include "engine/Component.h"
#include "engine/Object.h"

class Smashable;

/// Forwards its object's contacts to the Smashable above it. Ownership: owned by its object.
class DynamicSmashableObject : public Engine::Component {
public:
    /// The smashable contacts go to (found above this object when it comes alive, unless set).
    void SetSmashable(Smashable* smashable);
    /// The smashable, or nullptr.
    Smashable* GetSmashable() const { return m_smashable.Get(); }
    /// Finds the smashable above when none was set.
    void Awake() override;
    /// Forwards the contact.
    void OnCollisionEnter(const Engine::Collision& collision) override;

private:
    Engine::WeakRef<Smashable> m_smashable;
};
