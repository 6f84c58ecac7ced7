#pragma once
// UIEvent: the listener list behind Button.onClick and other UI callbacks.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {

/// An ordered list of no-argument listeners. Invoke() calls them in the order added, over a snapshot:
/// listeners added or removed during the call take effect from the next Invoke. A listener that throws
/// is logged and the remaining listeners still run. Main thread only.
/// Ownership: owns the listener functions (and whatever they capture).
class UIEvent {
public:
    /// Identifies one added listener, for RemoveListener.
    using ListenerId = uint64_t;

    /// Adds a listener; answers its id.
    ListenerId AddListener(std::function<void()> listener);
    /// Removes the listener with this id (unknown ids are ignored).
    void RemoveListener(ListenerId id);
    /// Removes every listener.
    void RemoveAllListeners() { m_listeners.clear(); }
    /// Number of listeners.
    int listenerCount() const { return static_cast<int>(m_listeners.size()); }
    /// Calls every listener (see the class comment). `what` names the event in error logs.
    void Invoke(const char* what = "UI event") const;

private:
    std::vector<std::pair<ListenerId, std::function<void()>>> m_listeners;
    ListenerId m_nextId = 1;
};

}  // namespace Engine
