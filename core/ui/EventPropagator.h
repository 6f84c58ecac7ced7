#pragma once
// EventPropagator: lets an animation clip call whatever the scene wired up ("PropagateEvent" event on
// the animator's object runs the configured listeners).
#include "engine/Component.h"
#include "engine/animation/AnimationEventReceiver.h"
#include "engine/ui/UIEvent.h"

namespace ZDCore {

/// Forwards an animation event to configured listeners. Ownership: owned by its GameObject; owns the
/// listener list.
class EventPropagator : public Engine::Component, public Engine::AnimationEventReceiver {
public:
    /// Exposes "PropagateEvent".
    EventPropagator();
    /// The configured listeners (add with Event().AddListener(...)).
    Engine::UIEvent& Event() { return m_event; }
    /// Runs the configured listeners.
    void PropagateEvent();

private:
    Engine::UIEvent m_event;
};

}  // namespace ZDCore
