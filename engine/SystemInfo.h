#pragma once
// Device facts the kit reads through the engine. The device identifier is derived from the
// machine id rather than being the machine id, so the value we send to the backend cannot be
// matched against other software on the same machine.
#include <string>

namespace Engine {

/// Device facts (static). Thread-safe.
/// Ownership: no state beyond a cached identifier and an optional test override.
class SystemInfo {
public:
    /// A stable identifier of this machine: 32 lower-case hexadecimal digits of a salted SHA-256 of
    /// /etc/machine-id (or /var/lib/dbus/machine-id), the same on every run; "n/a" when neither file
    /// holds an id. Computed once and cached. The environment variable BONKAROO_DEVICE_ID, when set and not
    /// empty, stands for the machine (several installs side by side on one machine, containers without a
    /// machine id): the identifier is then derived from its value the same way.
    static const std::string& DeviceUniqueIdentifier();
    /// Replaces the identifier (tests that need two devices, or a fixed one); empty restores the
    /// machine's own.
    static void SetDeviceUniqueIdentifierForTests(std::string id);
    /// The identifier derived from the machine-id file at `path` (first line, surrounding whitespace
    /// ignored), or "n/a" when the file is missing or holds no id. No caching.
    static std::string IdentifierFromMachineIdFile(const std::string& path);

private:
    static std::string IdentifierOf(const std::string& machineId);
};

}  // namespace Engine
