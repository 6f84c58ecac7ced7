#pragma once
// AppDelegateLoudspeaker: the app-message receiver. The platform's app messages (the memory warning) reach
// this component, which re-broadcasts them as kit events once start-up told it that it is ready. Start-up
// puts it on its own persistent root object "AppDelegateLoudspeaker".
#include "core/Event.h"
#include "engine/Component.h"

namespace ZDCore {

/// App-message receiver. Ownership: owned by its object.
class AppDelegateLoudspeaker : public Engine::Component {
public:
    /// The platform reported low memory (raised only once ready for messages).
    static inline Event<> ReceivedMemoryWarning;

    /// From now on, app messages are re-broadcast.
    void SetReadyForMessages() { m_ready = true; }
    /// True once SetReadyForMessages was called.
    bool IsReadyForMessages() const { return m_ready; }
    /// Re-broadcasts the engine's low-memory notice as ReceivedMemoryWarning.
    void OnLowMemory() override;

private:
    bool m_ready = false;
};

}  // namespace ZDCore
