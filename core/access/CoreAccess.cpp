/*
 * Forwards typed save values, device queries, notifications and the connection check to services
 * handed over at construction, and supplies a fallback where the service is absent. Save calls
 * share one store pointer: with it, the arguments are reordered and passed on; without it, reads
 * give back the caller's default and writes are dropped. The device manager is held weakly and
 * looked up again on each query, since it can disappear during the object's life.
 */
#include "core/access/CoreAccess.h"

#include "core/DeviceSettingsManager.h"
#include "core/LocalPushNotification.h"
#include "core/NetworkSettingsManager.h"
#include "engine/Preferences.h"

namespace ZDCore {

// The raw pointers are kept as given, with no setter to replace them, so a service passed as null
// stays absent for this object's whole life, and one passed in must outlive its use here.
Umbrella::CoreAccess::CoreAccess(SaveDataManager* saveDataManager, UseStatsManager* useStatsManager,
                                 Engine::WeakRef<DeviceSettingsManager> deviceSettingsManager,
                                 LocalPushNotification* localPushNotification, CoreUI* coreUI,
                                 NetworkSettingsManager* networkSettingsManager)
    : m_saveDataManager(saveDataManager),
      m_useStatsManager(useStatsManager),
      m_deviceSettingsManager(std::move(deviceSettingsManager)),
      m_localPushNotification(localPushNotification),
      m_coreUI(coreUI),
      m_networkSettingsManager(networkSettingsManager) {}

int Umbrella::CoreAccess::GetInt(std::string_view key, int def, std::string_view sub) const {
    return m_saveDataManager ? m_saveDataManager->GetInt(key, sub, def) : def;
}
bool Umbrella::CoreAccess::GetBool(std::string_view key, bool def, std::string_view sub) const {
    return m_saveDataManager ? m_saveDataManager->GetBool(key, sub, def) : def;
}
float Umbrella::CoreAccess::GetFloat(std::string_view key, float def, std::string_view sub) const {
    return m_saveDataManager ? m_saveDataManager->GetFloat(key, sub, def) : def;
}
int64_t Umbrella::CoreAccess::GetLong(std::string_view key, int64_t def, std::string_view sub) const {
    return m_saveDataManager ? m_saveDataManager->GetLong(key, sub, def) : def;
}
// The default and the sub-key are both string views, so swapping them in the forwarded call would
// still compile and would look up the wrong entry. The fallback copies the default into an owned
// string, so the result doesn't depend on the caller's buffer.
std::string Umbrella::CoreAccess::GetString(std::string_view key, std::string_view def, std::string_view sub) const {
    return m_saveDataManager ? m_saveDataManager->GetString(key, sub, def) : std::string(def);
}
void Umbrella::CoreAccess::SetInt(std::string_view key, int value, std::string_view sub) {
    if (m_saveDataManager) m_saveDataManager->SetInt(key, sub, value);
}
void Umbrella::CoreAccess::SetBool(std::string_view key, bool value, std::string_view sub) {
    if (m_saveDataManager) m_saveDataManager->SetBool(key, sub, value);
}
void Umbrella::CoreAccess::SetFloat(std::string_view key, float value, std::string_view sub) {
    if (m_saveDataManager) m_saveDataManager->SetFloat(key, sub, value);
}
void Umbrella::CoreAccess::SetLong(std::string_view key, int64_t value, std::string_view sub) {
    if (m_saveDataManager) m_saveDataManager->SetLong(key, sub, value);
}
// Here too the value and sub-key have the same type, so the compiler can't catch a wrong order:
// the store takes the sub-key before the value.
void Umbrella::CoreAccess::SetString(std::string_view key, std::string_view value, std::string_view sub) {
    if (m_saveDataManager) m_saveDataManager->SetString(key, sub, value);
}

// Goes through GetInt and SetInt, so the null handling stays there. With 4 stored and an increment
// of 3, it stores and returns 7; with nothing stored it starts from 0 and gives 3. The sum must
// fit in an int, as no range check is made.
int Umbrella::CoreAccess::IncrementAndSetInt(std::string_view key, std::string_view sub, int increment) {
    int sum = GetInt(key, 0, sub) + increment;
    SetInt(key, sum, sub);
    return sum;
}

void Umbrella::CoreAccess::DeleteKey(std::string_view key, std::string_view sub) {
    if (m_saveDataManager) m_saveDataManager->DeleteKey(key, sub);
}

// Even with no store, and so no buckets to write, the preferences are still told to save.
void Umbrella::CoreAccess::SaveBucketData() {
    if (m_saveDataManager)
        m_saveDataManager->SaveInBackground();
    else
        Engine::Preferences::SaveInBackground();
}

std::string Umbrella::CoreAccess::DeviceGetLanguageCode() const {
    DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    return device ? device->Settings().GetLanguageCode() : std::string();
}

std::string Umbrella::CoreAccess::DeviceGetRegion() const {
    DeviceSettingsManager* device = m_deviceSettingsManager.Get();
    return device ? device->Settings().GetRegion() : std::string();
}

int Umbrella::CoreAccess::CreateLocalPushNotification(int64_t inMilisecons, const std::string& title,
                                                      const std::string& messageBody, const std::string& cancelKey) {
    if (!m_localPushNotification) return -1;
    return m_localPushNotification->SendLocalPushNotification(inMilisecons, title, messageBody, cancelKey);
}

// Without the network service the callback is dropped and never runs, so callers must act on the
// returned true rather than wait for it.
bool Umbrella::CoreAccess::CheckForConnectionToPlay(std::function<void()> closedCallback) {
    return m_networkSettingsManager ? m_networkSettingsManager->CheckCanPlay(std::move(closedCallback)) : true;
}

bool Umbrella::CoreAccess::IsAirplaneMode() const {
    return m_networkSettingsManager && m_networkSettingsManager->IsInAirplaneMode();
}

}  // namespace ZDCore
