// The consent manager inside the kit's start-up: the region check, the device consent, the delayed push to
// the adverts with the usage-analytics switches, and the reconciliation with the backend record both ways
// (what is sent, what is applied on the device), including an operator's revocation.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/SystemBuckets.h"
#include "core/JsonSerializer.h"
#include "core/Umbrella.h"
#include "core/access/ServerAccess.h"
#include "engine/Application.h"
#include "engine/UsageAnalytics.h"
#include "game_settings/GameSettingsEvents.h"
#include "gdpr/GDPRInterface.h"
#include "gdpr/GDPRManager.h"
#include "gdpr/GDPRStartUp.h"
#include "platform/AdMediation.h"
#include "platform/DeviceLocation.h"
#include "server/GDPRServer.h"
#include "server/Server.h"
#include "server/ServerStartUp.h"
#include "tests/core/StartUpFixture.h"

namespace {

using ZDCore::BucketGDPR;
using ZDGDPR::GDPR::GDPRManager;
using ZDServer::Requests::GDPRConsentRecord;

constexpr const char* VERSION = "v3";

class GDPRManagerTest : public BonkTest::StartUpFixture {
protected:
    /// Starts the kit with consent texts of VERSION (no popup template) in `country`.
    void Start(const std::string& country, bool tracking = true) {
        Platform::DeviceLocation::SetCountryOverride(country);
        Engine::Application::SetAdvertisingTrackingEnabled(tracking);
        scene = BuildMainScene(1, [](MainScene& s) {
            auto* gdpr = s.root->AddComponent<ZDGDPR::GDPR::GDPRInterface>();
            ZDGDPR::GDPR::GDPRData data;
            data.version = VERSION;
            data.bodyLinks.push_back({"GDPR.Body", "GDPR.Link", "https://example.com/privacy"});
            gdpr->SetGDPRData(data);
            s.config.gdprInterface = gdpr;
        });
        Frames(35);  // the device's tracking answer arrives on a later frame; the registration goes out
        // The player is registered: consent uploads are only queued for a known player.
        if (!m_network->Pending().empty()) m_network->RespondNext(201, Registration("p-1"));
        for (int i = 0; i < 300 && !ZDCore::Umbrella::Instance().Server()->GetHasAuthPlayer(); ++i) {
            Frames(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ZDCore::Umbrella::Instance().Server()->GetHasAuthPlayer());
        manager = scene.bootstrap->FindStep<ZDGDPR::GDPR::GDPRStartUp>(ZDGDPR::GDPR::GDPRStartUp::NAME)->GetGDPRManager();
        ASSERT_NE(manager, nullptr);
    }
    static std::string Registration(const std::string& id) {
        std::string inner = R"({"status": {"code": 201, "message": "Created"}, "resources": {"hits": {")" + id +
                            R"(": {"object_id": ")" + id + R"(", "object_type": "player", "country": "DE"}}, "order": [")" +
                            id + R"("], "creation_key": "ck"}, "time": 1700000000000})";
        return *JSON::JsonEncode(ZDCore::Utils::JsonValue(ZDCore::Utils::JsonTable{{"response", inner}}));
    }
    void TearDown() override {
        Engine::Application::SetAdvertisingTrackingEnabled(true);
        StartUpFixture::TearDown();
    }
    /// How many times the ad network stand-in was given consent.
    static int ConsentSets() { return Platform::AdMediation::Agent().ConsentSetCount(); }
    ZDCore::Umbrella::CoreAccess& Core() { return *ZDCore::Umbrella::Instance().Core(); }

    /// The consents queued for the backend, as "id:status:device_time".
    std::vector<std::string> Sent() {
        std::vector<std::string> out;
        auto* server = scene.bootstrap->FindStep<ZDServer::ServerStartUp>(ZDServer::ServerStartUp::NAME)->GetServer();
        for (const auto& [key, item] : server->GetRequestQueue()) {
            if (item->request.endpoint != ZDServer::Requests::GDPRServer::ENDPOINT || !item->request.requestData.args) continue;
            const auto* list = item->request.requestData.args->Find("consent_list");
            if (list == nullptr || list->TryList() == nullptr) continue;
            for (const auto& e : *list->TryList()) {
                const auto* t = e.TryTable();
                out.push_back(t->GetString("consent_id") + ":" + t->GetString("status") + ":" +
                              std::to_string(t->GetInt64("device_time")));
            }
        }
        return out;
    }
    static std::shared_ptr<GDPRConsentRecord> Record(std::vector<std::tuple<std::string, std::string, int64_t>> elements) {
        auto record = std::make_shared<GDPRConsentRecord>();
        std::vector<std::shared_ptr<GDPRConsentRecord::Element>> list;
        for (auto& [id, status, time] : elements) {
            auto e = std::make_shared<GDPRConsentRecord::Element>();
            e->consentID = id;
            e->status = status;
            e->deviceTime = time;
            list.push_back(e);
        }
        record->consents = list;
        return record;
    }
    void StoreAnswer(bool agreed, int64_t time) {
        Core().SetBool(BucketGDPR::AGREED, agreed, VERSION);
        Core().SetLong(BucketGDPR::TIME_AGREED, time, VERSION);
    }

    MainScene scene;
    GDPRManager* manager = nullptr;
};

