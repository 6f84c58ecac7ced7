/*
 * Keeps a list of armed faults and hands each call the ones that apply to it, counting them down
 * as they are used. The mutex guards the list, while m_any mirrors whether it holds anything, so
 * Take can return without locking when nothing is armed. Add, Clear and Take therefore update
 * m_any before they release the lock.
 */
#include "backend/Faults.h"

namespace Nimbo {

using ZDCore::Utils::JsonList;
using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

bool FaultSwitches::IsAllowedStatus(int status) {
    switch (status) {
        case 202: case 421: case 423: case 426: case 428: case 503: return true;
        default: return false;
    }
}

void FaultSwitches::Add(Fault fault) {
    std::lock_guard lock(m_mutex);
    // Appending keeps arming order, so of two matching faults of one kind the older is used up
    // first.
    m_faults.push_back(std::move(fault));
    m_any.store(true, std::memory_order_release);
}

void FaultSwitches::Clear() {
    std::lock_guard lock(m_mutex);
    m_faults.clear();
    m_any.store(false, std::memory_order_release);
}

AppliedFaults FaultSwitches::Take(const std::string& endpoint) {
    AppliedFaults applied;
    if (!m_any.load(std::memory_order_acquire)) return applied;
    std::lock_guard lock(m_mutex);
    // Consumes one call of the first armed fault of that kind matching the endpoint.
    auto take = [&](FaultKind kind) -> const Fault* {
        for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
            if (it->kind != kind || (it->endpoint != "*" && it->endpoint != endpoint)) continue;
            // Copied before the erase, which would leave a pointer into the list dangling. The
            // next take overwrites the copy, so each result is read at once.
            m_taken = *it;
            if (--it->remaining <= 0) m_faults.erase(it);
            return &m_taken;
        }
        return nullptr;
    };
    // Status goes first because it decides whether Freeze and CloseMidBody are consumed below.
    // Delay is independent, so a 503 can also be late.
    if (const Fault* f = take(FaultKind::Status)) applied.status = f->status;
    if (const Fault* f = take(FaultKind::Delay)) applied.delayMs = f->delayMs;
    // A status answer has no resources to freeze and no body worth cutting: those faults wait for a call
    // that gets a real answer.
    if (applied.status == 0) {
        applied.freeze = take(FaultKind::Freeze) != nullptr;
        applied.closeMidBody = take(FaultKind::CloseMidBody) != nullptr;
    }
    m_any.store(!m_faults.empty(), std::memory_order_release);
    return applied;
}

JsonList FaultSwitches::Describe() {
    // Indexed by the enum value, so the names must stay in the order of FaultKind.
    static const char* const KIND_NAMES[] = {"status", "freeze_requests", "delay_ms", "close_mid_body"};
    std::lock_guard lock(m_mutex);
    JsonList list;
    for (const Fault& f : m_faults) {
        JsonTable entry{{"kind", JsonValue(KIND_NAMES[static_cast<int>(f.kind)])},
                        {"endpoint", JsonValue(f.endpoint)},
                        {"count", JsonValue(f.remaining)}};
        if (f.kind == FaultKind::Status) entry.Set("status", JsonValue(f.status));
        if (f.kind == FaultKind::Delay) entry.Set("delay_ms", JsonValue(f.delayMs));
        list.emplace_back(std::move(entry));
    }
    return list;
}

}  // namespace Nimbo
