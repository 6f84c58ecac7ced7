#pragma once
// The core access object: the save store's typed values, the use statistics, the device's language and
// country, local notifications, the core UI's information popup and canvas, and the connection check.
//
// Save operations take (value key, default or value, sub-key) in that order, unlike the store itself.
// Without a save store every getter answers its default and every setter does nothing. The
// device-settings manager is a scene component: once destroyed, the device answers "" (none).
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/SaveDataManager.h"
#include "core/Umbrella.h"
#include "engine/Object.h"

namespace ZDCore {

/// Core access. Ownership: owned by the Umbrella; refers to services owned by Bootstrap (the device
/// settings through a weak handle).
class Umbrella::CoreAccess {
public:
    /// Wraps the core services (any may be null / empty).
    CoreAccess(SaveDataManager* saveDataManager, UseStatsManager* useStatsManager,
               Engine::WeakRef<DeviceSettingsManager> deviceSettingsManager, LocalPushNotification* localPushNotification,
               CoreUI* coreUI, NetworkSettingsManager* networkSettingsManager);

    // ---- save store ----
    /// The int under bucketKey+subKey, or `defaultValue`.
    int GetInt(std::string_view bucketKey, int defaultValue, std::string_view subKey = {}) const;
    /// The bool (stored 1) under bucketKey+subKey, or `defaultValue`.
    bool GetBool(std::string_view bucketKey, bool defaultValue, std::string_view subKey = {}) const;
    /// The float under bucketKey+subKey, or `defaultValue`.
    float GetFloat(std::string_view bucketKey, float defaultValue, std::string_view subKey = {}) const;
    /// The 64-bit value under bucketKey+subKey, or `defaultValue`.
    int64_t GetLong(std::string_view bucketKey, int64_t defaultValue, std::string_view subKey = {}) const;
    /// The text under bucketKey+subKey, or `defaultValue`.
    std::string GetString(std::string_view bucketKey, std::string_view defaultValue, std::string_view subKey = {}) const;
    /// Stores an int.
    void SetInt(std::string_view bucketKey, int value, std::string_view subKey = {});
    /// Stores a bool (as 1/0).
    void SetBool(std::string_view bucketKey, bool value, std::string_view subKey = {});
    /// Stores a float.
    void SetFloat(std::string_view bucketKey, float value, std::string_view subKey = {});
    /// Stores a 64-bit value.
    void SetLong(std::string_view bucketKey, int64_t value, std::string_view subKey = {});
    /// Stores a text.
    void SetString(std::string_view bucketKey, std::string_view value, std::string_view subKey = {});
    /// The list under bucketKey+subKey (empty when none).
    template <class T>
    std::vector<T> GetList(std::string_view bucketKey, std::string_view subKey = {}) const {
        return m_saveDataManager ? m_saveDataManager->GetList<T>(bucketKey, subKey) : std::vector<T>{};
    }
    /// Stores a list.
    template <class T>
    void SetList(std::string_view bucketKey, const std::vector<T>& value, std::string_view subKey = {}) {
        if (m_saveDataManager) m_saveDataManager->SetList(bucketKey, subKey, value);
    }
    /// The dictionary under bucketKey+subKey (empty when none).
    template <class K, class V>
    std::map<K, V> GetDictionary(std::string_view bucketKey, std::string_view subKey = {}) const {
        return m_saveDataManager ? m_saveDataManager->GetDictionary<K, V>(bucketKey, subKey) : std::map<K, V>{};
    }
    /// Stores a dictionary (any map type; pairs in its order).
    template <class Map>
    void SetDictionary(std::string_view bucketKey, const Map& value, std::string_view subKey = {}) {
        if (m_saveDataManager) m_saveDataManager->SetDictionary(bucketKey, subKey, value);
    }
    /// Reads the int (default 0), adds `increment`, stores the sum and answers it (no store: `increment`,
    /// nothing stored).
    int IncrementAndSetInt(std::string_view bucketKey, std::string_view subKey = {}, int increment = 1);
    /// Removes bucketKey+subKey.
    void DeleteKey(std::string_view bucketKey, std::string_view subKey = {});
    /// Writes the marked buckets, then has the preferences store's writer thread flush them to permanent
    /// storage (SaveDataManager::SaveInBackground); returns without waiting for the disk.
    void SaveBucketData();

    // ---- other core services ----
    /// The use statistics, or nullptr.
    UseStatsManager* GetUseStats() const { return m_useStatsManager; }
    /// The device's language code ("" when the device-settings component is gone).
    std::string DeviceGetLanguageCode() const;
    /// The device's country code ("" when the device-settings component is gone).
    std::string DeviceGetRegion() const;
    /// Schedules a local notification `inMilisecons` from now; answers its id (-1 without the service).
    int CreateLocalPushNotification(int64_t inMilisecons, const std::string& title, const std::string& messageBody,
                                    const std::string& cancelKey);
    /// Shows the core UI's information popup (`overrideBodyText`, when not empty, replaces its text).
    /// Nothing without a core UI.
    void ShowPopUpInfo(std::function<void()> closedCallback, const std::string& overrideBodyText = "");
    /// The core UI's canvas, or nullptr.
    Engine::Canvas* GetCanvas() const;
    /// The play gate (NetworkSettingsManager::CheckCanPlay); true without the network service.
    bool CheckForConnectionToPlay(std::function<void()> closedCallback);
    /// True in airplane mode; false without the network service.
    bool IsAirplaneMode() const;

    /// The save store, or nullptr.
    SaveDataManager* GetSaveDataManager() const { return m_saveDataManager; }
    /// The device-settings component while it exists, else nullptr.
    DeviceSettingsManager* GetDeviceSettingsManager() const { return m_deviceSettingsManager.Get(); }
    /// The notifications service, or nullptr.
    LocalPushNotification* GetLocalPushNotification() const { return m_localPushNotification; }
    /// The core UI, or nullptr.
    CoreUI* GetCoreUI() const { return m_coreUI; }
    /// The network service, or nullptr.
    NetworkSettingsManager* GetNetworkSettingsManager() const { return m_networkSettingsManager; }

private:
    SaveDataManager* m_saveDataManager;
    UseStatsManager* m_useStatsManager;
    Engine::WeakRef<DeviceSettingsManager> m_deviceSettingsManager;
    LocalPushNotification* m_localPushNotification;
    CoreUI* m_coreUI;
    NetworkSettingsManager* m_networkSettingsManager;
};

}  // namespace ZDCore
