/*
 * On a pause, each entry of the settings' list is localised and handed to the platform scheduler;
 * on a resume everything pending is cancelled, so the next pause counts its delays afresh.
 */
#include "core/LocalPushNotification.h"

#include "core/Debugger.h"
#include "core/Umbrella.h"
#include "platform/LocalNotifications.h"

namespace ZDCore {

namespace {
// Without a localisation service the text is empty, and the notification is still scheduled.
std::string Localised(const std::string& key) {
    auto* localisation = Umbrella::Instance().Localisation();
    return localisation ? localisation->GetLocalisedString(key) : std::string();
}
}  // namespace

void LocalPushNotification::Initialise() { Platform::LocalNotifications::CancelAll(); }

void LocalPushNotification::DoOnApplicationPause(bool paused) {
    if (!paused) {
        Platform::LocalNotifications::CancelAll();
        return;
    }
    // Calling an empty std::function would throw, so a missing source ends the pause here.
    if (!m_source) return;
    for (const PushNotificationInfo& info : m_source())
        SendLocalPushNotification(info.timeInMilliSeconds, Localised(info.title), Localised(info.message), "");
}

int LocalPushNotification::SendLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                                     const std::string& messageBody, const std::string& cancelKey) {
    (void)cancelKey;
    // Integer division drops the remainder: 1999 ms becomes 1 second and 999 ms becomes 0.
    const int64_t seconds = inMilisecons / 1000;
    Debugger::Warning("Set NOTIFICATION " + std::to_string(seconds));
    int id = Platform::LocalNotifications::Schedule(seconds, title, messageBody);
    Debugger::Warning("Notification Send with ID: " + std::to_string(id));
    return id;
}

}  // namespace ZDCore
