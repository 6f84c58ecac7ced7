// Upgrades, money and offline earnings: the curves, buying, the bank, the per-drop counter, the offline
// offer on start and on return, and the notification scheduled when the player leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/Zandor.h"
#include "core/ui/PopUpBase.h"
#include "engine/Clock.h"
#include "engine/Preferences.h"
#include "engine/Resources.h"
#include "gameplay/MoneyHelper.h"
#include "platform/LocalNotifications.h"
#include "tests/gameplay/GameplayFixture.h"

namespace BonkTest {
namespace {

using ZDGameSettings::Benefit;
using ZDGameSettings::Cost;

// Fills only the cost and benefit records, the two parts the level curves read. With a base of 10
// and a cost multiplier of 2.5, level 2 costs 10 + 2.5 × 2² = 20.
std::shared_ptr<ZDGameSettings::Upgrade> Curve(float costBase, float costMultiplier, float benefitBase,
                                               float benefitMultiplier) {
    auto upgrade = std::make_shared<ZDGameSettings::Upgrade>();
    upgrade->cost = std::make_shared<Cost>();
    upgrade->cost->baseValue = costBase;
    upgrade->cost->multiplier = costMultiplier;
    upgrade->benefit = std::make_shared<Benefit>();
    upgrade->benefit->baseValue = benefitBase;
    upgrade->benefit->multiplier = benefitMultiplier;
    return upgrade;
}

// Costs and square benefits grow with the square of the level, linear benefits with the level
// itself. The fraction of a cost is cut off, not rounded, while benefits keep theirs: 1 + 0.5 × 3²
// stays 5.5.
TEST(UpgradeCurvesTest, CostsAndBenefits) {
    const auto upgrade = Curve(10.f, 2.5f, 1.f, 1.f);
    EXPECT_EQ(UpgradeManager::CostAtLevel(upgrade.get(), 1), 12);  // 12.5 truncated
    EXPECT_EQ(UpgradeManager::CostAtLevel(upgrade.get(), 2), 20);
    EXPECT_EQ(UpgradeManager::CostAtLevel(upgrade.get(), 3), 32);  // 32.5 truncated
    EXPECT_FLOAT_EQ(UpgradeManager::LinearBenefitAtLevel(upgrade.get(), 3), 4.f);  // 1 + 1 × 3 crane sections
    const auto offline = Curve(0.f, 0.f, 1.f, 0.5f);
    EXPECT_FLOAT_EQ(UpgradeManager::SquareBenefitAtLevel(offline.get(), 1), 1.5f);
    EXPECT_FLOAT_EQ(UpgradeManager::SquareBenefitAtLevel(offline.get(), 3), 5.5f);

    ZDGameSettings::PowerUpgradeSettings power;
    power.damageMultiplier = 1.5f;
    power.standardDamage = 10.f;
    // The two levels are multiplied with each other before the multiplier applies: 1.5 × (3 × 4) +
    // 10 = 28. Adding the levels would give 20.5.
    EXPECT_FLOAT_EQ(UpgradeManager::PowerBenefitAtLevels(&power, 3, 4), 28.f);
    // Missing records answer 0.
    EXPECT_EQ(UpgradeManager::CostAtLevel(nullptr, 4), 0);
    EXPECT_EQ(UpgradeManager::PowerBenefitAtLevels(nullptr, 3, 4), 0.f);
}

// The time away is capped first, then cut to whole minutes, then multiplied by the benefit with
// its fraction dropped. Two hours at 1.5 therefore pay 120 × 1 = 120, not 180.
TEST(UpgradeCurvesTest, OfflineEarningsAmount) {
    struct Case {
        int64_t bank, minAway, maxAway;
        float benefit;
        int64_t expected;
    };
    const Case cases[] = {
        {2 * 3600000, 60000, 3 * 3600000, 1.5f, 120},  // two hours, one per minute (1.5 truncated)
        {5 * 3600000, 60000, 3 * 3600000, 1.5f, 180},  // capped at maxTimeAway
        {59999, 0, 3 * 3600000, 5.f, 0},               // below one whole minute
        {60000, 60000, 3 * 3600000, 5.f, 0},           // at minTimeAway: nothing
        {60001, 60000, 3 * 3600000, 5.f, 5},
        {0, 0, 3 * 3600000, 5.f, 0},
    };
    // The time away must be strictly greater than the minimum: 60000 ms against a minimum of 60000
    // pays nothing, while one millisecond more pays one minute × 5.
    for (const Case& c : cases) {
        EXPECT_EQ(UpgradeManager::OfflineEarnings(c.bank, c.minAway, c.maxAway, c.benefit), c.expected) << c.bank;
    }
}

TEST(MoneyHelperTest, Format) {
    EXPECT_EQ(MoneyHelper::Format(int64_t{1234567}), "$1,234,567");
    EXPECT_EQ(MoneyHelper::Format(int64_t{0}), "$0");
    EXPECT_EQ(MoneyHelper::Format(int64_t{999}), "$999");
    EXPECT_EQ(MoneyHelper::Format(int64_t{1000}), "$1,000");
    // The sign stands between the dollar and the digits and does not count towards the groups of
    // three. This case also goes through the 32-bit type.
    EXPECT_EQ(MoneyHelper::Format(int32_t{-12345}), "$-12,345");
    // This is 2^53 + 1, which a double cannot hold, so the last digit comes out right only if
    // whole amounts are formatted without passing through floating point.
    EXPECT_EQ(MoneyHelper::Format(int64_t{9007199254740993}), "$9,007,199,254,740,993");
    EXPECT_EQ(MoneyHelper::Format(1234.5f), "$1,235");  // half away from zero
    EXPECT_EQ(MoneyHelper::Format(-2.5), "$-3");
    EXPECT_EQ(MoneyHelper::Format(0.49), "$0");
}

/// Stands in for the offline-earnings popup: records the amounts it is configured with.
class TestOfflinePopUp final : public ZDCore::PopUpBase, public IOfflineEarningsPopUp {
public:
    // Called by the code that opens the popup. An empty list afterwards means that no popup was
    // configured at all, which differs from a popup showing 0.
    void Configure(int64_t amount) override { s_amounts.push_back(amount); }
    // Static because the popup is built by the registered factory and the tests never hold a
    // pointer to it. The amounts outlive each popup, so they have to be cleared between tests.
    static inline std::vector<int64_t> s_amounts;
};

class UpgradeTest : public GameplayFixture {
protected:
    void SetUp() override {
        GameplayFixture::SetUp();
        TestOfflinePopUp::s_amounts.clear();
        Engine::Resources::Register(UpgradeManager::OFFLINE_EARNINGS_POPUP,
                                    [](Engine::GameObject& root) { root.AddComponent<TestOfflinePopUp>(); });
    }
    // Call it after StartKit and after the stored level, money or time stamp is prepared, since
    // creating the manager already acts on an earlier absence.
    UpgradeManager* MakeUpgradeManager() {
        return Engine::GameObject::Create("Upgrades")->AddComponent<UpgradeManager>();
    }
};

TEST_F(UpgradeTest, BuyingPaysTheCostStoresTheLevelAndTellsEveryone) {
    StartKit(ShippedSettings());
    UpgradeManager* upgrades = MakeUpgradeManager();
    SimpleBank* bank = SimpleBank::Instance();
    bank->OverrideMoney(100);
    std::vector<std::tuple<UpgradeType, int, bool>> heard;
    // The handler holds a reference to the local list and the event is static, so it is
    // unsubscribed at the end of the test, before the list goes away.
    UpgradeManager::Upgraded.Subscribe(this, [&](UpgradeType t, int level, bool free) { heard.emplace_back(t, level, free); });

    EXPECT_EQ(upgrades->GetLevel(UpgradeType::HEIGHT), 1);
    EXPECT_EQ(upgrades->GetCost(UpgradeType::HEIGHT), 20);  // 10 + 10 × 1²
    EXPECT_TRUE(upgrades->CanAfford(UpgradeType::HEIGHT));
    // Takes the 20 shown as the cost out of 100 and moves the level from 1 to 2, which raises the
    // next cost to 10 + 10 × 2² = 50.
    upgrades->Upgrade(UpgradeType::HEIGHT, false);
    EXPECT_EQ(bank->Money(), 80);
    EXPECT_EQ(upgrades->GetLevel(UpgradeType::HEIGHT), 2);
    EXPECT_EQ(upgrades->GetCost(UpgradeType::HEIGHT), 50);
    EXPECT_FLOAT_EQ(upgrades->GetHeightBenifit(), 4.f);  // 2 + 1 × 2
    EXPECT_FLOAT_EQ(upgrades->GetPowerBenefit(), 20.f);  // 5 × (2 × 1) + 10
    upgrades->Upgrade(UpgradeType::POWER, true);         // free: nothing paid
    EXPECT_EQ(bank->Money(), 80);
    EXPECT_EQ(heard, (std::vector<std::tuple<UpgradeType, int, bool>>{{UpgradeType::HEIGHT, 2, false},
                                                                       {UpgradeType::POWER, 2, true}}));

    EXPECT_FALSE(upgrades->IsAtLevelCap(UpgradeType::HEIGHT));
    // Writing the level straight into the store is enough to change the manager's answer, so a
    // high level can be tested without buying each step.
    Zandor::SetInt("level", 30, "HEIGHT");
    EXPECT_TRUE(upgrades->IsAtLevelCap(UpgradeType::HEIGHT));  // capped at 30
    Zandor::SetInt("level", 500, "POWER");
    EXPECT_FALSE(upgrades->IsAtLevelCap(UpgradeType::POWER));  // not capped
    UpgradeManager::Upgraded.Unsubscribe(this);
}

TEST_F(UpgradeTest, TheBankPaysOnlyWhatItHolds) {
    StartKit(ShippedSettings());
    Zandor::SetLong("simple_bank_money", 50);
    std::vector<int64_t> changes;
    // Subscribed before the bank is first asked for, because loading the stored balance is
    // announced too: it is the 50 at the head of the expected list.
    SimpleBank::MoneyValueChanged.Subscribe(this, [&](int64_t m) { changes.push_back(m); });
    SimpleBank* bank = SimpleBank::Instance();  // initialised from the store
    EXPECT_EQ(bank->Money(), 50);
    // One more than the balance is refused as a whole: nothing is taken and no change is
    // announced, so the list holds no second 50.
    EXPECT_FALSE(bank->Purchase(51));
    EXPECT_EQ(bank->Money(), 50);
    EXPECT_TRUE(bank->CanAfford(50));
    EXPECT_TRUE(bank->Purchase(50));  // exactly the balance
    EXPECT_EQ(bank->Money(), 0);
    bank->AddMoney(1234);
    EXPECT_EQ(Zandor::GetLong("simple_bank_money", -1), 1234);
    EXPECT_EQ(changes, (std::vector<int64_t>{50, 0, 1234}));
    SimpleBank::MoneyValueChanged.Unsubscribe(this);
}

// A drop sends the started event twice, yet counts once. The restart event ends the drop and lets
// the next one count again.
TEST_F(UpgradeTest, DropsWithoutUpgradingAreCountedOncePerDrop) {
    StartKit(ShippedSettings());
    UpgradeManager* upgrades = MakeUpgradeManager();
    // Enough money for an upgrade at every drop, because a drop is counted only when the player
    // could have bought something and did not.
    SimpleBank::Instance()->OverrideMoney(1000000);
    for (int drop = 1; drop <= 3; ++drop) {
        GameplayEvents::SendGameStartedEvent();  // the tap
        GameplayEvents::SendGameStartedEvent();  // the release
        EXPECT_EQ(Zandor::GetInt("games_without_upgrading", -1), drop);
        GameplayEvents::SendRestartGameEvent();
    }
    // Buying ends the streak: the drop after it reads 0, where another plain drop would have read
    // 4.
    upgrades->Upgrade(UpgradeType::OFFLINE, false);
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(Zandor::GetInt("games_without_upgrading", -1), 0);
    GameplayEvents::SendRestartGameEvent();
    SimpleBank::Instance()->OverrideMoney(0);  // nothing affordable: the counter stays at 0
    GameplayEvents::SendGameStartedEvent();
    EXPECT_EQ(Zandor::GetInt("games_without_upgrading", -1), 0);

    // The finisher mark lasts for one drop: the press sets it and the restart clears it.
    EXPECT_FALSE(upgrades->DidUseFinisher());
    GameplayEvents::SendFinisherPressedEvent();
    EXPECT_TRUE(upgrades->DidUseFinisher());
    GameplayEvents::SendRestartGameEvent();
    EXPECT_FALSE(upgrades->DidUseFinisher());
}

TEST_F(UpgradeTest, OfflineEarningsAreOfferedForTheLatestAbsenceOnly) {
    struct Case {
        int64_t awayMs;
        int64_t minTimeAway;
        int offlineLevel;
        int64_t offered;  // 0 = no popup
    };
    const Case cases[] = {
        {2 * 3600000, 60000, 1, 120},  // 120 minutes × 1 (1.5 truncated)
        {7 * 3600000, 60000, 1, 180},  // capped at three hours
        {59999, 0, 3, 0},              // under a minute
        {30000, 60000, 3, 0},          // under minTimeAway
        {600000, 60000, 3, 50},        // 10 minutes × 5 (5.5 truncated)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.awayMs);
        TestOfflinePopUp::s_amounts.clear();
        auto settings = ShippedSettings();
        settings->gameplaySettings->offlineEarningsUpgradeSettings->minTimeAway = c.minTimeAway;
        StartKit(settings);
        Zandor::SetInt("level", c.offlineLevel, "OFFLINE");
        // The stamp is put in the past instead of moving the clock. It must be stored before the
        // manager is created, which reads it and uses it up at once.
        Zandor::SetLong("stats_session_finished_time_stamp", Engine::Clock::NowMs() - c.awayMs);
        UpgradeManager* upgrades = MakeUpgradeManager();
        EXPECT_EQ(TestOfflinePopUp::s_amounts,
                  c.offered ? std::vector<int64_t>{c.offered} : std::vector<int64_t>{});
        EXPECT_EQ(upgrades->GetTimeBank(), 0);
        EXPECT_EQ(Zandor::GetLong("stats_session_finished_time_stamp", -1), -1) << "the pause stamp is used up";
        Restart();  // a new run on a fresh install
        // The store and the statics are emptied as well, so that the level and bank of one case
        // cannot change the amount of the next.
        ResetGameStatics();
        Engine::Preferences::DeleteAll();
    }
}

// The same offer is reached by pausing and resuming a running app, with the clock moved in between
// to stand for the absence.
TEST_F(UpgradeTest, ReturningToTheAppOffersTheTimeAwayAndLeavingAnnouncesTheCap) {
    StartKit(ShippedSettings());
    Frames(1);
    MakeUpgradeManager();
    EXPECT_TRUE(TestOfflinePopUp::s_amounts.empty()) << "a fresh install has been away for no time";
    // Drops whatever start-up scheduled, so that the list read later comes from the pauses in this
    // test.
    Platform::LocalNotifications::Reset();

    m_app->SetPaused(true);
    Engine::Clock::SetFakeMs(Engine::Clock::NowMs() + 2 * 3600000);
    m_app->SetPaused(false);
    EXPECT_EQ(TestOfflinePopUp::s_amounts, std::vector<int64_t>{120});

    // Leaving scheduled one notification for the largest earnings: 180 minutes × 1, three hours ahead.
    std::vector<Platform::ScheduledNotification> ours;
    for (const auto& n : Platform::LocalNotifications::Scheduled()) {
        if (n.title == "Your earnings are full!") ours.push_back(n);
    }
    // Stops here when the count is wrong, since the next lines read the first entry. The delay of
    // 10800 seconds is the three-hour cap, after which waiting longer earns nothing more.
    ASSERT_EQ(ours.size(), 1u);
    EXPECT_EQ(ours[0].delaySeconds, 10800);
    EXPECT_EQ(ours[0].body, "Your crew has earned 180 while you were away. Come back and collect it!");

    m_app->SetPaused(true);
    Engine::Clock::SetFakeMs(Engine::Clock::NowMs() + 10 * 60000);
    m_app->SetPaused(false);
    // The second absence pays 10 minutes × 1. If the time already paid for had stayed in the bank,
    // the second amount would be 130.
    EXPECT_EQ(TestOfflinePopUp::s_amounts, (std::vector<int64_t>{120, 10})) << "only the latest absence";
}

// The settings record is removed before the kit starts. Pausing must then get by without it, and
// only the earnings notification is checked for, by its title.
TEST_F(UpgradeTest, NoNotificationWithoutItsSettings) {
    auto settings = ShippedSettings();
    settings->projectPushNotificationSettings = nullptr;
    StartKit(settings);
    Frames(1);
    MakeUpgradeManager();
    Platform::LocalNotifications::Reset();
    m_app->SetPaused(true);
    for (const auto& n : Platform::LocalNotifications::Scheduled()) EXPECT_NE(n.title, "Your earnings are full!");
    m_app->SetPaused(false);
}

}  // namespace
}  // namespace BonkTest