TEST_F(GDPRManagerTest, RegionComesFromTheDeviceCountryAndTheSettingsList) {
    const struct {
        const char* country;
        bool eu;
    } cases[] = {{"DE", true}, {"de", true}, {"", true}, {"US", false}, {"CH", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.country);
        Start(c.country);
        EXPECT_EQ(manager->IsEUCountry(), c.eu);
        EXPECT_EQ(manager->HasAnsweredGDPR(), !c.eu);  // nothing answered yet inside the region
        Restart();
    }
}

TEST_F(GDPRManagerTest, ConsentReachesTheAdvertsTwoSecondsLaterAndTheUsageSwitchesAtOnce) {
    Start("US");
    EXPECT_TRUE(Engine::UsageAnalytics::enabled());
    EXPECT_FALSE(Engine::UsageAnalytics::limitUserTracking());
    EXPECT_TRUE(Engine::UsageAnalytics::performanceReportingEnabled());

    Restart();
    Start("DE", /*tracking=*/false);
    StoreAnswer(true, 100);  // agreed, but the device forbids tracking: no consent for the networks
    manager->PopupClosed();
    EXPECT_FALSE(Engine::UsageAnalytics::enabled());
    EXPECT_TRUE(Engine::UsageAnalytics::limitUserTracking());
    const int before = ConsentSets();
    Frames(60);  // 1 s: not yet
    EXPECT_EQ(ConsentSets(), before);
    Frames(75);
    EXPECT_GT(ConsentSets(), before);
    EXPECT_FALSE(Platform::AdMediation::Agent().Consent());
    // The device consent mirrors the switch, stored with its time.
    EXPECT_EQ(Core().GetInt(BucketGDPR::AGREED, -1, GDPRManager::DEVICE_CONSENT), 0);
    EXPECT_GT(Core().GetLong(BucketGDPR::TIME_AGREED, 0, GDPRManager::DEVICE_CONSENT), 0);
}

TEST_F(GDPRManagerTest, ReconcilingSendsTheNewerLocalAnswerAndAppliesTheNewerBackendOne) {
    Start("DE");
    const struct {
        const char* name;
        const char* status;
        int64_t serverTime;
        bool localAgreed;
        int64_t localTime;
        const char* sent;  // "" = nothing sent
        int storedAfter;
    } cases[] = {
        {"local newer: sent", "consented", 100, false, 200, "v3:refused:200", 0},
        {"backend newer: applied", "consented", 100, false, 50, "", 1},
        {"same answer: nothing", "refused", 100, false, 200, "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StoreAnswer(c.localAgreed, c.localTime);
        const size_t before = Sent().size();
        manager->UpdateConsentRecord(Record({{VERSION, c.status, c.serverTime}}).get(), c.localAgreed, c.localTime, VERSION);
        const auto sent = Sent();
        if (std::string(c.sent).empty()) {
            EXPECT_EQ(sent.size(), before);
        } else {
            ASSERT_EQ(sent.size(), before + 1);
            EXPECT_EQ(sent.back(), c.sent);
        }
        EXPECT_EQ(Core().GetInt(BucketGDPR::AGREED, -1, VERSION), c.storedAfter);
    }
}

TEST_F(GDPRManagerTest, AnOperatorsRevocationRefusesOnTheDeviceAndTheNetworksHearIt) {
    Start("DE");
    StoreAnswer(true, 500);
    manager->PopupClosed();
    EXPECT_TRUE(manager->CanTrack());
    manager->SetConsentRecord(Record({{VERSION, GDPRManager::ADMIN_REVOKED, 900}}));
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();  // reconciles once settings are in
    EXPECT_EQ(Core().GetInt(BucketGDPR::AGREED, -1, VERSION), 0);
    EXPECT_EQ(Core().GetLong(BucketGDPR::TIME_AGREED, -1, VERSION), 0);
    EXPECT_TRUE(manager->HasAnsweredGDPR());  // answered (refused): the popup does not come back
    EXPECT_FALSE(manager->CanTrack());
    const int before = ConsentSets();
    Frames(130);
    EXPECT_GT(ConsentSets(), before);
    EXPECT_FALSE(Platform::AdMediation::Agent().Consent());
}

TEST_F(GDPRManagerTest, TheDeviceConsentIsSentWhenItChangesNotOnEveryRefresh) {
    Start("DE");
    auto deviceSends = [&] {
        int n = 0;
        for (const auto& s : Sent()) n += s.rfind(GDPRManager::DEVICE_CONSENT, 0) == 0;
        return n;
    };
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(deviceSends(), 1);
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(deviceSends(), 1);
    // A record without a device element asks for it, but the same answer already went out in this run.
    manager->SetConsentRecord(Record({}));
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(deviceSends(), 1);
    const size_t settled = Sent().size();
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(Sent().size(), settled);
    // The switch changes (asked again at resume): the new answer goes out at the next refresh.
    Engine::Application::SetAdvertisingTrackingEnabled(false);
    manager->DoOnApplicationPause(false);
    Frames(2);
    ZDGameSettings::GameSettingsEvents::SendGameSettingsUpdatedEvent();
    EXPECT_EQ(deviceSends(), 2);
}

}  // namespace
