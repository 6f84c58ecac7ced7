// The start-up table: ordered by place whatever order the folders add their steps in, a clashing name or
// place refused, and the kit's table holding every service folder's step at its documented place.
#include "core/StartUp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ZDCore::StartUpEntry;
using ZDCore::StartUpTable;

class NoStep final : public ZDCore::StartUpStep {
public:
    void Run(ZDCore::Bootstrap&) override {}
};

StartUpEntry Entry(const std::string& name, int place) {
    return {name, place, ZDCore::PausePlace::NONE, [] { return std::make_unique<NoStep>(); }};
}

std::vector<std::string> Names(const StartUpTable& table) {
    std::vector<std::string> names;
    for (const StartUpEntry& e : table.Entries()) names.push_back(e.name);
    return names;
}

TEST(StartUpTableTest, OrdersByPlaceAndRefusesClashes) {
    StartUpTable table;
    table.Add(Entry("Late", 300));
    table.Add(Entry("Early", 100));
    table.Add(Entry("Middle", 200));
    table.Add(Entry("Middle", 250));                            // same name
    table.Add(Entry("SamePlace", 100));                         // same place
    table.Add({"NoFactory", 400, ZDCore::PausePlace::NONE, {}});  // nothing to create
    EXPECT_EQ(Names(table), (std::vector<std::string>{"Early", "Middle", "Late"}));
    ASSERT_NE(table.Find("Middle"), nullptr);
    EXPECT_EQ(table.Find("Middle")->place, 200);
    EXPECT_EQ(table.Find("NoFactory"), nullptr);
}

TEST(StartUpTableTest, TheKitTableHoldsEveryServiceFolderAtItsPlace) {
    const StartUpTable& kit = StartUpTable::Kit();
    for (const auto& [name, place] : std::vector<std::pair<std::string, int>>{
             {"Server", ZDCore::StartUpPlace::SERVER},
             {"Localisation", ZDCore::StartUpPlace::LOCALISATION},
             {"GameSettings", ZDCore::StartUpPlace::GAME_SETTINGS},
             {"SceneExecutionOrder", ZDCore::StartUpPlace::SCENE_EXECUTION_ORDER}}) {
        const StartUpEntry* entry = kit.Find(name);
        ASSERT_NE(entry, nullptr) << name;
        EXPECT_EQ(entry->place, place) << name;
    }
    EXPECT_EQ(kit.Entries().back().name, "SceneExecutionOrder");
}

}  // namespace
