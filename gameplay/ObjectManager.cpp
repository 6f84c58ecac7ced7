/*
 * Turns the settings record and saved counters into the current breakable object, its health and
 * the current droppable. The two progression lists are a cache tied to one settings record, and
 * queries that use them go through EnsureProgressions first. Most answers about the breakable
 * object start from GetSmashIndex, which wraps the stored index and may write the looped flag; the
 * chest check then takes precedence over the list. OnObjectSmash and OnUpgraded move the saved
 * counters forward, so the next query gives the next object or droppable.
 */
#include "gameplay/ObjectManager.h"

#include <algorithm>

#include "core/Zandor.h"
#include "gameplay/BucketGameplay.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsEvents.h"
#include "gameplay/GameSounds.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/UpgradeManager.h"

namespace {

// Linear search that skips null records; when two records share an id, the first one wins.
template <class Record>
std::shared_ptr<const Record> FindByClientID(const std::vector<std::shared_ptr<const Record>>& records,
                                             const std::string& id) {
    for (const auto& record : records) {
        if (record && record->clientID == id) return record;
    }
    return nullptr;
}

}  // namespace

void ObjectManager::SetRecords(std::vector<std::shared_ptr<const DroppableData>> allDroppables,
                               std::vector<std::shared_ptr<const SmashableData>> allSmashables,
                               std::shared_ptr<const SmashableData> chest) {
    m_allDroppables = std::move(allDroppables);
    m_allSmashables = std::move(allSmashables);
    m_chest = std::move(chest);
    // EnsureProgressions compares only the settings record, so it would not notice new scene
    // records; a live manager must rebuild here. Otherwise Awake builds the lists.
    if (isActiveAndEnabled()) RebuildProgressions();
}

void ObjectManager::Awake() {
    MonoSingleton::Awake();
    // An instance that is already due for destruction after the base call builds no lists.
    if (IsPendingDestroy()) return;
    RebuildProgressions();
}

void ObjectManager::Init() {
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Subscribe(this, [this] { RebuildProgressions(); });
    UpgradeManager::Upgraded.Subscribe(this, [this](UpgradeType type, int level, bool wasFree) {
        OnUpgraded(type, level, wasFree);
    });
}

// Both handlers capture this, so the subscriptions must end before the object goes away.
void ObjectManager::OnDestroy() {
    ZDGameSettings::GameSettingsEvents::GameSettingsUpdated.Unsubscribe(this);
    UpgradeManager::Upgraded.Unsubscribe(this);
}

void ObjectManager::RebuildProgressions() { BuildFrom(Zandor::GetGameSettings()); }

void ObjectManager::BuildFrom(std::shared_ptr<ZDGameSettings::GameSettings> settings) const {
    // Stored before the null check, so missing settings also count as built and leave both lists
    // empty. Holding the pointer keeps the old record alive, so a new record cannot reuse its
    // address and pass for the same one.
    m_settingsBuiltFrom = settings;
    m_smashables.clear();
    m_droppables.clear();
    if (!settings) return;
    if (settings->smashableSettings) {
        for (const auto& entry : settings->smashableSettings->SortedSmashables()) {
            // Entries whose client id has no scene record are dropped, so the list can be shorter
            // than the settings list.
            if (auto record = GetDataFromClientID(entry->smashableClientID)) m_smashables.push_back(record);
        }
    }
    if (settings->droppableSettings) {
        for (const auto& entry : settings->droppableSettings->SortedDroppables()) {
            if (auto record = GetDroppableDataFromClientID(entry->droppableClientID)) m_droppables.push_back(record);
        }
    }
}

void ObjectManager::EnsureProgressions() const {
    // A settings update hands out a new record: rebuild from it the first time it is seen.
    auto settings = Zandor::GetGameSettings();
    if (settings != m_settingsBuiltFrom) BuildFrom(std::move(settings));
}

// The reference is to the cached member, so a later rebuild changes its contents and invalidates
// iterators into it.
const std::vector<std::shared_ptr<const SmashableData>>& ObjectManager::GetSmashables() const {
    EnsureProgressions();
    return m_smashables;
}

