#pragma once
// An insertion-ordered map and set for the backend client's stores: the record store, the answer store
// and the request queue all hand out their entries "in the order they were added", and a search over the
// record store keeps that order. Lookup is hashed; removal keeps the other entries' order.
//
// Ownership: owns its keys and values by value. Not thread-safe (the backend client is main thread only).
#include <cstddef>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace ZDServer {

/// String-keyed map that iterates in insertion order. Replacing a value keeps its position.
/// Iterators stay valid until their own entry is erased (a std::list underneath).
template <class V>
class OrderedMap {
public:
    using Entry = std::pair<const std::string, V>;
    using iterator = typename std::list<Entry>::iterator;
    using const_iterator = typename std::list<Entry>::const_iterator;

    /// Number of entries.
    std::size_t size() const { return m_entries.size(); }
    /// True when empty.
    bool empty() const { return m_entries.empty(); }
    /// Entries in insertion order.
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }

    /// The value under `key`, or nullptr.
    V* Find(const std::string& key) {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second;
    }
    const V* Find(const std::string& key) const {
        auto it = m_index.find(key);
        return it == m_index.end() ? nullptr : &it->second->second;
    }
    /// True when `key` is present.
    bool Contains(const std::string& key) const { return m_index.count(key) != 0; }
    /// Stores `value` under `key`: replaces in place when present, else appends. Returns the stored value.
    V& Set(const std::string& key, V value) {
        auto it = m_index.find(key);
        if (it != m_index.end()) {
            it->second->second = std::move(value);
            return it->second->second;
        }
        m_entries.emplace_back(key, std::move(value));
        auto last = std::prev(m_entries.end());
        m_index.emplace(key, last);
        return last->second;
    }
    /// Removes `key`; false when it was absent.
    bool Erase(const std::string& key) {
        auto it = m_index.find(key);
        if (it == m_index.end()) return false;
        m_entries.erase(it->second);
        m_index.erase(it);
        return true;
    }
    /// Removes the entry at `pos`; returns the next position.
    iterator Erase(iterator pos) {
        m_index.erase(pos->first);
        return m_entries.erase(pos);
    }
    /// Removes everything.
    void Clear() {
        m_entries.clear();
        m_index.clear();
    }

private:
    std::list<Entry> m_entries;
    std::unordered_map<std::string, iterator> m_index;
};

/// String set that iterates in insertion order (the answer's hit and helper ids).
class OrderedSet {
public:
    /// Number of ids.
    std::size_t size() const { return m_map.size(); }
    /// True when empty.
    bool empty() const { return m_map.empty(); }
    /// Adds `id` at the end unless present; true when it was added.
    bool Add(const std::string& id) {
        if (m_map.Contains(id)) return false;
        m_map.Set(id, 0);
        return true;
    }
    /// True when `id` is present.
    bool Contains(const std::string& id) const { return m_map.Contains(id); }
    /// Removes `id`; false when absent.
    bool Remove(const std::string& id) { return m_map.Erase(id); }
    /// Removes every id.
    void Clear() { m_map.Clear(); }

    /// Iterates the ids in insertion order.
    class const_iterator {
    public:
        explicit const_iterator(OrderedMap<char>::const_iterator it) : m_it(it) {}
        const std::string& operator*() const { return m_it->first; }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }
        bool operator!=(const const_iterator& other) const { return m_it != other.m_it; }

    private:
        OrderedMap<char>::const_iterator m_it;
    };
    const_iterator begin() const { return const_iterator(m_map.begin()); }
    const_iterator end() const { return const_iterator(m_map.end()); }

private:
    OrderedMap<char> m_map;
};

}  // namespace ZDServer
