#pragma once
// Stand-in for the local notifications package: schedule a notification some seconds ahead with a title and
// a body, cancel every scheduled one. Every call is recorded, so tests see what the game scheduled and
// cancelled.
//
// On a desktop with a display and the `notify-send` program, a scheduled notification is really shown when
// it is due: a small detached helper process waits the delay and then runs notify-send directly (no shell,
// the texts are plain arguments). CancelAll stops the helpers that have not fired yet. Like a phone's
// notifications, helpers outlive the game, so a reminder scheduled when the game goes away still arrives.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Platform {

/// One scheduled notification as recorded by the stand-in.
struct ScheduledNotification {
    int id = 0;                  ///< The id Schedule answered (1, 2, ...).
    int64_t delaySeconds = 0;    ///< Seconds from scheduling to showing.
    int64_t scheduledAtMs = 0;   ///< Engine::Clock time of the Schedule call.
    std::string title;           ///< Title text.
    std::string body;            ///< Body text.
    bool cancelled = false;      ///< True once a CancelAll came before it was due.
    bool onDesktop = false;      ///< True when a desktop helper was started for it.
};

/// The notifications package (static). Main thread. Ownership: owns its records and helper processes.
class LocalNotifications {
public:
    /// Schedules a notification `delaySeconds` from now (negative counts as 0). Answers its id.
    static int Schedule(int64_t delaySeconds, const std::string& title, const std::string& body);
    /// Cancels every scheduled notification that has not been cancelled yet.
    static void CancelAll();

    /// Every notification scheduled since the last Reset, in order (cancelled ones included).
    static std::vector<ScheduledNotification> Scheduled();
    /// The scheduled notifications not cancelled.
    static std::vector<ScheduledNotification> Pending();
    /// Number of CancelAll calls since the last Reset.
    static int CancelAllCount();

    /// Forces desktop display on or off (tests switch it off); nullopt: on when a display and notify-send
    /// exist.
    static void SetShowOnDesktop(std::optional<bool> show);
    /// Cancels everything and forgets the records (tests).
    static void Reset();
};

}  // namespace Platform
