#pragma once
// DeviceSettingsManager: the scene component that owns the device settings (language, country, storage
// permission). Start-up puts it on its own object "DeviceSettingsManager", kept across scene loads.
#include <memory>

#include "core/DeviceSettings.h"
#include "engine/Component.h"

namespace ZDCore {

/// Device settings holder. Ownership: owned by its object; owns its DeviceSettings.
class DeviceSettingsManager : public Engine::Component {
public:
    /// Creates the device variant of the settings.
    DeviceSettingsManager();
    /// The device settings (never null).
    DeviceSettings& Settings() const { return *m_settings; }
    /// Replaces the settings object (tests, other platforms).
    void SetSettings(std::unique_ptr<DeviceSettings> settings);

private:
    std::unique_ptr<DeviceSettings> m_settings;
};

}  // namespace ZDCore
