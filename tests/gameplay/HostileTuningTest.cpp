// Tuning from outside cannot corrupt the game: a settings number out of its range keeps the default (and
// says so), float curves saturate when they become money, damage and counts, the bank cannot overflow, an
// upgrade is only raised when it was paid for, and the crane's section count is capped.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "core/JsonSerializer.h"
#include "core/Saturating.h"
#include "core/Zandor.h"
#include "engine/Log.h"
#include "game_settings/GameSettings.h"
#include "gameplay/Crane.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

using ZDCore::Utils::SaturatingAdd;
using ZDCore::Utils::SaturatingCast;
using ZDCore::Utils::SaturatingMul;
// Extreme numbers go in at three depths: the saturating helpers alone, the settings parser, and
// running managers with a bank and a crane. The parser cases turn the log on just around their
// capture, because the range messages are part of what they check. The game cases take the shipped
// record, change one number and only then call StartKit, which hands that record to start-up.
// Their numbers are huge but within range, so the managers themselves have to cope with them.
constexpr int64_t MAX64 = std::numeric_limits<int64_t>::max();
constexpr int64_t MIN64 = std::numeric_limits<int64_t>::min();

TEST(SaturatingTest, CastsAndMoneyArithmeticClampToTheRange) {
    struct Case {
        float in;
        int64_t out;
    };
    // The third input looks as if it fits, but the nearest float is 2^63, one more than MAX64, and
    // a plain cast of it would be undefined. NaN has no nearest limit and becomes 0. Fractions are
    // cut toward zero, so -12.9 gives -12 and not -13.
    const Case casts[] = {{1.5e30f, MAX64}, {-1.5e30f, MIN64}, {9.2233720e18f, MAX64}, {std::nanf(""), 0},
                          {std::numeric_limits<float>::infinity(), MAX64}, {12.9f, 12}, {-12.9f, -12}};
    for (const Case& c : casts) EXPECT_EQ(SaturatingCast<int64_t>(c.in), c.out) << c.in;
    EXPECT_EQ(SaturatingCast<int>(1.0e9f * 10.f), std::numeric_limits<int>::max());
    // Here the source is an integer: keeping just the low 32 bits of -5000000000 would give
    // -705032704, so the clamp has to happen before the narrowing.
    EXPECT_EQ(SaturatingCast<int32_t>(int64_t{-5000000000}), std::numeric_limits<int32_t>::min());

    EXPECT_EQ(SaturatingAdd(MAX64, 1), MAX64);
    EXPECT_EQ(SaturatingAdd(MIN64, -1), MIN64);
    EXPECT_EQ(SaturatingAdd(40, 2), 42);
    // The true product is about 1.5 times MAX64. With -3 as the factor it passes the other end, so
    // the sign of the product picks the limit.
    EXPECT_EQ(SaturatingMul(MAX64 / 2, 3), MAX64);
    EXPECT_EQ(SaturatingMul(MAX64 / 2, -3), MIN64);
    EXPECT_EQ(SaturatingMul(-6, 7), -42);
}

TEST(HostileTuningTest, CurvesSaturateInsteadOfWrapping) {
    ZDGameSettings::Upgrade upgrade;
    upgrade.cost = std::make_shared<ZDGameSettings::Cost>();
    upgrade.cost->baseValue = 10.f;
    upgrade.cost->multiplier = 1.0e30f;  // the record refuses this; the curve must survive it all the same
    EXPECT_EQ(UpgradeManager::CostAtLevel(&upgrade, 2), MAX64);
    upgrade.cost->multiplier = 10.f;
    // 100000 squared is 1e10, well over the int limit of about 2.1e9. Times the multiplier 10 that
    // is about 1e11, and the bounds leave one percent either way for float rounding and the small
    // base value.
    const int64_t cost = UpgradeManager::CostAtLevel(&upgrade, 100000);  // level² no longer wraps in int
    EXPECT_GT(cost, 99000000000);
    EXPECT_LT(cost, 101000000000);
    // The first call passes the limit through the factor 1.0e30 alone, with ordinary times; the
    // second pairs a smaller factor with a time of 2^62, already near the top of the 64-bit range.
    EXPECT_EQ(UpgradeManager::OfflineEarnings(3600000, 0, 3600000, 1.0e30f), MAX64);
    EXPECT_EQ(UpgradeManager::OfflineEarnings(int64_t{1} << 62, 0, MAX64, 1.0e12f), MAX64);
}

