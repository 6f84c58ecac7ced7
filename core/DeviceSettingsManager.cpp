/*
 * Starts with the Android settings and ignores a null replacement, so Settings() has an object to
 * return.
 */
#include "core/DeviceSettingsManager.h"

namespace ZDCore {

DeviceSettingsManager::DeviceSettingsManager() : m_settings(std::make_unique<AndroidDeviceSettings>()) {}

void DeviceSettingsManager::SetSettings(std::unique_ptr<DeviceSettings> settings) {
    if (settings) m_settings = std::move(settings);
}

}  // namespace ZDCore
