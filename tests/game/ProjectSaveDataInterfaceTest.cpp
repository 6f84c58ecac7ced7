// The game's save-data configuration: its two buckets come after the kit's, own every progress key, and
// keep the values the game relies on across a reload.
#include "game/ProjectSaveDataInterface.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SaveDataManager.h"
#include "engine/App.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "gameplay/BucketGameplay.h"
#include "gameplay/BucketGameplaySubmodule.h"
#include "tests/engine/TempFolder.h"

namespace {

// Runs a SaveDataManager with ProjectSaveDataInterface as its configuration, storing into a
// temporary folder. It checks the bucket list and which bucket claims each key, then writes
// values, saves them and reads them back through a second manager. The preferences are reset to
// the same folder between the two managers, so the second one starts from what Save stored there.
TEST(ProjectSaveDataInterfaceTest, TheGamesBucketsOwnTheirKeysAndKeepTheirValues) {
    BonkTest::TempFolder folder("bonk-game-save");
    Engine::Application::SetPersistentDataPath(folder.Path().string());
    Engine::Preferences::ResetForTests(folder.Path().string());
    Engine::App app;
    auto* config = Engine::GameObject::Create("Bootstrap")->AddComponent<ProjectSaveDataInterface>();

    ZDCore::SaveDataManager store;
    ASSERT_TRUE(store.Initialise(config));
    const auto& buckets = store.GetBuckets();
    // The kit's nine buckets take indices 0 to 8 and the game's two follow at 9 and 10. A bucket
    // added in front of them shifts both indices below.
    ASSERT_EQ(buckets.size(), 11u);
    EXPECT_EQ(buckets[9]->GetBucketKey(), "BUCKET_GAMEPLAY");
    EXPECT_EQ(buckets[10]->GetBucketKey(), "BUCKET_GAMEPLAYSUBMODULE");
    for (const char* key : {"level", "time_bank", "double_button_ignore_count", "times_upgrade_unavailable",
                            "current_droppable_index", "smashable_health", "current_smashable_index",
                            "games_without_upgrading", "finisher_timeout", "num_drops", "finisher_tutorial_seen",
                            "chest_levels_played", "has_looped_levels"}) {
        ASSERT_NE(store.GetBucketForKey(key), nullptr) << key;
        EXPECT_EQ(store.GetBucketForKey(key)->GetBucketKey(), "BUCKET_GAMEPLAY") << key;
    }
    for (const char* key : {"simple_bank_money", "progress_manager_level"}) {
        ASSERT_NE(store.GetBucketForKey(key), nullptr) << key;
        EXPECT_EQ(store.GetBucketForKey(key)->GetBucketKey(), "BUCKET_GAMEPLAYSUBMODULE") << key;
    }

    // The second argument keeps separate values under one key. POWER is written and HEIGHT is not,
    // so the later read of HEIGHT must give its fallback of 1, not 12.
    store.SetInt(BucketGameplay::LEVEL, "POWER", 12);
    store.SetList<int>(BucketGameplay::CHEST_LEVELS_PLAYED, "", {5, 10, 15});
    // This is 2^53 + 1, the first positive whole number that a double cannot hold. A store that
    // passed it through a double would give back a number ending in 992.
    store.SetLong(BucketGameplaySubmodule::SIMPLE_BANK_MONEY, "", 9007199254740993);
    store.Save();
    Engine::Preferences::ResetForTests(folder.Path().string());
    ZDCore::SaveDataManager again;
    ASSERT_TRUE(again.Initialise(config));
    EXPECT_EQ(again.GetInt(BucketGameplay::LEVEL, "POWER", 1), 12);
    EXPECT_EQ(again.GetInt(BucketGameplay::LEVEL, "HEIGHT", 1), 1);
    EXPECT_EQ(again.GetList<int>(BucketGameplay::CHEST_LEVELS_PLAYED, ""), (std::vector<int>{5, 10, 15}));
    EXPECT_EQ(again.GetLong(BucketGameplaySubmodule::SIMPLE_BANK_MONEY, "", 0), 9007199254740993);
}

}  // namespace