TEST(HostileTuningTest, OutOfRangeSettingsNumbersKeepTheirDefaultsAndNameTheKey) {
    bool ok = false;
    // Good and bad numbers sit side by side in the same objects, so one parse shows that each is
    // judged alone: maxTimeAway is kept although minTimeAway beside it is refused. 2147483647
    // still fits an int, so it is the key's own range that refuses it.
    const auto doc = ZDCore::Utils::JsonSerializer::JsonDecode(R"({"gameID": "quibblet", "gameplaySettings": {
        "powerUpgradeSettings": {"damageMultiplier": 1.5e30, "standardDamage": 12.5,
                                 "cost": {"baseValue": -3, "multiplier": 1.0e30}},
        "heightUpgradeSettings": {"benefit": {"baseValue": 1.0e12, "multiplier": 1}},
        "offlineEarningsUpgradeSettings": {"minTimeAway": -1, "maxTimeAway": 3600000},
        "chestSettings": {"chestBonusMultiplier": 2147483647},
        "dayNightTime": 0, "dayCycleStart": 7.5},
        "smashableSettings": {"loopLastXHealth": -9}})",
                                                               ok);
    // Without this, a document that failed to decode could pass for one whose numbers were
    // refused, since both would leave defaults behind.
    ASSERT_TRUE(ok);
    Engine::Log::SetEnabled(true);
    testing::internal::CaptureStderr();
    ZDGameSettings::GameSettings settings;
    settings.ParseResponse(doc.AsTable(), true);
    const std::string log = testing::internal::GetCapturedStderr();
    Engine::Log::SetEnabled(false);

    const auto& gameplay = *settings.gameplaySettings;
    struct Case {
        const char* key;
        double value, expected;
    };
    // A refused number falls back to the field's default and is not clamped to the nearest bound:
    // damageMultiplier 1.5e30 ends as 0, not 1e+15. Defaults differ by field, as with 2 for
    // chestBonusMultiplier and 120000 for dayNightTime.
    const Case cases[] = {
        {"damageMultiplier", gameplay.powerUpgradeSettings->damageMultiplier, 0.0},
        {"standardDamage", gameplay.powerUpgradeSettings->standardDamage, 12.5},  // in range: taken
        {"baseValue", gameplay.powerUpgradeSettings->cost->baseValue, 0.0},
        {"multiplier", gameplay.powerUpgradeSettings->cost->multiplier, 0.0},
        {"baseValue", gameplay.heightUpgradeSettings->benefit->baseValue, 0.0},
        {"multiplier", gameplay.heightUpgradeSettings->benefit->multiplier, 1.0},
        {"minTimeAway", double(gameplay.offlineEarningsUpgradeSettings->minTimeAway), 0.0},
        {"maxTimeAway", double(gameplay.offlineEarningsUpgradeSettings->maxTimeAway), 3600000.0},
        {"chestBonusMultiplier", double(gameplay.chestSettings->chestBonusMultiplier), 2.0},
        {"dayNightTime", double(gameplay.dayNightTime), 120000.0},
        {"dayCycleStart", gameplay.dayCycleStart, 0.0},
        {"loopLastXHealth", double(settings.smashableSettings->loopLastXHealth), 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value, c.expected) << c.key;
    for (const char* key : {"damageMultiplier", "baseValue", "multiplier", "minTimeAway", "chestBonusMultiplier",
                            "dayNightTime", "dayCycleStart", "loopLastXHealth"})
        EXPECT_NE(log.find(std::string("record key \"") + key + "\""), std::string::npos) << key << "\n" << log;
    EXPECT_NE(log.find("record key \"damageMultiplier\": 1.5e+30 is outside [0, 1e+15]; the default 0 is used instead"),
              std::string::npos)
        << log;
    // An accepted number must leave no message, or the log would stop pointing at the keys that
    // need attention.
    EXPECT_EQ(log.find("standardDamage"), std::string::npos) << log;
}

class HostileTuningGameTest : public GameplayFixture {};