const std::vector<std::shared_ptr<const DroppableData>>& ObjectManager::GetDroppables() const {
    EnsureProgressions();
    return m_droppables;
}

int ObjectManager::LoopedIndex(int storedIndex, int count, int loopLastX) {
    if (count <= 0) return 0;
    const int last = count - 1;
    if (storedIndex <= last) return std::max(storedIndex, 0);
    const int loop = std::clamp(loopLastX, 1, count);
    // Rounded-up division counts the jumps back. With count 10 and loop 3, stored 13 gives (13 - 9
    // + 2) / 3 = 2 steps and index 13 - 6 = 7.
    const int steps = (storedIndex - last + loop - 1) / loop;  // repeat i -= loop until i <= last
    return storedIndex - steps * loop;
}

bool ObjectManager::IsChestIndex(int index, int chestEveryXLevels, const std::vector<int>& chestLevelsPlayed) {
    // Index 0 is excluded explicitly because 0 is a multiple of everything. With a chest every 5
    // levels, 5 and 10 qualify until they are listed as played.
    if (chestEveryXLevels <= 0 || index < 1 || index % chestEveryXLevels != 0) return false;
    return std::find(chestLevelsPlayed.begin(), chestLevelsPlayed.end(), index) == chestLevelsPlayed.end();
}

bool ObjectManager::IsDroppableSwapLevel(int level, int upgradesBeforeDroppableSwap) {
    // At least 1, which keeps the modulo below from dividing by zero. A step of 3 matches levels
    // 1, 4 and 7; a step of 1 matches every level.
    const int step = std::max(upgradesBeforeDroppableSwap, 1);
    return (level - 1) % step == 0;
}

int ObjectManager::GetUnLoopedSmashIndex() const { return Zandor::GetInt(BucketGameplay::CURRENT_SMASHABLE_INDEX, 0); }

int ObjectManager::GetSmashIndex() {
    EnsureProgressions();
    const int stored = GetUnLoopedSmashIndex();
    const int count = static_cast<int>(m_smashables.size());
    if (count == 0 || stored <= count - 1) return std::max(stored, 0);
    const auto settings = Zandor::GetGameSettings();
    const int loopLastX = settings && settings->smashableSettings ? settings->smashableSettings->loopLastX : 1;
    // Reached only when the stored index is past the last object. This getter therefore writes to
    // the save, and GetSmashableHealth relies on the flag.
    Zandor::SetBool(BucketGameplay::HAS_LOOPED_LEVELS, true);
    return LoopedIndex(stored, count, loopLastX);
}

bool ObjectManager::IsChestLevel() {
    const int index = GetSmashIndex();
    // The index above is the wrapped one, so chest levels are tested and recorded by list
    // position, not by the ever-growing stored index.
    const auto settings = Zandor::GetGameSettings();
    if (!settings || !settings->gameplaySettings || !settings->gameplaySettings->chestSettings) return false;
    return IsChestIndex(index, settings->gameplaySettings->chestSettings->chestEveryXLevels,
                        Zandor::GetList<int>(BucketGameplay::CHEST_LEVELS_PLAYED));
}

std::shared_ptr<const SmashableData> ObjectManager::GetSmashableData() {
    if (IsChestLevel()) return m_chest;
    const int index = GetSmashIndex();
    // With an empty list GetSmashIndex returns the stored index unwrapped, and this check turns it
    // into null.
    if (index < 0 || index >= static_cast<int>(m_smashables.size())) return nullptr;
    return m_smashables[static_cast<size_t>(index)];
}

const Engine::Template* ObjectManager::GetSmashableTemplate() {
    const auto record = GetSmashableData();
    return record ? record->Template() : nullptr;
}

std::string ObjectManager::GetSmashableNameKey() {
    const auto record = GetSmashableData();
    return record ? record->nameKey : std::string();
}

std::string ObjectManager::GetSmashableClientID() {
    if (IsChestLevel()) return CHEST_CLIENT_ID;
    const auto record = GetSmashableData();
    return record ? record->clientID : std::string();
}

