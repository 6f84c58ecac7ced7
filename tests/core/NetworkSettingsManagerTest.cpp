// The connection gate: airplane mode from the plugin or from reachability, the decision table, and the
// blocking path (analytics-free here: only the popup and the answer can be seen).
#include "core/NetworkSettingsManager.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>

#include "core/UseStatsManager.h"
#include "core/Zandor.h"
#include "engine/Application.h"
#include "platform/NetworkSettings.h"
#include "tests/core/StartUpFixture.h"

using ZDCore::ForceConnectionThresholds;
using ZDCore::NetworkSettingsManager;

namespace {

/// A core UI stand-in that records the popups it was asked to show.
class FakeConnectionPopUp final : public NetworkSettingsManager::IForceConnectionPopUp {
public:
    bool hasPopUp = true;
    int shown = 0;
    std::function<void()> lastCallback;
    bool HasForceConnectionPopUp() const override { return hasPopUp; }
    void ShowForceConnectionPopUp(std::function<void()> closedCallback) override {
        // The callback is stored and not run, so the test decides when the popup counts as closed.
        ++shown;
        lastCallback = std::move(closedCallback);
    }
};

TEST(NetworkSettingsManagerTest, AirplaneModeIsThePluginsFlagOrNoReachability) {
    NetworkSettingsManager network;
    struct Case {
        bool plugin;
        bool reachable;
        bool airplane;
    };
    // All four combinations of the two inputs: the result is plugin or not reachable, so only
    // plugin off with the network reachable gives false.
    for (const Case& c : {Case{false, true, false}, Case{true, true, true}, Case{false, false, true}, Case{true, false, true}}) {
        Platform::NetworkSettings::SetAirplaneModeOn(c.plugin);
        Engine::Application::SetInternetReachable(c.reachable);
        EXPECT_EQ(network.IsInAirplaneMode(), c.airplane) << c.plugin << c.reachable;
    }
    // Both settings are static and this test has no fixture to reset them, so they are put back by
    // hand for the tests that follow.
    Platform::NetworkSettings::SetAirplaneModeOn(false);
    Engine::Application::SetInternetReachable(true);
}

TEST(NetworkSettingsManagerTest, ThePlayGateBlocksOnlyWhenEveryConditionHolds) {
    // The fields are the switch, then the least number of plays, boots and sessions. With 3, 2, 1
    // the gate needs all three counts to be reached.
    const ForceConnectionThresholds on{true, 3, 2, 1};
    const ForceConnectionThresholds off{false, 0, 0, 0};
    struct Case {
        const char* what;
        bool airplane;
        bool popUp;
        std::optional<ForceConnectionThresholds> settings;
        int plays, boots, sessions;
        bool canPlay;
    };
    // The first row blocks with counts exactly equal to the thresholds, so the comparison is "at
    // least". The rows up to "too few sessions" each take away one condition and must allow play.
    // The row with the gate switched off has thresholds of 0 and counts of 9, so only the switch
    // can let it through.
    const Case cases[] = {
        {"all hold", true, true, on, 3, 2, 1, false},
        {"online", false, true, on, 3, 2, 1, true},
        {"no popup template", true, false, on, 3, 2, 1, true},
        {"no settings record", true, true, std::nullopt, 3, 2, 1, true},
        {"gate switched off", true, true, off, 9, 9, 9, true},
        {"too few plays", true, true, on, 2, 2, 1, true},
        {"too few boots", true, true, on, 3, 1, 1, true},
        {"too few sessions", true, true, on, 3, 2, 0, true},
        {"well past the thresholds", true, true, on, 30, 20, 10, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkSettingsManager::CanPlay(c.airplane, c.popUp, c.settings, c.plays, c.boots, c.sessions),
                  c.canPlay)
            << c.what;
}

class NetworkGateTest : public BonkTest::StartUpFixture {};

TEST_F(NetworkGateTest, BlockedPlayShowsTheForceConnectionPopUpWithTheCallersCallback) {
    BuildMainScene();
    NetworkSettingsManager* network = ZDCore::Bootstrap::Instance()->GetNetworkSettingsManager();
    FakeConnectionPopUp ui;
    network->Initialise(&ui);
    // Plays and sessions need 0 and are met from the start, which leaves the boot count as the
    // only threshold that matters; start-up has already counted one boot.
    network->SetThresholdsSource([] { return ForceConnectionThresholds{true, 0, 1, 0}; });

    // The thresholds are already met here, so the refusal further down can only come from airplane
    // mode.
    EXPECT_TRUE(Zandor::CheckCanPlay());  // online
    Platform::NetworkSettings::SetAirplaneModeOn(true);
    EXPECT_TRUE(Zandor::IsInAirplaneMode());
    int closed = 0;
    EXPECT_FALSE(Zandor::CheckCanPlay([&] { ++closed; }));  // 1 boot >= 1
    EXPECT_EQ(ui.shown, 1);
    ASSERT_TRUE(ui.lastCallback);
    // Running the stored callback raises the caller's own counter, which shows that the gate
    // passed it on to the popup.
    ui.lastCallback();
    EXPECT_EQ(closed, 1);

    // Now one play is needed and no boots. Airplane mode is still on, so play is allowed at 0
    // plays and refused after RecordNewPlay brings the count to 1.
    network->SetThresholdsSource([] { return ForceConnectionThresholds{true, 1, 0, 0}; });
    EXPECT_TRUE(Zandor::CheckCanPlay());  // no play recorded yet
    Zandor::RecordNewPlay();
    // Refusing without a callback still opens the popup, so shown goes from 1 to 2.
    EXPECT_FALSE(Zandor::CheckCanPlay());
    EXPECT_EQ(ui.shown, 2);
}

// The gate lets play go on when it has no popup to show or no thresholds to compare; this test
// hands it neither, unlike the one before.
TEST_F(NetworkGateTest, WithoutTheCoreUIOrSettingsAirplaneModeNeverBlocks) {
    BuildMainScene();
    Platform::NetworkSettings::SetAirplaneModeOn(true);
    EXPECT_TRUE(Zandor::CheckCanPlay());
}

}  // namespace
