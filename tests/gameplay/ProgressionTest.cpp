// The object progression: which object is current, its health, chests, looping after the end, and the
// droppable swap of the power upgrade.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/Zandor.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

TEST(ProgressionRulesTest, LoopedIndex) {
    struct Case {
        int stored, count, loopLastX, expected;
    };
    const Case cases[] = {
        {0, 10, 3, 0},   {9, 10, 3, 9},   {10, 10, 3, 7}, {11, 10, 3, 8}, {12, 10, 3, 9}, {13, 10, 3, 7},
        {40, 10, 3, 7},  {16, 16, 4, 12}, {19, 16, 4, 15}, {20, 16, 4, 12},
        {12, 10, 1, 9},  // loop over the last object only
        {12, 10, 0, 9},  // a loop length below 1 counts as 1
        {12, 10, 25, 2}, // a loop longer than the list counts as the whole list
        {3, 0, 3, 0},    // no objects
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ObjectManager::LoopedIndex(c.stored, c.count, c.loopLastX), c.expected)
            << "stored " << c.stored << " of " << c.count << " looping " << c.loopLastX;
    }
}

TEST(ProgressionRulesTest, ChestIndexAndDroppableSwap) {
    EXPECT_FALSE(ObjectManager::IsChestIndex(0, 5, {}));  // index 0 never is
    EXPECT_TRUE(ObjectManager::IsChestIndex(5, 5, {}));
    EXPECT_FALSE(ObjectManager::IsChestIndex(5, 5, {5}));
    EXPECT_TRUE(ObjectManager::IsChestIndex(10, 5, {5}));
    EXPECT_FALSE(ObjectManager::IsChestIndex(7, 5, {}));
    EXPECT_FALSE(ObjectManager::IsChestIndex(5, 0, {}));  // 0: no chest levels

    std::vector<int> swaps;
    for (int level = 2; level <= 16; ++level) {
        if (ObjectManager::IsDroppableSwapLevel(level, 5)) swaps.push_back(level);
    }
    EXPECT_EQ(swaps, (std::vector<int>{6, 11, 16}));
    EXPECT_TRUE(ObjectManager::IsDroppableSwapLevel(2, 0));  // below 1 counts as 1: every level
}

class ProgressionTest : public GameplayFixture {};

TEST_F(ProgressionTest, FiftyDropsWithTheShippedSettings) {
    StartKit(ShippedSettings());
    ObjectManager* objects = MakeObjectManager();
    const std::vector<std::string> ids = {"crate",         "barrel",     "snowman", "vending_machine", "phone_booth",
                                          "piano",         "car",        "ice_sculpture", "food_truck", "statue",
                                          "bus",           "tank",       "lighthouse", "castle_tower", "rocket", "ufo"};
    const int healths[] = {40, 60, 90, 140, 200, 300, 450, 650, 950, 1400, 2000, 2800, 3900, 5400, 7500, 10500};
    // chestEveryXLevels 5: 0..4, chest, 5..9, chest, 10..14, chest, 15; then (16 objects, loopLastX 4)
    // 12, 13, 14, 15 over and over — 15 had its chest already, so no more chests.
    std::vector<std::string> expected;
    for (int i = 0; i < 16; ++i) {
        if (i > 0 && i % 5 == 0) expected.push_back("chest");
        expected.push_back(ids[static_cast<size_t>(i)]);
    }
    while (expected.size() < 50) expected.push_back(ids[12 + (expected.size() - 19) % 4]);

    std::vector<std::string> shown;
    for (int drop = 0; drop < 50; ++drop) {
        const std::string id = objects->GetSmashableClientID();
        shown.push_back(id);
        const int64_t health = objects->GetSmashableHealth();
        if (id == "chest") {
            EXPECT_TRUE(objects->IsChestLevel());
            EXPECT_EQ(health, 1) << "drop " << drop;
            EXPECT_EQ(objects->GetSmashableData()->clientID, "chest");
        } else if (drop < 19) {
            EXPECT_EQ(health, healths[objects->GetSmashIndex()]) << "drop " << drop;
            EXPECT_FALSE(Zandor::GetBool("has_looped_levels", false));
        } else {
            EXPECT_EQ(health, 12000) << "drop " << drop << ": every object after the end has loopLastXHealth";
            EXPECT_TRUE(Zandor::GetBool("has_looped_levels", false));
        }
        objects->OnObjectSmash();
    }
    EXPECT_EQ(shown, expected);
    // The stored index never wraps: 16 regular objects and 31 looped ones were smashed.
    EXPECT_EQ(objects->GetUnLoopedSmashIndex(), 47);
    EXPECT_EQ(Zandor::GetList<int>("chest_levels_played"), (std::vector<int>{5, 10, 15}));
}

