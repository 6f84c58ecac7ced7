/*
 * Forwards a named animation event to m_event, invoked with a fixed string.
 */
#include "core/ui/EventPropagator.h"

namespace ZDCore {

EventPropagator::EventPropagator() {
    ExposeAnimationEvent("PropagateEvent", [this] { PropagateEvent(); });
}

void EventPropagator::PropagateEvent() { m_event.Invoke("EventPropagator"); }

}  // namespace ZDCore
