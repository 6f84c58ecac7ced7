/*
 * Keeps the start-up steps sorted by place and hands out one shared table. Add turns down a bad
 * entry and puts a good one in its position, and Find searches by name. Kit fills its table on
 * first use, from core's steps and then the kit's list.
 */
#include "core/StartUp.h"

#include <algorithm>

#include "core/Debugger.h"

namespace ZDCore {

void StartUpTable::Add(StartUpEntry entry) {
    if (!entry.create) {
        Debugger::Assert(false, "start-up: step " + entry.name + " has no factory; give its entry a create function");
        return;
    }
    for (const StartUpEntry& other : m_entries) {
        if (other.name == entry.name || other.place == entry.place) {
            Debugger::Assert(false, "start-up: step " + entry.name + " clashes with " + other.name +
                                        " (same name or place); give each step its own StartUpPlace");
            return;
        }
    }
    // Inserting at this point keeps the list sorted: with places 100 and 300 present, 200 lands
    // before 300.
    auto at = std::upper_bound(m_entries.begin(), m_entries.end(), entry.place,
                               [](int place, const StartUpEntry& e) { return place < e.place; });
    m_entries.insert(at, std::move(entry));
}

const StartUpEntry* StartUpTable::Find(const std::string& name) const {
    for (const StartUpEntry& entry : m_entries)
        if (entry.name == name) return &entry;
    return nullptr;
}

const StartUpTable& StartUpTable::Kit() {
    static const StartUpTable table = [] {
        StartUpTable t;
        AddCoreStartUpSteps(t);
        AddKitStartUpSteps(t);
        return t;
    }();
    return table;
}

}  // namespace ZDCore
