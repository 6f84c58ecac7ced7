#pragma once
// The game's own blocks of the remote settings record: the loop's tuning (upgrades, reward popups,
// finisher, chests, day/night), the falling characters, the objects to destroy, the game's notification and
// the forced first-upgrade tutorial.
//
// The curves built from these numbers (the upgrade manager computes them; level L, single-precision):
//   cost(L)           = cost.baseValue + cost.multiplier × L²          (truncated to whole money)
//   height benefit(L) = benefit.baseValue + benefit.multiplier × L     (crane sections)
//   damage(h, p)      = damageMultiplier × (h × p) + standardDamage    (power; also the money of a hit)
//   offline(L)        = benefit.baseValue + benefit.multiplier × L²    (money per whole minute away)
// docs/tuning.md explains the shipped values.
//
// Same record rules as KitSettings.h: keys in declaration order, missing keys keep these defaults.
// Ownership: shared records (std::shared_ptr), read-only for readers. Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game_settings/KitSettings.h"

namespace ZDGameSettings {

/// "cost": the price curve of an upgrade.
class Cost : public ServerObjectBase {
public:
    float baseValue = 0.f;   ///< "baseValue"
    float multiplier = 0.f;  ///< "multiplier"

protected:
    void AddMappings() override;
};

/// "benefit": the benefit curve of an upgrade (unused by the power upgrade).
class Benefit : public ServerObjectBase {
public:
    float baseValue = 0.f;   ///< "baseValue"
    float multiplier = 0.f;  ///< "multiplier"

protected:
    void AddMappings() override;
};

/// "levelSettings": an upgrade is at its cap when isCapped and its level is at least levelCap.
class LevelSettings : public ServerObjectBase {
public:
    bool isCapped = false;  ///< "isCapped"
    int32_t levelCap = 0;   ///< "levelCap"

protected:
    void AddMappings() override;
};

/// Base of the three upgrade blocks; its keys come first in each.
class Upgrade : public ServerObjectBase {
public:
    std::shared_ptr<Cost> cost;                            ///< "cost" (null when absent)
    std::shared_ptr<Benefit> benefit;                      ///< "benefit" (null when absent)
    std::shared_ptr<LevelSettings> levelSettings;          ///< "levelSettings" (null = never capped)
    int32_t order = 0;                                     ///< "order": position of the upgrade's button
    int32_t numberOfTimesUpgradeUnavailableBeforeOffer = 0;  ///< "numberOfTimesUpgradeUnavailableBeforeOffer"
    bool freeUpgradeAfterUpgrading = false;                ///< "freeUpgradeAfterUpgrading"

protected:
    void AddMappings() override;
};

/// "heightUpgradeSettings": the drop-height upgrade (the crane grows).
class HeightUpgradeSettings : public Upgrade {
public:
    int32_t numberOfPlatformsPerLevel = 0;  ///< "numberOfPlatformsPerLevel" (readers use at least 1)

protected:
    void AddMappings() override;
};

/// "powerUpgradeSettings": the damage upgrade.
class PowerUpgradeSettings : public Upgrade {
public:
    float standardDamage = 0.f;            ///< "standardDamage"
    float damageMultiplier = 0.f;          ///< "damageMultiplier"
    int32_t upgradesBeforeDroppableSwap = 0;  ///< "upgradesBeforeDroppableSwap": power levels per character (readers use ≥ 1)

protected:
    void AddMappings() override;
};

/// "offlineEarningsUpgradeSettings": money earned while the game is closed, and its reward popup.
class OfflineUpgradeSettings : public Upgrade {
public:
    int64_t minTimeAway = 0;                      ///< "minTimeAway": ms away at or below which nothing is paid
    int64_t maxTimeAway = 0;                      ///< "maxTimeAway": cap on the ms away that is paid
    int32_t displayTripleAfterIgnoringDouble = 0;  ///< "displayTripleAfterIgnoringDouble"
    bool resetIgnoringDoubleCount = false;        ///< "resetIgnoringDoubleCount"
    int64_t collectButtonDelay = 0;               ///< "collectButtonDelay": ms before the plain collect button

protected:
    void AddMappings() override;
};

/// "objectDestroyedSettings": the reward popup after a drop.
class ObjectDestroyedSettings : public ServerObjectBase {
public:
    int32_t displayTripleAfterIgnoringDouble = 0;  ///< "displayTripleAfterIgnoringDouble"
    bool resetIgnoringDoubleCount = false;        ///< "resetIgnoringDoubleCount"
    int64_t collectButtonDelay = 0;               ///< "collectButtonDelay", ms

protected:
    void AddMappings() override;
};

/// "finisherSettings": the elbow-drop finisher.
class FinisherSettings : public ServerObjectBase {
public:
    bool finisherEnabled = true;                              ///< "finisherEnabled"
    int32_t finisherAppearsAfterPlayerHasSmashed = 0;         ///< "finisherAppearsAfterPlayerHasSmashed"
    int32_t finisherTutorialAppearsAfterPlayerHasSmashed = 2;  ///< "finisherTutorialAppearsAfterPlayerHasSmashed"
    int64_t finisherCooldown = 30000;                         ///< "finisherCooldown", ms

protected:
    void AddMappings() override;
};

/// "chestSettings": bonus chest levels.
class ChestSettings : public ServerObjectBase {
public:
    int32_t chestEveryXLevels = 3;     ///< "chestEveryXLevels" (0 = no chests)
    int32_t chestBonusMultiplier = 2;  ///< "chestBonusMultiplier": money multiplier of a chest drop

protected:
    void AddMappings() override;
};

/// "gameplaySettings": the loop's tuning.
class GameplaySettings : public ServerObjectBase {
public:
    std::shared_ptr<HeightUpgradeSettings> heightUpgradeSettings;            ///< "heightUpgradeSettings"
    std::shared_ptr<PowerUpgradeSettings> powerUpgradeSettings;              ///< "powerUpgradeSettings"
    std::shared_ptr<OfflineUpgradeSettings> offlineEarningsUpgradeSettings;  ///< "offlineEarningsUpgradeSettings"
    std::shared_ptr<ObjectDestroyedSettings> objectDestroyedSettings;        ///< "objectDestroyedSettings"
    std::shared_ptr<FinisherSettings> finisherSettings;                      ///< "finisherSettings"
    std::shared_ptr<ChestSettings> chestSettings;                            ///< "chestSettings"
    int64_t dayNightTime = 120000;  ///< "dayNightTime": ms of one day/night cycle
    float dayCycleStart = 0.f;      ///< "dayCycleStart": normalised cycle point (0..1) the animation starts at

protected:
    void AddMappings() override;
};

/// "droppableSettings": the falling characters.
class DroppableSettings : public ServerObjectBase {
public:
    /// One character of the progression.
    class Droppable : public ServerObjectBase {
    public:
        std::string droppableClientID;  ///< "droppableClientID": which character template
        int32_t order = 0;              ///< "order"
        /// Droppables sort by ascending order.
        friend bool operator<(const Droppable& a, const Droppable& b) { return a.order < b.order; }

