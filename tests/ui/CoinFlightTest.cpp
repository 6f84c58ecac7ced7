// Money coming in through the main scene: collecting a reward flies coins from the object to the bank drawn
// above the popups, whose figure counts up to the true balance as they land, while the bank has stored the
// whole amount at the collect and the start screen's own bank shows the true balance from its first frame.
// A purchase flies nothing. The roll-up rules of a bank display on their own: a rise counted up after its
// delay, a fall at once, a rise during a roll climbing on from the figure shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/World.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "gameplay/GameplayEvents.h"
#include "gameplay/MoneyHelper.h"
#include "gameplay/SimpleBank.h"
#include "tests/ui/ScreensFixture.h"
#include "ui/BankDisplay.h"
#include "ui/CoinFlight.h"

namespace BonkTest {
namespace {

namespace Names = GameScreens::Names;

class CoinFlightTest : public ScreensFixture {
protected:
    static CoinFlight* Flight() { return Engine::FindObjectOfType<CoinFlight>(); }
    static std::string Figure(const std::string& textName) {
        Engine::GameObject* text = Find(textName);
        return text ? text->GetComponent<Engine::Text>()->text() : "";
    }
    static int CoinsShown() {
        int shown = 0;
        for (int i = 0; i < CoinFlight::COINS; ++i) shown += Find("Coin" + std::to_string(i)) != nullptr;
        return shown;
    }
};

TEST_F(CoinFlightTest, CollectingFliesCoinsToTheBankWhichCountsUpToTheStoredBalance) {
    LoadGame();
    WaitForStartScreen();
    ASSERT_NE(Flight(), nullptr) << "the main scene carries the coin flight";
    EXPECT_EQ(Flight()->GetFrame(), -1);
    const int64_t before = SimpleBank::Instance()->Money();
    TapWhenClickable(Names::START_BUTTON);
    ASSERT_LE(FramesUntil([] { return Clickable(Names::COLLECT_BUTTON); }, 1500), 1500) << "no reward popup";
    EXPECT_EQ(CoinsShown(), 0) << "nothing flies before the payout";
    ASSERT_TRUE(Engine::UITestDriver::Click(*Find(Names::COLLECT_BUTTON)));
    ASSERT_LE(FramesUntil([&] { return SimpleBank::Instance()->Money() != before; }, 10), 10) << "the collect paid nothing";
    const int64_t after = SimpleBank::Instance()->Money();
    ASSERT_GT(after, before);
    EXPECT_EQ(Zandor::GetLong("simple_bank_money", -1), after) << "stored at the collect, not when the coins land";

    CoinFlight* flight = Flight();
    ASSERT_GE(flight->GetFrame(), 0) << "the payout launched a flight";
    std::vector<std::string> figures;
    int mostCoins = 0;
    bool startScreenChecked = false;
    while (flight->GetFrame() >= 0) {
        mostCoins = std::max(mostCoins, CoinsShown());
        figures.push_back(Figure("FlightBalance"));
        // The start screen's own bank tells the truth from its first frame.
        if (!startScreenChecked && CurrentStartScreen() != nullptr && Find("Balance") != nullptr) {
            EXPECT_EQ(Figure("Balance"), MoneyHelper::Format(after));
            startScreenChecked = true;
        }
        Frames(1);
        ASSERT_LE(figures.size(), static_cast<size_t>(CoinFlight::FLIGHT_FRAMES + 2));
    }
    EXPECT_TRUE(startScreenChecked) << "the start screen came back during the flight";
    EXPECT_GE(mostCoins, 4) << "coins in the air together";
    EXPECT_EQ(figures.front(), MoneyHelper::Format(before)) << "the flight's bank starts from the old balance";
    EXPECT_EQ(figures.back(), MoneyHelper::Format(after)) << "and ends on the true one";
    int rises = 0;
    for (size_t i = 1; i < figures.size(); ++i) rises += figures[i] != figures[i - 1];
    EXPECT_GE(rises, 3) << "counted up, not jumped";
    EXPECT_EQ(CoinsShown(), 0);
    EXPECT_FLOAT_EQ(Find(Names::FLIGHT_BANK)->GetComponent<Engine::CanvasGroup>()->alpha(), 0.f) << "hidden after the flight";

    // Buying an upgrade takes money: nothing flies.
    ASSERT_TRUE(SimpleBank::Instance()->Purchase(1));
    Frames(2);
    EXPECT_EQ(flight->GetFrame(), -1);
    EXPECT_EQ(Figure("FlightBalance"), MoneyHelper::Format(after - 1));
}

TEST_F(CoinFlightTest, CoinsLeaveFromTheObjectAndLandOnTheBank) {
    const Engine::Vector2 from{300.f, 500.f}, to{360.f, 1210.f};
    for (int coin = 0; coin < CoinFlight::COINS; ++coin) {
        const int leaves = coin * CoinFlight::STAGGER_FRAMES;
        EXPECT_FALSE(CoinFlight::CoinPosition(coin, leaves - 1, from, to)) << "coin " << coin << " before it leaves";
        const Engine::Vector2 first = *CoinFlight::CoinPosition(coin, leaves, from, to);
        EXPECT_LT((first - from).magnitude(), 60.f) << "coin " << coin << " leaves from the object";
        const Engine::Vector2 last = *CoinFlight::CoinPosition(coin, leaves + CoinFlight::FLY_FRAMES - 1, from, to);
        EXPECT_LT((last - to).magnitude(), 0.5f) << "coin " << coin << " lands on the bank";
        EXPECT_FALSE(CoinFlight::CoinPosition(coin, leaves + CoinFlight::FLY_FRAMES, from, to)) << "coin " << coin << " gone";
    }
}

TEST_F(CoinFlightTest, ARollCountsARiseAfterItsDelayShowsAFallAtOnceAndClimbsOnFromTheFigureShown) {
    LoadGame();
    Frames(2);
    SimpleBank* bank = SimpleBank::Instance();
    bank->OverrideMoney(100);
    Engine::GameObject* object = Engine::GameObject::CreateWith<Engine::RectTransform>("RollingBank", nullptr);
    auto* display = object->AddComponent<BankDisplay>();
    display->SetRollUp(2, 4);
    Frames(1);
    ASSERT_EQ(display->GetShownMoney(), 100);
    bank->AddMoney(400);  // 100 → 500
    std::vector<int64_t> shown;
    for (int i = 0; i < 7; ++i) {
        Frames(1);
        shown.push_back(*display->GetShownMoney());
    }
    EXPECT_EQ(shown, (std::vector<int64_t>{100, 100, 200, 300, 400, 500, 500}));
    bank->AddMoney(400);  // → 900, then 200 spent during the roll's delay: shown at once
    Frames(1);
    ASSERT_TRUE(bank->Purchase(200));
    EXPECT_EQ(display->GetShownMoney(), 700);
    EXPECT_FALSE(display->IsRolling());
    bank->AddMoney(400);  // → 1100
    Frames(4);            // two frames of delay, then halfway
    const int64_t halfway = *display->GetShownMoney();
    bank->AddMoney(100);  // → 1200, climbing on from the figure shown
    Frames(1);
    EXPECT_EQ(display->GetShownMoney(), halfway);
    Frames(6);
    EXPECT_EQ(display->GetShownMoney(), 1200);
    EXPECT_EQ(halfway, 900);
}

}  // namespace
}  // namespace BonkTest
