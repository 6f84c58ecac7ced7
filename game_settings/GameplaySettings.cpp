/*
 * Binds the JSON keys of the gameplay blocks to their fields, with a permitted range for many of
 * the numbers. Each block lists its own keys, and nested blocks are bound as whole objects that
 * bring their own lists. The droppable and smashable lists stay in document order in the record;
 * the sorted accessors build ordered copies on request.
 */
#include "game_settings/GameplaySettings.h"

#include <algorithm>

#include "game_settings/SettingsRanges.h"

namespace ZDGameSettings {

using namespace Ranges;

namespace {

// Copies the pointers, not the entries: the caller may reorder the result freely, but the entries
// are still the record's own. An absent array gives an empty vector. Each call sorts afresh, so a
// caller that needs the order often should keep the result.
template <class T>
std::vector<std::shared_ptr<T>> SortedByOrder(const ServerArray<std::shared_ptr<T>>& entries) {
    std::vector<std::shared_ptr<T>> sorted;
    if (!entries) return sorted;
    sorted.reserve(entries->size());
    for (const auto& entry : *entries)
        if (entry) sorted.push_back(entry);
    // The comparison goes through the pointers to the entries' order; comparing the pointers
    // themselves would sort by address. Null entries must be gone by now, as they would be
    // dereferenced. Orders 3, 1, 3 come out as 1, 3, 3, with the two 3s in document order.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return *a < *b; });
    return sorted;
}

}  // namespace

// Both numbers feed the cost curve described in the header: baseValue 10 and multiplier 2 give 10
// + 2 × 9 = 28 at level 3.
void Cost::AddMappings() {
    AddMapping("baseValue", &Cost::baseValue, MONEY_CURVE);
    AddMapping("multiplier", &Cost::multiplier, MONEY_CURVE);
}

void Benefit::AddMappings() {
    AddMapping("baseValue", &Benefit::baseValue, BENEFIT_CURVE);
    AddMapping("multiplier", &Benefit::multiplier, BENEFIT_CURVE);
}

void LevelSettings::AddMappings() {
    AddMapping("isCapped", &LevelSettings::isCapped);
    AddMapping("levelCap", &LevelSettings::levelCap, COUNT);
}

// The three nested blocks take no range here because their own mappings carry the limits. The
// order key has none either, so negative values can be used to place an upgrade first.
void Upgrade::AddMappings() {
    AddMapping("cost", &Upgrade::cost);
    AddMapping("benefit", &Upgrade::benefit);
    AddMapping("levelSettings", &Upgrade::levelSettings);
    AddMapping("order", &Upgrade::order);
    AddMapping("numberOfTimesUpgradeUnavailableBeforeOffer", &Upgrade::numberOfTimesUpgradeUnavailableBeforeOffer, COUNT);
    AddMapping("freeUpgradeAfterUpgrading", &Upgrade::freeUpgradeAfterUpgrading);
}

// The base call binds the keys shared by the upgrade blocks; without it cost, benefit and the rest
// would keep their defaults whatever the document says. It runs first so that those keys precede
// the block's own. The power and offline blocks follow the same pattern.
void HeightUpgradeSettings::AddMappings() {
    Upgrade::AddMappings();
    AddMapping("numberOfPlatformsPerLevel", &HeightUpgradeSettings::numberOfPlatformsPerLevel, COUNT);
}

// By the header's damage formula, standardDamage 5 and damageMultiplier 2 with h = 4 and p = 3
// give 2 × 12 + 5 = 29.
void PowerUpgradeSettings::AddMappings() {
    Upgrade::AddMappings();
    AddMapping("standardDamage", &PowerUpgradeSettings::standardDamage, MONEY_CURVE);
    AddMapping("damageMultiplier", &PowerUpgradeSettings::damageMultiplier, MONEY_CURVE);
    AddMapping("upgradesBeforeDroppableSwap", &PowerUpgradeSettings::upgradesBeforeDroppableSwap, COUNT);
}

void OfflineUpgradeSettings::AddMappings() {
    Upgrade::AddMappings();
    AddMapping("minTimeAway", &OfflineUpgradeSettings::minTimeAway, DURATION_MS);
    AddMapping("maxTimeAway", &OfflineUpgradeSettings::maxTimeAway, DURATION_MS);
    AddMapping("displayTripleAfterIgnoringDouble", &OfflineUpgradeSettings::displayTripleAfterIgnoringDouble, COUNT);
    AddMapping("resetIgnoringDoubleCount", &OfflineUpgradeSettings::resetIgnoringDoubleCount);
    AddMapping("collectButtonDelay", &OfflineUpgradeSettings::collectButtonDelay, DURATION_MS);
}

// These keys also occur in the offline upgrade block but bind to separate fields, so the two
// reward popups are tuned independently.
void ObjectDestroyedSettings::AddMappings() {
    AddMapping("displayTripleAfterIgnoringDouble", &ObjectDestroyedSettings::displayTripleAfterIgnoringDouble, COUNT);
    AddMapping("resetIgnoringDoubleCount", &ObjectDestroyedSettings::resetIgnoringDoubleCount);
    AddMapping("collectButtonDelay", &ObjectDestroyedSettings::collectButtonDelay, DURATION_MS);
}

// An empty block still leaves the finisher enabled, with a tutorial threshold of 2 and a cooldown
// of 30000 ms, because missing keys keep the field defaults.
void FinisherSettings::AddMappings() {
    AddMapping("finisherEnabled", &FinisherSettings::finisherEnabled);
    AddMapping("finisherAppearsAfterPlayerHasSmashed", &FinisherSettings::finisherAppearsAfterPlayerHasSmashed, COUNT);
    AddMapping("finisherTutorialAppearsAfterPlayerHasSmashed",
               &FinisherSettings::finisherTutorialAppearsAfterPlayerHasSmashed, COUNT);
    AddMapping("finisherCooldown", &FinisherSettings::finisherCooldown, DURATION_MS);
}

void ChestSettings::AddMappings() {
    AddMapping("chestEveryXLevels", &ChestSettings::chestEveryXLevels, COUNT);
    AddMapping("chestBonusMultiplier", &ChestSettings::chestBonusMultiplier, Range<int32_t>{0, 1000});
}

void GameplaySettings::AddMappings() {
    AddMapping("heightUpgradeSettings", &GameplaySettings::heightUpgradeSettings);
    AddMapping("powerUpgradeSettings", &GameplaySettings::powerUpgradeSettings);
    AddMapping("offlineEarningsUpgradeSettings", &GameplaySettings::offlineEarningsUpgradeSettings);
    AddMapping("objectDestroyedSettings", &GameplaySettings::objectDestroyedSettings);
    AddMapping("finisherSettings", &GameplaySettings::finisherSettings);
    AddMapping("chestSettings", &GameplaySettings::chestSettings);
    // The lower bound of 1 keeps a cycle of zero length out of the range. The upper bound is 3650
    // days in milliseconds, which does not fit in 32 bits, hence the 64-bit range.
    AddMapping("dayNightTime", &GameplaySettings::dayNightTime, Range<int64_t>{1, 315360000000});
    AddMapping("dayCycleStart", &GameplaySettings::dayCycleStart, UNIT);
}

void DroppableSettings::Droppable::AddMappings() {
    AddMapping("droppableClientID", &Droppable::droppableClientID);
    AddMapping("order", &Droppable::order);
}

void DroppableSettings::AddMappings() {
    AddMapping("maxDropVelocity", &DroppableSettings::maxDropVelocity, Range<float>{0.f, 10000.f});
    AddMapping("dropSpeedMultiplier", &DroppableSettings::dropSpeedMultiplier, FACTOR);
    AddMapping("droppables", &DroppableSettings::droppables);
}

std::vector<std::shared_ptr<DroppableSettings::Droppable>> DroppableSettings::SortedDroppables() const {
    return SortedByOrder(droppables);
}

void SmashableSettings::Smashable::AddMappings() {
    AddMapping("smashableClientID", &Smashable::smashableClientID);
    AddMapping("order", &Smashable::order);
    AddMapping("health", &Smashable::health, AMOUNT);
}

// With five objects and loopLastX 2, the progression described in the header goes on with the
// fourth and fifth after the last one, each then using loopLastXHealth instead of its own health.
void SmashableSettings::AddMappings() {
    AddMapping("smashables", &SmashableSettings::smashables);
    AddMapping("loopLastX", &SmashableSettings::loopLastX, COUNT);
    AddMapping("loopLastXHealth", &SmashableSettings::loopLastXHealth, AMOUNT);
}

std::vector<std::shared_ptr<SmashableSettings::Smashable>> SmashableSettings::SortedSmashables() const {
    return SortedByOrder(smashables);
}

void UpgradeFTUESettings::AddMappings() {
    AddMapping("enabled", &UpgradeFTUESettings::enabled);
    AddMapping("forcedUpgradeIfNotUpgradedInXDrops", &UpgradeFTUESettings::forcedUpgradeIfNotUpgradedInXDrops, COUNT);
}

// The notification is a nested record, so it stays null when the document leaves the key out.
void ProjectPushNotificationSettings::AddMappings() {
    AddMapping("maxOfflineEarnings", &ProjectPushNotificationSettings::maxOfflineEarnings);
}

}  // namespace ZDGameSettings
