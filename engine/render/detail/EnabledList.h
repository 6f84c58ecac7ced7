#pragma once
// The set of components of one type that are enabled on active objects, in the order they were switched
// on. Cameras, lights and mesh renderers join in OnEnable and leave in OnDisable, so the renderer walks
// only what can be drawn and never searches the scene.
#include <algorithm>
#include <vector>

namespace Engine::detail {

/// Enable-ordered list of live components of type T. Main thread only.
/// Ownership: holds raw pointers; each component removes itself in OnDisable, before it is destroyed.
template <class T>
class EnabledList {
public:
    /// Adds `item` at the end (it becomes the most recently enabled).
    void Add(T* item) { m_items.push_back(item); }
    /// Removes `item`, keeping the order of the rest. Unknown items are ignored.
    void Remove(T* item) {
        auto it = std::find(m_items.begin(), m_items.end(), item);
        if (it != m_items.end()) m_items.erase(it);
    }
    /// The items, oldest enable first.
    const std::vector<T*>& items() const { return m_items; }
    /// The process-wide list of T (one world runs at a time).
    static EnabledList& Of() {
        static EnabledList list;
        return list;
    }

private:
    std::vector<T*> m_items;
};

}  // namespace Engine::detail
