/*
 * Keeps listeners in the order added and calls them from a copied list, each call guarded so that
 * one failure does not stop the rest.
 */
#include "engine/ui/UIEvent.h"

#include <algorithm>
#include <exception>

#include "engine/Log.h"

namespace Engine {

UIEvent::ListenerId UIEvent::AddListener(std::function<void()> listener) {
    const ListenerId id = m_nextId++;
    // An empty function still gets an id but is not stored, since calling it would throw; removing
    // that id later simply finds nothing.
    if (listener) m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void UIEvent::RemoveListener(ListenerId id) {
    m_listeners.erase(std::remove_if(m_listeners.begin(), m_listeners.end(),
                                     [id](const auto& entry) { return entry.first == id; }),
                      m_listeners.end());
}

void UIEvent::Invoke(const char* what) const {
    if (m_listeners.empty()) return;
    // A listener may destroy the button (and with it this list) or edit the list; run over a copy.
    const auto snapshot = m_listeners;
    // The loop must use only the copy and `what`, no members: this object may be gone after any
    // listener returns.
    for (const auto& entry : snapshot) {
        try {
            entry.second();
        } catch (const std::exception& e) {
            Log::Write(LogSeverity::Error, "UI", std::string(what) + " listener threw: " + e.what());
        } catch (...) {
            Log::Write(LogSeverity::Error, "UI", std::string(what) + " listener threw a non-standard exception");
        }
    }
}

}  // namespace Engine
