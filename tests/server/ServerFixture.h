#pragma once
// A backend client on a headless App with the in-process transport: the test decides what the "network"
// answers and when. Live and UAT base URLs are "http://live.test/" and "http://uat.test/".
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "core/JsonSerializer.h"
#include "engine/App.h"
#include "engine/Preferences.h"
#include "engine/Time.h"
#include "engine/web/InProcessTransport.h"
#include "server/HTTP.h"
#include "server/Server.h"
#include "server/ServerSettings.h"
#include "tests/core/KitFixture.h"

namespace BonkTest {

using ZDCore::Utils::JsonTable;
using ZDCore::Utils::JsonValue;

/// Fixture: App, transport, settings, and a Server made by MakeServer().
class ServerFixture : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        std::ofstream(m_dir + "/server.json") << R"({"live_base_url": "http://live.test", "uat_base_url": "http://uat.test/"})";
        ZDServer::Server::ServerSettings::Reset();
        ZDServer::Server::ServerSettings::Reload(m_dir + "/server.json");
        Engine::WebRequests::SetTransport(transport);
        app = std::make_unique<Engine::App>();
        Engine::Time::SetMaximumDeltaTime(1000.f);
    }
    void TearDown() override {
        server.reset();
        app.reset();
        Engine::WebRequests::SetTransport(nullptr);
        HTTP::ResponseCallbackDispatcher::Queue().Drain([](const auto&) {});
        ZDServer::Server::ServerSettings::Reset();
        KitFixture::TearDown();
    }

    /// Stores a registered identity ("p1", creation key "secret") in the preferences.
    void StoreRegisteredPlayer(const std::string& id = "p1", const std::string& key = "secret") {
        Engine::Preferences::SetString("authPlayerId", id);
        Engine::Preferences::SetString("authCreationKey", key);
    }
    /// A new, initialised Server.
    ZDServer::Server::Server& MakeServer() {
        server = std::make_unique<ZDServer::Server::Server>();
        server->Initialise(nullptr);
        return *server;
    }

    /// One frame of `dt` real seconds.
    void Frame(float dt) { app->Frame(dt); }
    /// One queue tick (a frame just over the 0.5 s interval).
    void Tick() { Frame(0.51f); }
    /// Frames of almost no time until `done` holds (worker decodes take real time); false after ~2 s.
    bool Settle(const std::function<bool()>& done) {
        for (int i = 0; i < 4000; ++i) {
            if (done()) return true;
            Frame(0.0001f);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    /// Frames of almost no time for ~50 ms, for "nothing happens" checks.
    void Idle() {
        for (int i = 0; i < 100; ++i) {
            Frame(0.0001f);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    /// A success envelope {"response": text of {"status": {"code", "message"}, "resources", "time"}}.
    static std::string Envelope(int code, std::string_view resources = "{}", int64_t time = -1) {
        JsonTable inner;
        JsonTable status{{"code", code}, {"message", "msg"}};
        inner.Set("status", status);
        inner.Set("resources", JSON::JsonDecode(resources));
        if (time >= 0) inner.Set("time", time);
        JsonTable outer{{"response", *JSON::JsonEncode(JsonValue(inner))}};
        return *JSON::JsonEncode(JsonValue(outer));
    }
    /// A resource table with one "player" hit.
    static std::string PlayerHit(const std::string& id, int64_t updatedOn, const std::string& country = "GB") {
        return R"({"hits": {")" + id + R"(": {"object_id": ")" + id + R"(", "object_type": "player", "updated_on": )" +
               std::to_string(updatedOn) + R"(, "country": ")" + country + R"("}}, "order": [")" + id + R"("]})";
    }

    std::shared_ptr<Engine::InProcessTransport> transport = std::make_shared<Engine::InProcessTransport>();
    std::unique_ptr<Engine::App> app;
    std::unique_ptr<ZDServer::Server::Server> server;
};

}  // namespace BonkTest
