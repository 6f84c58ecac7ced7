#pragma once
// AnimationEventReceiver: how a component lets animation clips call it by name.
//
//   class Character : public Engine::Component, public Engine::AnimationEventReceiver {
//   public:
//       Character() { ExposeAnimationEvent("DropCharacter", [this] { DropCharacter(); }); }
//   };
//
// When a clip's event time is passed, the animator calls the operation of that name on every component
// of the animator's own object that exposes it (enabled or not, like a message sent to the object), in
// component order. An event nobody exposes is logged as a warning. An operation that throws is logged
// and the animation goes on.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

struct AnimationEvent;

/// Mix-in for components: a table of named operations clips may call. Main thread only.
/// Ownership: owns the operation functions (and their captures).
class AnimationEventReceiver {
public:
    virtual ~AnimationEventReceiver() = default;

    /// Calls the operation named by `event.functionName`; answers false when none is exposed.
    bool InvokeAnimationEvent(const AnimationEvent& event);
    /// True when an operation of that name is exposed.
    bool ExposesAnimationEvent(const std::string& name) const;

protected:
    /// Exposes `operation` under `name` (a later exposure of the same name replaces it).
    void ExposeAnimationEvent(std::string name, std::function<void()> operation);
    /// Exposes an operation that reads the event's parameters.
    void ExposeAnimationEvent(std::string name, std::function<void(const AnimationEvent&)> operation);

private:
    std::vector<std::pair<std::string, std::function<void(const AnimationEvent&)>>> m_operations;
};

}  // namespace Engine
