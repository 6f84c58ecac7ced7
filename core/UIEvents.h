#pragma once
// UIEvents: the popup count as it changes. The popup base raises PopUpShown when a popup initialises and
// PopUpClosed when one is destroyed, each with the number of popups open afterwards.
#include "core/Event.h"

namespace ZDCore {

/// Static UI events. Main thread.
struct UIEvents {
    /// A popup was initialised; the argument is the number of popups open now (it included).
    static inline Event<int> PopUpShown;
    /// A popup was destroyed; the argument is the number of popups still open.
    static inline Event<int> PopUpClosed;

    /// Removes every subscription (tests).
    static void ClearAllForTests() {
        PopUpShown.Clear();
        PopUpClosed.Clear();
    }
};

}  // namespace ZDCore