TEST_F(ProgressionTest, EntriesWithoutARecordAreSkippedAndTheHealthFollowsTheSettingsList) {
    auto settings = ShippedSettings();
    // An entry the game has no record for, ordered first.
    auto unknown = std::make_shared<ZDGameSettings::SmashableSettings::Smashable>();
    unknown->smashableClientID = "spaceship";
    unknown->order = 0;
    unknown->health = 7;
    settings->smashableSettings->smashables->push_back(unknown);
    StartKit(settings);
    ObjectManager* objects = MakeObjectManager();
    EXPECT_EQ(objects->GetSmashables().size(), 16u);
    EXPECT_EQ(objects->GetSmashableClientID(), "crate");
    // Position 0 of the sorted settings list is the unknown entry.
    EXPECT_EQ(objects->GetSmashableHealth(), 7);
    EXPECT_EQ(objects->GetDataFromClientID("spaceship"), nullptr);
    EXPECT_EQ(objects->GetDroppableDataFromClientID("nobody"), nullptr);
}

TEST_F(ProgressionTest, ASettingsUpdateReordersWithoutTouchingTheStoredIndex) {
    StartKit(ShippedSettings());
    ObjectManager* objects = MakeObjectManager();
    Zandor::SetInt("current_smashable_index", 1);
    EXPECT_EQ(objects->GetSmashableClientID(), "barrel");

    // The backend's record puts the barrel last.
    auto reordered = ShippedSettings();
    for (auto& entry : *reordered->smashableSettings->smashables) {
        if (entry->smashableClientID == "barrel") entry->order = 100;
    }
    auto* manager = ZDCore::Umbrella::Instance().GameSettings()->GetGameSettingsManager();
    ASSERT_NE(manager, nullptr);
    ZDGameSettings::GameSettingsInterface replacement(ZDGameSettings::GameSettingsScriptable::FromRecord(reordered));
    manager->Initialise(&replacement);
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(objects->GetSmashableClientID(), "snowman");
    EXPECT_EQ(objects->GetSmashables().back()->clientID, "barrel");
    EXPECT_EQ(objects->GetUnLoopedSmashIndex(), 1);
}

TEST_F(ProgressionTest, PowerUpgradesSwapTheDroppableEveryFiveLevels) {
    StartKit(ShippedSettings());
    ObjectManager* objects = MakeObjectManager();
    EventLog log;
    EXPECT_EQ(objects->GetDroppableClientID(), "stuntman");
    std::vector<std::string> seen;
    for (int level = 2; level <= 26; ++level) {
        UpgradeManager::Instance()->Upgrade(UpgradeType::POWER, true);
        seen.push_back(objects->GetDroppableClientID());
    }
    EXPECT_EQ(log.Count("DroppableUpgraded"), 5);  // levels 6, 11, 16, 21, 26
    EXPECT_EQ(seen[3], "stuntman");                  // level 5
    EXPECT_EQ(seen[4], "wrestler");                  // level 6
    EXPECT_EQ(seen[9], "astronaut");                 // level 11
    EXPECT_EQ(seen.back(), "robot");                 // the last droppable stays once reached
    EXPECT_EQ(objects->GetDroppableIndex(), 5);      // while the stored index keeps growing
    EXPECT_EQ(SoundsOf("DroppableUpgraded").size(), 5u);
    EXPECT_EQ(SoundsOf("Upgrade").size(), 20u);
    // A height upgrade never swaps.
    UpgradeManager::Instance()->Upgrade(UpgradeType::HEIGHT, true);
    EXPECT_EQ(log.Count("DroppableUpgraded"), 5);
}

}  // namespace
}  // namespace BonkTest
