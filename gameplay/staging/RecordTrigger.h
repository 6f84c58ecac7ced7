#pragma once
// RecordTrigger: the trigger volume above the object. A droppable's collider entering it hands the droppable to
// the action replay, which records its state for the replay. Needs a trigger collider on the same object.
// Main thread.
#include "engine/Component.h"
#include "engine/Object.h"

class ActionReplay;

/// The record trigger. Ownership: owned by its object; refers to the action replay weakly.
class RecordTrigger : public Engine::Component {
public:
    /// The action replay to hand droppables to.
    void SetActionReplay(ActionReplay* actionReplay) { m_actionReplay = actionReplay; }
    /// A collider entered: a droppable (on the collider's object or above it) is recorded.
    void OnTriggerEnter(Engine::Collider& other) override;

private:
    Engine::WeakRef<ActionReplay> m_actionReplay;
};
