#pragma once
// The cross-promotion tests' fixture: the kit started as the game starts it (the cross-promotion step
// included), promotion lists handed to the real manager as backend answers, and a content host whose
// requests the in-process network answers (video bytes by path, counted per URL).
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/JsonSerializer.h"
#include "core/Umbrella.h"
#include "core/CoreUIInterface.h"
#include "cross_promotion/CrossPromotion.h"
#include "cross_promotion/CrossPromotionBanner.h"
#include "cross_promotion/CrossPromotionCache.h"
#include "cross_promotion/CrossPromotionInterface.h"
#include "cross_promotion/CrossPromotionInterstitialPopup.h"
#include "cross_promotion/CrossPromotionDisplay.h"
#include "cross_promotion/CrossPromotionLocation.h"
#include "cross_promotion/CrossPromotionManager.h"
#include "cross_promotion/CrossPromotionStartUp.h"
#include "engine/Resources.h"
#include "engine/ui/Canvas.h"
#include "server/ResponseObjectHandler.h"
#include "server/Server.h"
#include "server/ServerStartUp.h"
#include "tests/core/StartUpFixture.h"

namespace BonkTest {

/// One promotion of a test list.
struct PromoAd {
    std::string id;
    std::string location;  ///< the location record's id
    std::string name;
    std::string video{};    ///< "" = none
    int loopCount = 0;
    std::string status = "active";
    int64_t timerMs = 3000;
    std::string image{};    ///< backup image path
    std::string link = "https://store.example/app";
};

/// One location of a test list.
struct PromoLocation {
    std::string id;
    std::string name;
    std::string customSettings = "{}";  ///< JSON object
    bool mute = true;
    bool showAds = true;
    bool dailyReset = false;
};

class CrossPromotionFixture : public StartUpFixture {
protected:
    static constexpr const char* HOST = "http://promo.test/content/";

    void SetUp() override {
        StartUpFixture::SetUp();
        ZDCrossPromotion::CrossPromotion::CrossPromotionManager::SetContentHost(HOST);
        m_network->SetHandler([this](const Engine::WebRequestSpec& spec) -> std::optional<Engine::WebResponse> {
            if (spec.url.rfind(HOST, 0) != 0) return std::nullopt;
            ++fetches[spec.url];
            auto it = media.find(spec.url.substr(std::string(HOST).size()));
            if (it == media.end()) return Engine::InProcessTransport::MakeResponse(404, "");
            return Engine::InProcessTransport::MakeResponse(200, it->second);
        });
    }
    void TearDown() override {
        ZDCrossPromotion::CrossPromotion::CrossPromotionManager::SetContentHost("");
        StartUpFixture::TearDown();
    }

    /// Starts the kit (a fresh process when called after Restart()); `configure` sets the scene's hooks,
    /// by default views built from minimal templates and a UI canvas.
    void StartKit(const std::function<void(MainScene&)>& configure = DefaultViews) {
        scene = BuildMainScene(1, configure);
        Frames(1);
    }
    /// A cross-promotion configuration whose templates hold only the views' components, and a canvas.
    static void DefaultViews(MainScene& s) {
        Engine::Resources::Register("Test/PromoPopup", [](Engine::GameObject& root) {
            root.AddComponent<ZDCrossPromotion::UI::CrossPromotionInterstitialPopup>();
        });
        Engine::Resources::Register("Test/PromoBanner", [](Engine::GameObject& root) {
            root.AddComponent<ZDCrossPromotion::UI::CrossPromotion>();
            root.AddComponent<ZDCrossPromotion::UI::CrossPromotionBanner>();
        });
        auto* views = s.root->AddComponent<ZDCrossPromotion::CrossPromotion::CrossPromotionInterface>();
        views->SetTemplatePaths("", "Test/PromoPopup", "Test/PromoBanner");
        s.config.crossPromotionInterface = views;
        auto* coreUI = s.root->AddComponent<ZDCore::CoreUIInterface>();
        coreUI->SetCanvas(Engine::GameObject::Create("Canvas")->AddComponent<Engine::Canvas>());
        s.config.coreUIInterface = coreUI;
    }
    ZDCrossPromotion::CrossPromotion::CrossPromotionStartUp& Step() {
        return *scene.bootstrap->FindStep<ZDCrossPromotion::CrossPromotion::CrossPromotionStartUp>(
            ZDCrossPromotion::CrossPromotion::CrossPromotionStartUp::NAME);
    }
    ZDCrossPromotion::CrossPromotion::CrossPromotionManager& Manager() { return *Step().GetManager(); }
    ZDCrossPromotion::CrossPromotion::CrossPromotionDisplay& Display() { return *Step().GetDisplay(); }
    ZDCrossPromotion::CrossPromotion::CrossPromotionLocation* Location(const std::string& name) {
        return Manager().GetLocationSettings(name);
    }
    ZDCore::Umbrella::CoreAccess& Core() { return *ZDCore::Umbrella::Instance().Core(); }

    /// Hands the list to the manager as a backend answer.
    void Answer(const std::vector<PromoLocation>& locations, const std::vector<PromoAd>& ads) {
        std::string hits, order, helpers;
        for (const PromoAd& a : ads) {
            hits += (hits.empty() ? "" : ",") + Quote(a.id) + ": {\"object_id\": " + Quote(a.id) +
                    ", \"object_type\": \"cross_promotion_ad\", \"location_id\": " + Quote(a.location) +
                    ", \"name\": " + Quote(a.name) + ", \"video_url\": " + Quote(a.video) +
                    ", \"loop_count\": " + std::to_string(a.loopCount) + ", \"status\": " + Quote(a.status) +
                    ", \"actioned_url\": " + Quote(a.link) + ", \"backup_image_url\": " + Quote(a.image) +
                    ", \"timer_ms\": " + std::to_string(a.timerMs) + "}";
            order += (order.empty() ? "" : ",") + Quote(a.id);
        }
        for (const PromoLocation& l : locations) {
            helpers += (helpers.empty() ? "" : ",") + Quote(l.id) + ": {\"object_id\": " + Quote(l.id) +
                       ", \"object_type\": \"cross_promotion_location\", \"name\": " + Quote(l.name) +
                       ", \"mute\": " + Bool(l.mute) + ", \"show_ads\": " + Bool(l.showAds) +
                       ", \"daily_reset\": " + Bool(l.dailyReset) + ", \"custom_settings\": " + l.customSettings + "}";
        }
        const std::string resources =
            "{\"hits\": {" + hits + "}, \"order\": [" + order + "], \"helper_objects\": {" + helpers + "}}";
        auto* server = scene.bootstrap->FindStep<ZDServer::ServerStartUp>(ZDServer::ServerStartUp::NAME)->GetServer();
        ZDServer::Server::ResponseObjectHandler answer(JSON::JsonDecode(resources).AsTable(), &server->GetServerCache());
        Manager().ApplyAnswer(answer);
    }

    /// Runs frames until `done` holds (at most `limit` frames); answers whether it did.
    bool FramesUntil(const std::function<bool()>& done, int limit = 600) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1);
        return done();
    }

    static std::string Quote(const std::string& s) { return "\"" + s + "\""; }
    static std::string Bool(bool b) { return b ? "true" : "false"; }

    MainScene scene;
    std::map<std::string, std::string> media;  ///< path under the content host → bytes
    std::map<std::string, int> fetches;        ///< URL → requests seen
};

}  // namespace BonkTest