TEST_F(HostileTuningGameTest, TheShippedDocumentIsInsideEveryRange) {
    Engine::Log::SetEnabled(true);
    testing::internal::CaptureStderr();
    // The load has to run inside the capture, because the range messages are written while the
    // record is parsed. The result can be null, and the assert below keeps a failed load with a
    // quiet log from passing.
    const auto shipped = ShippedSettings();
    const std::string log = testing::internal::GetCapturedStderr();
    Engine::Log::SetEnabled(false);
    ASSERT_TRUE(shipped);
    EXPECT_EQ(log.find("is outside"), std::string::npos) << log;
}


TEST_F(HostileTuningGameTest, AnUpgradeTheBankRefusesIsNotRaisedAndTheBankCannotOverflow) {
    auto settings = ShippedSettings();
    settings->gameplaySettings->heightUpgradeSettings->cost->baseValue = 1.0e15f;  // in range, unaffordable
    StartKit(settings);
    UpgradeManager* upgrades = Engine::GameObject::Create("Upgrades")->AddComponent<UpgradeManager>();
    SimpleBank* bank = SimpleBank::Instance();
    bank->OverrideMoney(100);
    int heard = 0;
    UpgradeManager::Upgraded.Subscribe(this, [&](UpgradeType, int, bool) { ++heard; });
    // The price is around 1e15 against a balance of 100. A refusal must leave the level, the money
    // and the subscribers untouched, so all three are checked after it.
    EXPECT_FALSE(upgrades->Upgrade(UpgradeType::HEIGHT, false));
    EXPECT_EQ(upgrades->GetLevel(UpgradeType::HEIGHT), 1);
    EXPECT_EQ(bank->Money(), 100);
    EXPECT_EQ(heard, 0);
    EXPECT_TRUE(upgrades->Upgrade(UpgradeType::HEIGHT, true));  // a granted free level still goes up
    EXPECT_EQ(upgrades->GetLevel(UpgradeType::HEIGHT), 2);
    // The handler holds a reference to the local counter, so it has to go before the case returns.
    UpgradeManager::Upgraded.Unsubscribe(this);

    // Taking away a negative cost would raise the balance, and MIN64 has no positive counterpart
    // in 64 bits, so negating it would overflow. Both are refused and the balance stays at 100.
    EXPECT_FALSE(bank->Purchase(MIN64));  // a negative cost is no gift
    EXPECT_FALSE(bank->Purchase(-5));
    EXPECT_FALSE(bank->CanAfford(-5));
    EXPECT_EQ(bank->Money(), 100);
    // The first call already passes the limit, as 100 is in the bank; the second starts from a
    // full one. The saved value is read as well, so that storage and the getter agree.
    bank->AddMoney(MAX64);
    bank->AddMoney(MAX64);
    EXPECT_EQ(bank->Money(), MAX64);
    EXPECT_EQ(Zandor::GetLong("simple_bank_money", 0), MAX64);
}

TEST_F(HostileTuningGameTest, TheCraneBuildsNoMoreThanItsCap) {
    auto settings = ShippedSettings();
    settings->gameplaySettings->heightUpgradeSettings->benefit->baseValue = 1.0e9f;  // in range: a billion sections
    StartKit(settings);
    Engine::GameObject* craneObject = Engine::GameObject::Create("Crane");
    Engine::GameObject* base = Engine::GameObject::Create("Base", &craneObject->transform());
    Engine::GameObject* platform = Engine::GameObject::Create("Platform", &craneObject->transform());
    auto* crane = craneObject->AddComponent<Crane>();
    // The parts are handed over before the first frame runs, and the sections are counted only
    // after it.
    crane->SetParts(base, platform, GameContent::CRANE_SECTION, 6.f, 2.f);
    Frames(1);
    EXPECT_EQ(crane->GetSectionCount(), Crane::MAX_SECTIONS);
    // A free level asks for more height when the crane is already full, so the cap has to hold on
    // an upgrade as well as on the first build.
    UpgradeManager::Instance()->Upgrade(UpgradeType::HEIGHT, true);
    EXPECT_EQ(crane->GetSectionCount(), Crane::MAX_SECTIONS);
}

}  // namespace
}  // namespace BonkTest
