#pragma once
// Fault switches for tests of the client: make the next N calls of an endpoint answer a given HTTP status,
// carry "freeze_requests" in their "extra_data", wait before answering, or drop the connection halfway
// through the body. Set through the admin routes (only with --admin-token, only from loopback).
//
// Ownership: FaultSwitches owns its list of armed faults. Thread-safe; costs one atomic load per call while
// nothing is armed.
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "core/Json.h"

namespace Nimbo {

/// What an armed fault does to a matching call.
enum class FaultKind { Status, Freeze, Delay, CloseMidBody };

/// One armed fault.
struct Fault {
    FaultKind kind = FaultKind::Status;
    std::string endpoint = "*";  ///< first path segment it applies to, or "*" for every endpoint
    int status = 503;            ///< FaultKind::Status: the HTTP status to answer
    int delayMs = 0;             ///< FaultKind::Delay: the wait
    int remaining = 1;           ///< calls left
};

/// The faults applying to one call (at most one of each kind is consumed).
struct AppliedFaults {
    int status = 0;  ///< 0 = none
    bool freeze = false;
    int delayMs = 0;
    bool closeMidBody = false;
};

/// The armed faults.
class FaultSwitches {
public:
    /// The HTTP statuses a Status fault may answer: the ones the client treats specially.
    static bool IsAllowedStatus(int status);

    /// Arms a fault.
    void Add(Fault fault);
    /// Disarms everything.
    void Clear();
    /// Takes the faults for one call of `endpoint`: for each kind, the first armed fault that matches loses
    /// one remaining call (and is dropped at zero). When a Status fault applies, Freeze and CloseMidBody
    /// faults are left for a later call.
    AppliedFaults Take(const std::string& endpoint);
    /// The armed faults as a JSON list (admin listing).
    ZDCore::Utils::JsonList Describe();

private:
    std::mutex m_mutex;
    std::vector<Fault> m_faults;
    Fault m_taken;  // scratch copy of the fault Take consumed (guarded by m_mutex)
    std::atomic<bool> m_any{false};
};

}  // namespace Nimbo