    protected:
        void AddMappings() override;
    };

    float maxDropVelocity = 50.f;      ///< "maxDropVelocity": speed above which the fall is no longer accelerated
    float dropSpeedMultiplier = 1.1f;  ///< "dropSpeedMultiplier": factor on the drop speed below that limit
    ServerArray<std::shared_ptr<Droppable>> droppables;  ///< "droppables"

    /// The non-null entries sorted by ascending order (stable for equal orders).
    std::vector<std::shared_ptr<Droppable>> SortedDroppables() const;

protected:
    void AddMappings() override;
};

/// "smashableSettings": the objects to destroy.
class SmashableSettings : public ServerObjectBase {
public:
    /// One object of the progression.
    class Smashable : public ServerObjectBase {
    public:
        std::string smashableClientID;  ///< "smashableClientID": which object template
        int32_t order = 0;              ///< "order"
        int64_t health = 0;             ///< "health"
        /// Smashables sort by ascending order.
        friend bool operator<(const Smashable& a, const Smashable& b) { return a.order < b.order; }

    protected:
        void AddMappings() override;
    };

    ServerArray<std::shared_ptr<Smashable>> smashables;  ///< "smashables"
    int32_t loopLastX = 0;        ///< "loopLastX": after the last object, loop over the last this many
    int64_t loopLastXHealth = 0;  ///< "loopLastXHealth": health of every object once the progression loops

    /// The non-null entries sorted by ascending order (stable for equal orders).
    std::vector<std::shared_ptr<Smashable>> SortedSmashables() const;

protected:
    void AddMappings() override;
};

/// "upgradeFTUESettings": the forced first-upgrade tutorial.
class UpgradeFTUESettings : public ServerObjectBase {
public:
    bool enabled = false;                            ///< "enabled"
    int32_t forcedUpgradeIfNotUpgradedInXDrops = 0;  ///< "forcedUpgradeIfNotUpgradedInXDrops"

protected:
    void AddMappings() override;
};

/// "projectPushNotificationSettings": the game's own local notification.
class ProjectPushNotificationSettings : public ServerObjectBase {
public:
    /// "maxOfflineEarnings": announces that offline earnings reached their cap; its message is a format whose
    /// argument {0} is the amount.
    std::shared_ptr<PushNotificationInfo> maxOfflineEarnings;

protected:
    void AddMappings() override;
};

}  // namespace ZDGameSettings
