#pragma once
// LocalPushNotification: local notifications while the app is in the background, over the platform's
// notifications package. Every scheduled notification is cancelled at start and on every resume; on a
// pause the settings' notification list is scheduled (after the save store was flushed, by start-up's
// pause order). Main thread only.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ZDCore {

/// One notification of the settings' list: delay and the localisation keys of its texts.
struct PushNotificationInfo {
    int64_t timeInMilliSeconds = 0;  ///< delay from the pause, ms
    std::string title;               ///< localisation key of the title
    std::string message;             ///< localisation key of the body
};

/// Local notifications. Ownership: owned by Bootstrap.
class LocalPushNotification {
public:
    /// Supplies the settings' notification list; empty when there is no settings record. The game-settings
    /// service installs it.
    using NotificationsSource = std::function<std::vector<PushNotificationInfo>()>;

    /// Cancels every scheduled notification.
    void Initialise();
    /// Pausing (true): schedules the settings' list with localised texts. Resuming (false): cancels all.
    void DoOnApplicationPause(bool paused);
    /// Schedules one notification `inMilisecons / 1000` whole seconds from now; answers its id.
    /// `cancelKey` is accepted for callers' bookkeeping; cancelling is always all-at-once.
    int SendLocalPushNotification(int64_t inMilisecons, const std::string& title, const std::string& messageBody,
                                  const std::string& cancelKey);

    /// Installs the settings source (empty: nothing is scheduled on pause).
    void SetNotificationsSource(NotificationsSource source) { m_source = std::move(source); }

private:
    NotificationsSource m_source;
};

}  // namespace ZDCore
