#pragma once
// UpgradeType: the three upgrades money buys. The type's name is the sub-key of its stored level
// ("level" + "HEIGHT") and, in lower case, the analytics "upgrade_id".
#include <string_view>

/// An upgrade. Values are fixed.
enum class UpgradeType : int {
    HEIGHT = 0,   ///< drop height: the crane grows
    POWER = 1,    ///< damage (and money) per hit
    OFFLINE = 2,  ///< money per minute away
};

/// "HEIGHT", "POWER" or "OFFLINE" ("" for values outside the enum).
constexpr std::string_view UpgradeTypeName(UpgradeType type) {
    switch (type) {
        case UpgradeType::HEIGHT: return "HEIGHT";
        case UpgradeType::POWER: return "POWER";
        case UpgradeType::OFFLINE: return "OFFLINE";
    }
    return "";
}