int64_t ObjectManager::GetSmashableHealth() {
    if (IsChestLevel()) return 1;
    const auto settings = Zandor::GetGameSettings();
    if (!settings || !settings->smashableSettings) return 1;
    // IsChestLevel has already called GetSmashIndex, so the flag is up to date here even on the
    // first query past the end. Once set, it gives regular objects the shared loop health.
    if (Zandor::GetBool(BucketGameplay::HAS_LOOPED_LEVELS, false)) return settings->smashableSettings->loopLastXHealth;
    const auto sorted = settings->smashableSettings->SortedSmashables();
    const int count = static_cast<int>(m_smashables.size());
    if (count == 0 || sorted.empty()) return 1;
    const int position = GetSmashIndex() % count;
    if (position >= static_cast<int>(sorted.size())) return 1;
    return sorted[static_cast<size_t>(position)]->health;
}

int ObjectManager::GetDroppableIndex() const { return Zandor::GetInt(BucketGameplay::CURRENT_DROPPABLE_INDEX, 0); }

std::shared_ptr<const DroppableData> ObjectManager::GetDroppableData() const {
    EnsureProgressions();
    if (m_droppables.empty()) return nullptr;
    // The stored index keeps growing with each swap, so past the end the last droppable stays
    // current.
    const int index = std::clamp(GetDroppableIndex(), 0, static_cast<int>(m_droppables.size()) - 1);
    return m_droppables[static_cast<size_t>(index)];
}

const Engine::Template* ObjectManager::GetDroppableTemplate() const {
    const auto record = GetDroppableData();
    return record ? record->Template() : nullptr;
}

std::string ObjectManager::GetDroppableClientID() const {
    const auto record = GetDroppableData();
    return record ? record->clientID : std::string();
}

void ObjectManager::OnObjectSmash() {
    if (IsChestLevel()) {
        auto played = Zandor::GetList<int>(BucketGameplay::CHEST_LEVELS_PLAYED);
        // Only the chest is marked as played and the stored index stays put. With a chest at index
        // 5, the next query still gives 5, but now as the regular object.
        played.push_back(GetSmashIndex());
        Zandor::SetList(BucketGameplay::CHEST_LEVELS_PLAYED, played);
        return;
    }
    // Adds to the unwrapped index, which lets LoopedIndex keep cycling through the last objects.
    Zandor::IncrementAndSetInt(BucketGameplay::CURRENT_SMASHABLE_INDEX, {}, 1);
}

std::shared_ptr<const SmashableData> ObjectManager::GetDataFromClientID(const std::string& id) const {
    return FindByClientID(m_allSmashables, id);
}

std::shared_ptr<const DroppableData> ObjectManager::GetDroppableDataFromClientID(const std::string& id) const {
    return FindByClientID(m_allDroppables, id);
}

void ObjectManager::OnUpgraded(UpgradeType type, int level, bool wasFree) {
    (void)wasFree;
    bool swapped = false;
    if (type == UpgradeType::POWER) {
        const auto settings = Zandor::GetGameSettings();
        const int perSwap = settings && settings->gameplaySettings && settings->gameplaySettings->powerUpgradeSettings
                                ? settings->gameplaySettings->powerUpgradeSettings->upgradesBeforeDroppableSwap
                                : 1;
        if (IsDroppableSwapLevel(level, perSwap)) {
            // Saved before the event is raised, so handlers that ask for the current droppable
            // already get the new one.
            Zandor::SetInt(BucketGameplay::CURRENT_DROPPABLE_INDEX, GetDroppableIndex() + 1);
            GameplayEvents::SendDroppableUpgraded();
            Zandor::TriggerHaptics(ZDHaptics::HapticType::MEDIUM);
            swapped = true;
        }
    }
    // One sound per upgrade: a swap replaces the ordinary upgrade sound, while other upgrade types
    // and non-swap power levels play "Upgrade".
    GameSounds::PlayOneShot(GameSounds::Role(swapped ? "DroppableUpgraded" : "Upgrade"), 1.f, GameSounds::CHANNEL_SFX, 1.f);
}
