#include "game_settings/GameplaySettings.h"

#include <algorithm>

namespace ZDGameSettings {
namespace {

template <class T>
std::vector<std::shared_ptr<T>> SortedByOrder(const ServerArray<std::shared_ptr<T>>& entries) {
    std::vector<std::shared_ptr<T>> sorted;
    if (!entries) return sorted;
    sorted.reserve(entries->size());
    for (const auto& entry : *entries)
        if (entry) sorted.push_back(entry);
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return *a < *b; });
    return sorted;
}

}  // namespace

void Cost::AddMappings() {
    AddMapping("baseValue", &Cost::baseValue);
    AddMapping("multiplier", &Cost::multiplier);
}

void Benefit::AddMappings() {
    AddMapping("baseValue", &Benefit::baseValue);
    AddMapping("multiplier", &Benefit::multiplier);
}

void LevelSettings::AddMappings() {
    AddMapping("isCapped", &LevelSettings::isCapped);
    AddMapping("levelCap", &LevelSettings::levelCap);
}

void Upgrade::AddMappings() {
    AddMapping("cost", &Upgrade::cost);
    AddMapping("benefit", &Upgrade::benefit);
    AddMapping("levelSettings", &Upgrade::levelSettings);
    AddMapping("order", &Upgrade::order);
    AddMapping("numberOfTimesUpgradeUnavailableBeforeOffer", &Upgrade::numberOfTimesUpgradeUnavailableBeforeOffer);
    AddMapping("freeUpgradeAfterUpgrading", &Upgrade::freeUpgradeAfterUpgrading);
}

void HeightUpgradeSettings::AddMappings() {
    Upgrade::AddMappings();
    AddMapping("numberOfPlatformsPerLevel", &HeightUpgradeSettings::numberOfPlatformsPerLevel);
}

void PowerUpgradeSettings::AddMappings() {
    Upgrade::AddMappings();
    AddMapping("standardDamage", &PowerUpgradeSettings::standardDamage);
    AddMapping("damageMultiplier", &PowerUpgradeSettings::damageMultiplier);
    AddMapping("upgradesBeforeDroppableSwap", &PowerUpgradeSettings::upgradesBeforeDroppableSwap);
}

void OfflineUpgradeSettings::AddMappings() {
    Upgrade::AddMappings();
    AddMapping("minTimeAway", &OfflineUpgradeSettings::minTimeAway);
    AddMapping("maxTimeAway", &OfflineUpgradeSettings::maxTimeAway);
    AddMapping("displayTripleAfterIgnoringDouble", &OfflineUpgradeSettings::displayTripleAfterIgnoringDouble);
    AddMapping("resetIgnoringDoubleCount", &OfflineUpgradeSettings::resetIgnoringDoubleCount);
    AddMapping("collectButtonDelay", &OfflineUpgradeSettings::collectButtonDelay);
}

void ObjectDestroyedSettings::AddMappings() {
    AddMapping("displayTripleAfterIgnoringDouble", &ObjectDestroyedSettings::displayTripleAfterIgnoringDouble);
    AddMapping("resetIgnoringDoubleCount", &ObjectDestroyedSettings::resetIgnoringDoubleCount);
    AddMapping("collectButtonDelay", &ObjectDestroyedSettings::collectButtonDelay);
}

void FinisherSettings::AddMappings() {
    AddMapping("finisherEnabled", &FinisherSettings::finisherEnabled);
    AddMapping("finisherAppearsAfterPlayerHasSmashed", &FinisherSettings::finisherAppearsAfterPlayerHasSmashed);
    AddMapping("finisherTutorialAppearsAfterPlayerHasSmashed",
               &FinisherSettings::finisherTutorialAppearsAfterPlayerHasSmashed);
    AddMapping("finisherCooldown", &FinisherSettings::finisherCooldown);
}

void ChestSettings::AddMappings() {
    AddMapping("chestEveryXLevels", &ChestSettings::chestEveryXLevels);
    AddMapping("chestBonusMultiplier", &ChestSettings::chestBonusMultiplier);
}

void GameplaySettings::AddMappings() {
    AddMapping("heightUpgradeSettings", &GameplaySettings::heightUpgradeSettings);
    AddMapping("powerUpgradeSettings", &GameplaySettings::powerUpgradeSettings);
    AddMapping("offlineEarningsUpgradeSettings", &GameplaySettings::offlineEarningsUpgradeSettings);
    AddMapping("objectDestroyedSettings", &GameplaySettings::objectDestroyedSettings);
    AddMapping("finisherSettings", &GameplaySettings::finisherSettings);
    AddMapping("chestSettings", &GameplaySettings::chestSettings);
    AddMapping("dayNightTime", &GameplaySettings::dayNightTime);
    AddMapping("dayCycleStart", &GameplaySettings::dayCycleStart);
}

void DroppableSettings::Droppable::AddMappings() {
    AddMapping("droppableClientID", &Droppable::droppableClientID);
    AddMapping("order", &Droppable::order);
}

void DroppableSettings::AddMappings() {
    AddMapping("maxDropVelocity", &DroppableSettings::maxDropVelocity);
    AddMapping("dropSpeedMultiplier", &DroppableSettings::dropSpeedMultiplier);
    AddMapping("droppables", &DroppableSettings::droppables);
}

std::vector<std::shared_ptr<DroppableSettings::Droppable>> DroppableSettings::SortedDroppables() const {
    return SortedByOrder(droppables);
}

void SmashableSettings::Smashable::AddMappings() {
    AddMapping("smashableClientID", &Smashable::smashableClientID);
    AddMapping("order", &Smashable::order);
    AddMapping("health", &Smashable::health);
}

void SmashableSettings::AddMappings() {
    AddMapping("smashables", &SmashableSettings::smashables);
    AddMapping("loopLastX", &SmashableSettings::loopLastX);
    AddMapping("loopLastXHealth", &SmashableSettings::loopLastXHealth);
}

std::vector<std::shared_ptr<SmashableSettings::Smashable>> SmashableSettings::SortedSmashables() const {
    return SortedByOrder(smashables);
}

void UpgradeFTUESettings::AddMappings() {
    AddMapping("enabled", &UpgradeFTUESettings::enabled);
    AddMapping("forcedUpgradeIfNotUpgradedInXDrops", &UpgradeFTUESettings::forcedUpgradeIfNotUpgradedInXDrops);
}

void ProjectPushNotificationSettings::AddMappings() {
    AddMapping("maxOfflineEarnings", &ProjectPushNotificationSettings::maxOfflineEarnings);
}

}  // namespace ZDGameSettings
