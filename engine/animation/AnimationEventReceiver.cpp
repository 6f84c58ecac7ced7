/*
 * Keeps a table of names and functions that is searched linearly. Exposing a known name overwrites
 * its entry, so names stay unique and a call can stop at the first match.
 */
#include "engine/animation/AnimationEventReceiver.h"

#include <algorithm>

#include "engine/animation/AnimationClip.h"

namespace Engine {

bool AnimationEventReceiver::InvokeAnimationEvent(const AnimationEvent& event) {
    for (const auto& [name, operation] : m_operations) {
        if (name == event.functionName) {
            // Copy: the operation may re-expose (replace) itself while running.
            const auto call = operation;
            call(event);
            return true;
        }
    }
    // Lets the animator tell an event this component does not expose from one it handled.
    return false;
}

bool AnimationEventReceiver::ExposesAnimationEvent(const std::string& name) const {
    return std::any_of(m_operations.begin(), m_operations.end(), [&](const auto& entry) { return entry.first == name; });
}

void AnimationEventReceiver::ExposeAnimationEvent(std::string name, std::function<void()> operation) {
    // The wrapper drops the event, so such an operation does not see the parameters set in the
    // clip.
    ExposeAnimationEvent(std::move(name), std::function<void(const AnimationEvent&)>(
                                              [op = std::move(operation)](const AnimationEvent&) { op(); }));
}

void AnimationEventReceiver::ExposeAnimationEvent(std::string name,
                                                  std::function<void(const AnimationEvent&)> operation) {
    for (auto& entry : m_operations) {
        if (entry.first == name) {
            entry.second = std::move(operation);
            return;
        }
    }
    m_operations.emplace_back(std::move(name), std::move(operation));
}

}  // namespace Engine
