#pragma once
// ObjectManager: which object is current, how much health it has, which droppable falls on it, when a
// bonus chest replaces the regular object, and what follows the last object of the list.
//
// The order and health values come from the settings record (smashableSettings, droppableSettings,
// gameplaySettings.chestSettings); the records come from the scene (SetRecords); the player's position lives
// in the save keys "current_smashable_index" (never wrapped), "chest_levels_played", "has_looped_levels" and
// "current_droppable_index".
//
// Progression rules (also exposed as pure functions for tools and tests):
//  - current index: past the end of the list the stored index cycles through the last loopLastX objects
//    (n = 10, loopLastX = 3: stored 10, 11, 12, 13 → 7, 8, 9, 7);
//  - chest level: index ≥ 1, a multiple of chestEveryXLevels (0 = never) and not yet in
//    "chest_levels_played"; the chest comes before the regular object of the same index;
//  - full health: 1 for a chest, loopLastXHealth once looped, else the health of the settings entry;
//  - a power upgrade reaching level 1 + k × upgradesBeforeDroppableSwap swaps the droppable.
// An empty object list gives index 0 and no record; loopLastX is used within [1, n].
// Main thread.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/MonoSingleton.h"
#include "gameplay/ObjectData.h"
#include "gameplay/UpgradeType.h"

namespace Engine {
struct Template;
}
namespace ZDGameSettings {
class GameSettings;
}

/// The object progression (single-instance scene component).
/// Ownership: owned by its object; shares the records set in the scene.
class ObjectManager : public ZDCore::MonoSingleton<ObjectManager> {
public:
    /// The records the game ships with and the chest record; set in the scene before it comes alive
    /// (the progressions are rebuilt at once when already alive).
    void SetRecords(std::vector<std::shared_ptr<const DroppableData>> allDroppables,
                    std::vector<std::shared_ptr<const SmashableData>> allSmashables,
                    std::shared_ptr<const SmashableData> chest);

    /// The current index into the object progression; stores "has_looped_levels" once past the end.
    int GetSmashIndex();
    /// The stored "current_smashable_index" (default 0), unchanged by looping.
    int GetUnLoopedSmashIndex() const;
    /// True when the current object is the bonus chest.
    bool IsChestLevel();
    /// The chest record on a chest level, else the current object's record (null without objects).
    std::shared_ptr<const SmashableData> GetSmashableData();
    /// The template of GetSmashableData(), or nullptr.
    const Engine::Template* GetSmashableTemplate();
    /// The current record's localisation key of its name ("" without a record).
    std::string GetSmashableNameKey();
    /// "chest" on a chest level, else the current record's client id.
    std::string GetSmashableClientID();
    /// Full health of the current object (see the file comment); 1 without settings.
    int64_t GetSmashableHealth();
    /// The stored "current_droppable_index" (default 0).
    int GetDroppableIndex() const;
    /// The droppable at min(GetDroppableIndex(), count − 1), or null without droppables.
    std::shared_ptr<const DroppableData> GetDroppableData() const;
    /// The template of GetDroppableData(), or nullptr.
    const Engine::Template* GetDroppableTemplate() const;
    /// The current droppable's client id ("" without one).
    std::string GetDroppableClientID() const;
    /// Advances the progression after a destroyed object: a chest marks its index played, any other
    /// object adds one to "current_smashable_index". Called by the game screen's money routine.
    void OnObjectSmash();
    /// The shipped object record with that client id, or null.
    std::shared_ptr<const SmashableData> GetDataFromClientID(const std::string& id) const;
    /// The shipped droppable record with that client id, or null.
    std::shared_ptr<const DroppableData> GetDroppableDataFromClientID(const std::string& id) const;

    /// The active progressions (settings order; entries without a record skipped).
    const std::vector<std::shared_ptr<const SmashableData>>& GetSmashables() const;
    /// The active droppable progression.
    const std::vector<std::shared_ptr<const DroppableData>>& GetDroppables() const;
    /// Rebuilds both progressions from the current settings record. Every query rebuilds first when the
    /// settings record was replaced since (a settings update), so the lists always follow the current one.
    void RebuildProgressions();
    /// Reacts to an upgrade: the droppable swap of a power upgrade and the upgrade sound.
    void OnUpgraded(UpgradeType type, int level, bool wasFree);

    // ---- the rules, without state ----
    /// The index shown for a stored index among `count` objects looping over the last `loopLastX`.
    static int LoopedIndex(int storedIndex, int count, int loopLastX);
    /// True when `index` is a chest level (see the file comment).
    static bool IsChestIndex(int index, int chestEveryXLevels, const std::vector<int>& chestLevelsPlayed);
    /// True when reaching power `level` swaps the droppable.
    static bool IsDroppableSwapLevel(int level, int upgradesBeforeDroppableSwap);

    /// Records the instance, then builds the progressions.
    void Awake() override;
    /// Subscribes to the settings-updated and upgrade events (once, on first use).
    void Init() override;
    /// Ends the subscriptions.
    void OnDestroy() override;

    /// The client id GetSmashableClientID answers on a chest level.
    static constexpr const char* CHEST_CLIENT_ID = "chest";

private:
    void EnsureProgressions() const;
    void BuildFrom(std::shared_ptr<ZDGameSettings::GameSettings> settings) const;

    std::vector<std::shared_ptr<const DroppableData>> m_allDroppables;
    std::vector<std::shared_ptr<const SmashableData>> m_allSmashables;
    std::shared_ptr<const SmashableData> m_chest;
    // derived from the settings record on demand
    mutable std::vector<std::shared_ptr<const DroppableData>> m_droppables;
    mutable std::vector<std::shared_ptr<const SmashableData>> m_smashables;
    mutable std::shared_ptr<ZDGameSettings::GameSettings> m_settingsBuiltFrom;  // identity of the record the lists follow
};
