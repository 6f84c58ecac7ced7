// The force-upgrade popup: it reports itself when it comes alive, and its button opens the store link of
// the current settings through the platform's URL opener (nothing without a link).
#include <gtest/gtest.h>

#include "analytics/AnalyticsHandler.h"
#include "core/JsonSerializer.h"
#include "core/Umbrella.h"
#include "engine/Application.h"
#include "engine/GameObject.h"
#include "engine/Resources.h"
#include "game_settings/GameSettings.h"
#include "game_settings/GameSettingsManager.h"
#include "server/PopupForceUpgrade.h"
#include "tests/server/ServerFixture.h"

namespace {

// Shows the popup twice, first with an empty store link and then with a real one, and checks the
// analytics event it sends and the URLs that get opened. LinkSettings hands its record to a
// GameSettingsManager, which goes into the umbrella beside a fresh analytics handler before the
// popup is shown. Pressing the button ends in the test's URL handler, which collects the links in
// a vector.
struct LinkSettings : ZDGameSettings::GameSettingsManager::IDelegate {
    std::shared_ptr<ZDGameSettings::GameSettings> GetGameSettings() override { return record; }
    std::shared_ptr<ZDGameSettings::GameSettings> record = std::make_shared<ZDGameSettings::GameSettings>();
};

class PopupForceUpgradeTest : public BonkTest::ServerFixture {
protected:
    // Runs even when an ASSERT leaves the test early. The URL handler captures the test's local
    // vector by reference, so it must not stay installed once the test body has returned.
    void TearDown() override {
        Engine::Application::SetOpenURLHandler(nullptr);
        ZDCore::Umbrella::Instance().Clear();
        BonkTest::ServerFixture::TearDown();
    }
};

TEST_F(PopupForceUpgradeTest, ItReportsItselfAndItsButtonOpensTheStoreLinkWhenThereIsOne) {
    std::vector<std::string> opened;
    Engine::Application::SetOpenURLHandler([&](const std::string& url) { opened.push_back(url); });
    for (const char* link : {"", "market://details?id=bonkaroo"}) {
        LinkSettings settings;
        ZDCore::Utils::JsonTable table;
        table.Set("links", JSON::JsonDecode(std::string(R"({"appstoreAndroidURL": ")") + link + "\"}"));
        settings.record->ParseResponse(table, true);
        ZDGameSettings::GameSettingsManager manager;
        manager.Initialise(&settings);
        ZDCore::Umbrella::Instance().InitialiseGameSettingsUmbrella(&manager);
        ZDAnalytics::Analytics::AnalyticsHandler analytics;
        analytics.Initialize("");
        ZDCore::Umbrella::Instance().InitialiseAnalyticsUmbrella(&analytics);

        ZDServer::UI::PopupForceUpgrade::RegisterTemplate();
        auto* popup = ZDCore::PopUpBase::ShowPopup<ZDServer::UI::PopupForceUpgrade>(ZDServer::UI::PopupForceUpgrade::PATH);
        ASSERT_TRUE(popup);
        const auto& cache = analytics.GetNimboProvider()->GetEventCache();
        // Holds in both passes because each builds its own analytics handler, so the first popup's
        // event is not counted again.
        ASSERT_EQ(cache.size(), 1u);
        EXPECT_EQ(cache[0].AsTable().GetString("event_type"), "forced_upgrade_popup");
        EXPECT_EQ(cache[0].AsTable().GetTable("parameters")->GetString("game_edition_version"), Engine::Application::Version());
        EXPECT_FALSE(popup->AllowHardBackButtonPress());
        popup->OnUpgradePressed();
        Engine::Destroy(&popup->gameObject());
        Frame(0.01f);
        // The umbrella was given pointers to this pass's locals, so it is emptied before they go
        // out of scope.
        ZDCore::Umbrella::Instance().Clear();
    }
    // Two presses give one entry: the pass with the empty link adds nothing.
    EXPECT_EQ(opened, (std::vector<std::string>{"market://details?id=bonkaroo"}));
}

}  // namespace
