#pragma once
// CoreEvents: the app-level event hub. Start-up raises the pause and quit pairs around its own ordered
// handling (high priority first, low priority last), so a subscriber picks the side it needs: before the
// services saved, or after. Popups subscribe to the system back button to close themselves.
#include "core/Event.h"

namespace ZDCore {

/// Static app-level events. Raised and handled on the main thread; subscribe when a component comes
/// alive, unsubscribe (by owner) when it is destroyed.
struct CoreEvents {
    /// The system back button was pressed (SendSystemBackPressedEvent).
    static inline Event<> SystemBackPressed;
    /// First step of start-up's pause handling; true = pausing, false = resuming.
    static inline Event<bool> highPriorityOnApplicationPause;
    /// Last step of start-up's pause handling; true = pausing, false = resuming.
    static inline Event<bool> lowPriorityOnApplicationPause;
    /// First step of start-up's quit handling.
    static inline Event<> highPriorityOnApplicationQuit;
    /// Last step of start-up's quit handling.
    static inline Event<> lowPriorityOnApplicationQuit;

    /// Raises SystemBackPressed.
    static void SendSystemBackPressedEvent() { SystemBackPressed.Raise(); }
    /// Removes every subscription of every core event (tests).
    static void ClearAllForTests() {
        SystemBackPressed.Clear();
        highPriorityOnApplicationPause.Clear();
        lowPriorityOnApplicationPause.Clear();
        highPriorityOnApplicationQuit.Clear();
        lowPriorityOnApplicationQuit.Clear();
    }
};

}  // namespace ZDCore
